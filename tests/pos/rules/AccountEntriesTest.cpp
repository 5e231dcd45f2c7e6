// The collection stream and the cash-box record the till writes, byte for byte, and the amounts the
// cashier types.
#include "pos/rules/AccountEntries.h"

#include "backoffice/DocumentStreams.h"
#include "data/Helpers.h"
#include "data/NumberFormat.h"
#include "data/TableModel.h"
#include "support/QtPrint.h"

#include <gtest/gtest.h>

using namespace vz;
using namespace vz::stream;

namespace {

// The time of day is not zero, so a field that holds the moment (kNow) can be told from one that
// holds just the day (kToday, the same date at midnight).
const QDateTime kNow(QDate(2026, 12, 17), QTime(9, 41, 5));
// Computed on use: the day converter's own constants are not set before main().
#define kToday (DateTimeToDays(QDateTime(QDate(2026, 12, 17), QTime(0, 0))))

qint32 i32At(const QByteArray& b, int offset)
{
    return readI32(b.constData() + offset);
}
double f64At(const QByteArray& b, int offset)
{
    return readF64(b.constData() + offset);
}
// The length counts two-byte units, not bytes: a field of 256 units takes 512 bytes, so the text
// at offset 4 of the header is followed by the next one at 516.
QString textAt(const QByteArray& b, int offset, int units = kText256Units)
{
    return readText(b.constData() + offset, units);
}

// An amount of 0 stands for a means of payment that was not used; the stream is then expected to
// carry no detail for it.
TOdemeAlGirdisi input(long double nakit, long double visa)
{
    TOdemeAlGirdisi g;
    g.CariID = 7;
    g.Nakit = nakit;
    g.Visa = visa;
    g.Aciklama = QStringLiteral("Şubat borcu");
    // The single quotes are part of the value, so that expectHeader can require the document
    // number without them.
    g.BelgeNo = QStringLiteral("'B0000012'");
    g.BankaKodu = QStringLiteral("VISA");
    g.Personel = 5;
    g.Kasa = 3;
    g.Zaman = kNow;
    return g;
}

// A stream is one header, then its details, then its card records, with nothing between them.
// These sizes therefore give the start of each record: the second detail begins at kHeader +
// kDetail.
constexpr int kHeader = RecordLayout<TCariGirisBaslik>::Size;
constexpr int kDetail = RecordLayout<TCariGirisDetay>::Size;
constexpr int kVisa = RecordLayout<TVisaGiris>::Size;

// The header's bytes at the collection's field offsets.
void expectHeader(const QByteArray& b, int n, double total)
{
    // The number of details that follow, not of all records: cash and card together give 2,
    // although a card record comes after them.
    EXPECT_EQ(i32At(b, 0), n);
    EXPECT_EQ(textAt(b, 4), QStringLiteral("Şubat borcu"));
    EXPECT_EQ(textAt(b, 516), QStringLiteral("B0000012")) << "quotes removed";
    EXPECT_EQ(f64At(b, 1032), kToday);
    EXPECT_EQ(i32At(b, 1040), 7);
    EXPECT_EQ(i32At(b, 1044), 5);
    EXPECT_EQ(i32At(b, 1048), 0);
    // At a rate of 1 the two amounts that follow must be equal. The integer before it ends at
    // 1052, and the double starts at 1056, the next multiple of 8.
    EXPECT_EQ(f64At(b, 1056), 1.0);
    EXPECT_EQ(f64At(b, 1064), total);
    EXPECT_EQ(f64At(b, 1072), total);
    EXPECT_EQ(textAt(b, 1080), QStringLiteral("KVR TERVO"));
    // Unused text fields, 512 bytes apart from 1080 on; the last one, at 3128, ends at 3640, where
    // the moment of recording starts.
    for (int slot : { 1592, 2104, 2616, 3128 })
        EXPECT_EQ(textAt(b, slot), QString());
    EXPECT_EQ(f64At(b, 3640), DateTimeToDays(kNow));
    EXPECT_EQ(i32At(b, 3648), 0);
    EXPECT_EQ(i32At(b, 3652), 2026);
    EXPECT_EQ(i32At(b, 3656), 12);
    EXPECT_EQ(i32At(b, 3660), 0);
    EXPECT_EQ(i32At(b, 3664), 3);
}

// Offsets count from `at`, the start of the record, so the same checks serve a first and a second
// detail.
void expectDetail(const QByteArray& b, int at, double amount, int siraNo, int islem)
{
    EXPECT_EQ(i32At(b, at + 0), 0);
    EXPECT_EQ(f64At(b, at + 1032), kToday);
    EXPECT_EQ(f64At(b, at + 1040), amount);
    EXPECT_EQ(i32At(b, at + 1048), 0);
    EXPECT_EQ(f64At(b, at + 1056), 1.0);
    EXPECT_EQ(i32At(b, at + 1064), siraNo);
    EXPECT_EQ(i32At(b, at + 1068), 0);
    EXPECT_EQ(i32At(b, at + 1072), islem);
}

// siraNo is the number of the detail paid by card, not a count of card records: 1 for a card
// alone, 2 when a cash detail comes first.
void expectVisa(const QByteArray& b, int at, double amount, int siraNo)
{
    EXPECT_EQ(i32At(b, at + 516), 0);
    EXPECT_EQ(textAt(b, at + 520), QStringLiteral("VISA"));
    EXPECT_EQ(f64At(b, at + 3080), kToday);
    EXPECT_EQ(f64At(b, at + 3088), kToday);
    EXPECT_EQ(f64At(b, at + 3096), amount);
    EXPECT_EQ(i32At(b, at + 3104), 1);
    EXPECT_EQ(i32At(b, at + 3108), 0);
    EXPECT_EQ(f64At(b, at + 3112), DateTimeToDays(kNow));
    EXPECT_EQ(i32At(b, at + 3120), siraNo);
}

} // namespace

