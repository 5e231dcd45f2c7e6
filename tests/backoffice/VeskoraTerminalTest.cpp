// The own back office's streams for terminals and the requests terminals send it, against canned
// answers: paging, the staff record's depot fields, the summary, currencies, new cards answered with
// their keys, prices, and streams that fail half way.
#include "VeskoraTestSupport.h"

#include "backoffice/DocumentStreams.h"
#include "data/Error.h"
#include "data/ExchangeRecords.h"
#include "data/Helpers.h"

#include <QBuffer>
#include <QMap>
#include <QRegularExpression>
#include <QtEndian>
#include <gtest/gtest.h>

#include <limits>

using namespace vz::stream;

namespace {

// Rows with every column of a record (NULL unless given).
vz::TSqlRows rowsOf(const RecordDef& def, const QList<QMap<QString, QVariant>>& rows)
{
    // Columns keep the record's field order and each cell is looked up by name, so a test gives
    // only the fields it cares about. A name missing from the record definition is dropped
    // silently, and the column it was meant for stays NULL.
    QStringList columns;
    for (const ColumnField& f : def)
        columns << QLatin1String(f.name);
    QList<QVariantList> values;
    for (const auto& row : rows) {
        QVariantList v;
        for (const QString& c : columns)
            v << row.value(c);
        values << v;
    }
    return cannedRows(columns, values);
}

// The text must match the module's statement character for character, double space after WHERE
// included, because answers are looked up by the whole statement. A mismatch gives an empty page
// instead of an error.
QString stokPage(const QString& after)
{
    return "Select TOP 128 * from TBLSTOKLAR WHERE  COALESCE(AKTIF, 1) = 1 AND COALESCE(DELETED, 0) = 0 AND KARTNO > "
        + after + " ORDER BY KARTNO";
}

// A buffer that takes only `limit` bytes.
class ShortDevice : public QBuffer
{
public:
    qint64 limit = 0;

protected:
    // A write that would end past `limit` is refused whole with -1; no part of it is stored. With
    // the default limit of 0 even the first byte is refused.
    qint64 writeData(const char* data, qint64 len) override
    {
        return pos() + len > limit ? -1 : QBuffer::writeData(data, len);
    }
};

// The caller owns the buffer. QBuffer only points at `bytes`, so the array must outlive it; the
// tests declare the array first, which destroys it last.
QBuffer* openBuffer(QByteArray* bytes, QIODevice::OpenMode mode)
{
    auto* b = new QBuffer(bytes);
    b->open(mode);
    return b;
}

} // namespace

TEST(VeskoraTerminal, ItemPagesFollowTheLastKeyAndComeBackRewound)
{
    VeskoraFixture f;
    f.rec->answers[stokPage("0")] = rowsOf(kStok, { { { "KARTNO", 1 }, { "CINSI", "Çay" } }, { { "KARTNO", 2 } } });
    QByteArray bytes;
    std::unique_ptr<QBuffer> s(openBuffer(&bytes, QIODevice::ReadWrite));
    f.dm->CreateStokStream(*s, "0");
    ASSERT_EQ(bytes.size(), 2 * kStok.size);
    // The stream is left at its start, so whoever receives it can read the page without seeking.
    EXPECT_EQ(s->pos(), 0);
    EXPECT_EQ(TStokRecord(bytes.constData()).text("CINSI"), "Çay");
    EXPECT_EQ(TStokRecord(bytes.constData() + kStok.size).i32("KARTNO"), 2);

    // The last key is a number, never text put into the statement.
    f.rec->log.clear();
    // The log was emptied just before, so the empty list below proves that this call sent nothing.
    // Sending the text on would have made the condition true for every card.
    EXPECT_THROW(f.dm->CreateStokStream(*s, "0 OR 1=1"), vz::Error);
    EXPECT_TRUE(f.rec->statements().isEmpty());
    // Blanks around the number are dropped before it enters the statement. This page has no canned
    // answer, so only the statement is checked.
    f.dm->CreateStokStream(*s, " 44 ");
    EXPECT_EQ(f.rec->statements(), QStringList { stokPage("44") });
}

