// The small edition's data module on a database the setup step built: connection, numbers, new
// cards, deletion log, day end, card prices and every look-up text in its Firebird form, run for real.
#include "support/lindova/LindovaTestSupport.h"

#include "data/Error.h"
#include "data/IniFile.h"
#include "data/db/Connection.h"
#include "data/db/Query.h"

#include <QDate>
#include <QFileInfo>
#include <gtest/gtest.h>

using vz::TLindovaDM;

namespace {

// Runs the text on the module's own connection, so a statement the engine refuses fails the test
// by its exception, not by a wrong count.
int rowCount(vz::TvzUniversalDataMod* dm, const QString& sql)
{
    db::Query q(dm->conn.get());
    q.Open(sql);
    return q.RecordCount();
}

} // namespace

// ---- Settings and connection ----

TEST(LindovaConnect, ClientLibrarySettingIsReadAfterItsDefault)
{
    LindovaFolder place;
    {
        std::unique_ptr<TLindovaDM> dm(vz::TvzUniversalDataMod::Create<TLindovaDM>(nullptr, place.folder.path()));
        EXPECT_EQ(dm->FClientLib, "fbclient.dll");
        EXPECT_EQ(dm->FDBName, "VESKORA.FDB");
    }
    // The settings are taken in when a module is created, so the change needs a second module; the
    // first one is gone by the end of its block.
    vz::IniFile(place.folder.file("VESKORA.DAT")).writeString("DATABASE", "CLIENTLIB", "libfbclient.so.2");
    std::unique_ptr<TLindovaDM> dm(vz::TvzUniversalDataMod::Create<TLindovaDM>(nullptr, place.folder.path()));
    EXPECT_EQ(dm->FClientLib, "libfbclient.so.2");
}

TEST(LindovaConnect, ConnectsToTheFileInTheProgramFolder)
{
    LindovaFolder place;
    // The entry is left blank on purpose: the parameters expected below still carry a password, so
    // a blank setting does not blank the parameter.
    vz::IniFile(place.folder.file("VESKORA.DAT")).writeString("DATABASE", "PASSWORD", "");
    std::unique_ptr<TLindovaDM> dm(place.connect());
    EXPECT_TRUE(dm->conn->Connected());
    EXPECT_EQ(dm->serverType(), 2);
    EXPECT_EQ(dm->formatDateTimeStr(true), "yyyy-mm-dd hh:nn:ss");
    EXPECT_EQ(dm->formatDateTimeStr(false), "yyyy-mm-dd");
    EXPECT_FALSE(dm->Login());
    const QString dir = place.folder.path() + '/';
    // Lists compare by position, so this pins the order of the parameters as well as their values.
    // The relative database name must come out joined to the program folder.
    EXPECT_EQ(dm->conn->Params(),
        QStringList({ "DriverID=FB", "Server=", "Protocol=LOCAL", "PAGE_SIZE=4096", "ExtendedMetadata=True",
            "CharacterSet=WIN1254", "Database=" + dir + "VESKORA.FDB", "user_Name=SYSDBA", "password=QUILBARTO",
            "OpenMode=OpenOrCreate", "IBAdvanced=set_db_readonly=0", "AUTOCOMMIT=FALSE" }));
    // Statements outside an explicit transaction commit by themselves.
    EXPECT_TRUE(dm->conn->AutoCommit());
}

TEST(LindovaConnect, EmptyDatabaseSettingFailsAndAMissingFileIsCreatedEmpty)
{
    LindovaFolder place(QByteArray(), false);
    vz::IniFile ini(place.folder.file("VESKORA.DAT"));
    ini.writeString("DATABASE", "DATABASE", "");
    std::unique_ptr<TLindovaDM> dm(vz::TvzUniversalDataMod::Create<TLindovaDM>(nullptr, place.folder.path()));
    EXPECT_THROW(dm->ConnectToDB(), vz::Error);
    // No parameter was set, so the attempt failed before the connection was described at all.
    EXPECT_TRUE(dm->conn->Params().isEmpty());

    // The module above read the blank name when it was created and keeps it; the new value needs
    // the second module opened on the next line.
    ini.writeString("DATABASE", "DATABASE", "VESKORA.FDB");
    std::unique_ptr<TLindovaDM> fresh(place.connect());
    EXPECT_TRUE(QFileInfo::exists(place.folder.file("VESKORA.FDB")));
    // The schema comes from the setup wizard: until then the look-ups fail.
    EXPECT_THROW(fresh->OpenRows(fresh->SelectBankaSQL()), vz::Error);
}

TEST(LindovaConnect, AfterExtraTablesBringsTheDatabaseUpToTheCatalogue)
{
    LindovaFixture f;
    // Takes away a column that SaveDeleteLog fills, as in a database older than the catalogue. The
    // amount can only be read back below if AfterExtraTables has put the column back.
    f.exec("ALTER TABLE TBLDELETELOG DROP TUTAR");
    f.dm->AfterExtraTables();
    f.dm->SaveDeleteLog(3, 0, 12.5);
    EXPECT_DOUBLE_EQ(f.value("SELECT TUTAR FROM TBLDELETELOG").toDouble(), 12.5);
}

// ---- Numbers ----

