#pragma once

#include "backoffice/RecordLayout.h"

// Records the LOGO module writes for terminals besides the shared exchange records.
namespace vz::stream {

// One open order line: the order, its customer and line, the item unit, VAT rate, date and number,
// the net unit price and the quantity still to deliver.
struct TBekleyenSiparisRecord
{
    qint32 SIPARISID = 0;
    qint32 MUSTERIID = 0;
    qint32 SATIRID = 0;
    qint32 STOKID = 0;
    qint32 BIRIMID = 0;
    qint32 KDV = 0;
    double TARIH = 0;
    QString BELGENO;
    double FIYAT = 0;
    double KALAN = 0;
};

template <> struct RecordLayout<TBekleyenSiparisRecord>
{
    using R = TBekleyenSiparisRecord;
    static constexpr int Size = 184;
    static constexpr FieldSpec<R> Fields[] = {
        field(0, &R::SIPARISID),
        field(4, &R::MUSTERIID),
        field(8, &R::SATIRID),
        field(12, &R::STOKID),
        field(16, &R::BIRIMID),
        field(20, &R::KDV),
        field(24, &R::TARIH),
        text65(32, &R::BELGENO),
        field(168, &R::FIYAT),
        field(176, &R::KALAN),
    };
};

static_assert(layoutFits(RecordLayout<TBekleyenSiparisRecord>::Fields, RecordLayout<TBekleyenSiparisRecord>::Size));
// BELGENO ends where the six reserved bytes in front of the price begin.
static_assert(offsetOf(RecordLayout<TBekleyenSiparisRecord>::Fields, 7) + 130 == 162);

} // namespace vz::stream