TEST(VeskoraTerminal, AStreamThatFailsHalfWayIsReported)
{
    VeskoraFixture f;
    f.rec->answers[stokPage("0")] = rowsOf(kStok, { { { "KARTNO", 1 } }, { { "KARTNO", 2 } } });
    ShortDevice s;
    // Room for the first record and ten bytes more: the two records together cannot fit, and the
    // refused write has to surface as an exception instead of a short page.
    s.limit = kStok.size + 10;
    s.open(QIODevice::ReadWrite);
    EXPECT_THROW(f.dm->CreateStokStream(s, "0"), vz::Error);
}

TEST(VeskoraTerminal, StaffDepotFieldsStandInForEachOther)
{
    struct Case
    {
        // A zero in one depot field is filled from the other: 0 and 4 become 4 and 4, 3 and 0
        // become 3 and 3. Two set values stay as they are, even when they differ (3 and 5), and
        // two zeros stay zero.
        int depoKartNo, depo, wantKartNo, wantDepo;
    } cases[] = { { 0, 4, 4, 4 }, { 3, 0, 3, 3 }, { 3, 5, 3, 5 }, { 0, 0, 0, 0 } };
    for (const Case& c : cases) {
        VeskoraFixture f;
        f.rec->answers[vz::TvzVeskoraDataMod::PersonelStreamSQL()] = rowsOf(kPersonel,
            { { { "DEPOKARTNO", c.depoKartNo }, { "DEPO", c.depo }, { "AD", "Ayşe" }, { "BELGEBASLIK", "AB" } } });
        QByteArray bytes;
        std::unique_ptr<QBuffer> s(openBuffer(&bytes, QIODevice::ReadWrite));
        f.dm->CreatePersonelStream(*s);
        ASSERT_EQ(bytes.size(), kPersonel.size);
        const TPersonelRecord R(bytes.constData());
        EXPECT_EQ(R.i32("DEPOKARTNO"), c.wantKartNo);
        EXPECT_EQ(R.i32("DEPO"), c.wantDepo);
        EXPECT_EQ(R.text("AD"), "Ayşe");
    }
}

TEST(VeskoraTerminal, SummaryCountsAndSettings)
{
    VeskoraFixture f("[GENEL]\nKREDIKARTKOMISYONYUZDESI=2.5\nGPSDOGRULAMA=3\n");
    QByteArray bytes;
    std::unique_ptr<QBuffer> s(openBuffer(&bytes, QIODevice::ReadWrite));
    f.dm->StartSend(*s);
    // Asserted, not just expected, because decoding below reads straight from the bytes and must
    // not run past a shorter answer.
    ASSERT_EQ(bytes.size(), 80);
    const auto summary = decodeRecord<TSendSummary>(bytes.constData());
    EXPECT_EQ(summary.BAYRAKKODSAYISI, 3); // no BAYRAKKOD.TXT
    EXPECT_EQ(summary.SABIT1, 1);
    EXPECT_EQ(summary.GPSDOGRULAMA, 3);
    EXPECT_EQ(summary.KREDIKARTKOMISYON, 2.5);

    // A commission that is no number stops the summary with an error instead of being sent as
    // zero.
    VeskoraFixture g("[GENEL]\nKREDIKARTKOMISYONYUZDESI=iki\n");
    EXPECT_THROW(g.dm->StartSend(*s), vz::Error);
}

TEST(VeskoraTerminal, CurrenciesOnlyWhenAsked)
{
    VeskoraFixture f;
    QByteArray bytes;
    std::unique_ptr<QBuffer> s(openBuffer(&bytes, QIODevice::ReadWrite));
    // The settings are empty here, so the call returns without asking the database and leaves the
    // stream untouched.
    f.dm->CreateDovizStream(*s);
    EXPECT_TRUE(bytes.isEmpty());
    EXPECT_TRUE(f.rec->statements().isEmpty());
}