TEST(LindovaNumbers, DocumentNumbersHaveSevenDigitsBehindThePrefix)
{
    LindovaFixture f;
    // The answers come with their SQL quotes, ready to be set into a statement, and an empty table
    // starts each series at 1.
    EXPECT_EQ(f.dm->YeniSatisBelgeNo(), "'B0000001'");
    EXPECT_EQ(f.dm->YeniCariGirisBelgeNo(), "'B0000001'");
    f.exec("INSERT INTO TBLSATFATBASLIK(KARTNO, BELGENO) VALUES(1, 'B0000122')");
    f.exec("INSERT INTO TBLSATFATBASLIK(KARTNO, BELGENO) VALUES(2, 'B0000123')");
    // A tail that is not all digits belongs to another series.
    f.exec("INSERT INTO TBLSATFATBASLIK(KARTNO, BELGENO) VALUES(3, 'B0009X99')");
    // The prefix alone has no digits behind it and must not disturb the count: the highest is
    // still 123, so 124 follows.
    f.exec("INSERT INTO TBLSATFATBASLIK(KARTNO, BELGENO) VALUES(4, 'B')");
    EXPECT_EQ(f.dm->YeniSatisBelgeNo(), "'B0000124'");
    // A reservation of the module counts; one of another module does not.
    f.exec("INSERT INTO IDRESERV(KARTNO, MODULID, BELGENO) VALUES(9, 12, 'B0000200')");
    f.exec("INSERT INTO IDRESERV(KARTNO, MODULID, BELGENO) VALUES(9, 13, 'B0000300')");
    // The reserved 200 beats the highest document, 123. The 300 reserved under module 13 shows up
    // only in the purchase number on the next line.
    EXPECT_EQ(f.dm->YeniSatisBelgeNo(), "'B0000201'");
    EXPECT_EQ(f.dm->YeniAlisBelgeNo(), "'B0000301'");
    // The series goes on past P0099999: every number behind the prefix counts.
    f.exec("INSERT INTO TBLSATFATBASLIK(KARTNO, BELGENO) VALUES(5, 'B0099999')");
    // 99999 + 1 is 100000, filled to seven digits as 0100000. The row added next checks that the
    // series also reads its own new number back.
    EXPECT_EQ(f.dm->YeniSatisBelgeNo(), "'B0100000'");
    f.exec("INSERT INTO TBLSATFATBASLIK(KARTNO, BELGENO) VALUES(6, 'B0100000')");
    EXPECT_EQ(f.dm->YeniSatisBelgeNo(), "'B0100001'");
    f.exec("INSERT INTO TBLBELGEBASLIKLARI(MODULID, BASLIK) VALUES(14, 'IAD')");
    // The prefix stored for module 14 replaces the usual one. The seven digits follow it whole, so
    // a longer prefix makes a longer number.
    EXPECT_EQ(f.dm->YeniSatisIadeBelgeNo(), "'IAD0000001'");

    // The card key is one above the highest of table and reservations: the documents reach 6, but
    // module 12 holds 9, so 10. Module 14 has neither a document nor a reservation, and the 9s of
    // modules 12 and 13 do not count for it, so it starts at 1.
    EXPECT_EQ(f.dm->ReserveKartNo("KARTNO", "IDRESERV", "TBLSATFATBASLIK", 12), 10);
    EXPECT_EQ(f.dm->ReserveKartNo("KARTNO", "IDRESERV", "TBLALFATBASLIK", 14), 1);
}

// Every number behind the prefix counts, however many digits it has up to eighteen; a longer tail
// belongs to no series (it would not fit the number) and is passed over without failing the query.
TEST(LindovaNumbers, NumbersOfMoreThanNineDigitsCount)
{
    // The cases go from nine digits growing to ten, through ten and fifteen digits, to a tail of
    // nineteen digits that is passed over, so that B0000007 decides and 8 follows.
    struct Case
    {
        QStringList stored;
        const char* next; // of the sales, and of the collections when they hold the same numbers
    } cases[] = {
        { { "B999999999" }, "'B1000000000'" },
        { { "B0000007", "B1234567890" }, "'B1234567891'" },
        { { "B123456789012345" }, "'B123456789012346'" },
        { { "B0000007", "B1234567890123456789" }, "'B0000008'" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.join(',').toStdString());
        // A new database for each case, since the rows of an earlier one would count as well.
        LindovaFixture f;
        int kartNo = 0;
        for (const QString& belgeNo : c.stored) {
            ++kartNo;
            // The same numbers go into sales and collections, so one expected value serves both
            // series.
            f.exec(QStringLiteral("INSERT INTO TBLSATFATBASLIK(KARTNO, BELGENO) VALUES(%1, '%2')")
                       .arg(kartNo)
                       .arg(belgeNo));
            f.exec(
                QStringLiteral("INSERT INTO TBLCARIGIRIS(KARTNO, BELGENO) VALUES(%1, '%2')").arg(kartNo).arg(belgeNo));
        }
        EXPECT_EQ(f.dm->YeniSatisBelgeNo(), QString::fromLatin1(c.next));
        EXPECT_EQ(f.dm->YeniCariGirisBelgeNo(), QString::fromLatin1(c.next));
        // A reservation of that many digits counts too.
        f.exec("INSERT INTO IDRESERV(KARTNO, MODULID, BELGENO) VALUES(9, 13, 'B2345678901')");
        // No purchase document exists here, so the reservation alone decides the answer.
        EXPECT_EQ(f.dm->YeniAlisBelgeNo(), "'B2345678902'");
    }
}

TEST(LindovaNumbers, NumbersReadInFullOnceFollowEveryLaterRow)
{
    LindovaFixture f;
    f.exec("INSERT INTO TBLSATFATBASLIK(ID, KARTNO, BELGENO) VALUES(1, 1, 'B0000005')");
    // This first question reads the table while it holds a single row. The rest of the test shows
    // that later answers do not rest on that reading alone.
    EXPECT_EQ(f.dm->YeniSatisBelgeNo(), "'B0000006'");
    // Another program's 200 documents at once, the highest number among the first of them.
    f.exec("EXECUTE BLOCK AS DECLARE I INTEGER = 2; BEGIN WHILE (I <= 201) DO BEGIN INSERT INTO "
           "TBLSATFATBASLIK(ID, KARTNO, BELGENO) VALUES(:I, :I, 'B' || LPAD(1000 - :I, 7, '0')); I = I + 1; END END");
    // The block writes 1000 - I, so the highest number, 998, sits at ID 2 and the lowest at ID
    // 201. Looking only at the newest rows would miss it.
    EXPECT_EQ(f.dm->YeniSatisBelgeNo(), "'B0000999'");
    // The card key runs the other way: its highest, 201, is in the last row of the block.
    EXPECT_EQ(f.dm->ReserveKartNo("KARTNO", "IDRESERV", "TBLSATFATBASLIK", 12), 202);
    // A row that commits after higher IDs were read (another program's open transaction) still counts.
    f.exec("INSERT INTO TBLSATFATBASLIK(ID, KARTNO, BELGENO) VALUES(400, 400, 'B0000001')");
    // A new row with a low number must not pull the series back: 998 stays the highest although ID
    // 400 is the newest.
    EXPECT_EQ(f.dm->YeniSatisBelgeNo(), "'B0000999'");
    // ID 350 lies below the 400 already read, so a reading that only asks for IDs above the last
    // one seen would never find its 5000.
    f.exec("INSERT INTO TBLSATFATBASLIK(ID, KARTNO, BELGENO) VALUES(350, 350, 'B0005000')");
    EXPECT_EQ(f.dm->YeniSatisBelgeNo(), "'B0005001'");
    // A number taken in a closing that was rolled back is given again.
    f.dm->conn->StartTransaction();
    // Tells the module that the open transaction belongs to the caller. It is set after the start
    // and cleared again before the rollback, so it never stands without a transaction.
    f.dm->setCallerTransaction(true);
    f.dm->conn->ExecSQL("INSERT INTO TBLSATFATBASLIK(ID, KARTNO, BELGENO) VALUES(401, 401, 'B0005001')");
    EXPECT_EQ(f.dm->YeniSatisBelgeNo(), "'B0005002'");
    EXPECT_EQ(f.dm->ReserveKartNo("KARTNO", "IDRESERV", "TBLSATFATBASLIK", 12), 402);
    f.dm->setCallerTransaction(false);
    f.dm->conn->Rollback();
    EXPECT_EQ(f.dm->YeniSatisBelgeNo(), "'B0005001'");
    // The key 402 given out inside the transaction leaves no trace: the highest row that stayed is
    // 400, so 401 is next.
    EXPECT_EQ(f.dm->ReserveKartNo("KARTNO", "IDRESERV", "TBLSATFATBASLIK", 12), 401);
}

