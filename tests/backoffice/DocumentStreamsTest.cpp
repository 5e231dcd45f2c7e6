/*
 * Checks the binary layout of the document records and how whole streams of them are written and
 * read. The templates walk a record's own layout table to prove that encoding and decoding agree,
 * while Placement compares the encoded bytes with offsets written out by hand, which a round trip
 * alone cannot do. The stream tests then join records, cut the bytes at chosen lengths and expect
 * whole records or no value back. Sizes and offsets are literal numbers here, so a change to a
 * layout has to be made in these tables as well.
 */
#include "backoffice/DocumentStreams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <vector>

using namespace vz::stream;

namespace {

// Gives every field of a record a value of its own, walking the record's layout.
template <class R> R filledRecord()
{
    // The counter n runs over all fields, whatever their kind. An integer in first place gets
    // -1007, a double in second place 2 * 1.25 - 1000.5 = -998, a text in third place "Şğİ-3".
    // Negative integers exercise the sign, and multiples of 0.25 are exact in binary.
    R record {};
    int n = 1;
    for (const FieldSpec<R>& f : RecordLayout<R>::Fields) {
        switch (f.kind) {
        case FieldKind::I32:
            record.*(f.i32) = -1000 * n - 7;
            break;
        case FieldKind::F64:
            record.*(f.f64) = n * 1.25 - 1000.5;
            break;
        case FieldKind::Text256:
        case FieldKind::Text65:
            // These letters lie outside ASCII, and two of them outside Latin-1, so a text squeezed
            // into single bytes would not come back equal.
            record.*(f.text) = QStringLiteral("Şğİ-%1").arg(n);
            break;
        case FieldKind::F32:
        case FieldKind::U8:
            ADD_FAILURE() << "a document stream record has no field of this kind";
            break;
        }
        ++n;
    }
    return record;
}

template <class R> void expectRoundTrip()
{
    // Encoder and decoder are run against each other, so a wrong offset used by both would go
    // unnoticed here; EveryFieldSitsAtItsOffset covers that case. Comparing the second encoding
    // with the first also covers the bytes between fields, and the loop afterwards names the
    // offset of a field that differs.
    const R record = filledRecord<R>();
    const QByteArray bytes = encodeRecord(record);
    // A fatal assertion leaves just this function, so decodeRecord is not handed a buffer of the
    // wrong size and the other record types are still tested.
    ASSERT_EQ(bytes.size(), RecordLayout<R>::Size);
    const R back = decodeRecord<R>(bytes.constData());
    EXPECT_EQ(encodeRecord(back), bytes);
    for (const FieldSpec<R>& f : RecordLayout<R>::Fields) {
        if (f.kind == FieldKind::I32)
            EXPECT_EQ(back.*(f.i32), record.*(f.i32)) << "offset " << f.offset;
        else if (f.kind == FieldKind::F64)
            EXPECT_EQ(back.*(f.f64), record.*(f.f64)) << "offset " << f.offset;
        else
            EXPECT_EQ(back.*(f.text), record.*(f.text)) << "offset " << f.offset;
    }
}

qint32 i32At(const QByteArray& b, int offset)
{
    // The caller keeps offset + 4 within the array; nothing is checked here.
    return readI32(b.constData() + offset);
}
double f64At(const QByteArray& b, int offset)
{
    return readF64(b.constData() + offset);
}
QString textAt(const QByteArray& b, int offset, int units = kText256Units)
{
    // The default suits the 256-unit slots. A 65-unit slot needs its own count, or the read could
    // run on into the fields behind it.
    return readText(b.constData() + offset, units);
}

bool allZero(const QByteArray& b, int from, int to)
{
    // The range is half open: from 4 to 8 looks at bytes 4, 5, 6 and 7.
    for (int i = from; i < to; ++i)
        if (b.at(i) != '\0')
            return false;
    return true;
}

// Sets a record's fields one by one, by name, each to a value of its own, and notes the
// offset where the value must land: the table a written record is checked against.
class Placement
{
public:
    void i32(qint32& field, int offset)
    {
        // The count is shared by the three setters, so a value depends on the order of the calls.
        // The first integer becomes 0x02030405, the second 0x03040506. The sum stays within qint32
        // for up to 126 calls.
        ++m_count;
        // Every byte non-zero and different, so a field moved by any number of bytes shows.
        field = qint32(0x01020304 + 0x01010101 * m_count);
        // A double holds any 32-bit integer exactly, so the cast back in check loses nothing.
        m_rows.push_back({ offset, FieldKind::I32, double(field), {} });
    }
    void f64(double& field, int offset)
    {
        // The 0.3 has no finite binary form, so the low bytes of the double are filled too; a
        // value such as 1.5 would leave them zero and hide a shift. Exact comparison still works,
        // because the same eight bytes are read back.
        field = ++m_count + 0.3;
        m_rows.push_back({ offset, FieldKind::F64, field, {} });
    }
    void text(QString& field, int offset, FieldKind kind = FieldKind::Text256)
    {
        // "Ş" is U+015E, so both bytes of the first unit are non-zero and a slot shifted by one
        // byte cannot read back the same.
        field = QStringLiteral("Ş%1").arg(++m_count);
        m_rows.push_back({ offset, kind, 0, field });
    }

