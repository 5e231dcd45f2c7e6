// What terminals send, read by the own back office on SQL Server: the exact batches of visits,
// positions, activity logs, stock requests and vehicle loads, streams one byte short of a record,
// failures, numbers that are no numbers, count files and the day's document list.
#include "TerminalRecordsSupport.h"
#include "VeskoraTestSupport.h"

#include "data/Error.h"
#include "data/ExchangeRecords.h"
#include "data/Helpers.h"
#include "data/NumberFormat.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <functional>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

using namespace vz::stream;

namespace {

const QDateTime kWhen(QDate(2026, 12, 17), QTime(10, 20, 30));

// Position of salesman 5 at customer 7. The coordinates are parameters so that other tests can
// send NaN, infinity or 1e14 in an otherwise valid record; the apostrophes in the address show
// whether text is escaped on its way into the SQL.
QByteArray gps(double lon = 29.123456, double lat = 41.0)
{
    TGPSDataRecord R;
    R.setDate("TARIH", kWhen);
    R.setI32("PLASIYER", 5);
    R.setI32("CARIID", 7);
    R.setF64("LONGITUDE", lon);
    R.setF64("LATITUDE", lat);
    R.setText("ADRES", QStringLiteral("Cumhuriyet Cd. 'A' Blok"));
    return R.bytes();
}

// Activity log whose amount has one decimal more than the SQL keeps: 1250.456 is expected as
// 1250.46 in the batch, so rounding is tested along with the layout.
QByteArray log()
{
    TLOGRecord R;
    R.setDate("TARIH", kWhen);
    R.setI32("ISLEM", 3);
    R.setI32("MODUL", 14);
    R.setI32("PLASIYER", 5);
    R.setI32("CARIID", 7);
    R.setF64("ISLEMTUTARI", 1250.456);
    R.setF64("LONGITUDE", 29.5);
    R.setF64("LATITUDE", 41.25);
    R.setF64("TOPLAMMIKTAR", 12);
    return R.bytes();
}

// Builds one head followed directly by its lines. Line i gets STOKID 100 + i, BIRIMID 200 + i and
// i times miktar, so talep(2) carries 101, 201, 2.5 and 102, 202, 5.0. With lines at 0 just the
// 16-byte head remains.
QByteArray talep(int lines, double miktar = 2.5)
{
    TTalepBaslikRecord head;
    head.setDate("TARIH", kWhen);
    head.setI32("PLASIYER", 5);
    QByteArray bytes = head.bytes();
    for (int i = 1; i <= lines; ++i) {
        TTalepDetayRecord line;
        line.setI32("STOKID", 100 + i);
        line.setI32("BIRIMID", 200 + i);
        line.setF64("MIKTAR", miktar * i);
        bytes += line.bytes();
    }
    return bytes;
}

// Same shape as talep: a head, then lines with EXTERNALID 300 + i and 1.25 * i. A load with one
// line is 1184 bytes long and its quantity fills the last eight, from offset 1176; the tests that
// cut or patch the bytes rely on these offsets.
QByteArray aracYukleme(int lines)
{
    TAracYuklemeBaslikRecord head;
    head.setText("SOFOR", QStringLiteral("O'Neil"));
    head.setText("PLAKA", QStringLiteral("34 ABC 12"));
    head.setText("CEPTEL", QStringLiteral("0555"));
    head.setDate("CIKISTARIHI", kWhen);
    QByteArray bytes = head.bytes();
    for (int i = 1; i <= lines; ++i) {
        TAracYuklemeDetayRecord line;
        line.setI32("EXTERNALID", 300 + i);
        line.setF64("MIKTAR", 1.25 * i);
        bytes += line.bytes();
    }
    return bytes;
}

// Names of the statement files written today under SQL/RUN or SQL/HATA in the fixture's folder. A
// missing folder gives an empty list, so a test can use it to show that nothing was written.
QStringList trails(const VeskoraFixture& f, const char* kind)
{
    return QDir(f.folder.path() + "/SQL/" + kind + "/" + QDate::currentDate().toString("yyyyMMdd"))
        .entryList(QDir::Files, QDir::Name);
}

QString fileText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

using Reader = std::function<void(vz::TvzUniversalDataMod*, QIODevice&)>;

// One reader call with its input and the SQL it must send. The batch is kept unwrapped because the
// test needs it twice: wrapped for comparison with what was executed, and plain for comparison
// with the saved file.
struct EventCase
{
    const char* name;
    QByteArray bytes;
    Reader read;
    QString batch;
};

} // namespace