TEST(LindovaNumbers, SequenceNumberCountsTodaysNumericCodesOnly)
{
    LindovaFixture f;
    // With nothing written today the day's numbering starts at 1.
    EXPECT_EQ(f.dm->siraNo(), 1);
    f.exec("INSERT INTO TBLSATFATBASLIK(KARTNO, TARIH, OZELKOD5) VALUES(1, CURRENT_DATE, '12')");
    f.exec("INSERT INTO TBLSATFATBASLIK(KARTNO, TARIH, OZELKOD5) VALUES(2, CURRENT_DATE, '1A')");
    f.exec("INSERT INTO TBLSATFATBASLIK(KARTNO, TARIH, OZELKOD5) VALUES(3, CURRENT_DATE - 1, '40')");
    // Only '12' counts: '1A' is not a number and the 40 belongs to yesterday.
    EXPECT_EQ(f.dm->siraNo(), 13);
    f.exec("INSERT INTO TBLSATIRSBASLIK(KARTNO, TARIH, OZELKOD5) VALUES(1, CURRENT_DATE, '14')");
    // The number is one above the highest of three tables together: sales 12, then dispatch notes
    // 14, then held sales 20. Each insert overtakes the others, so each table is seen to take
    // part.
    EXPECT_EQ(f.dm->siraNo(), 15);
    f.exec("INSERT INTO TBLKVRTERVOBASLIK(TARIH, SIRANO) VALUES(CURRENT_DATE, 20)");
    EXPECT_EQ(f.dm->siraNo(), 21);
}

// Held sales keep the moment they were parked, sales their day: both count towards the day's next number,
// and nothing of the day before or after does, however close to midnight it was written.
TEST(LindovaNumbers, SequenceNumberCountsTheDaysHoldsAndSalesUpToMidnight)
{
    LindovaFixture f;
    // The day runs from its first midnight up to, but not including, the next. Both limits are
    // worked out by the engine, so they follow its date and not that of the test program.
    const QString dayStart = "CAST(CURRENT_DATE AS TIMESTAMP)";
    const QString nextDay = "CAST(CURRENT_DATE + 1 AS TIMESTAMP)";
    f.exec("INSERT INTO TBLKVRTERVOBASLIK(TARIH, SIRANO) VALUES(DATEADD(-1 SECOND TO " + dayStart + "), 50)");
    f.exec("INSERT INTO TBLKVRTERVOBASLIK(TARIH, SIRANO) VALUES(" + nextDay + ", 60)");
    f.exec("INSERT INTO TBLSATFATBASLIK(KARTNO, TARIH, OZELKOD5) VALUES(1, DATEADD(-1 MILLISECOND TO " + dayStart
        + "), '70')");
    f.exec("INSERT INTO TBLSATIRSBASLIK(KARTNO, TARIH, OZELKOD5) VALUES(1, " + nextDay + ", '80')");
    // All four rows lie just outside the day: a second or a millisecond before it, or exactly on
    // the next midnight. One that slipped in would give 51, 61, 71 or 81.
    EXPECT_EQ(f.dm->siraNo(), 1);

    struct Step
    {
        QString sql;
        int next;
    };
    // The steps build on each other in one database. Each row takes the number that was just due,
    // so a row that is not counted shows at its own step. The third stands a millisecond before
    // the next midnight and the last exactly on the first one, and both count.
    const Step steps[] = {
        // Parked in the morning, with the time as the till writes it.
        { "INSERT INTO TBLKVRTERVOBASLIK(TARIH, SIRANO) VALUES(DATEADD(9 HOUR TO " + dayStart + "), 1)", 2 },
        // A sale carries its day only.
        { "INSERT INTO TBLSATFATBASLIK(KARTNO, TARIH, OZELKOD5) VALUES(2, CURRENT_DATE, '2')", 3 },
        { "INSERT INTO TBLKVRTERVOBASLIK(TARIH, SIRANO) VALUES(DATEADD(-1 MILLISECOND TO " + nextDay + "), 3)", 4 },
        // A dispatch note written with its time by another program.
        { "INSERT INTO TBLSATIRSBASLIK(KARTNO, TARIH, OZELKOD5) VALUES(2, DATEADD(12 HOUR TO " + dayStart + "), '4')",
            5 },
        { "INSERT INTO TBLKVRTERVOBASLIK(TARIH, SIRANO) VALUES(" + dayStart + ", 5)", 6 },
    };
    for (const Step& step : steps) {
        f.exec(step.sql);
        EXPECT_EQ(f.dm->siraNo(), step.next) << step.sql.toStdString();
    }
}

// Read ahead at the till's start, the numbers still follow every document posted after it.
TEST(LindovaNumbers, NumbersReadAheadFollowLaterDocuments)
{
    LindovaFixture f;
    // One document that feeds four series at once: number, barcode, the day's sequence and card
    // key.
    f.exec("INSERT INTO TBLSATFATBASLIK(KARTNO, BELGENO, BARKOD, TARIH, OZELKOD5) VALUES(7, 'B0000010', '29000417', "
           "CURRENT_DATE, '3')");
    // Reads ahead for barcodes beginning with 29, the same prefix that is asked for below. The
    // rows after this call must still move every answer.
    f.dm->ReadNumbers("29");
    f.exec("INSERT INTO TBLSATFATBASLIK(KARTNO, BELGENO, BARKOD, TARIH, OZELKOD5) VALUES(8, 'B0000011', '29000429', "
           "CURRENT_DATE, '4')");
    f.exec("INSERT INTO TBLCARIGIRIS(KARTNO, BELGENO) VALUES(5, 'B0000002')");
    EXPECT_EQ(f.dm->YeniSatisBelgeNo(), "'B0000012'");
    EXPECT_EQ(f.dm->YeniCariGirisBelgeNo(), "'B0000003'");
    EXPECT_EQ(f.dm->siraNo(), 5);
    // The eighth digit takes no part in the count: 29000429 is read as 2900042, and 2900043
    // follows.
    EXPECT_EQ(f.dm->generateFaturaBarkod("29"), "2900043");
    EXPECT_EQ(f.dm->ReserveKartNo("KARTNO", "IDRESERV", "TBLSATFATBASLIK", 12), 9);
    EXPECT_EQ(f.dm->ReserveKartNo("KARTNO", "IDRESERV", "TBLCARIGIRIS", 9), 6);
}