TEST(AccountEntries, AmountsTakeEitherDecimalSeparator)
{
    const FormatSettings saved = NumberFormat::current();
    // Whatever the process-wide separators are at the time.
    for (const FormatSettings& format : { FixedFormat(), FormatSettings { QLatin1Char(','), QLatin1Char('.') } }) {
        NumberFormat::set(format);
        // One separator, comma or point, is the decimal one, and digits may be absent on one side
        // of it. A second separator is refused even where it could group thousands, as in
        // 1.234,50. Blanks are accepted around the number but not inside it.
        const struct
        {
            const char* text;
            bool ok;
            double value;
        } cases[] = { { "12,50", true, 12.5 }, { "12.50", true, 12.5 }, { " 7 ", true, 7 }, { ",5", true, 0.5 },
            { "-3,25", true, -3.25 }, { "1.234,50", false, 0 }, { "1,2,3", false, 0 }, { "abc", false, 0 },
            { "", false, 0 }, { "12,", true, 12 }, { "5 0", false, 0 } };
        for (const auto& c : cases) {
            // No case expects -99, so a call that answers true without writing the value fails the
            // comparison below.
            long double v = -99;
            EXPECT_EQ(TryReadAmount(QString::fromUtf8(c.text), v), c.ok) << c.text;
            if (c.ok)
                EXPECT_DOUBLE_EQ(double(v), c.value) << c.text;
            EXPECT_DOUBLE_EQ(double(AmountOrZero(QString::fromUtf8(c.text))), c.ok ? c.value : 0) << c.text;
        }
    }
    // The format belongs to the whole process, so it must be put back for later tests. The checks
    // above are EXPECT, not ASSERT, so a failed one still reaches this line.
    NumberFormat::set(saved);
}

