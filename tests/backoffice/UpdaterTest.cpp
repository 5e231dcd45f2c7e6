// The master-data copy between two small-edition databases built by the setup step: the per-row
// upsert procedures and the copier with its progress texts, events and failures.
#include "support/lindova/LindovaTestSupport.h"

#include "backoffice/Updater.h"
#include "data/Error.h"
#include "data/UpsertProcedures.h"
#include "data/db/Connection.h"
#include "data/db/Query.h"

#include <gtest/gtest.h>

using vz::TUpdater;

namespace {

// Same order as the steps of a run, matching the texts in stepTexts and the procedures in
// StatementsPerDriverAndKey: TBLBANKALAR is copied first and TBLSTOKLAR last.
const char* const kTables[] = { "TBLBANKALAR", "TBLBAYRAKKODLARI", "TBLBIRIMLEREX", "TBLBIRIMMUADILKOD", "TBLCARI",
    "TBLDEPOLAR", "TBLDOVIZLER", "TBLKASALAR", "TBLPERSONEL", "TBLSTOKLAR" };

// Every row of a table as text, ID left out, in ID order.
QStringList tableRows(vz::TvzUniversalDataMod* dm, const QString& table)
{
    // The columns come from the upsert definition, so a comparison covers exactly the columns the
    // copy writes. The table must be one that has such a definition.
    const vz::TUpsertTable* def = vz::UpsertTableNamed(table);
    QStringList columns;
    for (int i = 0; i < def->Count; ++i)
        columns << QLatin1String(def->Columns[i].Name);
    db::Query q(dm->conn.get());
    q.Open("SELECT " + columns.join(", ") + " FROM " + table + " ORDER BY ID");
    QStringList out;
    for (q.First(); !q.Eof(); q.Next()) {
        QStringList values;
        for (int i = 0; i < q.FieldCount(); ++i) {
            const db::Field field = q.Fields(i);
            // A null gets its own mark because an empty string would otherwise look the same.
            // Bytes are shown as hex, so pictures with zero or non-text bytes compare exactly.
            values << (field.IsNull() ? QStringLiteral("<null>")
                    : field.Value().metaType().id() == QMetaType::QByteArray
                    ? QString::fromLatin1(field.AsBytes().toHex())
                    : field.AsString());
        }
        out << values.join('|');
    }
    return out;
}

// Fixture with two databases and one copier between them. The modules come from the two
// LindovaFixture members; the copier just gets pointers to them, and being declared after them it
// is destroyed before them.
class Copy : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char* table : kTables) {
            source.exec(QStringLiteral("DELETE FROM ") + table);
            target.exec(QStringLiteral("DELETE FROM ") + table);
        }
        // Rows are read from FRemote and written to FLokal, so source feeds target.
        updater.FLokal = target.dm;
        updater.FRemote = source.dm;
        updater.FOnStatus = [this](const QString& text) { texts << text; };
    }

    void banks(int count)
    {
        for (int i = 1; i <= count; ++i)
            source.exec(
                QStringLiteral("INSERT INTO TBLBANKALAR(BANKAKODU, BANKAADI, KARTNO) VALUES('B%1', 'Banka', %1)")
                    .arg(i));
    }

    QStringList stepTexts() const
    {
        return { "Bankalar Güncelleniyor", "Bayrak Kodları Güncelleniyor", "Birimler Güncelleniyor",
            "Muadil Kodlar Güncelleniyor", "Cari Kartlar Güncelleniyor", "Depolar Güncelleniyor",
            "Dövizler Güncelleniyor", "Kasalar Güncelleniyor", "Personeller Güncelleniyor", "Stoklar Güncelleniyor" };
    }

    LindovaFixture source;
    LindovaFixture target;
    TUpdater updater;
    QStringList texts;
};

} // namespace