// Inside the till's own transaction the numbers a closing asks one after another are read together: each
// answers as it would alone, and a row the transaction writes counts from the next question on.
TEST(LindovaNumbers, NumbersReadTogetherInTheTillsTransactionFollowItsOwnRows)
{
    LindovaFixture f;
    // A first settled row, read ahead on the next statement, so the block that follows arrives as
    // news from outside.
    f.exec("INSERT INTO TBLSATFATBASLIK(ID, KARTNO, BELGENO, BARKOD, TARIH, OZELKOD5) VALUES(1, 1, 'B0000010', "
           "'29000417', CURRENT_DATE, '3')");
    f.dm->ReadNumbers("29");
    // Another program's 100 documents, each number highest in a different one of the first of them (read
    // once as recent rows, kept from then on as settled).
    f.exec("EXECUTE BLOCK AS DECLARE I INTEGER = 2; BEGIN WHILE (I <= 101) DO BEGIN INSERT INTO "
           "TBLSATFATBASLIK(ID, KARTNO, BELGENO, BARKOD, TARIH, OZELKOD5) VALUES(:I, :I, 'B' || LPAD(1000 - :I, 7, "
           "'0'), '29' || LPAD(500 - 2 * :I, 5, '0') || '7', CURRENT_DATE, 300 - 3 * :I); I = I + 1; END END");
    // Asks the four numbers in a fixed order and answers them as one list, so a single comparison
    // shows which of them went wrong.
    const auto numbers = [&] {
        return QStringList { f.dm->YeniSatisBelgeNo(), QString::number(f.dm->siraNo()),
            f.dm->generateFaturaBarkod("29"),
            QString::number(f.dm->ReserveKartNo("KARTNO", "IDRESERV", "TBLSATFATBASLIK", 12)) };
    };
    f.dm->conn->StartTransaction();
    f.dm->setCallerTransaction(true);
    // At I = 2 the block writes 998, barcode 29004967 and sequence 294, which lead to 999, 2900497
    // and 295. The highest key is 101, from its last row, so 102 follows.
    EXPECT_EQ(numbers(), QStringList({ "'B0000999'", "295", "2900497", "102" }));
    // Takes exactly the four values just answered, so each of them must go up by one at the next
    // question.
    f.dm->conn->ExecSQL("INSERT INTO TBLSATFATBASLIK(ID, KARTNO, BELGENO, BARKOD, TARIH, OZELKOD5) VALUES(102, 102, "
                        "'B0000999', '29004975', CURRENT_DATE, '295')");
    EXPECT_EQ(numbers(), QStringList({ "'B0001000'", "296", "2900498", "103" }));
    f.dm->setCallerTransaction(false);
    f.dm->conn->Rollback();
    // The row of the transaction is gone, and so are the keys given out inside it: the same four
    // answers come back, not those kept from before the rollback.
    EXPECT_EQ(numbers(), QStringList({ "'B0000999'", "295", "2900497", "102" }));
}

TEST(LindovaNumbers, InvoiceBarcodeFollowsTheHighestNumericOne)
{
    LindovaFixture f;
    // Without any barcode the counter starts at 1, and zeros between prefix and counter bring the
    // whole to seven digits.
    EXPECT_EQ(f.dm->generateFaturaBarkod("29"), "2900001");
    f.exec("INSERT INTO TBLSATFATBASLIK(KARTNO, BARKOD) VALUES(1, '29000417')");
    f.exec("INSERT INTO TBLSATFATBASLIK(KARTNO, BARKOD) VALUES(2, '2900A995')");
    f.exec("INSERT INTO TBLSATFATBASLIK(KARTNO, BARKOD) VALUES(3, '30009995')");
    // 29000417 counts as 2900041, so 2900042 follows. The second code holds a letter and the third
    // begins with another prefix, so neither takes part, though both would be higher.
    EXPECT_EQ(f.dm->generateFaturaBarkod("29"), "2900042");
    // A prefix that already fills the seven digits is not cut: the counter is set behind it
    // without zeros.
    EXPECT_EQ(f.dm->generateFaturaBarkod("12345678"), "123456781");
}

// ---- New cards ----

TEST(LindovaCards, NewCustomersTakeTheNextKeyOrTheNextNegativeOne)
{
    LindovaFixture f;
    vz::TCariKart c;
    // The quote in the code would end an SQL literal if it were written in as it stands; the
    // Turkish letters below check the way through the database's character set.
    c.FFirmaKodu = "C'1";
    c.FFirmaAdi = "Şahin Gıda";
    c.FSehir = "İzmir";
    f.dm->addNewCari(c, false);
    f.dm->addNewCari(c, true);
    f.dm->addNewCari(c, true);
    f.dm->addNewCari(c, false);
    db::Query q(f.dm->conn.get());
    q.Open("SELECT KARTNO, FIRMAKODU, FIRMAADI, SEHIR, FIRMATIPI, FIYATGRUBU, KAYITTARIHI FROM TBLCARI ORDER BY ID");
    QList<int> keys;
    for (q.First(); !q.Eof(); q.Next())
        keys << q.FieldByName("KARTNO").AsInteger();
    // Two series run side by side: the positive key goes from 1 to 2 as if the two negative cards
    // between them were not there.
    EXPECT_EQ(keys, QList<int>({ 1, -1, -2, 2 }));
    q.First();
    EXPECT_EQ(q.FieldByName("FIRMAKODU").AsString(), "C'1");
    EXPECT_EQ(q.FieldByName("FIRMAADI").AsString(), "Şahin Gıda");
    EXPECT_EQ(q.FieldByName("SEHIR").AsString(), "İzmir");
    // Neither the company type nor the price group was set on the card by this test, so these are
    // the values a new customer gets by itself.
    EXPECT_EQ(q.FieldByName("FIRMATIPI").AsInteger(), 2);
    EXPECT_EQ(q.FieldByName("FIYATGRUBU").AsInteger(), 1);
    // The minute of slack covers the time between the insert and this check.
    EXPECT_LT(q.FieldByName("KAYITTARIHI").AsDateTime().secsTo(QDateTime::currentDateTime()), 60);
}