    // Each value at its offset, and zero in every byte no field covers.
    template <class R> void check(const R& record, const char* kind) const
    {
        SCOPED_TRACE(kind);
        const QByteArray bytes = encodeRecord(record);
        // The table has to be complete before the bytes are judged: a layout field without a row
        // would otherwise be noticed only if its value were non-zero. The assertion ends check for
        // this record alone.
        ASSERT_EQ(m_rows.size(), std::size(RecordLayout<R>::Fields)) << "a field without a row";
        // One marker per encoded byte: 0 means no row has claimed it, 1 means it belongs to a
        // field.
        QByteArray covered(bytes.size(), '\0');
        for (const Row& row : m_rows) {
            switch (row.kind) {
            case FieldKind::I32:
                EXPECT_EQ(readI32(bytes.constData() + row.offset), qint32(row.number)) << "offset " << row.offset;
                break;
            case FieldKind::F64:
                EXPECT_EQ(readF64(bytes.constData() + row.offset), row.number) << "offset " << row.offset;
                break;
            case FieldKind::Text256:
            case FieldKind::Text65:
                EXPECT_EQ(readText(bytes.constData() + row.offset,
                              row.kind == FieldKind::Text256 ? kText256Units : kText65Units),
                    row.text)
                    << "offset " << row.offset;
                break;
            case FieldKind::F32:
            case FieldKind::U8:
                ADD_FAILURE() << "a document stream record has no field of this kind";
                break;
            }
            // The whole slot is marked, including the part of a text slot behind its terminator. A
            // Text65 row at offset 20 claims bytes 20 to 149, so bytes 150 and 151 in front of a
            // double at 152 still count as reserved.
            covered.replace(row.offset, fieldWidth(row.kind), QByteArray(fieldWidth(row.kind), '\1'));
        }
        for (int i = 0; i < bytes.size(); ++i) {
            // This takes in alignment gaps, reserved blocks and the tail of the record. The fatal
            // assertion stops at the first stray byte, so one misplaced field does not print
            // hundreds of failures.
            if (covered.at(i) == '\0') {
                ASSERT_EQ(bytes.at(i), '\0') << "reserved byte " << i;
            }
        }
        // The reader takes each value from the same place.
        EXPECT_EQ(encodeRecord(decodeRecord<R>(bytes.constData())), bytes);
    }

private:
    // An expected value at its offset. Integers and doubles both use number and leave text empty;
    // text rows set number to 0.
    struct Row
    {
        int offset;
        FieldKind kind;
        double number;
        QString text;
    };
    std::vector<Row> m_rows;
    int m_count = 0;
};

} // namespace

TEST(DocumentStreams, EveryRecordRoundTrips)
{
    // Each record type that can appear in a stream or stand alone needs a line here and a block in
    // EveryFieldSitsAtItsOffset.
    expectRoundTrip<TFaturaBaslik>();
    expectRoundTrip<TFaturaHareket>();
    expectRoundTrip<TCariGirisBaslik>();
    expectRoundTrip<TCariGirisDetay>();
    expectRoundTrip<TCekGiris>();
    expectRoundTrip<TSenetGiris>();
    expectRoundTrip<TVisaGiris>();
    expectRoundTrip<TKasaIslem>();
    expectRoundTrip<TDepoHareketBaslik>();
    expectRoundTrip<TDepoHareketSatir>();
    expectRoundTrip<TGelenHavale>();
    expectRoundTrip<TSendSummary>();
}

