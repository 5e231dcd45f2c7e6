/*
 * Checks the texts made for mobile events: dates written through a pattern, and the insert and
 * count statements that carry such a date. Results are compared whole, so spacing and field order
 * count too.
 */
#include "data/MobileEvents.h"

#include <gtest/gtest.h>

TEST(MobileEvents, DatePatternsOfTheModules)
{
    const QDateTime moment(QDate(2026, 3, 9), QTime(7, 5, 3, 40));
    const struct
    {
        // mm means minutes right after an hour and the month elsewhere: "hh:mm" gives 07:05, but
        // "hh:ss mm" gives 07:03 03, the last 03 being March.
        const char* pattern;
        const char* text;
    } cases[] = {
        { "dd.mm.yyyy hh:nn:ss:zzz", "09.03.2026 07:05:03:040" },
        { "yyyy-mm-dd hh:nn:ss", "2026-03-09 07:05:03" },
        { "dd.mm.yyyy hh:mm", "09.03.2026 07:05" },
        { "d.m.yy 'saat' h", "9.3.26 saat 7" },
        { "hh dd.mm.yyyy", "07 09.03.2026" },
        { "hh:ss mm", "07:03 03" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(vz::FormatDateTimePattern(c.pattern, moment), c.text) << c.pattern;
}

TEST(MobileEvents, FirebirdTextsUseTheGeneratorAndTheExactMoment)
{
    const QDateTime moment(QDate(2026, 3, 9), QTime(14, 7, 33));
    EXPECT_EQ(vz::SaveVZDataSQL("", 9997, 4, 0, moment, 1234.5, 1, false, "yyyy-mm-dd hh:nn:ss"),
        " INSERT INTO TBLVZONLINEDATA(ID,MODUL, PERSONEL, CARIID, TARIH, TUTAR, ISTIYOR)  "
        "VALUES(GEN_ID(TBLVZONLINEDATA_GEN, 1),9997,4,0,'2026-03-09 14:07:33',1234.5,1)");
    // The prefix goes directly before the table name, and 0.1 is written without binary noise.
    EXPECT_EQ(vz::CheckVZDataSQL("LG_001_", 9997, 4, 0, moment, 0.1, false, "yyyy-mm-dd hh:nn:ss"),
        "Select Count(*) from LG_001_TBLVZONLINEDATA WHERE  MODUL = 9997 AND  PERSONEL = 4 AND  CARIID = 0 AND  "
        "TARIH = '2026-03-09 14:07:33' AND  TUTAR = 0.1");
}