TEST(AccountEntries, CollectionStreamOfCashCardOrBoth)
{
    {
        SCOPED_TRACE("cash 50");
        const QByteArray b = writeCariGirisStream(OdemeAlStream(input(50, 0)));
        // ASSERT ends the test on a wrong size, before the readers below go past the end of the
        // bytes.
        ASSERT_EQ(b.size(), kHeader + kDetail);
        expectHeader(b, 1, 50);
        expectDetail(b, kHeader, 50, 1, islemNakit);
    }
    {
        SCOPED_TRACE("card 30");
        const QByteArray b = writeCariGirisStream(OdemeAlStream(input(0, 30)));
        ASSERT_EQ(b.size(), kHeader + kDetail + kVisa);
        expectHeader(b, 1, 30);
        expectDetail(b, kHeader, 30, 1, islemKart);
        expectVisa(b, kHeader + kDetail, 30, 1);
    }
    {
        SCOPED_TRACE("cash 50.25 and card 30");
        // 50.25, 30 and their sum 80.25 are exact in binary, so the doubles can be compared for
        // equality.
        const QByteArray b = writeCariGirisStream(OdemeAlStream(input(50.25L, 30)));
        ASSERT_EQ(b.size(), kHeader + 2 * kDetail + kVisa);
        expectHeader(b, 2, 80.25);
        expectDetail(b, kHeader, 50.25, 1, islemNakit);
        expectDetail(b, kHeader + kDetail, 30, 2, islemKart);
        expectVisa(b, kHeader + 2 * kDetail, 30, 2);

        // Every other byte is zero: the records are written zero-filled.
        CariGirisStream expected;
        TCariGirisBaslik& h = expected.Baslik;
        h.HAREKETSAYISI = 2;
        h.ACIKLAMA = QStringLiteral("Şubat borcu");
        h.BELGENO = QStringLiteral("B0000012");
        h.TARIH = kToday;
        h.CARIID = 7;
        h.PERSONELID = 5;
        h.KUR = 1;
        h.TUTARI = h.CARIDOVIZTUTARI = 80.25;
        h.OZELKOD1 = QStringLiteral("KVR TERVO");
        h.KAYITTARIHI = DateTimeToDays(kNow);
        h.YIL = 2026;
        h.AY = 12;
        h.KASA = 3;
        // ISLEM is left at its default here. The bytes must still match a record checked above to
        // hold islemNakit, so that default has to stay the cash value.
        TCariGirisDetay cash;
        cash.VADE = kToday;
        cash.TUTAR = 50.25;
        cash.KUR = 1;
        cash.SIRANO = 1;
        // Copied from the cash detail to share its due date and rate; amount, number and kind are
        // then replaced.
        TCariGirisDetay card = cash;
        card.TUTAR = 30;
        card.SIRANO = 2;
        card.ISLEM = islemKart;
        expected.Detaylar << cash << card;
        TVisaGiris v;
        v.BANKAKODU = QStringLiteral("VISA");
        v.SONKULLANMATARIHI = v.ISLEMTARIHI = kToday;
        v.TUTARI = 30;
        v.TAKSITSAYISI = 1;
        v.KAYITTARIHI = DateTimeToDays(kNow);
        v.SIRANO = 2;
        expected.Visalar << v;
        EXPECT_EQ(b, writeCariGirisStream(expected));
    }
}

TEST(AccountEntries, CollectionTextsFollowTheFieldRule)
{
    // 254 characters come back whole and the 255th is dropped, though the field has 256 units.
    TOdemeAlGirdisi g = input(10, 0);
    g.Aciklama = QString(254, QLatin1Char('a'));
    EXPECT_EQ(textAt(writeCariGirisStream(OdemeAlStream(g)), 4), g.Aciklama);
    g.Aciklama = QString(255, QLatin1Char('a'));
    EXPECT_EQ(textAt(writeCariGirisStream(OdemeAlStream(g)), 4), g.Aciklama.left(254)) << "the shared converter cuts";
}