TEST(DocumentStreams, HeaderBytesSitAtTheirOffsetsLittleEndian)
{
    TFaturaBaslik h;
    h.CARIID = 0x01020304;
    h.TUTARI = 118.5;
    h.BELGENO = QStringLiteral("A1");
    h.OZELKOD5 = QStringLiteral("17");
    h.DEPOID = 3;
    h.PERSONELID = 9;
    h.KAYITTARIHI = 45292.5;
    h.SIPARISNO = 77;
    h.KAMPANYAKODU = QStringLiteral("KMP");
    const QByteArray b = encodeRecord(h);

    // Raw bytes are compared instead of using i32At, since a reader and a writer with the same
    // wrong byte order would agree with each other.
    EXPECT_EQ(b.mid(0, 4), QByteArray("\x04\x03\x02\x01", 4));
    EXPECT_TRUE(allZero(b, 4, 8)); // reserved
    EXPECT_EQ(f64At(b, 8), 118.5);
    // Text is stored as UTF-16 with the low byte first: 41 00 31 00, then a zero unit. The literal
    // is split because "\01" would be read as one octal escape, and the length 6 is needed since
    // the data contains zeros.
    EXPECT_EQ(b.mid(16, 6),
        QByteArray("A\0"
                   "1\0\0\0",
            6));
    EXPECT_EQ(textAt(b, 3144), "17");
    EXPECT_EQ(i32At(b, 3672), 3);
    EXPECT_EQ(i32At(b, 3676), 9);
    EXPECT_EQ(f64At(b, 3712), 45292.5);
    // ISTIYOR ends at 4288 and SIPARISNO starts at 4800, which leaves 512 bytes that stay zero.
    EXPECT_TRUE(allZero(b, 4288, 4800));
    EXPECT_EQ(i32At(b, 4800), 77);
    EXPECT_EQ(textAt(b, 4804), "KMP");
    // KAMPANYAKODU takes 512 bytes from 4804 and ends at 5316; four zero bytes round the record up
    // to 5320, a multiple of eight.
    EXPECT_TRUE(allZero(b, 5316, 5320));

    TFaturaHareket l;
    l.STOKID = 5;
    l.SIRANO = 2;
    l.BIRIMSETKODU = QStringLiteral("ADET");
    l.RENKID = -1;
    l.SIPARISID = 44;
    const QByteArray lb = encodeRecord(l);
    EXPECT_EQ(i32At(lb, 4), 5);
    EXPECT_EQ(i32At(lb, 104), 2);
    EXPECT_EQ(textAt(lb, 3700, kText65Units), "ADET");
    // A 65-unit slot is 130 bytes, so the one at 3700 ends at 3830 and two zero bytes bring the
    // next integer to a multiple of four.
    EXPECT_TRUE(allZero(lb, 3830, 3832));
    EXPECT_EQ(i32At(lb, 3832), -1);
    EXPECT_EQ(i32At(lb, 3868), 44);
    // The last field ends at 3872, but the record goes on to 4536, and the stream reader steps
    // from line to line by that full size.
    EXPECT_TRUE(allZero(lb, 3872, 4536));

    TKasaIslem k;
    k.KASA = 2;
    k.ACIKLAMA = QStringLiteral("Masraf");
    k.TUTAR = 12.75;
    const QByteArray kb = encodeRecord(k);
    // The text slot covers 20 to 149, two bytes of padding follow, and the double at 152 ends the
    // record at 160.
    EXPECT_EQ(kb.size(), 160);
    EXPECT_EQ(i32At(kb, 8), 2);
    EXPECT_EQ(textAt(kb, 20, kText65Units), "Masraf");
    EXPECT_EQ(f64At(kb, 152), 12.75);
}

TEST(DocumentStreams, TextSlotRules)
{
    struct Case
    {
        int units;
        TextRule rule;
        int length;
        int storedLength;
    };
    // In a 256-unit slot the Converter rule keeps at most 254 units and the Sender rule 255. In a
    // 65-unit slot both stop at 63, so the Sender limit is not simply one less than the slot size.
    const Case cases[] = {
        { kText256Units, TextRule::Converter, 254, 254 },
        { kText256Units, TextRule::Converter, 255, 254 },
        { kText256Units, TextRule::Sender, 255, 255 },
        { kText256Units, TextRule::Sender, 300, 255 },
        { kText65Units, TextRule::Converter, 63, 63 },
        { kText65Units, TextRule::Converter, 64, 63 },
        { kText65Units, TextRule::Sender, 64, 63 },
    };
    for (const Case& c : cases) {
        // The slot sits between two sentinels that must survive the write.
        QByteArray buffer(c.units * 2 + 4, '\x5A');
        // Two bytes of 0x5A, the letter Z, stand on each side of the slot. "ü" is a single UTF-16
        // unit, so the length given here equals the number of units offered to the slot.
        writeText(buffer.data() + 2, c.units, QString(c.length, QChar(u'ü')), c.rule);
        EXPECT_EQ(buffer.left(2), "ZZ");
        EXPECT_EQ(buffer.right(2), "ZZ");
        const QString back = readText(buffer.constData() + 2, c.units);
        EXPECT_EQ(back.size(), c.storedLength) << c.units << " " << c.length;
        // The rest of the slot has to be cleared, not just ended by one zero unit. With 254 of 256
        // units stored, buffer bytes 510 to 513 must be zero, although they held 0x5A before the
        // write.
        EXPECT_TRUE(allZero(buffer, 2 + c.storedLength * 2, 2 + c.units * 2));
    }

    // A slot without a zero unit reads back whole and no further.
    QByteArray full(kText256Units * 2 + 2, 'A');
    // The buffer holds 257 units without a zero among them, so the result of 256 shows that the
    // slot size ends the read.
    EXPECT_EQ(readText(full.constData(), kText256Units).size(), 256);
}