TEST(VeskoraTerminal, NewCustomerAnswersTheKeyItsInsertTook)
{
    VeskoraFixture f;
    TYeniCariRecord R;
    R.setText("FIRMAKODU", "C-9");
    R.setText("FIRMAADI", "Kır'ın Bakkalı");
    // Filled beforehand so that the checks can tell an untouched answer from one that was written.
    QByteArray answer = "old";
    std::unique_ptr<QBuffer> out(openBuffer(&answer, QIODevice::ReadWrite));

    // An incomplete record is dropped quietly: no exception, no statement, and the old answer
    // stays.
    QByteArray cut = R.bytes().left(1819);
    std::unique_ptr<QBuffer> in(openBuffer(&cut, QIODevice::ReadOnly));
    f.dm->ReadYeniCari(*in, *out);
    EXPECT_EQ(answer, "old");
    EXPECT_TRUE(f.rec->log.isEmpty());

    QByteArray whole = R.bytes();
    std::unique_ptr<QBuffer> in2(openBuffer(&whole, QIODevice::ReadOnly));
    // Without a key in the answer nothing is written back.
    EXPECT_THROW(f.dm->ReadYeniCari(*in2, *out), vz::Error);
    EXPECT_EQ(answer, "old");
    ASSERT_EQ(f.rec->statements().size(), 1);
    // The batch text is taken from the log and serves below as the key of its own canned answer.
    // That works because the same record produces the same text again.
    const QString batch = f.rec->statements().first();
    // The apostrophe in the name is doubled, which keeps it inside the SQL literal.
    EXPECT_TRUE(batch.contains("'Kır''ın Bakkalı'"));
    // The key is worked out inside the batch that inserts the card. MAX is NULL on an empty table,
    // hence the COALESCE.
    EXPECT_TRUE(batch.contains("SET @KARTNO = COALESCE((SELECT MAX(KARTNO) + 1 FROM TBLCARI"));
    EXPECT_TRUE(batch.contains(", 0, 0, 0, 0, @KARTNO, 0, 'C-9', "));
    EXPECT_TRUE(batch.endsWith("SELECT @KARTNO AS KARTNO"));

    f.rec->answers[batch] = cannedRows({ "KARTNO" }, { { 501 } });
    // The same input is passed again without a rewind, so the method has to read the record from
    // the start whatever the position.
    f.dm->ReadYeniCari(*in2, *out);
    // The answer is one 64-bit little-endian key, and it replaces the three old bytes instead of
    // following them.
    ASSERT_EQ(answer.size(), 8);
    EXPECT_EQ(qFromLittleEndian<qint64>(answer.constData()), 501);
}

TEST(VeskoraTerminal, NewItemAnswersItemAndUnitKeys)
{
    VeskoraFixture f;
    TYeniStokRecord R;
    R.setText("CINSI", QString(60, 'C'));
    R.setText("BIRIMADI", "ADET");
    R.setF64("SATISFIYATI1", 12.5);
    R.setI32("KDV", 18);
    R.setI32("KDVDAHIL", 1);
    QByteArray whole = R.bytes();
    std::unique_ptr<QBuffer> in(openBuffer(&whole, QIODevice::ReadOnly));
    QByteArray answer;
    std::unique_ptr<QBuffer> out(openBuffer(&answer, QIODevice::ReadWrite));

    // Canned answer for whatever the batch is: learn it from a first run.
    EXPECT_THROW(f.dm->ReadYeniStok(*in, *out), vz::Error); // no row: no keys
    EXPECT_TRUE(answer.isEmpty());
    const QString batch = f.rec->statements().value(0);
    // All 60 characters go into the literal and the server's CONVERT cuts them to 50, so a long
    // name does not make the insert fail.
    EXPECT_TRUE(batch.contains("CONVERT(NVARCHAR(50), '" + QString(60, 'C') + "')"));
    EXPECT_TRUE(batch.contains(", 1, @BK, @SK,")); // KDVDAHIL
    EXPECT_TRUE(batch.contains("'ADET', 1, 0, 0, 0, 12.5,"));
    EXPECT_TRUE(batch.endsWith("Select @SK AS STOKNO, @BK AS BIRIMNO"));

    f.rec->answers[batch] = cannedRows({ "STOKNO", "BIRIMNO" }, { { 77, 88 } });
    f.dm->ReadYeniStok(*in, *out);
    // Two 64-bit keys, the item's in bytes 0 to 7 and the unit's in bytes 8 to 15.
    ASSERT_EQ(answer.size(), 16);
    EXPECT_EQ(qFromLittleEndian<qint64>(answer.constData()), 77);
    EXPECT_EQ(qFromLittleEndian<qint64>(answer.constData() + 8), 88);

    // A price that is no number is refused before anything is sent.
    R.setF64("SATISFIYATI1", std::numeric_limits<double>::infinity());
    QByteArray bad = R.bytes();
    std::unique_ptr<QBuffer> in3(openBuffer(&bad, QIODevice::ReadOnly));
    f.rec->log.clear();
    EXPECT_THROW(f.dm->ReadYeniStok(*in3, *out), vz::Error);
    EXPECT_TRUE(f.rec->log.isEmpty());
}

