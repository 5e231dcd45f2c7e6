/*
 * Describes the data passed between the program and the Inpos library, in a form that both C and
 * C++ can compile. A sale item is passed alone or inside a batch, together with a totals record;
 * the same item record also serves section queries, where some fields take another meaning. The
 * function pointer types give the signatures of the exports, and the assertions at the end pin the
 * layout.
 */
#pragma once

// Records exchanged with the Inpos interface library: fixed binary layouts with natural
// alignment, shared by the library and its callers.

#ifdef __cplusplus
#include <cstddef>
#include <cstdint>
extern "C" {
#else
#include <assert.h>
#include <stddef.h>
#include <stdint.h>
#endif

typedef struct InposEcrSaleItem InposEcrSaleItem;
typedef struct InposEcrSaleTotals InposEcrSaleTotals;
typedef struct InposEcrMultipleSaleItems InposEcrMultipleSaleItems;

struct InposEcrSaleItem
{
    uint64_t unitPrice; // hundredths, VAT included
    // As a quantity 1500 means 1.5; as a section's rate 1800 means 18 percent.
    uint32_t multiplier; // quantity in thousandths; a section's VAT rate in hundredths of a percent
    int32_t discountRate;
    uint64_t discountAmount; // hundredths
    // Room for 52 bytes of text plus the zero. The limit counts bytes, not letters: a letter such
    // as ş takes two in UTF-8.
    char name[53]; // UTF-8, zero-terminated
    uint8_t section;
    int32_t munit;
};

struct InposEcrSaleTotals
{
    uint64_t totalAmount;
    uint64_t totalVat;
    uint64_t amountToPay;
    uint64_t cashPaymentAmount;
    uint64_t creditCardPaymentAmount;
    uint32_t itemCount;
};

struct InposEcrMultipleSaleItems
{
    // Six padding bytes follow, because items needs 8-byte alignment.
    uint16_t count;
    InposEcrSaleItem items[10];
};

typedef uint8_t InposEcrState;

// Exports are looked up by name and cast to these types, so the compiler cannot check them against
// the library; a mismatch would only show at run time.
typedef const char* (*inposext_version_fn)();
typedef int32_t (*inposext_ecr_state_fn)(uint32_t timeout, InposEcrState* state);
typedef int32_t (*inposext_initialize_fn)(
    uint32_t applicationNo, const char* ecrSerialNo, const char* address, uint16_t port, uint32_t timeout);
typedef int32_t (*inposext_close_fn)();
typedef int32_t (*inposext_close_all_fn)();
typedef int32_t (*inposext_start_sale_fn)(uint32_t timeout);
typedef int32_t (*inposext_end_sale_fn)(int32_t cashPayment);
typedef int32_t (*inposext_add_sale_item_fn)(uint32_t timeout, InposEcrSaleItem* item, InposEcrSaleTotals* totals);
typedef int32_t (*inposext_add_multiple_sale_items_fn)(
    uint32_t timeout, InposEcrMultipleSaleItems* items, InposEcrSaleTotals* totals);
typedef int32_t (*inposext_section_data_fn)(uint32_t timeout, InposEcrSaleItem* item);

#ifdef __cplusplus
}
#endif

// The fields end at byte 84 and 8-byte alignment rounds the size up to 88. An ABI that aligns
// uint64_t to 4 would stop at 84 and fail here, instead of shifting the later items of a batch.
static_assert(sizeof(InposEcrSaleItem) == 88, "InposEcrSaleItem layout");
static_assert(offsetof(InposEcrSaleItem, unitPrice) == 0, "InposEcrSaleItem layout");
static_assert(offsetof(InposEcrSaleItem, multiplier) == 8, "InposEcrSaleItem layout");
static_assert(offsetof(InposEcrSaleItem, discountRate) == 12, "InposEcrSaleItem layout");
static_assert(offsetof(InposEcrSaleItem, discountAmount) == 16, "InposEcrSaleItem layout");
static_assert(offsetof(InposEcrSaleItem, name) == 24, "InposEcrSaleItem layout");
static_assert(offsetof(InposEcrSaleItem, section) == 77, "InposEcrSaleItem layout");
static_assert(offsetof(InposEcrSaleItem, munit) == 80, "InposEcrSaleItem layout");
static_assert(sizeof(InposEcrSaleTotals) == 48, "InposEcrSaleTotals layout");
static_assert(offsetof(InposEcrSaleTotals, creditCardPaymentAmount) == 32, "InposEcrSaleTotals layout");
static_assert(offsetof(InposEcrSaleTotals, itemCount) == 40, "InposEcrSaleTotals layout");
// 8 bytes for count and its padding plus 10 items of 88 give 888.
static_assert(sizeof(InposEcrMultipleSaleItems) == 888, "InposEcrMultipleSaleItems layout");
static_assert(offsetof(InposEcrMultipleSaleItems, items) == 8, "InposEcrMultipleSaleItems layout");
static_assert(sizeof(InposEcrState) == 1, "InposEcrState layout");