TEST(DocumentStreams, SenderTruncationLeavesTheNextFieldAlone)
{
    TFaturaBaslik h;
    h.BELGENO = QString(300, QChar(u'X'));
    h.ACIKLAMA = QStringLiteral("next");
    const QByteArray b = encodeRecord(h, TextRule::Sender);
    EXPECT_EQ(textAt(b, 16), QString(255, QChar(u'X')));
    // The slot starts at 16, and its last unit lies at 16 + 510 = 526. Four bytes are read there,
    // but the upper two already belong to ACIKLAMA at 528, so the mask keeps the terminator alone.
    EXPECT_EQ(i32At(b, 16 + 255 * 2) & 0xFFFF, 0);
    EXPECT_EQ(textAt(b, 528), "next");
}

TEST(DocumentStreams, DocumentStreamTakesWholeLinesOnly)
{
    FaturaStream doc;
    doc.Baslik.BELGENO = QStringLiteral("F-1");
    TFaturaHareket line;
    line.STOKID = 11;
    line.MIKTARI = 2.5;
    doc.Hareketler = { line };
    const QByteArray bytes = writeFaturaStream(doc);
    // One header of 5320 bytes plus one line of 4536.
    ASSERT_EQ(bytes.size(), 9856);

    auto one = readFaturaStream(bytes);
    ASSERT_TRUE(one);
    EXPECT_EQ(one->Baslik.BELGENO, "F-1");
    ASSERT_EQ(one->Hareketler.size(), 1);
    EXPECT_EQ(one->Hareketler[0].STOKID, 11);
    EXPECT_EQ(one->Hareketler[0].MIKTARI, 2.5);

    // A single missing byte costs the whole line, yet the header is complete, so the result has a
    // value with an empty list.
    auto cut = readFaturaStream(bytes.left(9855));
    ASSERT_TRUE(cut);
    EXPECT_TRUE(cut->Hareketler.isEmpty());

    // Without a whole header there is nothing to return, and an empty array is treated the same
    // way.
    EXPECT_FALSE(readFaturaStream(bytes.left(5319)));
    EXPECT_FALSE(readFaturaStream(QByteArray()));

    // Bytes behind the last whole line are ignored.
    auto longer = readFaturaStream(bytes + QByteArray(4535, '\x7F'));
    ASSERT_TRUE(longer);
    // The 4535 extra bytes are one short of a second line.
    EXPECT_EQ(longer->Hareketler.size(), 1);
}

TEST(DocumentStreams, CollectionOfCashAndTwoCards)
{
    CariGirisStream c;
    // The value 99 must not reach the stream; offset 0 holds 3 below, the number of details
    // appended.
    c.Baslik.HAREKETSAYISI = 99; // the writer counts the details itself
    c.Baslik.TUTARI = 100;
    c.Baslik.OZELKOD1 = QStringLiteral("KVR TERVO");
    // The kind in each detail decides how many records of the matching group follow. Two card
    // details call for two TVisaGiris records, while the cash detail has no record of its own.
    const qint32 kinds[] = { islemNakit, islemKart, islemKart };
    const double amounts[] = { 50, 20, 30 };
    for (int i = 0; i < 3; ++i) {
        TCariGirisDetay d;
        d.ISLEM = kinds[i];
        d.TUTAR = amounts[i];
        d.SIRANO = i;
        c.Detaylar.append(d);
    }
    TVisaGiris v1;
    v1.BANKA = 4;
    v1.TUTARI = 20;
    TVisaGiris v2;
    v2.BANKAKODU = QStringLiteral("YKB");
    v2.TUTARI = 30;
    c.Visalar = { v1, v2 };

    const QByteArray bytes = writeCariGirisStream(c);
    // The header takes 4184 bytes, three details 3 * 1080 and two card records 2 * 3128, together
    // 13680.
    ASSERT_EQ(bytes.size(), 13680);
    EXPECT_EQ(i32At(bytes, 0), 3);

    auto back = readCariGirisStream(bytes);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->Detaylar.size(), 3);
    EXPECT_EQ(back->Detaylar[2].TUTAR, 30);
    ASSERT_EQ(back->Visalar.size(), 2);
    EXPECT_EQ(back->Visalar[0].BANKA, 4);
    EXPECT_EQ(back->Visalar[1].BANKAKODU, "YKB");
    EXPECT_TRUE(back->Cekler.isEmpty());

    // The second card record cut short: the group stops after the first.
    auto cut = readCariGirisStream(bytes.left(bytes.size() - 1));
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->Visalar.size(), 1);
}