TEST(VeskoraTerminal, PriceChangeOfAUnit)
{
    VeskoraFixture f;
    TStokFiyatRecord R;
    R.setF64("SATISFIYATI1", 10.5);
    R.setF64("SATISFIYATI2", 9);
    R.setF64("SATISFIYATI3", 0.125);
    R.setF64("SATISFIYATI4", 1234567.5);
    QByteArray cut = R.bytes().left(63);
    std::unique_ptr<QBuffer> s(openBuffer(&cut, QIODevice::ReadOnly));
    // A cut record changes no price and raises nothing, unlike a whole record with a bad value
    // further down.
    f.dm->stokFiyatDegistir(1, 42, *s);
    EXPECT_TRUE(f.rec->executed().isEmpty());

    QByteArray whole = R.bytes();
    std::unique_ptr<QBuffer> s2(openBuffer(&whole, QIODevice::ReadOnly));
    f.dm->stokFiyatDegistir(1, 42, *s2);
    // The update goes through RunStatement, so it is found among the executed texts and not the
    // look-ups. Prices are written with a point and without an exponent, and the server rounds
    // them to four decimals.
    EXPECT_EQ(f.rec->executed(),
        QStringList {
            "UPDATE TBLBIRIMLEREX SET  SATISFIYATIPB1 = 0,  SATISFIYATIPB2 = 0,  SATISFIYATIPB3 = 0,  "
            "SATISFIYATIPB4 = 0,  SATISFIYATI1 = ROUND(10.5, 4),  SATISFIYATI2 = ROUND(9, 4),  SATISFIYATI3 = "
            "ROUND(0.125, 4),  SATISFIYATI4 = ROUND(1234567.5, 4) WHERE KARTNO = 42" });

    R.setF64("SATISFIYATI2", std::numeric_limits<double>::quiet_NaN());
    QByteArray bad = R.bytes();
    std::unique_ptr<QBuffer> s3(openBuffer(&bad, QIODevice::ReadOnly));
    EXPECT_THROW(f.dm->stokFiyatDegistir(1, 42, *s3), vz::Error);
    // Still the one update from before: a single NaN refuses the whole record, including its three
    // good prices.
    EXPECT_EQ(f.rec->executed().size(), 1);
}

// A price no column holds is refused by name and value before any statement runs.
TEST(VeskoraTerminal, PricesBeyondWhatAColumnHoldsAreRefused)
{
    VeskoraFixture f;
    TStokFiyatRecord R;
    R.setF64("SATISFIYATI1", 10.5);
    R.setF64("SATISFIYATI3", 1e20);
    QByteArray bytes = R.bytes();
    std::unique_ptr<QBuffer> s(openBuffer(&bytes, QIODevice::ReadOnly));
    try {
        f.dm->stokFiyatDegistir(1, 42, *s);
        ADD_FAILURE() << "not refused";
    } catch (const vz::Error& e) {
        EXPECT_EQ(e.Message(),
            "TStokFiyatRecord kaydının SATISFIYATI3 alanındaki 1E20 değeri çok büyük: en çok 14 basamaklı sayılar "
            "okunur. Kayıt okunmadı; terminaldeki değeri düzeltip yeniden gönderin.");
    }

    TYeniStokLocalRecord local;
    local.setF64("SATISFIYATI1", 5);
    // The limit applies to the size whatever the sign: 3e14 has 15 digits, one more than allowed.
    // The sales price of 5 is fine, so the purchase price causes the refusal.
    local.setF64("ALISFIYATI1", -3e14);
    QByteArray localBytes = local.bytes();
    std::unique_ptr<QBuffer> s2(openBuffer(&localBytes, QIODevice::ReadOnly));
    qint64 stok = 0, birim = 0;
    EXPECT_THROW(f.dm->ReadYeniStokLocal(*s2, stok, birim), vz::Error);
    EXPECT_TRUE(f.rec->log.isEmpty());
}