// Each table gets one row, some with awkward content: Turkish letters, an apostrophe in the key of
// TBLKASALAR, a negative balance, a picture. The second run proves that existing rows are found
// again by key: one changed and one new item must leave two rows, not three.
TEST_F(Copy, EveryTableArrivesWholeAndASecondRunUpdatesInPlace)
{
    source.exec("INSERT INTO TBLBANKALAR(BANKAKODU, BANKAADI, KARTNO, ADRES, KOMISYON, KAYITTARIHI) VALUES('ZR', "
                "'Ziraat', 1, 'Çarşı Cad. İzmir', 1.75, '2026-01-02 03:04:05')");
    source.exec("INSERT INTO TBLBAYRAKKODLARI(KOD, BIRIMADI) VALUES(27, 'KG')");
    source.exec("INSERT INTO TBLBIRIMLEREX(KARTNO, STOKID, BARKOD, BIRIMADI, SATISFIYATI1, FORMUL) VALUES(10, 1, "
                "'869', 'ADET', 12.5, 'a*b')");
    source.exec("INSERT INTO TBLBIRIMMUADILKOD(BIRIMKARTNO, BARKOD, ACIKLAMA) VALUES(10, 'M1', 'Muadil')");
    source.exec("INSERT INTO TBLCARI(KARTNO, FIRMAKODU, FIRMAADI, ISTIHBARAT, BAKIYE) VALUES(5, 'C5', 'Şahin', "
                "'Çok önemli müşteri', -3.5)");
    source.exec("INSERT INTO TBLDEPOLAR(KARTNO, KOD, ACIKLAMA) VALUES(1, 'D1', 'Merkez')");
    source.exec("INSERT INTO TBLDOVIZLER(KARTNO, ULKE, ACIKLAMA, SEMBOL) VALUES(1, 'TR', 'Türk Lirası', 'TL')");
    source.exec("INSERT INTO TBLKASALAR(KASAADI, ACIKLAMA) VALUES('O''NEIL KASA', 'Kasa')");
    source.exec("INSERT INTO TBLPERSONEL(KARTNO, AD, SOYAD, PASSWORD, CARIOZELKODFILTRE) VALUES(3, 'Ayşe', 'Kaya', "
                "'x9#', 'A')");
    source.exec("INSERT INTO TBLSTOKLAR(KARTNO, CINSI, STOKKODU, ANABIRIM, KDV) VALUES(1, 'Çay', 'S1', 10, 18)");
    db::Query blob(source.dm->conn.get());
    blob.SetSQL("UPDATE TBLSTOKLAR SET RESIM = :R WHERE KARTNO = 1");
    // The length 7 is passed because the data contains a zero byte; without it QByteArray would
    // stop after PNG. The parameter carries the bytes as they are, with no text conversion in
    // between.
    blob.ParamByName("R").SetValue(QByteArray("\x89PNG\0\x01\xff", 7));
    blob.ExecSQL();

    updater.updateData();
    for (const char* table : kTables)
        EXPECT_EQ(tableRows(target.dm, table), tableRows(source.dm, table)) << table;
    EXPECT_EQ(target.value("SELECT ISTIHBARAT FROM TBLCARI").toString(), "Çok önemli müşteri");
    // Stored in the database's own character set (one byte a letter), as every other program reads it.
    EXPECT_EQ(target.value("SELECT OCTET_LENGTH(ISTIHBARAT) FROM TBLCARI").toInt(), 18);

    source.exec("UPDATE TBLSTOKLAR SET CINSI = 'Yeşil Çay', RESIM = NULL");
    source.exec("INSERT INTO TBLSTOKLAR(KARTNO, CINSI) VALUES(2, 'Kahve')");
    updater.updateData();
    for (const char* table : kTables)
        EXPECT_EQ(tableRows(target.dm, table), tableRows(source.dm, table)) << table;
    EXPECT_EQ(target.value("SELECT COUNT(*) FROM TBLSTOKLAR").toInt(), 2);
}