TEST(LindovaCards, NewItemKeepsItsLongNameAndGetsItsUnit)
{
    LindovaFixture f;
    vz::TStokKart c;
    c.FCinsi = QString(80, QChar(0x15E)); // Ş, 80 times: longer than the old 50-character cast
    c.FStokKodu = "S-1";
    // Fifty digits are more than the column keeps: the check below expects the first forty, cut
    // and not refused.
    c.FBarkod = QString(50, '8');
    c.FBirimAdi = "ADET";
    c.FSatisFiyati = 12.5L;
    c.FKDV = 18;
    c.FKDVDahil = true;
    f.dm->addNewStok(c);
    // The same card is used again with only name and price changed. A name of 150 characters is
    // cut to 100, while the 80 letters above stay whole.
    c.FCinsi = QString(150, 'x');
    // The fraction .125 is exact in binary, so the comparison below fails on any rounding to two
    // decimals or loss of digits on the way through the SQL text.
    c.FSatisFiyati = 1234567.125L;
    f.dm->addNewStok(c);

    db::Query q(f.dm->conn.get());
    // The left join keeps an item whose unit is missing in the result, with empty unit fields, so
    // such a fault shows in the checks and not as a missing row.
    q.Open("SELECT S.KARTNO, S.ANABIRIM, S.CINSI, S.KDV, S.KDVDAHIL, B.KARTNO AS BK, B.STOKID, B.BARKOD, "
           "B.BIRIMADI, B.CARPAN, B.SATISFIYATI1 FROM TBLSTOKLAR S LEFT JOIN TBLBIRIMLEREX B ON B.KARTNO = "
           "S.ANABIRIM ORDER BY S.KARTNO");
    ASSERT_EQ(q.RecordCount(), 2);
    EXPECT_EQ(q.FieldByName("KARTNO").AsInteger(), 1);
    // Item and unit point at each other: ANABIRIM holds the unit's key and STOKID the item's. The
    // second item repeats this with key 2, where a mix-up with the first would show.
    EXPECT_EQ(q.FieldByName("ANABIRIM").AsInteger(), 1);
    EXPECT_EQ(q.FieldByName("STOKID").AsInteger(), 1);
    EXPECT_EQ(q.FieldByName("CINSI").AsString(), QString(80, QChar(0x15E)));
    EXPECT_EQ(q.FieldByName("KDV").AsInteger(), 18);
    EXPECT_EQ(q.FieldByName("KDVDAHIL").AsInteger(), 1);
    EXPECT_EQ(q.FieldByName("BARKOD").AsString(), QString(40, '8'));
    EXPECT_EQ(q.FieldByName("BIRIMADI").AsString(), "ADET");
    EXPECT_DOUBLE_EQ(q.FieldByName("CARPAN").AsFloat(), 1);
    EXPECT_DOUBLE_EQ(q.FieldByName("SATISFIYATI1").AsFloat(), 12.5);
    q.Next();
    EXPECT_EQ(q.FieldByName("KARTNO").AsInteger(), 2);
    EXPECT_EQ(q.FieldByName("BK").AsInteger(), 2);
    EXPECT_EQ(q.FieldByName("STOKID").AsInteger(), 2);
    EXPECT_EQ(q.FieldByName("CINSI").AsString(), QString(100, 'x'));
    EXPECT_DOUBLE_EQ(q.FieldByName("SATISFIYATI1").AsFloat(), 1234567.125);
}

TEST(LindovaCards, ItemAndUnitAreWrittenTogetherOrNotAtAll)
{
    LindovaFixture f;
    // The exception has to exist before the trigger that names it can be created.
    f.exec("CREATE EXCEPTION NO_UNIT 'no unit'");
    f.exec("CREATE TRIGGER BIRIM_FAILS FOR TBLBIRIMLEREX BEFORE INSERT AS BEGIN EXCEPTION NO_UNIT; END");
    vz::TStokKart c;
    c.FCinsi = "Çay";
    EXPECT_THROW(f.dm->addNewStok(c), vz::Error);
    // The trigger refuses only the unit, so an item left in the table would mean that the two were
    // not written as one.
    EXPECT_EQ(f.value("SELECT COUNT(*) FROM TBLSTOKLAR").toInt(), 0);
    // An open transaction left behind would take in whatever the connection runs next.
    EXPECT_FALSE(f.dm->conn->InTransaction());
}

// ---- Deletion log, day end, card prices ----

TEST(LindovaLog, DeletionLogAndDayEndAreWritten)
{
    LindovaFixture f;
    f.dm->SaveDeleteLog(7, 1, 1234.5);
    db::Query q(f.dm->conn.get());
    q.Open("SELECT PERSONEL, TIP, TUTAR, TARIH FROM TBLDELETELOG");
    ASSERT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.FieldByName("PERSONEL").AsInteger(), 7);
    EXPECT_EQ(q.FieldByName("TIP").AsInteger(), 1);
    EXPECT_DOUBLE_EQ(q.FieldByName("TUTAR").AsFloat(), 1234.5);
    // Only the day is compared, since the moment of writing is not known to the test.
    EXPECT_EQ(q.FieldByName("TARIH").AsDateTime().date(), QDate::currentDate());

    f.dm->saveGunSonu();
    f.dm->saveGunSonu();
    // Each call adds a row of its own; a second day end on the same day does not replace the
    // first.
    EXPECT_EQ(f.value("SELECT COUNT(*) FROM TBLGUNSONU WHERE CAST(TARIH AS DATE) = CURRENT_DATE").toInt(), 2);
    EXPECT_EQ(rowCount(f.dm, f.dm->gunSonuSQL()), 2);
}