TEST(TerminalReaders, VisitPositionAndLogAreOneBatchWithTheirEventRow)
{
    // The event row repeats in the four batches with just the module number changed: 9999 for a
    // visit, 9998 for a position and 9997 for a log. The amount stays 0 even for the log, whose
    // own amount is 1250.456.
    const QString event = "SET DATEFORMAT DMY  INSERT INTO TBLVZONLINEDATA(MODUL, PERSONEL, CARIID, TARIH, TUTAR, "
                          "ISTIYOR)  VALUES(%1,5,7,'17.12.2026 10:20:30:000',0,0)";
    const EventCase cases[] = {
        { "visit", ziyaret(QStringLiteral("Ali'nin dükkanı\r\nikinci\nüçüncü"), kWhen),
            [](vz::TvzUniversalDataMod* dm, QIODevice& s) { dm->ReadZiyaret(s); },
            "SET DATEFORMAT DMY\r\nINSERT INTO TBLVZZIYARET(TARIH, PERSONEL, CARIID, ACIKLAMA)  SELECT '17.12.2026 "
            "10:20:30',5,7,'Ali''nin dükkanı' + Char(13) + 'ikinci' + Char(13) + 'üçüncü'\r\n"
                + event.arg(9999) },
        { "empty visit note", ziyaret(QString(), kWhen),
            [](vz::TvzUniversalDataMod* dm, QIODevice& s) { dm->ReadZiyaret(s); },
            "SET DATEFORMAT DMY\r\nINSERT INTO TBLVZZIYARET(TARIH, PERSONEL, CARIID, ACIKLAMA)  SELECT '17.12.2026 "
            "10:20:30',5,7,''\r\n"
                + event.arg(9999) },
        { "position", gps(), [](vz::TvzUniversalDataMod* dm, QIODevice& s) { dm->ReadGPSData(s); },
            "SET DATEFORMAT DMY\r\nINSERT INTO TBLGPSDATA(TARIH, PLASIYER, CARIID, LONGITUDE, LATITUDE, ADRES)  "
            "SELECT '17.12.2026 10:20:30',5,7,29.123456, 41.000000,'Cumhuriyet Cd. ''A'' Blok'\r\n"
                + event.arg(9998) },
        { "log", log(), [](vz::TvzUniversalDataMod* dm, QIODevice& s) { dm->ReadLOG(s); },
            "SET DATEFORMAT DMY\r\nINSERT INTO TBLLOG(ISLEM, MODUL, TARIH, PLASIYER, CARIID, ISLEMTUTARI, LONGITUDE, "
            "LATITUDE, TOPLAMMIKTAR)  VALUES(3,14,'17.12.2026  10:20',5,7,1250.46, 29.500000, 41.250000, 12.00)\r\n"
                + event.arg(9997) },
    };
    for (const EventCase& c : cases) {
        SCOPED_TRACE(c.name);
        VeskoraFixture f;
        // Numbers in SQL keep their '.' whatever the process's separators.
        vz::NumberFormat::set({ QLatin1Char(','), QLatin1Char('.') });
        feed(c.bytes, [&](QIODevice& s) { c.read(f.dm, s); });
        // Comparing with a list of one entry proves that the record and its event row travel in a
        // single batch; two separate statements would fail here even if their text was right.
        EXPECT_EQ(f.rec->executed(), QStringList { vz::WrapMSSQLBatch(c.batch) });
        const QStringList run = trails(f, "RUN");
        ASSERT_EQ(run.size(), 1);
        EXPECT_TRUE(run.first().startsWith("5_")) << run.first().toStdString();
        EXPECT_EQ(
            fileText(f.folder.path() + "/SQL/RUN/" + QDate::currentDate().toString("yyyyMMdd") + "/" + run.first()),
            QString(c.batch).append("\r\n"));
    }
}