TEST(DocumentStreams, EveryFieldSitsAtItsOffset)
{
    {
        TFaturaBaslik r;
        // Each record gets a new Placement, because rows and count pile up and check expects
        // exactly the rows of one record. The offsets are written out instead of taken from
        // RecordLayout, so an error in that table shows up here.
        Placement p;
        p.i32(r.CARIID, 0);
        // Doubles sit at multiples of eight, which leaves bytes 4 to 7 unused behind the integer
        // at 0.
        p.f64(r.TUTARI, 8);
        p.text(r.BELGENO, 16);
        p.text(r.ACIKLAMA, 528);
        p.f64(r.TARIH, 1040);
        p.i32(r.ISKONTOTIP, 1048);
        p.f64(r.ALTISKONTO1Y, 1056);
        p.f64(r.ALTISKONTO2Y, 1064);
        p.f64(r.ALTISKONTO1, 1072);
        p.f64(r.ALTISKONTO2, 1080);
        p.f64(r.SATIRISKONTOSU, 1088);
        p.text(r.OZELKOD1, 1096);
        p.text(r.OZELKOD2, 1608);
        p.text(r.OZELKOD3, 2120);
        p.text(r.OZELKOD4, 2632);
        p.text(r.OZELKOD5, 3144);
        p.i32(r.DOVIZID, 3656);
        p.f64(r.KUR, 3664);
        p.i32(r.DEPOID, 3672);
        p.i32(r.PERSONELID, 3676);
        p.f64(r.CARIDOVIZTUTARI, 3680);
        p.f64(r.KDV, 3688);
        p.i32(r.AY, 3696);
        p.i32(r.YIL, 3700);
        p.i32(r.DELETED, 3704);
        p.f64(r.KAYITTARIHI, 3712);
        p.i32(r.KARTNO, 3720);
        p.f64(r.VADE, 3728);
        p.i32(r.RECETE, 3736);
        p.i32(r.SENDSERVER, 3740);
        p.i32(r.ENTEGRE, 3744);
        p.f64(r.MASRAF, 3752);
        p.text(r.NOTLAR, 3760);
        p.f64(r.OTVTUTARI, 4272);
        p.i32(r.SUBEID, 4280);
        p.i32(r.ISTIYOR, 4284);
        p.i32(r.SIPARISNO, 4800);
        p.text(r.KAMPANYAKODU, 4804);
        p.check(r, "TFaturaBaslik");
    }
    {
        TFaturaHareket r;
        Placement p;
        p.i32(r.FATURAID, 0);
        p.i32(r.STOKID, 4);
        p.i32(r.BIRIMID, 8);
        p.f64(r.MIKTARI, 16);
        p.i32(r.KDV, 24);
        p.f64(r.KDVTUTARI, 32);
        p.f64(r.ISKONTO1, 40);
        p.f64(r.ISKONTO2, 48);
        p.f64(r.ISKONTO3, 56);
        p.f64(r.ISKONTO4, 64);
        p.f64(r.FIYATI, 72);
        p.i32(r.DOVIZID, 80);
        p.f64(r.KUR, 88);
        p.f64(r.ISKONTOTOPLAMI, 96);
        p.i32(r.SIRANO, 104);
        p.text(r.SERINO, 108);
        p.text(r.KOD1, 620);
        p.text(r.KOD2, 1132);
        p.text(r.KOD3, 1644);
        p.text(r.KOD4, 2156);
        p.text(r.KOD5, 2668);
        p.i32(r.DEPOID, 3180);
        p.i32(r.PERSONEL, 3184);
        p.text(r.ACIKLAMA, 3188);
        // The kind has to be given here: the default would look for a 256-unit slot and mark 512
        // bytes as covered, hiding the two padding bytes at 3830.
        p.text(r.BIRIMSETKODU, 3700, FieldKind::Text65);
        p.i32(r.RENKID, 3832);
        p.i32(r.DESEN, 3836);
        p.i32(r.BEDENID, 3840);
        p.f64(r.OTVYUZDE, 3848);
        p.f64(r.OTVTUTARI, 3856);
        p.i32(r.VARYANTID, 3864);
        p.i32(r.SIPARISID, 3868);
        p.check(r, "TFaturaHareket");
    }
    {
        TCariGirisBaslik r;
        Placement p;
        p.i32(r.HAREKETSAYISI, 0);
        // Text needs no wider alignment, so it follows the integer directly at 4, whereas the
        // double after BELGENO moves from 1028 to 1032.
        p.text(r.ACIKLAMA, 4);
        p.text(r.BELGENO, 516);
        p.f64(r.TARIH, 1032);
        p.i32(r.CARIID, 1040);
        p.i32(r.PERSONELID, 1044);
        p.i32(r.DOVIZID, 1048);
        p.f64(r.KUR, 1056);
        p.f64(r.TUTARI, 1064);
        p.f64(r.CARIDOVIZTUTARI, 1072);
        p.text(r.OZELKOD1, 1080);
        p.text(r.OZELKOD2, 1592);
        p.text(r.OZELKOD3, 2104);
        p.text(r.OZELKOD4, 2616);
        p.text(r.OZELKOD5, 3128);
        p.f64(r.KAYITTARIHI, 3640);
        p.i32(r.DELETED, 3648);
        p.i32(r.YIL, 3652);
        p.i32(r.AY, 3656);
        p.i32(r.KARTNO, 3660);
        p.i32(r.KASA, 3664);
        p.text(r.NOTLAR, 3668);
        p.check(r, "TCariGirisBaslik");
    }
    {
        TCariGirisDetay r;
        Placement p;
        p.i32(r.BASLIKID, 0);
        p.text(r.PORTFOYNO, 4);
        p.text(r.ACIKLAMA, 516);
        p.f64(r.VADE, 1032);
        p.f64(r.TUTAR, 1040);
        p.i32(r.DOVIZID, 1048);
        p.f64(r.KUR, 1056);
        p.i32(r.SIRANO, 1064);
        p.i32(r.STATUS, 1068);
        p.i32(r.ISLEM, 1072);
        p.check(r, "TCariGirisDetay");
    }
    {
        TCekGiris r;
        Placement p;
        p.i32(r.BASLIKID, 0);
        p.text(r.BANKA, 4);
        p.text(r.SUBE, 516);
        p.text(r.HESAPNO, 1028);
        p.text(r.BELGENO, 1540);
        p.text(r.PORTFOYNO, 2052);
        p.text(r.KESIDEYERI, 2564);
        p.text(r.KESIDEEDEN, 3076);
        p.f64(r.TUTARI, 3592);
        p.f64(r.VADE, 3600);
        p.f64(r.KESIDETARIHI, 3608);
        p.f64(r.KUR, 3616);
        p.i32(r.DOVIZID, 3624);
        p.i32(r.STATUS, 3628);
        p.f64(r.KAYITTARIHI, 3632);
        p.i32(r.SIRANO, 3640);
        p.f64(r.ODENEN, 3648);
        p.i32(r.BANKAID, 3656);
        p.text(r.CIROEDEN, 3660);
        p.check(r, "TCekGiris");
    }
    {
        TSenetGiris r;
        Placement p;
        p.i32(r.BASLIKID, 0);
        p.text(r.KESIDEYERI, 4);
        p.text(r.KESIDEEDEN, 516);
        p.f64(r.KESIDETARIHI, 1032);
        p.text(r.SEHIR, 1040);
        p.text(r.VERGIDAIRESI, 1552);
        p.text(r.VERGINOSU, 2064);
        p.text(r.BELGENO, 2576);
        p.text(r.PORTFOYNO, 3088);
        p.text(r.ADRES1, 3600);
        p.text(r.ADRES2, 4112);
        p.f64(r.TUTARI, 4624);
        p.f64(r.VADE, 4632);
        p.f64(r.KUR, 4640);
        p.i32(r.DOVIZID, 4648);
        p.i32(r.STATUS, 4652);
        p.f64(r.KAYITTARIHI, 4656);
        p.i32(r.SIRANO, 4664);
        p.f64(r.ODENEN, 4672);
        p.text(r.TCKIMLIKNO, 4680);
        // This slot ends at 5192 + 512 = 5704, which is the full record size, so there is no
        // padding at the end.
        p.text(r.CIROEDEN, 5192);
        p.check(r, "TSenetGiris");
    }
    {
        TVisaGiris r;
        Placement p;
        p.i32(r.BASLIKID, 0);
        p.text(r.PORTFOYNO, 4);
        p.i32(r.BANKA, 516);
        p.text(r.BANKAKODU, 520);
        p.text(r.KARTADI, 1032);
        p.text(r.KARTNOSU, 1544);
        p.text(r.BELGENO, 2056);
        p.text(r.ONAYKODU, 2568);
        p.f64(r.SONKULLANMATARIHI, 3080);
        p.f64(r.ISLEMTARIHI, 3088);
        p.f64(r.TUTARI, 3096);
        p.i32(r.TAKSITSAYISI, 3104);
        p.i32(r.STATUS, 3108);
        p.f64(r.KAYITTARIHI, 3112);
        p.i32(r.SIRANO, 3120);
        p.check(r, "TVisaGiris");
    }
    {
        TKasaIslem r;
        Placement p;
        p.f64(r.TARIH, 0);
        p.i32(r.KASA, 8);
        p.i32(r.ISLEM, 12);
        p.i32(r.PARABIRIMI, 16);
        p.text(r.ACIKLAMA, 20, FieldKind::Text65);
        p.f64(r.TUTAR, 152);
        p.check(r, "TKasaIslem");
    }
    {
        TDepoHareketBaslik r;
        Placement p;
        p.i32(r.ISLEMTIPI, 0);
        p.f64(r.TUTARI, 8);
        p.text(r.BELGENO, 16);
        p.f64(r.TARIH, 1040);
        p.i32(r.ISKONTOTIP, 1048);
        // DEPOID has the same offset as in TFaturaBaslik, but GIRDEPOID now takes 3676 and
        // PERSONELID moves to 3680. Offsets cannot be carried over from the invoice header.
        p.i32(r.DEPOID, 3672);
        p.i32(r.GIRDEPOID, 3676);
        p.i32(r.PERSONELID, 3680);
        p.i32(r.AY, 3704);
        p.i32(r.YIL, 3708);
        p.f64(r.KAYITTARIHI, 3720);
        // The last field ends at 3744 while the record runs to 4272; check demands zeros for those
        // 528 bytes and for the large gaps further up.
        p.f64(r.VADE, 3736);
        p.check(r, "TDepoHareketBaslik");
    }
    {
        TDepoHareketSatir r;
        Placement p;
        // The row table starts at 4, so the first four bytes count as reserved. STOKID to FIYATI
        // match the offsets in TFaturaHareket, but RENKID lies at 3844 instead of 3832.
        p.i32(r.STOKID, 4);
        p.i32(r.BIRIMID, 8);
        p.f64(r.MIKTARI, 16);
        p.i32(r.KDV, 24);
        p.f64(r.FIYATI, 72);
        p.i32(r.RENKID, 3844);
        p.i32(r.DESEN, 3848);
        p.i32(r.BEDENID, 3852);
        p.check(r, "TDepoHareketSatir");
    }
    {
        TGelenHavale r;
        Placement p;
        p.i32(r.CARIID, 0);
        p.i32(r.PERSONELID, 4);
        p.i32(r.BANKA, 8);
        p.f64(r.TARIH, 16);
        p.text(r.ACIKLAMA, 24);
        p.f64(r.TUTAR, 536);
        p.check(r, "TGelenHavale");
    }
    {
        TSendSummary r;
        Placement p;
        p.i32(r.CARISAYISI, 0);
        p.i32(r.STOKSAYISI, 4);
        p.i32(r.RESIMLISTOKSAYISI, 8);
        p.i32(r.BIRIMSAYISI, 12);
        p.i32(r.PERSONELSAYISI, 16);
        p.i32(r.DEPOSAYISI, 20);
        p.i32(r.BAYRAKKODSAYISI, 24);
        p.i32(r.KASASAYISI, 28);
        p.i32(r.DIZAYNSAYISI, 32);
        p.i32(r.BANKASAYISI, 36);
        p.i32(r.SABIT0, 40);
        p.i32(r.SABIT1, 44);
        p.i32(r.KREDIKARTFIYATDEGISTIR, 48);
        p.i32(r.KREDIKARTFIYATGRUBU, 52);
        p.i32(r.GPSDOGRULAMA, 56);
        p.i32(r.BORCVADESI, 60);
        p.i32(r.BORCVADEGUNU, 64);
        // The integers end at 68, so four zero bytes come before this double.
        p.f64(r.KREDIKARTKOMISYON, 72);
        p.check(r, "TSendSummary");
    }
}