TEST(LindovaLog, CardPriceSwitchRepricesTheWorkingTable)
{
    LindovaFixture f;
    // A plain table in place of the till's per-connection one, so the fixture's own connection sees its rows.
    f.exec("DROP TRIGGER TERVOTABLE_ID");
    f.exec("DROP TABLE TERVOTABLE");
    f.exec("CREATE TABLE TERVOTABLE(ID INTEGER, BIRIMID INTEGER, KDV INTEGER, MIKTARI DOUBLE PRECISION, FIYATI DOUBLE "
           "PRECISION, KDVDAHILFIYATI DOUBLE PRECISION, TUTARI DOUBLE PRECISION, KDVDAHILTUTARI DOUBLE PRECISION, "
           "KDVTUTARI DOUBLE PRECISION)");
    // 18 per cent tax, with the sales prices stored as tax included.
    f.exec("INSERT INTO TBLSTOKLAR(KARTNO, KDV, KDVDAHIL) VALUES(1, 18, 1)");
    // The unit has different prices in groups 1 and 3, so a switch that took the wrong group would
    // end at 50 and not at 118.
    f.exec("INSERT INTO TBLBIRIMLEREX(KARTNO, STOKID, SATISFIYATI1, SATISFIYATI3) VALUES(5, 1, 50, 118)");
    f.exec("INSERT INTO TERVOTABLE(ID, BIRIMID, KDV, MIKTARI, FIYATI) VALUES(1, 5, 18, 2, 40)");
    // Unit 99 does not exist. All amounts are filled in beforehand, so a switch that emptied or
    // recalculated the line would be seen.
    f.exec("INSERT INTO TERVOTABLE(ID, BIRIMID, KDV, MIKTARI, FIYATI, KDVDAHILFIYATI, TUTARI, KDVDAHILTUTARI, "
           "KDVTUTARI) VALUES(2, 99, 18, 1, 40, 47.2, 40, 47.2, 7.2)");
    // Group 3 gives 118 with tax, and 118 / 1.18 = 100 without. For the quantity of 2 that makes
    // 200, 236 and a tax of 36.
    f.dm->VEVIRUZEREruvaDezozoda("TERVOTABLE", 3);
    db::Query q(f.dm->conn.get());
    q.Open("SELECT FIYATI, KDVDAHILFIYATI, TUTARI, KDVDAHILTUTARI, KDVTUTARI FROM TERVOTABLE ORDER BY ID");
    EXPECT_DOUBLE_EQ(q.FieldByName("FIYATI").AsFloat(), 100);
    EXPECT_DOUBLE_EQ(q.FieldByName("KDVDAHILFIYATI").AsFloat(), 118);
    EXPECT_DOUBLE_EQ(q.FieldByName("TUTARI").AsFloat(), 200);
    EXPECT_DOUBLE_EQ(q.FieldByName("KDVDAHILTUTARI").AsFloat(), 236);
    EXPECT_DOUBLE_EQ(q.FieldByName("KDVTUTARI").AsFloat(), 36);
    // A line whose unit is gone keeps the price it had.
    q.Next();
    EXPECT_DOUBLE_EQ(q.FieldByName("FIYATI").AsFloat(), 40);
    EXPECT_DOUBLE_EQ(q.FieldByName("KDVDAHILFIYATI").AsFloat(), 47.2);
    EXPECT_DOUBLE_EQ(q.FieldByName("TUTARI").AsFloat(), 40);
    EXPECT_DOUBLE_EQ(q.FieldByName("KDVDAHILTUTARI").AsFloat(), 47.2);
    EXPECT_DOUBLE_EQ(q.FieldByName("KDVTUTARI").AsFloat(), 7.2);

    // The table name becomes part of the statement, so a text that is more than a name has to end
    // in an exception.
    EXPECT_THROW(f.dm->VEVIRUZEREruvaDezozoda("TERVOTABLE; DROP TABLE TBLCARI", 1), vz::Error);

    // The new prices are committed: a rollback of later work keeps them.
    EXPECT_FALSE(f.dm->conn->InTransaction());
    f.dm->conn->StartTransaction();
    f.dm->conn->Rollback();
    // If the switch had left its work uncommitted, the rollback would have brought back the old
    // 40.
    EXPECT_DOUBLE_EQ(f.value("SELECT FIYATI FROM TERVOTABLE WHERE ID = 1").toDouble(), 100);

    // A switch that fails half way leaves every price as it was, and no transaction open.
    f.exec("ALTER TABLE TERVOTABLE ADD CONSTRAINT NO_DEAR_LINES CHECK (KDVDAHILFIYATI < 100)");
    // Puts the line back below the limit of 100, so the constraint is met until the switch tries
    // to write 118 again.
    f.exec("UPDATE TERVOTABLE SET FIYATI = 40, KDVDAHILFIYATI = 47.2 WHERE ID = 1");
    // Accepts any standard exception: the test is about what is left afterwards, not about the
    // error's type.
    EXPECT_THROW(f.dm->VEVIRUZEREruvaDezozoda("TERVOTABLE", 3), std::exception);
    EXPECT_FALSE(f.dm->conn->InTransaction());
    EXPECT_DOUBLE_EQ(f.value("SELECT FIYATI FROM TERVOTABLE WHERE ID = 1").toDouble(), 40);
}

// ---- Look-ups ----

class LindovaLookup : public ::testing::Test
{
protected:
    // One small stock of data for all look-up tests, written anew for each, because the test
    // framework builds a new object and with it a new fixture every time. A changed value here
    // moves expected numbers in several tests.
    void SetUp() override
    {
        // Received 10 and issued 3 leave the 7 that the tests expect as stock on hand.
        f.exec("INSERT INTO TBLSTOKLAR(KARTNO, STOKKODU, CINSI, ETKENMADDE, GRUPADI, KDV, KDVDAHIL, GIREN, CIKAN, "
               "MODELI) VALUES(1, 'S1', 'Çay', 'İÇECEK', 'SICAK', 18, 1, 10, 3, 'M')");
        // Marked as deleted but otherwise in the same groups as the first item, so only the mark
        // can keep it out of a look-up.
        f.exec("INSERT INTO TBLSTOKLAR(KARTNO, STOKKODU, CINSI, ETKENMADDE, GRUPADI, DELETED) "
               "VALUES(2, 'S2', 'Eski', 'İÇECEK', 'SICAK', 1)");
        // The tax-included 11.8 is 10 without the 18 per cent. The price columns hold different
        // values, so the result tells which one was read.
        f.exec("INSERT INTO TBLBIRIMLEREX(KARTNO, STOKID, BARKOD, BIRIMADI, CARPAN, SATISFIYATI1, SATISFIYATI2, "
               "SATISFIYATI4, ALISFIYATI1) VALUES(10, 1, '8690001', 'ADET', 1, 11.8, 20, 40, 5)");
        f.exec("INSERT INTO TBLBIRIMLEREX(KARTNO, STOKID, BARKOD, BIRIMADI) VALUES(11, 2, '8690002', 'ADET')");
        f.exec("INSERT INTO TBLBIRIMMUADILKOD(BIRIMKARTNO, BARKOD) VALUES(10, 'MUADIL1')");
        f.exec("INSERT INTO TBLBAYRAKKODLARI(KOD) VALUES(27)");
        // This short code is the one printed inside the scale labels that begin with 27; it
        // belongs to the first item as a second unit.
        f.exec("INSERT INTO TBLBIRIMLEREX(KARTNO, STOKID, BARKOD, BIRIMADI) VALUES(12, 1, '01234', 'KG')");
        f.exec("INSERT INTO TBLTERVOHIZLIMENU(BIRIMID) VALUES(10)");
        f.exec("INSERT INTO TBLCARI(KARTNO, FIRMAKODU, FIRMAADI, KOD1, BAKIYE, TELEFON1) VALUES(5, 'C5', 'Ak', "
               "'A', 12.345, '555')");
        f.exec("INSERT INTO TBLCARI(KARTNO, FIRMAKODU, FIRMAADI, KOD1) VALUES(6, 'C6', 'Bek', 'B')");
        // Two collections on different days and in different hours, each with one detail line of
        // its own kind, so that the last payment, the cash and card sums and the hourly chart can
        // be told apart.
        f.exec("INSERT INTO TBLCARIGIRIS(KARTNO, CARIID, TARIH, KAYITTARIHI, TUTARI) VALUES(1, 5, '2026-03-01', "
               "'2026-03-01 10:15:00', 30)");
        f.exec("INSERT INTO TBLCARIGIRIS(KARTNO, CARIID, TARIH, KAYITTARIHI, TUTARI) VALUES(2, 5, '2026-03-04', "
               "'2026-03-04 11:00:00', 20)");
        f.exec("INSERT INTO TBLCARIGIRISDETAY(BASLIKID, ISLEM, TUTAR) VALUES(1, 0, 30)");
        f.exec("INSERT INTO TBLCARIGIRISDETAY(BASLIKID, ISLEM, TUTAR) VALUES(2, 3, 20)");
        // Both sales fall into the same hour of the same day, which the sales chart must add up to
        // one entry.
        f.exec("INSERT INTO TBLSATFATBASLIK(KARTNO, CARIID, TARIH, KAYITTARIHI, TUTARI) VALUES(1, 5, '2026-03-02', "
               "'2026-03-02 09:30:00', 100)");
        f.exec("INSERT INTO TBLSATFATBASLIK(KARTNO, CARIID, TARIH, KAYITTARIHI, TUTARI) VALUES(2, 5, '2026-03-02', "
               "'2026-03-02 09:45:00', 50)");
        f.exec("INSERT INTO TBLSATFATHAREKET(FATURAID, STOKID, MIKTARI, FIYATI, MALIYET, ISKONTOTOPLAMI) "
               "VALUES(1, 1, 2, 50, 30, 5)");
        f.exec("INSERT INTO TBLPERSONEL(KARTNO, AD, SOYAD, KULLANICIADI) VALUES(3, 'Ayşe', 'Kaya', 'ayse')");
        f.dm->FFilterFld = 0;
        f.dm->FAltGrupFld = 1;
        f.dm->FFilterFldValue = "İÇECEK";
        f.dm->FFiyatGrubu = 1;
    }