TEST_F(Copy, ProgressTextsOfBothVariants)
{
    // A count is reported after each 64 rows as ( total / done ), and the remainder gets no text:
    // 130 rows give 64 and 128, 64 rows give one count, and 63 rows give none.
    banks(130);
    source.exec("INSERT INTO TBLDEPOLAR(KARTNO, KOD) SELECT KARTNO, BANKAKODU FROM TBLBANKALAR WHERE KARTNO <= 63");
    source.exec("INSERT INTO TBLDOVIZLER(KARTNO, ULKE) SELECT KARTNO, BANKAKODU FROM TBLBANKALAR WHERE KARTNO <= 64");
    int starts = 0;
    int finishes = 0;
    updater.FOnStart = [&](TUpdater* sender) {
        EXPECT_EQ(sender, &updater);
        EXPECT_EQ(texts, QStringList({ "Güncelleme Başlıyor" }));
        ++starts;
    };
    updater.FOnFinish = [&](TUpdater*) {
        EXPECT_EQ(texts.last(), "Güncelleme Tamamlandı");
        ++finishes;
    };
    updater.updateData();
    QStringList expected { "Güncelleme Başlıyor" };
    for (const QString& step : stepTexts()) {
        expected << step;
        if (step.startsWith("Bankalar"))
            expected << step + " ( 130 / 64 )" << step + " ( 130 / 128 )";
        if (step.startsWith("Dövizler"))
            expected << step + " ( 64 / 64 )";
    }
    expected << "Güncelleme Tamamlandı";
    EXPECT_EQ(texts, expected);
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(finishes, 1);

    // The update program's copier: no blank before the count.
    texts.clear();
    // The list had to be cleared because the start handler still expects the opening text alone in
    // it. This run finds the 130 banks by key, so their number stays the same.
    updater.FBlankBeforeCount = false;
    updater.updateData();
    EXPECT_TRUE(texts.contains("Bankalar Güncelleniyor( 130 / 64 )"));
    EXPECT_EQ(target.value("SELECT COUNT(*) FROM TBLBANKALAR").toInt(), 130);
}

TEST_F(Copy, NothingHappensWithoutBothModules)
{
    // Each pointer is tested on its own. With either one missing, updateData returns before its
    // first text and before the start handler, so a caller gets no sign of a run.
    bool started = false;
    updater.FOnStart = [&](TUpdater*) { started = true; };
    updater.FLokal = nullptr;
    updater.updateData();
    updater.FLokal = target.dm;
    updater.FRemote = nullptr;
    updater.updateData();
    EXPECT_TRUE(texts.isEmpty());
    EXPECT_FALSE(started);
}

TEST_F(Copy, AFinishHandlerMayFreeTheCopier)
{
    // The copier is created with new so that the handler can delete it. updateData may not touch a
    // member once the FOnFinish handler has returned, because by then the object is gone; neither
    // may this test.
    auto* owned = new TUpdater;
    owned->FLokal = target.dm;
    owned->FRemote = source.dm;
    owned->FOnFinish = [](TUpdater* sender) { delete sender; };
    owned->updateData();
    SUCCEED();
}

TEST_F(Copy, AFailedRowEndsTheRunAndKeepsWhatWasWritten)
{
    banks(3);
    // Customer 68 of 70 is the bad one, placed after the 64-row count so that the count text is
    // already out when the run stops.
    for (int i = 1; i <= 70; ++i)
        source.exec(QStringLiteral("INSERT INTO TBLCARI(KARTNO, FIRMAKODU) VALUES(%1, '%2')")
                        .arg(i)
                        .arg(i == 68 ? QStringLiteral("BAD") : QStringLiteral("C%1").arg(i)));
    target.exec("CREATE EXCEPTION BAD_CARI 'kabul edilmedi'");
    target.exec("CREATE TRIGGER CARI_BAD FOR TBLCARI BEFORE INSERT AS BEGIN IF (NEW.FIRMAKODU = 'BAD') THEN "
                "EXCEPTION BAD_CARI; END");
    bool finished = false;
    updater.FOnFinish = [&](TUpdater*) { finished = true; };
    EXPECT_THROW(updater.updateData(), vz::Error);
    EXPECT_FALSE(finished);
    EXPECT_FALSE(texts.contains("Güncelleme Tamamlandı"));
    // Earlier work is not rolled back: the three banks and customers 1 to 67 stay, and 69 and 70
    // don't arrive. The connection must be left without an open transaction, or later work on it
    // would become part of that transaction.
    EXPECT_EQ(texts.last(), "Cari Kartlar Güncelleniyor ( 70 / 64 )");
    EXPECT_EQ(target.value("SELECT COUNT(*) FROM TBLBANKALAR").toInt(), 3);
    EXPECT_EQ(target.value("SELECT COUNT(*) FROM TBLCARI").toInt(), 67);
    EXPECT_EQ(target.value("SELECT MAX(KARTNO) FROM TBLCARI").toInt(), 67);
    EXPECT_FALSE(target.dm->conn->InTransaction());
}

