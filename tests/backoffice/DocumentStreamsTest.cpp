#include "backoffice/DocumentStreams.h"

#include <gtest/gtest.h>

using namespace vz::stream;

namespace {

// Gives every field of a record a value of its own, walking the record's layout.
template <class R> R filledRecord()
{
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
            record.*(f.text) = QStringLiteral("Şğİ-%1").arg(n);
            break;
        }
        ++n;
    }
    return record;
}

template <class R> void expectRoundTrip()
{
    const R record = filledRecord<R>();
    const QByteArray bytes = encodeRecord(record);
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
    return readI32(b.constData() + offset);
}
double f64At(const QByteArray& b, int offset)
{
    return readF64(b.constData() + offset);
}
QString textAt(const QByteArray& b, int offset, int units = kText256Units)
{
    return readText(b.constData() + offset, units);
}

bool allZero(const QByteArray& b, int from, int to)
{
    for (int i = from; i < to; ++i)
        if (b.at(i) != '\0')
            return false;
    return true;
}

} // namespace

TEST(DocumentStreams, EveryRecordRoundTrips)
{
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

    EXPECT_EQ(b.mid(0, 4), QByteArray("\x04\x03\x02\x01", 4));
    EXPECT_TRUE(allZero(b, 4, 8)); // reserved
    EXPECT_EQ(f64At(b, 8), 118.5);
    EXPECT_EQ(b.mid(16, 6),
        QByteArray("A\0"
                   "1\0\0\0",
            6));
    EXPECT_EQ(textAt(b, 3144), "17");
    EXPECT_EQ(i32At(b, 3672), 3);
    EXPECT_EQ(i32At(b, 3676), 9);
    EXPECT_EQ(f64At(b, 3712), 45292.5);
    EXPECT_TRUE(allZero(b, 4288, 4800));
    EXPECT_EQ(i32At(b, 4800), 77);
    EXPECT_EQ(textAt(b, 4804), "KMP");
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
    EXPECT_TRUE(allZero(lb, 3830, 3832));
    EXPECT_EQ(i32At(lb, 3832), -1);
    EXPECT_EQ(i32At(lb, 3868), 44);
    EXPECT_TRUE(allZero(lb, 3872, 4536));

    TKasaIslem k;
    k.KASA = 2;
    k.ACIKLAMA = QStringLiteral("Masraf");
    k.TUTAR = 12.75;
    const QByteArray kb = encodeRecord(k);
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
        writeText(buffer.data() + 2, c.units, QString(c.length, QChar(u'ü')), c.rule);
        EXPECT_EQ(buffer.left(2), "ZZ");
        EXPECT_EQ(buffer.right(2), "ZZ");
        const QString back = readText(buffer.constData() + 2, c.units);
        EXPECT_EQ(back.size(), c.storedLength) << c.units << " " << c.length;
        EXPECT_TRUE(allZero(buffer, 2 + c.storedLength * 2, 2 + c.units * 2));
    }

    // A slot without a zero unit reads back whole and no further.
    QByteArray full(kText256Units * 2 + 2, 'A');
    EXPECT_EQ(readText(full.constData(), kText256Units).size(), 256);
}

TEST(DocumentStreams, SenderTruncationLeavesTheNextFieldAlone)
{
    TFaturaBaslik h;
    h.BELGENO = QString(300, QChar(u'X'));
    h.ACIKLAMA = QStringLiteral("next");
    const QByteArray b = encodeRecord(h, TextRule::Sender);
    EXPECT_EQ(textAt(b, 16), QString(255, QChar(u'X')));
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
    ASSERT_EQ(bytes.size(), 9856);

    auto one = readFaturaStream(bytes);
    ASSERT_TRUE(one);
    EXPECT_EQ(one->Baslik.BELGENO, "F-1");
    ASSERT_EQ(one->Hareketler.size(), 1);
    EXPECT_EQ(one->Hareketler[0].STOKID, 11);
    EXPECT_EQ(one->Hareketler[0].MIKTARI, 2.5);

    auto cut = readFaturaStream(bytes.left(9855));
    ASSERT_TRUE(cut);
    EXPECT_TRUE(cut->Hareketler.isEmpty());

    EXPECT_FALSE(readFaturaStream(bytes.left(5319)));
    EXPECT_FALSE(readFaturaStream(QByteArray()));

    // Bytes behind the last whole line are ignored.
    auto longer = readFaturaStream(bytes + QByteArray(4535, '\x7F'));
    ASSERT_TRUE(longer);
    EXPECT_EQ(longer->Hareketler.size(), 1);
}

TEST(DocumentStreams, CollectionOfCashAndTwoCards)
{
    CariGirisStream c;
    c.Baslik.HAREKETSAYISI = 99; // the writer counts the details itself
    c.Baslik.TUTARI = 100;
    c.Baslik.OZELKOD1 = QStringLiteral("KVR TERVO");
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
        writeI32(bytes.data(), k.announced);
        auto back = readCariGirisStream(bytes);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->Detaylar.size(), k.details) << k.announced;
        EXPECT_EQ(back->Cekler.size(), k.cheques) << k.announced;
    }
    EXPECT_FALSE(readCariGirisStream(bytes.left(4183)));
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
    EXPECT_EQ(i32At(bytes, 4272 + 3852), 6);
    EXPECT_EQ(readDepoHareketStream(bytes.left(bytes.size() - 1))->Satirlar.size(), 1);
    EXPECT_FALSE(readDepoHareketStream(bytes.left(100)));

    TGelenHavale h;
    h.TUTAR = 250;
    const QByteArray hb = encodeRecord(h);
    EXPECT_EQ(readSingleRecord<TGelenHavale>(hb)->TUTAR, 250);
    EXPECT_FALSE(readSingleRecord<TGelenHavale>(hb.left(543)));
    EXPECT_EQ(readSingleRecord<TGelenHavale>(hb + "tail")->TUTAR, 250);

    TSendSummary summary;
    EXPECT_EQ(i32At(encodeRecord(summary), 44), 1);
}