TEST(AccountEntries, CashBoxRecordBytes)
{
    const QDateTime when(QDate(2026, 3, 1), QTime(14, 30));
    const QByteArray b = KasaIslemRecord(when, 2, 4, QStringLiteral("Bozuk para"), 12.5);
    // The text starts at 20 and takes 65 * 2 = 130 bytes, up to 150; two bytes of padding bring
    // the last double to 152, and its 8 bytes make 160.
    ASSERT_EQ(b.size(), 160);
    EXPECT_EQ(f64At(b, 0), DateTimeToDays(when)) << "the time of day rides along";
    EXPECT_EQ(i32At(b, 8), 2);
    EXPECT_EQ(i32At(b, 12), 4);
    EXPECT_EQ(i32At(b, 16), 0);
    EXPECT_EQ(textAt(b, 20, kText65Units), QStringLiteral("Bozuk para"));
    EXPECT_EQ(f64At(b, 152), 12.5);
    // The ten characters of the text end at byte 40. From there to 152 both the rest of the field
    // and the padding must be zero, with no leftovers of memory in the record.
    for (int i = 20 + 2 * 10; i < 152; ++i)
        ASSERT_EQ(b.at(i), '\0') << "byte " << i;

    // 80 characters keep their first 64, followed by the closing zero.
    QString longText;
    // Three different letters in turn, all outside ASCII, so a text shifted by one unit or
    // stripped to one byte a letter would not compare equal.
    for (int i = 0; i < 80; ++i)
        longText += QChar(u'Ş' + (i % 3));
    const QByteArray c = KasaIslemRecord(when, 1, 1, longText, 1);
    EXPECT_EQ(textAt(c, 20, kText65Units), longText.left(64));
    // The 65th unit lies at 20 + 64 * 2 = 148. Four bytes are read from there, and the mask drops
    // the upper two, which are padding.
    EXPECT_EQ(readI32(c.constData() + 20 + 128) & 0xffff, 0);
    EXPECT_EQ(readSingleRecord<TKasaIslem>(c)->ACIKLAMA, longText.left(64));

    // Never half of a surrogate pair.
    const QString emoji = QString(63, QLatin1Char('x')) + QString::fromUtf8("😀");
    // 63 letters and the two units of the emoji make 65, one more than the field keeps. A cut at
    // 64 would split the pair, so the whole emoji goes and 63 letters remain.
    EXPECT_EQ(textAt(KasaIslemRecord(when, 1, 1, emoji, 1), 20, kText65Units), QString(63, QLatin1Char('x')));
}

TEST(AccountEntries, ScratchTableInTheModulesDialect)
{
    const std::unique_ptr<TBaseTable> fb = KasaIslemScratchTable(2);
    EXPECT_EQ(fb->FullTableName(), QStringLiteral("KASAISLEM"));
    EXPECT_EQ(fb->Text(),
        QStringLiteral("ReCreate Global Temporary Table KASAISLEM(\r\nID INTEGER NOT NULL  PRIMARY KEY ,\r\n\r\n"
                       "KASA INTEGER DEFAULT 0,\r\n\r\nISLEM INTEGER DEFAULT 0)\r\n\r\nON COMMIT PRESERVE ROWS;\r\n"));
    // The table made with the database stays: the window only empties its own connection's rows.
    EXPECT_EQ(KasaIslemOpenText(*fb), QStringLiteral("DELETE FROM KASAISLEM"));
    // Rows outlive a commit under ON COMMIT PRESERVE ROWS, so they have to be deleted explicitly,
    // on opening as well as on closing.
    EXPECT_EQ(KasaIslemCloseText(*fb), QStringLiteral("DELETE FROM KASAISLEM"));

    for (int other : { 0, 1, 4 }) {
        const std::unique_ptr<TBaseTable> ms = KasaIslemScratchTable(other);
        EXPECT_EQ(ms->FullTableName(), QStringLiteral("#KASAISLEM"));
        EXPECT_TRUE(ms->Text().contains(QStringLiteral("Create Table #KASAISLEM(")));
        // Here opening runs the creating statement itself, since a "#" table belongs to the
        // session and is not made with the database.
        EXPECT_EQ(KasaIslemOpenText(*ms), ms->Text());
        // The temporary table's own name, with "#": a drop without it would leave the table behind.
        EXPECT_EQ(KasaIslemCloseText(*ms),
            QStringLiteral("IF OBJECT_ID('tempdb..#KASAISLEM') IS NOT NULL DROP TABLE #KASAISLEM \r\n"));
    }
}