TEST_F(Copy, ANullIntegerKeyIsMatchedAsNull)
{
    // KARTNO is left out and so is NULL. In SQL, KARTNO = NULL matches no row, and a second run
    // would insert a duplicate; the condition has to be IS NULL.
    source.exec("INSERT INTO TBLCARI(FIRMAKODU, FIRMAADI) VALUES('NK', 'Anahtarsız')");
    updater.updateData();
    source.exec("UPDATE TBLCARI SET FIRMAADI = 'Yeni ad'");
    updater.updateData();
    EXPECT_EQ(tableRows(target.dm, "TBLCARI"), tableRows(source.dm, "TBLCARI"));

    // The per-row procedure matches it the same way.
    std::unique_ptr<db::Query> rows = source.dm->CreateQ();
    source.dm->openQ("SELECT * FROM TBLCARI", rows.get());
    std::unique_ptr<db::Query> query = target.dm->CreateQ();
    vz::UpsertCari(target.dm, *rows, *query, "KARTNO", true);
    EXPECT_TRUE(query->SQL().endsWith("WHERE KARTNO IS NULL"));
    EXPECT_EQ(target.value("SELECT COUNT(*) FROM TBLCARI").toInt(), 1);
}

// Needs no database: the statements are built from the table definition, the driver name and the
// key condition alone.
TEST(UpsertRow, StatementsPerDriverAndKey)
{
    const vz::TUpsertTable& kasalar = *vz::UpsertTableOf(vz::UpsertKasalar);
    // Firebird requires a FROM here, so its form selects from the one-row table RDB$DATABASE; SQL
    // Server needs none.
    EXPECT_EQ(vz::UpsertInsertSQL(kasalar, "FB"),
        "INSERT INTO TBLKASALAR(KASAADI, ACIKLAMA, DELETED, KAYITTARIHI)\r\n"
        "SELECT :KASAADI, :ACIKLAMA, :DELETED, :KAYITTARIHI\r\nFROM RDB$DATABASE");
    EXPECT_EQ(vz::UpsertInsertSQL(kasalar, "MSSQL"),
        "INSERT INTO TBLKASALAR(KASAADI, ACIKLAMA, DELETED, KAYITTARIHI)\r\n"
        "SELECT :KASAADI, :ACIKLAMA, :DELETED, :KAYITTARIHI");
    // Column values are parameters, while the key stands in the statement as a literal and needs
    // its apostrophe doubled. The key column is also among the columns set.
    EXPECT_EQ(vz::UpsertUpdateSQL(kasalar, vz::UpsertKeyCondition("KASAADI", QString("O'NEIL"))),
        "UPDATE TBLKASALAR SET\r\n  KASAADI = :KASAADI,\r\n  ACIKLAMA = :ACIKLAMA,\r\n  DELETED = :DELETED,\r\n"
        "  KAYITTARIHI = :KAYITTARIHI\r\nWHERE KASAADI = 'O''NEIL'");
    const int sizes[] = { 29, 2, 37, 6, 87, 5, 6, 4, 108, 49 };
    const vz::TUpsertProc procs[]
        = { vz::UpsertBankalar, vz::UpsertBayrakKodlari, vz::UpsertBirimlerEx, vz::UpsertBirimMuadilKod, vz::UpsertCari,
              vz::UpsertDepolar, vz::UpsertDovizler, vz::UpsertKasalar, vz::UpsertPersonel, vz::UpsertStoklar };
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(vz::UpsertTableOf(procs[i])->Count, sizes[i]);
}