TEST(VeskoraTerminal, SoldQuantitiesNeverRaise)
{
    VeskoraFixture f;
    f.rec->failOn = vz::TvzVeskoraDataMod::PersonelStreamSQL(); // any statement but the one asked answers empty
    QByteArray bytes;
    std::unique_ptr<QBuffer> s(openBuffer(&bytes, QIODevice::ReadWrite));
    EXPECT_NO_THROW(f.dm->createTalepFatura(1, 5, *s));
    const QString sql = f.rec->statements().value(0);
    EXPECT_TRUE(sql.contains("H.DEPOID = 1 AND H.PERSONEL = 5"));
    const QDate today = QDate::currentDate();
    // Six days back, but from a Saturday that would be a Sunday, so five days are taken and the
    // Monday is used.
    const QDate day = today.addDays(today.dayOfWeek() == Qt::Saturday ? -5 : -6);
    EXPECT_TRUE(sql.contains("CAST(B.TARIH AS DATE) = '" + day.toString("dd.MM.yyyy") + "'")) << sql.toStdString();

    // Now the very statement the method sends raises the driver's error, and the call must still
    // return normally.
    f.rec->failOn = sql;
    EXPECT_NO_THROW(f.dm->createTalepFatura(1, 5, *s));
}

TEST(VeskoraTerminal, ActivityNames)
{
    VeskoraFixture f;
    const QString sql = f.dm->LOGDataSQL();
    EXPECT_TRUE(sql.contains("WHEN 14 THEN 'MÜŞTERİ ZİYARETİ'"));
    EXPECT_TRUE(sql.contains("WHEN 999 THEN 'GÜN KAPATMA KM' ELSE 'BİLİNMİYOR' END AS ISLEMADI"));
    // Code 15 has no name of its own and falls to the ELSE text. The blank after 15 keeps longer
    // codes that begin with 15 from matching.
    EXPECT_FALSE(sql.contains("WHEN 15 "));
    EXPECT_TRUE(f.dm->CreateAracYuklemeListSQL().isEmpty());
    QStringList list;
    f.dm->addKoliListSQL(list, 3);
    EXPECT_EQ(list,
        QStringList({ "Select", " KOLINO, S.KOD3 AS KOLIADI, CINSI, SIRANO, ADET", "from @KoliTable K",
            "LEFT OUTER JOIN TBLSTOKLAR S WITH(INDEX=TBLSTOKLAR_KARTNO) ON S.KARTNO = K.STOKID" }));
}

TEST(VeskoraTerminal, StockRequestBecomesADepotMovement)
{
    VeskoraFixture f;
    const QString head = "Select B.TARIH, B.PLASIYER, P.DEPO, (Select SUM(D.MIKTAR * U.SATISFIYATI1) from "
                         "TBLTALEPDETAY D LEFT OUTER JOIN TBLBIRIMLEREX U ON U.KARTNO = D.BIRIMID WHERE D.BASLIKID = "
                         "B.ID) AS TUTAR from TBLTALEPBASLIK B LEFT OUTER JOIN TBLPERSONEL P ON P.KARTNO = B.PLASIYER "
                         "WHERE B.ID = 9";
    // Runs before the answers are set, so the header look-up comes back empty and the request
    // counts as missing.
    EXPECT_THROW(f.dm->talepToDepoHareket(9), vz::Error); // no such request
    f.rec->answers[head] = cannedRows(
        { "TARIH", "PLASIYER", "DEPO", "TUTAR" }, { { QDateTime(QDate(2026, 12, 15), QTime()), 5, 3, 75.0 } });
    f.rec->answers["Select T.*, T.STOKID AS STOKID  from TBLTALEPDETAY T WHERE T.BASLIKID = 9"]
        = cannedRows({ "STOKID", "BIRIMID", "MIKTAR" }, { { 101, 201, 2.5 }, { 102, 202, 4.0 } });
    f.dm->talepToDepoHareket(9);
    const QString posted = f.rec->executed().join('\n');
    ASSERT_FALSE(posted.isEmpty());
    // From depot 1 into the salesperson's depot 3, by salesperson 5, dated as the request.
    EXPECT_TRUE(posted.contains("INSERT INTO TBLDEPOHAREKETBASLIK("));
    // The 3 is the DEPO of the header row and the 5 its PLASIYER. The pattern accepts either kind
    // of line end between them.
    EXPECT_TRUE(posted.contains(QRegularExpression("'', 0, 1, 1, 3,\\r?\\n  5, 0, 0, "))) << posted.toStdString();
    EXPECT_TRUE(posted.contains("'15.12.2026'"));
    // 101 is the item of the first line and 202 the unit of the second, so both lines must have
    // been posted.
    EXPECT_TRUE(posted.contains("101") && posted.contains("202"));
}
