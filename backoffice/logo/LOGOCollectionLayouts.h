#pragma once

#include "backoffice/logo/LOGORowLayout.h"

// Rows of the collection and depot transfer postings of the LOGO module: one layout per row kind,
// kept as data (LOGOCollectionLayouts.cpp) and written by the shared row builder.
//
// Placeholders filled per posting: {P} the collection number prefix (quoted); {KESIDEYERI},
// {KESIDEEDEN}, {SUBE}, {HESAPNO}, {KARTNOSU}, {ONAYKODU} texts of the payment (quoted); {VADE},
// {KESIDETARIHI} dates ('dd.mm.yyyy'); {LINENR} the card payment's position from 1; {SOURCE},
// {DEST}, {IOCODE} the side of a transfer stock line (into the receiving depot: @GirisDepo,
// @CikisDepo, 2; out of the sending depot: @CikisDepo, @GirisDepo, 3).
namespace vz::logo {

const TRowLayout& NakitKasaSatiriLayout();
const TRowLayout& NakitCariSatiriLayout();
const TRowLayout& NakitOdemeSatiriLayout();
const TRowLayout& CekBordroLayout();
const TRowLayout& CekCariSatiriLayout();
const TRowLayout& CekOdemeSatiriLayout();
const TRowLayout& CekKartiLayout();
const TRowLayout& CekHareketiLayout();
const TRowLayout& SenetBordroLayout();
const TRowLayout& SenetCariSatiriLayout();
const TRowLayout& SenetOdemeSatiriLayout();
const TRowLayout& SenetKartiLayout();
const TRowLayout& SenetHareketiLayout();
const TRowLayout& KartCariFisLayout();
const TRowLayout& KartCariSatiriLayout();
const TRowLayout& KartOdemeSatiriLayout();
const TRowLayout& KartBankaFisLayout();
const TRowLayout& KartBankaSatiriLayout();
const TRowLayout& TransferFisLayout();
const TRowLayout& TransferStokSatiriLayout();

} // namespace vz::logo
