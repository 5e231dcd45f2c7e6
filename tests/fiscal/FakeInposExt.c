/* Software Inpos device for the driver's tests. */
#include "fiscal/InposRecords.h"

#include <stdio.h>
#include <string.h>

/* Keeps the functions visible to a dynamic loader even when the library is built with hidden
   symbols. */
#define EXPORT __attribute__((visibility("default")))
#define MAX_ITEMS 64

static char g_log[8192];
static InposEcrSaleItem g_items[MAX_ITEMS];
/* Counts the add calls, not the stored items, so it goes on rising once the array is full. */
static int g_itemCount;
/* Indexed directly by section number, 0 to 10. */
static uint32_t g_sectionMultiplier[11];
static int32_t g_sectionResult[11];
static InposEcrState g_state;
static int32_t g_initResult, g_startResult, g_addResult, g_endResult;
static int g_failAddAt;

static void record(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

#include <stdarg.h>
static void record(const char* fmt, ...)
{
    /* Appends at the current end of the log. The text is cut when the buffer is full and stays
       terminated, so at least one byte of room is always left for the next call. */
    size_t used = strlen(g_log);
    va_list args;
    va_start(args, fmt);
    vsnprintf(g_log + used, sizeof g_log - used, fmt, args);
    va_end(args);
}

EXPORT void fake_inpos_reset(void)
{
    memset(g_log, 0, sizeof g_log);
    memset(g_items, 0, sizeof g_items);
    g_itemCount = 0;
    memset(g_sectionMultiplier, 0, sizeof g_sectionMultiplier);
    memset(g_sectionResult, 0, sizeof g_sectionResult);
    g_state = 0;
    g_initResult = g_startResult = g_addResult = g_endResult = 0;
    g_failAddAt = 0;
}

/* The section must lie between 0 and 10. A result other than 0 makes the query fail and keeps the
   multiplier from being handed out. */
EXPORT void fake_inpos_set_section(int section, uint32_t multiplier, int32_t result)
{
    g_sectionMultiplier[section] = multiplier;
    g_sectionResult[section] = result;
}

/* The add result is returned for one item only, the one numbered failAddAt counting from 1; with 0
   no item fails. */
EXPORT void fake_inpos_set_results(int32_t init, int32_t start, int32_t add, int32_t end, int failAddAt)
{
    g_initResult = init;
    g_startResult = start;
    g_addResult = add;
    g_endResult = end;
    g_failAddAt = failAddAt;
}

EXPORT void fake_inpos_set_state(InposEcrState state)
{
    g_state = state;
}

EXPORT const char* fake_inpos_log(void)
{
    return g_log;
}

EXPORT const InposEcrSaleItem* fake_inpos_items(int* count)
{
    *count = g_itemCount;
    return g_items;
}

EXPORT const char* inposext_version(void)
{
    return "FAKE 1.0";
}

EXPORT int32_t inposext_ecr_state(uint32_t timeout, InposEcrState* state)
{
    record("ecr_state %u\n", timeout);
    *state = g_state;
    /* The state a device reports is answered once; it is settled after a reconnect. */
    g_state = 0;
    return 0;
}

EXPORT int32_t inposext_initialize(uint32_t applicationNo, const char* serialNo, const char* address, uint16_t port,
                                   uint32_t timeout)
{
    record("initialize %u '%s' '%s' %u %u\n", applicationNo, serialNo, address, port, timeout);
    return g_initResult;
}

EXPORT int32_t inposext_close(void)
{
    record("close\n");
    return 0;
}

EXPORT int32_t inposext_close_all(void)
{
    record("close_all\n");
    return 0;
}

EXPORT int32_t inposext_start_sale(uint32_t timeout)
{
    record("start_sale %u\n", timeout);
    return g_startResult;
}

EXPORT int32_t inposext_end_sale(int32_t cashPayment)
{
    record("end_sale %d\n", cashPayment);
    return g_endResult;
}

EXPORT int32_t inposext_add_sale_item(uint32_t timeout, InposEcrSaleItem* item, InposEcrSaleTotals* totals)
{
    /* A static object starts out zeroed. Comparing against it shows in the log whether the caller
       cleared the totals before the call. */
    static const InposEcrSaleTotals zero;
    record("add_sale_item %u%s\n", timeout, memcmp(totals, &zero, sizeof zero) == 0 ? "" : " totals-not-zeroed");
    /* Items past the 64th are counted but not stored. */
    if (g_itemCount < MAX_ITEMS)
        g_items[g_itemCount] = *item;
    ++g_itemCount;
    /* With failAddAt 2 the first and third items return 0 and the second returns the set result.
       The failing item has already been stored and counted. */
    if (g_failAddAt != 0 && g_itemCount == g_failAddAt)
        return g_addResult;
    return 0;
}

EXPORT int32_t inposext_add_multiple_sale_items(uint32_t timeout, InposEcrMultipleSaleItems* items,
                                                InposEcrSaleTotals* totals)
{
    (void)totals;
    /* Only the count is logged; the items are neither stored nor added to g_itemCount. */
    record("add_multiple_sale_items %u %u\n", timeout, items->count);
    return 0;
}

EXPORT int32_t inposext_section_data(uint32_t timeout, InposEcrSaleItem* item)
{
    record("section_data %u section=%u munit=%d\n", timeout, item->section, item->munit);
    /* The section is unsigned, so this one comparison keeps the index within the eleven entries. */
    if (item->section > 10)
        return -1;
    /* On a failure the caller's multiplier is left as it was. */
    if (g_sectionResult[item->section] == 0)
        item->multiplier = g_sectionMultiplier[item->section];
    return g_sectionResult[item->section];
}
