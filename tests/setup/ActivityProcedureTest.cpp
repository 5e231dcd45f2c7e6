#include "data/TableModel.h"
#include "data/db/Connection.h"
#include "data/db/Query.h"
#include "schema/FireBirdTables.h"
#include "setup/StoredProcedures.h"
#include "support/FirebirdDb.h"

#include <gtest/gtest.h>

namespace {

// One staff member's day at depot 1 and cash box 1, with something beside it for every sum to leave out.
TEST(ActivityProcedure, EveryOutputOfOneDay)
{
    FirebirdDb fb;
    db::Connection& conn = fb.conn();
    schema::TFireBirdTables catalogue;
    TFireBirdTable table;
    for (const char* key : { "TBLDEPOLAR", "TBLKASALAR", "TBLPERSONEL", "TBLSATFATBASLIK", "TBLSATFATHAREKET",
             "TBLSATFATIADEBASLIK", "TBLSTOKLAR", "TBLBIRIMLEREX", "TBLALFATBASLIK", "TBLALFATHAREKET", "TBLCARIGIRIS",
             "TBLCARIGIRISDETAY", "TBLKASAHAREKET", "TBLKASAISLEMLER" })
        catalogue.CreateTable(conn, schema::TFBTablolarDatabase::IndexOfKey(key), table);
    conn.ExecSQL(setup::faaliyetProcedure());

    const QStringList rows = {
        "INSERT INTO TBLDEPOLAR (ID, KARTNO, ACIKLAMA) VALUES (1, 1, 'MERKEZ DEPO')",
        "INSERT INTO TBLKASALAR (ID, ACIKLAMA) VALUES (1, 'MERKEZ KASA')",
        "INSERT INTO TBLPERSONEL (ID, KARTNO, AD, SOYAD) VALUES (1, 1, 'ALİ', 'KAYA')",
        // Sales: cash 150, on account of customer card 1 for 40, a deleted cash sale, another staff member's.
        "INSERT INTO TBLSATFATBASLIK (ID, KARTNO, TARIH, CARIID, DEPOID, PERSONELID, TUTARI, DELETED) "
        "VALUES (1, 900, '2024-03-05 10:00', 0, 1, 1, 150, 0)",
        "INSERT INTO TBLSATFATBASLIK (ID, KARTNO, TARIH, CARIID, DEPOID, PERSONELID, TUTARI, DELETED) "
        "VALUES (2, 901, '2024-03-05 11:00', 1, 1, 1, 40, 0)",
        "INSERT INTO TBLSATFATBASLIK (ID, KARTNO, TARIH, CARIID, DEPOID, PERSONELID, TUTARI, DELETED) "
        "VALUES (3, 902, '2024-03-05 12:00', 0, 1, 1, 1000, 1)",
        "INSERT INTO TBLSATFATBASLIK (ID, KARTNO, TARIH, CARIID, DEPOID, PERSONELID, TUTARI, DELETED) "
        "VALUES (4, 903, '2024-03-05 12:00', 0, 1, 2, 500, 0)",
        // Item 77 without a cost of its own, bought at 20 and later at 30; unit 5 bought at 25.
        "INSERT INTO TBLSATFATHAREKET (ID, FATURAID, STOKID, BIRIMID, MIKTARI, FIYATI, MALIYET) "
        "VALUES (1, 900, 77, 5, 3, 50, 0)",
        // Item 78 with a cost of 12, never bought, its unit without a purchase price.
        "INSERT INTO TBLSATFATHAREKET (ID, FATURAID, STOKID, BIRIMID, MIKTARI, FIYATI, MALIYET) "
        "VALUES (2, 901, 78, 6, 2, 20, 12)",
        "INSERT INTO TBLSATFATHAREKET (ID, FATURAID, STOKID, BIRIMID, MIKTARI, FIYATI, MALIYET) "
        "VALUES (3, 903, 77, 5, 1, 500, 0)",
        "INSERT INTO TBLBIRIMLEREX (ID, KARTNO, STOKID, ALISFIYATI1) VALUES (1, 5, 77, 25)",
        "INSERT INTO TBLALFATBASLIK (ID, KARTNO, TARIH, DELETED) VALUES (1, 800, '2024-02-01 09:00', 0)",
        "INSERT INTO TBLALFATBASLIK (ID, KARTNO, TARIH, DELETED) VALUES (2, 801, '2024-01-01 09:00', 0)",
        "INSERT INTO TBLALFATHAREKET (ID, FATURAID, STOKID, FIYATI) VALUES (1, 801, 77, 20)",
        "INSERT INTO TBLALFATHAREKET (ID, FATURAID, STOKID, FIYATI) VALUES (2, 800, 77, 30)",
        // Returns: cash 25, and one on account.
        "INSERT INTO TBLSATFATIADEBASLIK (ID, KARTNO, TARIH, CARIID, DEPOID, PERSONELID, TUTARI, DELETED) "
        "VALUES (1, 950, '2024-03-05 13:00', 0, 1, 1, 25, 0)",
        "INSERT INTO TBLSATFATIADEBASLIK (ID, KARTNO, TARIH, CARIID, DEPOID, PERSONELID, TUTARI, DELETED) "
        "VALUES (2, 951, '2024-03-05 13:00', 3, 1, 1, 7, 0)",
        // Collections: cash 100, card 60, and 11 and 13 by other means.
        "INSERT INTO TBLCARIGIRIS (ID, KARTNO, TARIH, KASA, PERSONELID, DELETED) "
        "VALUES (1, 700, '2024-03-05 14:00', 1, 1, 0)",
        "INSERT INTO TBLCARIGIRISDETAY (ID, BASLIKID, ISLEM, TUTAR) VALUES (1, 700, 0, 100)",
        "INSERT INTO TBLCARIGIRISDETAY (ID, BASLIKID, ISLEM, TUTAR) VALUES (2, 700, 3, 60)",
        "INSERT INTO TBLCARIGIRISDETAY (ID, BASLIKID, ISLEM, TUTAR) VALUES (3, 700, 1, 11)",
        "INSERT INTO TBLCARIGIRISDETAY (ID, BASLIKID, ISLEM, TUTAR) VALUES (4, 700, 2, 13)",
        // Cash box: an expense of 45 and an income of 70.
        "INSERT INTO TBLKASAISLEMLER (ID, TIP) VALUES (1, 1)",
        "INSERT INTO TBLKASAISLEMLER (ID, TIP) VALUES (2, 0)",
        "INSERT INTO TBLKASAHAREKET (ID, KASA, ISLEM, TUTAR, TARIH) VALUES (1, 1, 1, 45, '2024-03-05 15:00')",
        "INSERT INTO TBLKASAHAREKET (ID, KASA, ISLEM, TUTAR, TARIH) VALUES (2, 1, 2, 70, '2024-03-05 16:00')",
        // Written before the shop had kinds: 20 taken out as a negative amount, 5 put in.
        "INSERT INTO TBLKASAHAREKET (ID, KASA, ISLEM, TUTAR, TARIH) VALUES (3, 1, 0, -20, '2024-03-05 17:00')",
        "INSERT INTO TBLKASAHAREKET (ID, KASA, ISLEM, TUTAR, TARIH) VALUES (4, 1, 0, 5, '2024-03-05 17:30')",
    };
    for (const QString& row : rows)
        conn.ExecSQL(row);

    db::Query q(&conn);
    q.Open("SELECT * FROM FAALIYET('2024-03-05 00:00', '2024-03-05 23:59', 1, 1, 1)");
    ASSERT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.FieldByName("DEPO").AsString(), "MERKEZ DEPO");
    EXPECT_EQ(q.FieldByName("KASA").AsString(), "MERKEZ KASA");
    EXPECT_EQ(q.FieldByName("PERSONEL").AsString(), "ALİ KAYA");
    const struct
    {
        const char* column;
        double value;
    } sums[] = {
        { "PESINSATIS", 150 },
        { "CARISATIS", 40 },
        { "IADE", 25 },
        { "NAKIT", 100 },
        { "VISA", 60 },
        // 3 × (50 − 30, the latest purchase price) + 2 × (20 − 12)
        { "KAR", 76 },
        // 3 × (50 − 25, the unit's purchase price) + 2 × (20 − 0)
        { "ALISKAR", 115 },
        { "HARCAMA", 45 + 20 },
    };
    for (const auto& sum : sums)
        EXPECT_DOUBLE_EQ(q.FieldByName(sum.column).AsFloat(), sum.value) << sum.column;
}

} // namespace