TEST(TerminalReaders, AFailedReaderReportsAndKeepsNoEventRow)
{
    const std::pair<QByteArray, Reader> cases[] = {
        { ziyaret("not", kWhen), [](vz::TvzUniversalDataMod* dm, QIODevice& s) { dm->ReadZiyaret(s); } },
        { gps(), [](vz::TvzUniversalDataMod* dm, QIODevice& s) { dm->ReadGPSData(s); } },
        { log(), [](vz::TvzUniversalDataMod* dm, QIODevice& s) { dm->ReadLOG(s); } },
    };
    for (const auto& c : cases) {
        VeskoraFixture f;
        // This text occurs in the batch of each reader, so the first statement fails. The recorder
        // lists a statement even when it fails, which is why one entry is expected below rather
        // than none.
        f.rec->failExec = "INSERT INTO TBL";
        EXPECT_THROW(feed(c.first, [&](QIODevice& s) { c.second(f.dm, s); }), vz::Error);
        // The event row went with the failed batch; nothing ran on its own.
        ASSERT_EQ(f.rec->executed().size(), 1);
        EXPECT_TRUE(f.rec->executed().first().contains("TBLVZONLINEDATA"));
        const QStringList err = trails(f, "HATA");
        ASSERT_FALSE(err.filter(QRegularExpression("^5_")).isEmpty());
        const QString kept = fileText(f.folder.path() + "/SQL/HATA/" + QDate::currentDate().toString("yyyyMMdd") + "/"
            + err.filter(QRegularExpression("^5_")).first());
        EXPECT_TRUE(kept.startsWith("-- Tarih: ")) << kept.left(40).toStdString();
        EXPECT_TRUE(kept.contains("TBLVZONLINEDATA"));
    }
}

// A record cut by one byte must be ignored without an exception: no SQL, no file. The lengths
// follow from whole records of 528, 544, 56 and 16 bytes, and 1184 for a load with one line.
TEST(TerminalReaders, StreamsOneByteShortOfARecordChangeNothing)
{
    // The last case isn't cut at all: a vehicle load needs at least one line, so its head alone
    // changes nothing. A request differs, because its head alone is written, as
    // RequestLinesTakeTheKeyTheirHeadGot shows.
    const std::pair<QByteArray, Reader> cases[] = {
        { ziyaret("x", kWhen).left(527), [](vz::TvzUniversalDataMod* dm, QIODevice& s) { dm->ReadZiyaret(s); } },
        { gps().left(543), [](vz::TvzUniversalDataMod* dm, QIODevice& s) { dm->ReadGPSData(s); } },
        { log().left(55), [](vz::TvzUniversalDataMod* dm, QIODevice& s) { dm->ReadLOG(s); } },
        { talep(0).left(15), [](vz::TvzUniversalDataMod* dm, QIODevice& s) { dm->ReadTalep(s); } },
        { aracYukleme(1).left(1183), [](vz::TvzUniversalDataMod* dm, QIODevice& s) { dm->ReadAracYukleme(s); } },
        { aracYukleme(0), [](vz::TvzUniversalDataMod* dm, QIODevice& s) { dm->ReadAracYukleme(s); } },
    };
    for (const auto& c : cases) {
        VeskoraFixture f;
        feed(c.first, [&](QIODevice& s) { c.second(f.dm, s); });
        EXPECT_TRUE(f.rec->executed().isEmpty()) << c.first.size();
        EXPECT_TRUE(trails(f, "RUN").isEmpty());
    }
}

