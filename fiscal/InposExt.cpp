/*
 * Loads the Inpos interface library at run time and passes calls on to its C exports. The
 * constructor finds and loads the file, then looks up the exports by name; the methods call
 * through the stored pointers and answer -1, an empty text or nothing when a pointer is null.
 * initialize also fills the table of section VAT rates that KDVBul and SectionKDV read, so neither
 * has device rates to work with before it has run.
 */
#include "fiscal/InposExt.h"

#include "data/Error.h"
#include "data/ProgramFolder.h"

#include <QFileInfo>
#include <cstring>

namespace fiscal {

namespace {
// Passed for each section query in initialize; the caller's own timeout goes only to the
// connecting call.
constexpr uint32_t kSectionTimeoutMs = 7000;
}

TInposExt::TInposExt()
    : TInposExt(vz::ExeDir())
{
}

TInposExt::TInposExt(const QString& folder)
{
    // An absolute path keeps the loader from searching anywhere but the program folder.
    const QString path = QFileInfo(vz::findFileNoCase(folder, QString::fromLatin1(LibraryName))).absoluteFilePath();
    // Checked before loading, so that an absent file gets its own message with the full path
    // instead of the loader's text.
    if (!QFileInfo::exists(path))
        throw vz::Error(
            QStringLiteral("%1 bulunamadı: %2. Inpos arabirim kütüphanesini programın klasörüne kopyalayın.")
                .arg(QString::fromLatin1(LibraryName), path));
    DLLHandle.setFileName(path);
    if (!DLLHandle.load())
        throw vz::Error(
            QStringLiteral("%1 yüklenemedi: %2").arg(QString::fromLatin1(LibraryName), DLLHandle.errorString()));
    // resolve answers null for an export the library lacks. That does not fail the construction,
    // so each method tests its pointer before the call.
    FInposExt_Version = reinterpret_cast<inposext_version_fn>(DLLHandle.resolve("inposext_version"));
    Finposext_ecr_state = reinterpret_cast<inposext_ecr_state_fn>(DLLHandle.resolve("inposext_ecr_state"));
    Finposext_initialize = reinterpret_cast<inposext_initialize_fn>(DLLHandle.resolve("inposext_initialize"));
    FInposExt_Close = reinterpret_cast<inposext_close_fn>(DLLHandle.resolve("inposext_close"));
    FInposExt_Close_All = reinterpret_cast<inposext_close_all_fn>(DLLHandle.resolve("inposext_close_all"));
    FInposext_Start_Sale = reinterpret_cast<inposext_start_sale_fn>(DLLHandle.resolve("inposext_start_sale"));
    FInposext_end_sale = reinterpret_cast<inposext_end_sale_fn>(DLLHandle.resolve("inposext_end_sale"));
    FInposext_add_sale_item = reinterpret_cast<inposext_add_sale_item_fn>(DLLHandle.resolve("inposext_add_sale_item"));
    Finposext_add_multiple_sale_items
        = reinterpret_cast<inposext_add_multiple_sale_items_fn>(DLLHandle.resolve("inposext_add_multiple_sale_items"));
    FInposext_section_data = reinterpret_cast<inposext_section_data_fn>(DLLHandle.resolve("inposext_section_data"));
}

TInposExt::~TInposExt()
{
    DLLHandle.unload();
}

QString TInposExt::Version()
{
    if (!FInposExt_Version)
        return QString();
    // fromLatin1 copies the characters, so the answer does not depend on the library staying
    // loaded.
    return QString::fromLatin1(FInposExt_Version());
}

int TInposExt::EcrState(uint32_t timeout, InposEcrState& ecrState)
{
    return Finposext_ecr_state ? Finposext_ecr_state(timeout, &ecrState) : -1;
}

int TInposExt::initialize(
    uint32_t applicationNo, const QByteArray& ecrSerialNo, const QByteArray& address, uint16_t port, uint32_t timeout)
{
    if (!Finposext_initialize)
        return -1;
    const int result = Finposext_initialize(applicationNo, ecrSerialNo.constData(), address.constData(), port, timeout);
    InposEcrSaleItem item;
    std::memset(&item, 0, sizeof item);
    // Entries for sections 8 to 10 are not read and keep their initial 0.
    for (int section = 1; section <= 7; ++section) {
        std::memset(&item, 0, 4);
        item.section = uint8_t(section);
        item.munit = section;
        // The rate arrives in multiplier as hundredths of a percent: 1800 / 100 stores 18, and a
        // remainder is dropped. A section that answers other than 0 keeps its previous entry.
        if (sectionData(kSectionTimeoutMs, item) == 0)
            FKDVList[section - 1] = int(item.multiplier / 100);
    }
    // This is the answer of the connecting call; failed section reads do not show in it.
    return result;
}

void TInposExt::close()
{
    if (FInposExt_Close)
        FInposExt_Close();
}

void TInposExt::closeAll()
{
    if (FInposExt_Close_All)
        FInposExt_Close_All();
}

int TInposExt::startSale(uint32_t timeout)
{
    return FInposext_Start_Sale ? FInposext_Start_Sale(timeout) : -1;
}

int TInposExt::endSale(int32_t cashPayment)
{
    return FInposext_end_sale ? FInposext_end_sale(cashPayment) : -1;
}

int TInposExt::addSaleItem(uint32_t timeout, InposEcrSaleItem& item, InposEcrSaleTotals& totals)
{
    return FInposext_add_sale_item ? FInposext_add_sale_item(timeout, &item, &totals) : -1;
}

int TInposExt::addMultipleSaleItem(uint32_t timeout, InposEcrMultipleSaleItems& items, InposEcrSaleTotals& totals)
{
    return Finposext_add_multiple_sale_items ? Finposext_add_multiple_sale_items(timeout, &items, &totals) : -1;
}

int TInposExt::sectionData(uint32_t timeout, InposEcrSaleItem& item)
{
    return FInposext_section_data ? FInposext_section_data(timeout, &item) : -1;
}

int TInposExt::KDVBul(int K) const
{
    // With rates 1, 10, 20, 10 in sections 1 to 4, K = 10 answers 2, because the first match wins.
    for (int section = 1; section <= 10; ++section)
        if (FKDVList[section - 1] == K)
            return section;
    return 0;
}

} // namespace fiscal