TEST(DocumentStreams, ACutCollectionReadsOnlyTheWholeRecordsBeforeTheCut)
{
    CariGirisStream c;
    // The kinds are mixed on purpose, since the groups are stored by type and not in the order of
    // the details. Two cheques, one bill and two cards are called for; cash adds no record.
    const qint32 kinds[] = { islemCek, islemKart, islemSenet, islemCek, islemKart, islemNakit };
    for (int i = 0; i < 6; ++i) {
        TCariGirisDetay d;
        d.ISLEM = kinds[i];
        d.SIRANO = i;
        c.Detaylar.append(d);
    }
    for (int i = 0; i < 2; ++i) {
        TCekGiris cheque;
        // Each group has its own range of amounts, 100, 200 and 300 upwards, so a record read into
        // the wrong group or position shows by its value.
        cheque.TUTARI = 100 + i;
        c.Cekler.append(cheque);
        TVisaGiris card;
        card.TUTARI = 300 + i;
        c.Visalar.append(card);
    }
    TSenetGiris bill;
    bill.TUTARI = 200;
    c.Senetler = { bill };
    const QByteArray bytes = writeCariGirisStream(c);

    // The records in stream order: header, 6 details, 2 cheques, 1 bill, 2 cards.
    std::vector<int> sizes = { 4184 };
    sizes.insert(sizes.end(), 6, 1080);
    sizes.insert(sizes.end(), { 4176, 4176, 5704, 3128, 3128 });
    std::vector<int> ends;
    int end = 0;
    for (int size : sizes)
        ends.push_back(end += size);
    // Ties the size list to the writer: if a record size changes, the test stops here instead of
    // cutting at the wrong places.
    ASSERT_EQ(end, bytes.size());

    // Cut at each record boundary, one byte short of it and half way through each record.
    std::vector<int> cuts;
    for (std::size_t r = 0; r < sizes.size(); ++r)
        cuts.insert(cuts.end(), { ends[r], ends[r] - 1, ends[r] - sizes[r] / 2 });
    for (int cut : cuts) {
        SCOPED_TRACE(cut);
        const auto back = readCariGirisStream(bytes.left(cut));
        // Counts the records that end at or before the cut. A cut exactly on a boundary includes
        // the record it closes; one byte less leaves it out.
        const int whole = int(std::count_if(ends.begin(), ends.end(), [cut](int e) { return e <= cut; }));
        if (whole == 0) {
            EXPECT_FALSE(back);
            continue;
        }
        ASSERT_TRUE(back);
        // The subtracted numbers are the records in front of each group: 1 header, then 6 details,
        // 2 cheques and 1 bill. With whole = 8, this gives 6 details, 1 cheque, no bill and no
        // card.
        EXPECT_EQ(back->Detaylar.size(), std::clamp(whole - 1, 0, 6));
        ASSERT_EQ(back->Cekler.size(), std::clamp(whole - 7, 0, 2));
        ASSERT_EQ(back->Senetler.size(), std::clamp(whole - 9, 0, 1));
        ASSERT_EQ(back->Visalar.size(), std::clamp(whole - 10, 0, 2));
        // The sizes above are asserted fatally, so these loops run only over lists of the expected
        // length.
        for (int i = 0; i < back->Cekler.size(); ++i)
            EXPECT_EQ(back->Cekler[i].TUTARI, 100 + i);
        for (int i = 0; i < back->Senetler.size(); ++i)
            EXPECT_EQ(back->Senetler[i].TUTARI, 200 + i);
        for (int i = 0; i < back->Visalar.size(); ++i)
            EXPECT_EQ(back->Visalar[i].TUTARI, 300 + i);
    }
}