// NaN and infinity have no SQL literal, so the readers must throw before they send anything. An
// empty executed list also shows that a bad line keeps its valid head from being written.
TEST(TerminalReaders, NumbersThatAreNoNumbersAreRefused)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The last entry overwrites the quantity in place: at offset 1176 the bytes 00 00 00 00 00 00
    // F0 7F are the little-endian double for positive infinity.
    const std::pair<QByteArray, Reader> cases[] = {
        { gps(nan), [](vz::TvzUniversalDataMod* dm, QIODevice& s) { dm->ReadGPSData(s); } },
        { gps(1, inf), [](vz::TvzUniversalDataMod* dm, QIODevice& s) { dm->ReadGPSData(s); } },
        { talep(2, nan), [](vz::TvzUniversalDataMod* dm, QIODevice& s) { dm->ReadTalep(s); } },
        { aracYukleme(1).replace(1176, 8, QByteArray::fromHex("000000000000f07f")),
            [](vz::TvzUniversalDataMod* dm, QIODevice& s) { dm->ReadAracYukleme(s); } },
    };
    for (const auto& c : cases) {
        VeskoraFixture f;
        EXPECT_THROW(feed(c.first, [&](QIODevice& s) { c.second(f.dm, s); }), vz::Error);
        EXPECT_TRUE(f.rec->executed().isEmpty());
    }
    // A visit whose moment is no moment.
    TZiyaretRecord R;
    R.setF64("TARIH", nan);
    VeskoraFixture f;
    EXPECT_THROW(feed(R.bytes(), [&](QIODevice& s) { f.dm->ReadZiyaret(s); }), vz::Error);
}