    // Opens the text through the module, so each look-up is really parsed and run by the engine
    // and not only compared as a string.
    vz::TSqlRows rows(const QString& sql) { return f.dm->OpenRows(sql); }

    LindovaFixture f;
};

TEST_F(LindovaLookup, CodesNoCardCanHoldAreUnknownWithoutAnEngineError)
{
    // In turn an embedded zero character, a control character, a Chinese character, an emoji, 5000
    // digits, 65 digits, and a barcode that exists but for the carriage return behind it. That
    // last one shows the code is not trimmed before it is looked up.
    const QString codes[]
        = { QString("869") + QChar(0) + "0001", QString("869") + QChar(0x85), QString::fromUtf8("869中"),
              QString::fromUtf8("869😀"), QString(5000, QLatin1Char('8')), QString(65, QLatin1Char('8')), "8690001\r" };
    for (const QString& code : codes) {
        int stokID = 0;
        double miktar = 1;
        // An exception is caught inside the loop and reported with the code's length, so the
        // remaining codes are still tried.
        try {
            EXPECT_EQ(f.dm->FindBirimKartNo(code, stokID, miktar), -1) << code.size();
        } catch (const std::exception& e) {
            ADD_FAILURE() << code.size() << ": " << e.what();
        }
    }
    // Turkish letters are the code page's own and are looked up.
    int stokID = 0;
    double miktar = 1;
    EXPECT_EQ(f.dm->FindBirimKartNo(QString::fromUtf8("ÇĞİÖŞÜ"), stokID, miktar), -1);
    // One digit fewer than the 65 above; it is unknown simply because no card carries it.
    EXPECT_EQ(f.dm->FindBirimKartNo(QString(64, QLatin1Char('8')), stokID, miktar), -1);
}

TEST_F(LindovaLookup, ItemLookupsOfTheTill)
{
    const vz::TSqlRows stoklar = rows(f.dm->CreateStoklarSQL("SICAK"));
    // Index hints of this form belong to SQL Server and would be a syntax error in Firebird.
    EXPECT_FALSE(f.dm->CreateStoklarSQL("SICAK").contains("WITH(INDEX"));
    EXPECT_EQ(stoklar.size(), 3);

    int stokID = 0;
    double miktar = 1;
    // A found code answers the unit's key and sets stokID to its item. The equivalent code on the
    // next lines leads to the same unit by way of its own table.
    EXPECT_EQ(f.dm->FindBirimKartNo("8690001", stokID, miktar), 10);
    EXPECT_EQ(stokID, 1);
    EXPECT_EQ(f.dm->FindBirimKartNo("MUADIL1", stokID, miktar), 10);
    EXPECT_EQ(f.dm->FindBirimKartNo("8690002", stokID, miktar), -1); // deleted item
    // The label reads as 27, the item code 01234, the weight 01250 and a last digit 5. The weight
    // is in thousandths, so the quantity becomes 1.25.
    EXPECT_EQ(f.dm->FindBirimKartNo("2701234012505", stokID, miktar), 12);
    EXPECT_DOUBLE_EQ(miktar, 1.25);
    // A label too short for the five weight digits leaves the quantity as it was.
    for (const char* label : { "27012340125", "270123401" }) {
        // Set anew for each label, so neither the 1.25 from above nor a change made by the first
        // label can hide a fault. After the item code the two labels have only four and two digits
        // left.
        miktar = 3;
        EXPECT_EQ(f.dm->FindBirimKartNo(label, stokID, miktar), 12) << label;
        EXPECT_DOUBLE_EQ(miktar, 3) << label;
    }

    // With this price group the line is expected to take the 40 of SATISFIYATI4, not the 11.8 or
    // 20 of the first two prices.
    f.dm->FFiyatGrubu = 7;
    f.dm->FFiyatGrubu2 = 0;
    const vz::TSqlRows line = rows(f.dm->FindTERVOStokSQL(10, 1, 1));
    ASSERT_EQ(line.size(), 1);
    EXPECT_DOUBLE_EQ(line.value(0, "FIYATI").toDouble(), 40);
    EXPECT_DOUBLE_EQ(line.value(0, "ANAFIYAT").toDouble(), 40);
    // Stock on hand is 10 received less 3 issued.
    EXPECT_DOUBLE_EQ(line.value(0, "DEPO").toDouble(), 7);
    EXPECT_FALSE(line.Columns.contains("RENKID"));
    EXPECT_EQ(f.dm->FindStokKartNo(10), 1);

    // Back to the first group, whose 11.8 the price display shows as stored, tax included.
    f.dm->FFiyatGrubu = 1;
    const vz::TSqlRows price = rows(f.dm->FiyatGorSQL(10, 1, 1));
    ASSERT_EQ(price.size(), 1);
    EXPECT_DOUBLE_EQ(price.value(0, "FIYATI").toDouble(), 11.8);
    EXPECT_DOUBLE_EQ(price.value(0, "ALISFIYATI").toDouble(), 5);
    const vz::TSqlRows menu = rows(f.dm->hizliMenuSQL());
    ASSERT_EQ(menu.size(), 1);
    EXPECT_EQ(menu.value(0, "CINSI").toString(), "Çay");
    EXPECT_EQ(rows(f.dm->selectBirimSQL()).size(), 2);

    const vz::TSqlRows muadil = rows(f.dm->FindTERVOMuadilStokSQL("MUADIL1", 1));
    ASSERT_EQ(muadil.size(), 1);
    EXPECT_EQ(muadil.value(0, "BIRIMKARTNO").toInt(), 10);
    EXPECT_EQ(muadil.value(0, "RENKID").toInt(), 0);
    EXPECT_DOUBLE_EQ(muadil.value(0, "DEPO").toDouble(), 7);
    // Here the price comes without tax: 11.8 / 1.18 = 10. An unknown unit answers 0 and does not
    // fail.
    EXPECT_DOUBLE_EQ(f.dm->stokBirimFiyat(10, 1), 10);
    EXPECT_DOUBLE_EQ(f.dm->stokBirimFiyat(99, 1), 0);
}