TEST(DocumentStreams, CollectionNeverTrustsItsCount)
{
    CariGirisStream c;
    TCariGirisDetay cheque;
    cheque.ISLEM = islemCek;
    c.Detaylar = { cheque, cheque };
    c.Cekler = { TCekGiris {} }; // one cheque short
    QByteArray bytes = writeCariGirisStream(c);

    struct Case
    {
        qint32 announced;
        int details;
        int cheques;
    };
    // An inflated count reads the cheque bytes as further details, never past the end.
    const Case cases[] = { { 2, 2, 1 }, { 1000000, 5, 0 }, { -5, 0, 0 }, { 0, 0, 0 }, { 1, 1, 1 } };
    for (const Case& k : cases) {
        // Overwrites HAREKETSAYISI in place at offset 0; the rest of the stream is the same for
        // each case.
        writeI32(bytes.data(), k.announced);
        auto back = readCariGirisStream(bytes);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->Detaylar.size(), k.details) << k.announced;
        EXPECT_EQ(back->Cekler.size(), k.cheques) << k.announced;
    }
    EXPECT_FALSE(readCariGirisStream(bytes.left(4183)));
    // The constant is a header plus one detail, 4184 + 1080. The reader itself asks for less: a
    // header alone gives a value with empty lists.
    EXPECT_EQ(kMinCariGirisStream, 5264);
}