// A finite number no shop has and no NUMERIC(18,4) column holds (a 300-digit literal would stop the
// batch in the engine) is refused before anything runs, naming the record, the field and the value. The
// largest number below the bound still goes through.
TEST(TerminalReaders, NumbersBeyondWhatAColumnHoldsAreRefused)
{
    struct Case
    {
        const char* field;
        const char* value; // as the message shows it
        QByteArray bytes;
        Reader read;
    };
    QByteArray load = aracYukleme(1);
    TAracYuklemeDetayRecord hugeLine;
    hugeLine.setI32("EXTERNALID", 309);
    hugeLine.setF64("MIKTAR", 1e20);
    load += hugeLine.bytes();
    TLOGRecord hugeLog(log().constData());
    hugeLog.setF64("ISLEMTUTARI", -1e20);
    // The latitude sits exactly at 1e14, which has fifteen digits, while NUMERIC(18,4) leaves 18 -
    // 4 = 14 before the point. For talep(2, 1e300) the lines hold 1e300 and 2e300 and the message
    // names 1E300, so the first bad line is the one reported.
    const Case cases[] = {
        { "MIKTAR", "1E300", talep(2, 1e300), [](vz::TvzUniversalDataMod* dm, QIODevice& s) { dm->ReadTalep(s); } },
        { "MIKTAR", "1E20", load, [](vz::TvzUniversalDataMod* dm, QIODevice& s) { dm->ReadAracYukleme(s); } },
        { "ISLEMTUTARI", "-1E20", hugeLog.bytes(), [](vz::TvzUniversalDataMod* dm, QIODevice& s) { dm->ReadLOG(s); } },
        { "LATITUDE", "100000000000000", gps(29.5, 1e14),
            [](vz::TvzUniversalDataMod* dm, QIODevice& s) { dm->ReadGPSData(s); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        VeskoraFixture f;
        try {
            feed(c.bytes, [&](QIODevice& s) { c.read(f.dm, s); });
            ADD_FAILURE() << "not refused";
        } catch (const vz::Error& e) {
            EXPECT_TRUE(
                e.Message().contains(QString(" kaydının %1 alanındaki %2 değeri çok büyük").arg(c.field, c.value)))
                << qPrintable(e.Message());
        }
        EXPECT_TRUE(f.rec->executed().isEmpty());
        EXPECT_TRUE(trails(f, "RUN").isEmpty());
    }

    VeskoraFixture f;
    // Fourteen nines is one below the refused 1e14. It must arrive digit for digit, with three
    // decimals and no exponent.
    feed(talep(1, 99999999999999.0), [&](QIODevice& s) { f.dm->ReadTalep(s); });
    ASSERT_EQ(f.rec->executed().size(), 1);
    EXPECT_TRUE(f.rec->executed().first().contains("101,201,99999999999999.000"))
        << qPrintable(f.rec->executed().first());
}

TEST(TerminalReaders, RequestLinesTakeTheKeyTheirHeadGot)
{
    VeskoraFixture f;
    vz::NumberFormat::set({ QLatin1Char(','), QLatin1Char('.') });
    feed(talep(2), [&](QIODevice& s) { f.dm->ReadTalep(s); });
    // The whole request is one batch because @BASLIKID lives only as long as its batch.
    // SCOPE_IDENTITY has to be read right after the head insert, since a later insert into an
    // identity table would change it. Each line, here 2.500 and 5.000, then uses the head's key.
    const QString batch
        = "SET DATEFORMAT DMY\r\nDECLARE @BASLIKID INT\r\n"
          "INSERT INTO TBLTALEPBASLIK(TARIH, PLASIYER, SENDSERVER)  SELECT '17.12.2026',5, 0\r\n"
          "SET @BASLIKID = SCOPE_IDENTITY()\r\n"
          "INSERT INTO TBLTALEPDETAY(BASLIKID, STOKID, BIRIMID, MIKTAR)  SELECT @BASLIKID, 101,201,2.500\r\n"
          "INSERT INTO TBLTALEPDETAY(BASLIKID, STOKID, BIRIMID, MIKTAR)  SELECT @BASLIKID, 102,202,5.000";
    EXPECT_EQ(f.rec->executed(), QStringList { vz::WrapMSSQLBatch(batch) });
    const QStringList run = trails(f, "RUN");
    ASSERT_EQ(run.size(), 1);
    EXPECT_TRUE(run.first().startsWith("5_") && run.first().endsWith("_TALEP.SQL")) << run.first().toStdString();

    // A head alone; a failed request is raised.
    VeskoraFixture g;
    feed(talep(0), [&](QIODevice& s) { g.dm->ReadTalep(s); });
    EXPECT_FALSE(g.rec->executed().value(0).contains("TBLTALEPDETAY"));
    g.rec->failExec = "TBLTALEP";
    EXPECT_THROW(feed(talep(1), [&](QIODevice& s) { g.dm->ReadTalep(s); }), vz::Error);
}

TEST(TerminalReaders, VehicleLoadLinesTakeTheKeyTheirHeadGot)
{
    VeskoraFixture f;
    vz::NumberFormat::set({ QLatin1Char(','), QLatin1Char('.') });
    feed(aracYukleme(2), [&](QIODevice& s) { f.dm->ReadAracYukleme(s); });
    // Works like the request, but the head keeps hours and minutes of the departure and the
    // quantities have four decimals: 1.25 becomes 1.2500, and twice that 2.5000. The apostrophe in
    // O'Neil is doubled.
    const QString batch
        = "Set DateFormat DMY\r\nDECLARE @BASLIKID INT\r\n"
          "INSERT INTO TBLARACYUKLEMEBASLIK(SOFOR, PLAKA, CEPTEL, CIKISTARIHI)\r\n"
          "VALUES('O''Neil','34 ABC 12','0555','17.12.2026 10:20')\r\n"
          "SET @BASLIKID = SCOPE_IDENTITY()\r\n"
          "INSERT INTO TBLARACYUKLEMEDETAY(BASLIKID, EXTERNALID, MIKTAR)\r\nVALUES(@BASLIKID,301,1.2500)\r\n"
          "INSERT INTO TBLARACYUKLEMEDETAY(BASLIKID, EXTERNALID, MIKTAR)\r\nVALUES(@BASLIKID,302,2.5000)";
    EXPECT_EQ(f.rec->executed(), QStringList { vz::WrapMSSQLBatch(batch) });
}

namespace {
// A counted item as a terminal sends it, written byte by byte rather than through the reader's own
// layout: 528 bytes; 8 bytes the reader passes over; from byte 8 the item code, 256 UTF-16 units
// ending at the first zero unit; at byte 520 the quantity, a little-endian IEEE double.
QByteArray sayim(const QString& code, double miktar)
{
    // Zero filling ends the code: the units after its last letter stay zero. The code may have at
    // most 256 units, or it would run into the quantity at 520.
    QByteArray r(528, '\0');
    for (int i = 0; i < 8; ++i)
        r[i] = char(0xA5); // not read: whatever the terminal left there
    for (int i = 0; i < code.size(); ++i) {
        const char16_t unit = code.at(i).unicode();
        r[8 + 2 * i] = char(unit & 0xFF);
        r[8 + 2 * i + 1] = char(unit >> 8);
    }
    quint64 bits = 0;
    static_assert(sizeof bits == sizeof miktar);
    // Copies the bit pattern without converting the value; the shifts below then put it out low
    // byte first. 3.5 is 400C000000000000 in hex, so bytes 526 and 527 become 0C and 40.
    std::memcpy(&bits, &miktar, sizeof bits);
    for (int i = 0; i < 8; ++i)
        r[520 + i] = char((bits >> (8 * i)) & 0xFF);
    return r;
}
} // namespace

TEST(TerminalReaders, CountFileInItsFolderNeverReplacingAnother)
{
    VeskoraFixture f("[SAYIM]\nSEPERATOR=;\nDECIMALSEPERATOR=,\n");
    // The second record is cut: 1000 bytes give one line.
    const QByteArray bytes = (sayim("ABCDE", 3.5) + sayim("FGHIJ", 1)).left(1000);
    // The name contains steps to parent folders. In the file name the slashes are replaced by
    // underscores and the leading dots are gone, giving _.._DEPO 1_ and then the date.
    feed(bytes, [&](QIODevice& s) { f.dm->ReadSayim("../../DEPO 1", s); });
    feed(bytes, [&](QIODevice& s) { f.dm->ReadSayim("../../DEPO 1", s); });
    const QStringList files = QDir(f.folder.path() + "/SAYIMLAR").entryList(QDir::Files, QDir::Name);
    ASSERT_EQ(files.size(), 2);
    for (const QString& name : files) {
        EXPECT_TRUE(name.startsWith("_.._DEPO 1_" + QDate::currentDate().toString("dd_MM_yyyy_")))
            << name.toStdString();
        // The code is padded to 13 characters, here five letters and eight blanks, and the
        // quantity has four decimals with the separators from the settings.
        EXPECT_EQ(fileText(f.folder.path() + "/SAYIMLAR/" + name), "ABCDE        ;3,5000\r\n");
    }
    // Nothing left the program folder.
    EXPECT_EQ(QDir(f.folder.path()).entryList(QDir::Files).filter("DEPO").size(), 0);

    // Short of one record: the folder, no file.
    VeskoraFixture g;
    feed(sayim("A", 1).left(527), [&](QIODevice& s) { g.dm->ReadSayim("X", s); });
    EXPECT_TRUE(QDir(g.folder.path() + "/SAYIMLAR").exists());
    EXPECT_TRUE(QDir(g.folder.path() + "/SAYIMLAR").entryList(QDir::Files).isEmpty());
}

// The normal stream: whole records and nothing else. Every counted item is a line, the last one too,
// with the code and the quantity the terminal sent.
TEST(TerminalReaders, CountOfWholeRecordsWritesEveryItem)
{
    VeskoraFixture f("[SAYIM]\nSEPERATOR=;\nDECIMALSEPERATOR=,\n");
    // The items cover a letter outside ASCII, a code that fills the 13 places exactly so that no
    // blank precedes the separator, and a quantity above a thousand, which must come without a
    // thousands separator.
    const QByteArray bytes = sayim("ABCDE", 3.5) + sayim(QStringLiteral("ŞEKER-1"), 0.125) + sayim("8690000000017", 12)
        + sayim("Z", 1234.5678);
    ASSERT_EQ(bytes.size(), 4 * 528);
    feed(bytes, [&](QIODevice& s) { f.dm->ReadSayim("DEPO", s); });
    const QStringList files = QDir(f.folder.path() + "/SAYIMLAR").entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(fileText(f.folder.path() + "/SAYIMLAR/" + files.first()),
        QStringLiteral("ABCDE        ;3,5000\r\n"
                       "ŞEKER-1      ;0,1250\r\n"
                       "8690000000017;12,0000\r\n"
                       "Z            ;1234,5678\r\n"));

    // Exactly one record is one line.
    VeskoraFixture g;
    feed(sayim("A", 2.25), [&](QIODevice& s) { g.dm->ReadSayim("X", s); });
    const QStringList one = QDir(g.folder.path() + "/SAYIMLAR").entryList(QDir::Files);
    ASSERT_EQ(one.size(), 1);
    EXPECT_EQ(fileText(g.folder.path() + "/SAYIMLAR/" + one.first()), "A            ;2.2500\r\n");
}

namespace {
// The own back office answering the document look-up of the day-end list from a fixed set.
class GunSonuVeskora : public RecordingVeskora
{
public:
    QList<QList<QVariant>> asked;
    bool checkVZBelgeExist(
        int modul, int personel, int Cari, const QDateTime& Tarih, double Tutar, const QString& BelgeNo) override
    {
        asked.append({ modul, personel, Cari, Tarih, Tutar, BelgeNo });
        // Customer 1 alone is known, so a record passes to the output list when its customer is
        // another one.
        return Cari == 1;
    }

protected:
    // The constructor is protected, so Create in the base module needs friendship to build this
    // class.
    friend class vz::TvzUniversalDataMod;
    explicit GunSonuVeskora(QObject* owner)
        : RecordingVeskora(owner)
    {
    }
};

QByteArray gunSonu(int kind, int cari)
{
    TGunSonuRecord R;
    R.setI32("BELGETIPI", kind);
    R.setI32("CARIID", cari);
    R.setF64("TUTAR", 99.5);
    R.setDate("TARIH", kWhen);
    QByteArray bytes = R.bytes();
    // Marks eight bytes that none of the four fields use. Finding them again in the output proves
    // that records are copied whole and not rebuilt from their fields.
    bytes.replace(8, 8, "untouch!");
    return bytes;
}
} // namespace

TEST(TerminalReaders, DayEndListKeepsTheDocumentsTheBackOfficeLacks)
{
    TempFolder folder;
    folder.write("VESKORA.DAT", "");
    std::unique_ptr<GunSonuVeskora> dm(vz::TvzUniversalDataMod::Create<GunSonuVeskora>(nullptr, folder.path()));
    // Document kinds are mapped before the look-up: 1 is asked as 12, 11 as -1, and 9 stays 9.
    // Customer 1 is found and dropped, so the second and third record remain, in their order.
    QByteArray in = gunSonu(1, 1) + gunSonu(11, 2) + gunSonu(9, 3);
    QBuffer I(&in);
    I.open(QIODevice::ReadOnly);
    I.seek(40); // read from the start whatever the position
    QBuffer O;
    O.open(QIODevice::WriteOnly);
    dm->createGunSonu(8, I, O);
    ASSERT_EQ(dm->asked.size(), 3);
    EXPECT_EQ(dm->asked.at(0), (QList<QVariant> { 12, 8, 1, kWhen, 99.5, QString() }));
    EXPECT_EQ(dm->asked.at(1).at(0), -1); // kind 11
    EXPECT_EQ(dm->asked.at(2).at(0), 9);
    EXPECT_EQ(O.data(), gunSonu(11, 2) + gunSonu(9, 3)); // unchanged, the unread bytes too

    // One byte short of a record: nothing asked.
    QByteArray shortIn = gunSonu(1, 5).left(31);
    QBuffer I2(&shortIn);
    I2.open(QIODevice::ReadOnly);
    dm->createGunSonu(8, I2, O);
    EXPECT_EQ(dm->asked.size(), 3);
}

TEST(TerminalReaders, FlagCodesCardKindsAndDesignsFromTheProgramFolder)
{
    VeskoraFixture f;
    QBuffer s;
    s.open(QIODevice::ReadWrite);
    // The base module's flag codes come from the text file (the own back office reads its table).
    f.dm->vz::TvzUniversalDataMod::CreateBayrakKodStream(s);
    EXPECT_TRUE(s.data().isEmpty());
    f.folder.write("BAYRAKKOD.TXT", "27\r\n28\r\n");
    f.dm->vz::TvzUniversalDataMod::CreateBayrakKodStream(s);
    ASSERT_EQ(s.data().size(), 2 * 516);
    EXPECT_EQ(s.pos(), 0);
    EXPECT_EQ(TBayrakKodRecord(s.data().constData() + 516).i32("KOD"), 28);

    // Line ends may be CRLF or LF. The empty line is no number and raises an error, and 29 after
    // it is not reached.
    f.folder.write("BAYRAKKOD.TXT", "27\n\n29\n");
    QBuffer bad;
    bad.open(QIODevice::ReadWrite);
    EXPECT_THROW(f.dm->vz::TvzUniversalDataMod::CreateBayrakKodStream(bad), vz::Error);
    EXPECT_EQ(bad.data().size(), 516); // the line before the empty one is written

    f.folder.write("kartlar.txt", "VISA\nMASTER\nTROY");
    QBuffer cards;
    cards.open(QIODevice::ReadWrite);
    f.dm->CreateVISAKartStream(cards);
    // Three names give three records of 1560 bytes, so TROY starts at 3120, even without a line
    // end after it.
    ASSERT_EQ(cards.data().size(), 4680);
    EXPECT_EQ(TVisaKartRecord(cards.data().constData() + 2 * 1560).text("ADI"), "TROY");
    EXPECT_EQ(cards.data().left(1032), QByteArray(1032, '\0'));

    f.folder.write("GENELBARKOD.COD", "genel");
    f.folder.write("EAN8.COD", "ean8");
    // Kinds 0 and 3 share the general design and kind 1 takes the EAN8 one. The customer is set to
    // 12 in each round, because the -1 left by the previous round would otherwise pass the check
    // below by itself.
    for (const auto& [kind, content] : { std::pair<int, QByteArray> { 0, "genel" }, { 3, "genel" }, { 1, "ean8" } }) {
        QBuffer design;
        design.open(QIODevice::ReadWrite);
        f.dm->FCurrentCariID = 12;
        f.dm->createBarkodPrintStream(kind, design);
        EXPECT_EQ(design.data(), content) << kind;
        EXPECT_EQ(f.dm->FCurrentCariID, -1);
    }
    QBuffer missing;
    missing.open(QIODevice::ReadWrite);
    f.dm->createBarkodPrintStream(2, missing); // no EAN13.COD
    EXPECT_TRUE(missing.data().isEmpty());
}