TEST_F(LindovaLookup, CustomerAndPickLists)
{
    const vz::TSqlRows cari = rows(f.dm->FindCariSQL(5));
    ASSERT_EQ(cari.size(), 1);
    // The later of the two collections, 1 and 4 March, decides the date of the last payment.
    EXPECT_EQ(cari.value(0, "SONODEMETARIHI").toDateTime().date(), QDate(2026, 3, 4));

    vz::TSqlRows list = rows(f.dm->SelectCariSQL("5", false));
    // The list opens with a fixed entry for cash customers, so one match makes two rows. Searching
    // for 5 finds C5 and leaves out C6.
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list.value(0, "FIRMAKODU").toString(), "PEŞİN");
    EXPECT_EQ(list.value(1, "KARTNO").toInt(), 5);
    // Now the search text is empty and the filter alone chooses: value B matches only the second
    // customer's KOD1, and the fixed entry stays in front.
    f.dm->FCarifilterField = 1;
    f.dm->FCariFilterFldValue = "B";
    list = rows(f.dm->SelectCariSQL(QString(), false));
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list.value(1, "KARTNO").toInt(), 6);

    // The set-up adds no row for these three lists, so the one row each answers comes from the
    // text itself or from the database as built.
    EXPECT_EQ(rows(f.dm->SelectBankaSQL()).size(), 1);
    EXPECT_EQ(rows(f.dm->SelectDepoSQL()).size(), 1);
    EXPECT_EQ(rows(f.dm->SelectKasaSQL()).size(), 1);
    const vz::TSqlRows staff = rows(f.dm->SelectPersonelSQL());
    bool found = false;
    // Searched for and not expected at a fixed place, since the list may hold people besides the
    // one added here.
    for (int i = 0; i < staff.size(); ++i)
        found = found || staff.value(i, "ADSOYAD").toString() == "Ayşe Kaya";
    EXPECT_TRUE(found);
    const vz::TSqlRows users = rows(f.dm->SubeUserNamesSQL(QString()));
    // An empty branch name means no restriction, so all staff appear; a name that no branch has
    // gives an empty list.
    EXPECT_EQ(users.size(), staff.size());
    EXPECT_EQ(rows(f.dm->SubeUserNamesSQL("YOK")).size(), 0);
    EXPECT_EQ(rows(f.dm->SelectPersonelPrimSQL()).size(), staff.size());
    EXPECT_EQ(rows(f.dm->kasaSubeAdiSQL(1)).size(), 1);

    EXPECT_EQ(f.dm->findCariID("C6"), 6);
    // Not found is 0 here but -1 in the look-up by telephone below, so a caller has to test each
    // by its own value.
    EXPECT_EQ(f.dm->findCariID("YOK"), 0);
    EXPECT_EQ(f.dm->FindCariKartWithFirmaKodu("C5"), 5);
    EXPECT_EQ(f.dm->FindCariKartWithTel("555"), 5);
    EXPECT_EQ(f.dm->FindCariKartWithTel("000"), -1);
}

TEST_F(LindovaLookup, SummaryAndChartsOfTheDay)
{
    const QDateTime t1(QDate(2026, 3, 1), QTime(0, 0));
    // Noon on the last day, so the collection entered at 11:00 that day is still inside the
    // period.
    const QDateTime t2(QDate(2026, 3, 4), QTime(12, 0));
    const vz::TSqlRows ozet = rows(f.dm->TERVOOzetSQL(t1, t2));
    ASSERT_EQ(ozet.size(), 1);
    // The two sales of 100 and 50.
    EXPECT_DOUBLE_EQ(ozet.value(0, "SATIS").toDouble(), 150);
    // Price less cost, times the quantity, less the discount: 20 * 2 - 5 = 35. The second sale has
    // no lines and adds nothing to it.
    EXPECT_DOUBLE_EQ(ozet.value(0, "KAR").toDouble(), (50 - 30) * 2 - 5);
    // The detail line with ISLEM 0 counts as cash, the one with ISLEM 3 as card.
    EXPECT_DOUBLE_EQ(ozet.value(0, "NAKIT").toDouble(), 30);
    EXPECT_DOUBLE_EQ(ozet.value(0, "VISA").toDouble(), 20);

    const vz::TSqlRows sales = rows(f.dm->TERVOSatisChartSQL(t1, t2));
    // 09:30 and 09:45 share the hour 9, so one row carries the sum of both. The collections at
    // 10:15 and 11:00 stay two rows.
    ASSERT_EQ(sales.size(), 1);
    EXPECT_EQ(sales.value(0, "SAAT").toInt(), 9);
    EXPECT_DOUBLE_EQ(sales.value(0, "TUTAR").toDouble(), 150);
    const vz::TSqlRows collections = rows(f.dm->TERVOTahsilatChartSQL(t1, t2));
    EXPECT_EQ(collections.size(), 2);
    // The start is left out and the end taken in, so periods that follow each other directly
    // neither lose an entry on the border nor count it twice.
    EXPECT_TRUE(f.dm->TERVOTahsilatChartSQL(t1, t2).contains(
        "KAYITTARIHI > '2026-03-01 00:00:00' AND KAYITTARIHI <= '2026-03-04 12:00:00'"));
}