TEST(DocumentStreams, DepotMovementAndSingleRecords)
{
    DepoHareketStream m;
    m.Baslik.GIRDEPOID = 2;
    m.Baslik.YIL = 2024;
    TDepoHareketSatir s;
    s.BEDENID = 6;
    m.Satirlar = { s, s };
    const QByteArray bytes = writeDepoHareketStream(m);
    ASSERT_EQ(bytes.size(), 4272 + 2 * 3856);
    EXPECT_EQ(i32At(bytes, 3676), 2);
    EXPECT_EQ(i32At(bytes, 3708), 2024);
    // BEDENID of the first line: the lines start right behind the header at 4272, and the field
    // lies 3852 bytes into its line.
    EXPECT_EQ(i32At(bytes, 4272 + 3852), 6);
    EXPECT_EQ(readDepoHareketStream(bytes.left(bytes.size() - 1))->Satirlar.size(), 1);
    EXPECT_FALSE(readDepoHareketStream(bytes.left(100)));

    TGelenHavale h;
    h.TUTAR = 250;
    const QByteArray hb = encodeRecord(h);
    EXPECT_EQ(readSingleRecord<TGelenHavale>(hb)->TUTAR, 250);
    // The record is 544 bytes long, so 543 gives no value, while extra bytes behind a whole record
    // are ignored.
    EXPECT_FALSE(readSingleRecord<TGelenHavale>(hb.left(543)));
    EXPECT_EQ(readSingleRecord<TGelenHavale>(hb + "tail")->TUTAR, 250);

    TSendSummary summary;
    // SABIT1 at offset 44 is 1 in a summary that nobody has filled in. The placement test
    // overwrites this default, so it needs a check of its own.
    EXPECT_EQ(i32At(encodeRecord(summary), 44), 1);
}