TEST_F(Copy, RowProcedureUpdatesEveryRowOfTheKeyAndInsertsNewKeys)
{
    // Two rows share the key, and the update reaches both; a key the target lacks becomes one
    // insert. Hence one source row for O'NEIL changes two rows and the result has three.
    target.exec("INSERT INTO TBLKASALAR(KASAADI, ACIKLAMA) VALUES('O''NEIL', 'eski')");
    target.exec("INSERT INTO TBLKASALAR(KASAADI, ACIKLAMA) VALUES('O''NEIL', 'eski')");
    source.exec("INSERT INTO TBLKASALAR(KASAADI, ACIKLAMA) VALUES('O''NEIL', 'yeni')");
    source.exec("INSERT INTO TBLKASALAR(KASAADI, ACIKLAMA) VALUES('İKİNCİ', 'ikinci')");
    std::unique_ptr<db::Query> rows = source.dm->CreateQ();
    source.dm->openQ("SELECT * FROM TBLKASALAR ORDER BY ID", rows.get());
    std::unique_ptr<db::Query> query = target.dm->CreateQ();
    for (rows->First(); !rows->Eof(); rows->Next())
        vz::UpsertKasalar(target.dm, *rows, *query, "KASAADI", true);
    EXPECT_EQ(tableRows(target.dm, "TBLKASALAR"),
        QStringList({ "O'NEIL|yeni|<null>|<null>", "O'NEIL|yeni|<null>|<null>", "İKİNCİ|ikinci|<null>|<null>" }));
    // Without Execute the statement is left in the query.
    rows->First();
    vz::UpsertKasalar(target.dm, *rows, *query, "KASAADI", false);
    EXPECT_TRUE(query->SQL().startsWith("UPDATE TBLKASALAR"));
}

TEST_F(Copy, MemoColumnsAreBoundAsTextAndBlobsAsBytes)
{
    db::Query row(source.dm->conn.get());
    // The row comes from casts alone and needs no table of its own. The declared type picks the Qt
    // type: M yields a QString and B a QByteArray.
    row.Open("SELECT CAST('Çok önemli' AS BLOB SUB_TYPE TEXT) AS ISTIHBARAT, CAST(x'89504E' AS BLOB) AS RESIM, "
             "CAST(NULL AS BLOB SUB_TYPE TEXT) AS ADRES FROM RDB$DATABASE");
    const QVariant memo = vz::UpsertValue({ "ISTIHBARAT", vz::TUpsertType::M }, row);
    EXPECT_EQ(memo.metaType().id(), QMetaType::QString);
    EXPECT_EQ(memo.toString(), "Çok önemli");
    const QVariant blob = vz::UpsertValue({ "RESIM", vz::TUpsertType::B }, row);
    EXPECT_EQ(blob.metaType().id(), QMetaType::QByteArray);
    EXPECT_EQ(blob.toByteArray(), QByteArray::fromHex("89504E"));
    EXPECT_TRUE(vz::UpsertValue({ "ADRES", vz::TUpsertType::M }, row).isNull());
    // A column the source lacks is written as NULL.
    EXPECT_TRUE(vz::UpsertValue({ "SEVKADRES", vz::TUpsertType::M }, row).isNull());
}

// Keys are matched as the engine matches them: a key the source holds twice arrives once, and a text
// key with trailing blanks is the key the copy holds without them, on every copy.
TEST_F(Copy, EachKeyArrivesOnce)
{
    // Both source rows have KARTNO 5. The first is inserted and the second finds it, so the later
    // one wins and the copy ends with Yeni ad.
    source.exec("INSERT INTO TBLCARI(KARTNO, FIRMAKODU, FIRMAADI) VALUES(5, 'C5', 'Eski ad')");
    source.exec("INSERT INTO TBLCARI(KARTNO, FIRMAKODU, FIRMAADI) VALUES(5, 'C5', 'Yeni ad')");
    // SQL compares these names with the shorter one padded by blanks, so 'ANA KASA  ' equals 'ANA
    // KASA'. Treated as different, the target would gain a row for a key it already holds.
    target.exec("INSERT INTO TBLKASALAR(KASAADI, ACIKLAMA) VALUES('ANA KASA', 'eski')");
    source.exec("INSERT INTO TBLKASALAR(KASAADI, ACIKLAMA) VALUES('ANA KASA  ', 'iki boşluklu')");
    source.exec("INSERT INTO TBLKASALAR(KASAADI, ACIKLAMA) VALUES('YAN KASA   ', 'üç boşluklu')");
    for (int run = 1; run <= 3; ++run) {
        updater.updateData();
        EXPECT_EQ(target.value("SELECT COUNT(*) FROM TBLCARI").toInt(), 1) << "copy " << run;
        EXPECT_EQ(target.value("SELECT FIRMAADI FROM TBLCARI").toString(), "Yeni ad") << "copy " << run;
        EXPECT_EQ(target.value("SELECT COUNT(*) FROM TBLKASALAR").toInt(), 2) << "copy " << run;
    }
}
