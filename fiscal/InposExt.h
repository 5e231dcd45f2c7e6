#pragma once

#include "fiscal/InposRecords.h"

#include <QByteArray>
#include <QLibrary>
#include <QString>

namespace fiscal {

// Binding of the Inpos interface library "InposExt.dll", loaded from the program folder
// only. Each method wraps the export of the same name; one whose export is missing
// answers -1 (or does nothing).
class TInposExt
{
public:
    static constexpr const char* LibraryName = "InposExt.dll";

    // Throws vz::Error with the system's reason when the library cannot be loaded.
    explicit TInposExt(const QString& folder);
    TInposExt();
    ~TInposExt();
    TInposExt(const TInposExt&) = delete;
    TInposExt& operator=(const TInposExt&) = delete;

    QString Version();
    int EcrState(uint32_t timeout, InposEcrState& ecrState);
    // Connects the device, then reads the VAT rates of sections 1 to 7 whatever the answer.
    int initialize(uint32_t applicationNo, const QByteArray& ecrSerialNo, const QByteArray& address, uint16_t port,
        uint32_t timeout);
    void close();
    void closeAll();
    int startSale(uint32_t timeout);
    int endSale(int32_t cashPayment);
    int addSaleItem(uint32_t timeout, InposEcrSaleItem& item, InposEcrSaleTotals& totals);
    int addMultipleSaleItem(uint32_t timeout, InposEcrMultipleSaleItems& items, InposEcrSaleTotals& totals);
    int sectionData(uint32_t timeout, InposEcrSaleItem& item);
    // The lowest section 1 to 10 that carries the VAT rate K, or 0.
    int KDVBul(int K) const;
    // VAT rate in whole percent of section 1 to 10.
    int SectionKDV(int section) const { return FKDVList[section - 1]; }

private:
    int FKDVList[10] = {};
    QLibrary DLLHandle;
    inposext_version_fn FInposExt_Version = nullptr;
    inposext_ecr_state_fn Finposext_ecr_state = nullptr;
    inposext_initialize_fn Finposext_initialize = nullptr;
    inposext_close_fn FInposExt_Close = nullptr;
    inposext_close_all_fn FInposExt_Close_All = nullptr;
    inposext_start_sale_fn FInposext_Start_Sale = nullptr;
    inposext_end_sale_fn FInposext_end_sale = nullptr;
    inposext_add_sale_item_fn FInposext_add_sale_item = nullptr;
    inposext_add_multiple_sale_items_fn Finposext_add_multiple_sale_items = nullptr;
    inposext_section_data_fn FInposext_section_data = nullptr;
};

} // namespace fiscal
