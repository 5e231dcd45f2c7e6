// Terminal exchange records: every layout's size and field offsets as the terminals read them, the
// text slots, the converters from query rows, file names from records, and streams that fail half way.
#include "data/ExchangeRecords.h"
#include "data/Error.h"
#include "data/FileNames.h"
#include "data/Helpers.h"
#include "support/TempFolder.h"

#include <QBuffer>
#include <QFile>
#include <QMap>
#include <QtEndian>
#include <gtest/gtest.h>

#include <cmath>

using namespace vz::stream;

namespace {

// One row of the layout table: a record definition, its whole size, and one field with the byte
// offset it must have, counted from the start of the record. A record with several fields under
// test repeats its size in each row. The offsets also show slot widths: in kSayim, STOKKODU at 8
// and MIKTAR at 520 leave 512 bytes, which is 256 two-byte characters.
struct LayoutCase
{
    const RecordDef* def;
    int size;
    const char* field;
    int offset;
};

// For each record its size and the offsets of its first, last and some fields between, as laid out
// for the terminals.
const LayoutCase kLayouts[] = {
    { &kCariSube, 652, "ID", 4 },
    { &kCariSube, 652, "ADRESI", 138 },
    { &kBayrakKod, 516, "BIRIMADI", 4 },
    { &kBirim, 464, "KAYITTARIHI", 8 },
    { &kBirim, 464, "BIRIMADI", 146 },
    { &kBirim, 464, "SATISFIYATIPB4", 324 },
    { &kBirim, 464, "ALISFIYATI4", 352 },
    { &kBirim, 464, "KARTNO", 384 },
    { &kBirim, 464, "MAXIMUMFIYATPB", 448 },
    { &kBirim, 464, "SATISINDIRIM", 456 },
    { &kCari, 4240, "FIRMAUNVANI", 642 },
    { &kCari, 4240, "BAKIYE", 1304 },
    { &kCari, 4240, "KOD5", 2092 },
    { &kCari, 4240, "FAKS", 2872 },
    { &kCari, 4240, "SATISISKONTO", 3020 },
    { &kCari, 4240, "OPSIYONGUN", 3176 },
    { &kCari, 4240, "ILCE", 3440 },
    { &kCari, 4240, "ADRES", 4102 },
    { &kCari, 4240, "EFATURACARI", 4232 },
    { &kDepo, 1048, "KAYITTARIHI", 1032 },
    { &kDepo, 1048, "KARTNO", 1040 },
    { &kBanka, 9248, "DOVIZID", 4096 },
    { &kBanka, 9248, "KOD5", 6148 },
    { &kBanka, 9248, "SUBE", 7176 },
    { &kBanka, 9248, "IBANNO", 8732 },
    { &kStok, 1664, "STOKKODU", 512 },
    { &kStok, 1664, "KOD5", 1196 },
    { &kStok, 1664, "SATF4DTARIH", 1376 },
    { &kStok, 1664, "GRUPADI", 1514 },
    { &kStok, 1664, "MALIYET", 1656 },
    { &kPersonel, 27120, "BANKAHESAPNO", 7680 },
    { &kPersonel, 27120, "MEDENIHAL", 9736 },
    { &kPersonel, 27120, "VERYER", 16416 },
    { &kPersonel, 27120, "KILO", 20016 },
    { &kPersonel, 27120, "DEPARTMAN", 22600 },
    { &kPersonel, 27120, "BAUDRATE", 23140 },
    { &kPersonel, 27120, "RAFKONTROL", 23684 },
    { &kPersonel, 27120, "ILKIRSALIYENO", 24724 },
    { &kPersonel, 27120, "PASSWORD", 26276 },
    { &kPersonel, 27120, "ENTEGRE", 26804 },
    { &kPersonel, 27120, "KAPASITE", 26824 },
    { &kPersonel, 27120, "EARSIVBELGEBASLIK", 26962 },
    { &kPersonel, 27120, "THSILATNO", 27100 },
    { &kPersonel, 27120, "KKKOMISYONKULLAN", 27116 },
    { &kUrunKisitlama, 144, "MAXIMUMMIKTAR", 136 },
    { &kVisaKart, 1560, "ADI", 1032 },
    { &kSayim, 528, "STOKKODU", 8 },
    { &kSayim, 528, "MIKTAR", 520 },
    { &kTalepBaslik, 16, "PLASIYER", 8 },
    { &kTalepDetay, 16, "MIKTAR", 8 },
    { &kZiyaret, 528, "ACIKLAMA", 16 },
    { &kGPSData, 544, "LATITUDE", 24 },
    { &kGPSData, 544, "ADRES", 32 },
    { &kLOG, 56, "MODUL", 12 },
    { &kLOG, 56, "TOPLAMMIKTAR", 48 },
    { &kAracYuklemeBaslik, 1168, "CEPTEL", 1024 },
    { &kAracYuklemeBaslik, 1168, "CIKISTARIHI", 1160 },
    { &kAracYuklemeDetay, 16, "MIKTAR", 8 },
    { &kGunSonu, 32, "TUTAR", 16 },
    { &kGunSonu, 32, "TARIH", 24 },
    { &kMendilSiparis, 10248, "SIPARISDIZINI", 1048 },
    { &kMendilSiparis, 10248, "ODEME", 3608 },
    { &kMendilSiparis, 10248, "KLISEFIYAT", 4416 },
    { &kMendilSiparis, 10248, "BASKIXX14", 4452 },
    { &kMendilSiparis, 10248, "POSETSEKERXX", 5520 },
    { &kMendilSiparis, 10248, "YUZ1", 7124 },
    { &kMendilSiparis, 10248, "YUZ2RENK", 8668 },
    { &kMendilSiparis, 10248, "HAVLU", 9208 },
    { &kMendilSiparis, 10248, "SENDSERVER", 10244 },
    { &kStokHareketTanim, 140, "GIRIS", 136 },
    { &kMuadilKod, 148, "BARKOD", 16 },
    { &kKod, 264, "ACIKLAMA", 134 },
    { &kDoviz, 280, "SATISKURU", 272 },
    { &kKasa, 1040, "DELETED", 1028 },
    { &kKasa, 1040, "KAYITTARIHI", 1032 },
    { &kEnvanter, 16, "DEPO", 8 },
    { &kBorcVadesi, 24, "BAKIYE", 16 },
    { &kEkstre, 536, "ALACAK", 20 },
    { &kEkstre, 536, "ISLEM", 24 },
    { &kDetayEkstre, 1584, "BIRIMADI", 398 },
    { &kDetayEkstre, 1584, "STOKKODU", 1040 },
    { &kDetayEkstre, 1584, "BIRIMFIYATI", 1576 },
    { &kFaturaDetay, 1728, "STOKKODU", 512 },
    { &kFaturaDetay, 1728, "ISKONTO1", 1672 },
    { &kFaturaDetay, 1728, "MIKTARI", 1720 },
    { &kVadesiGecenFatura, 312, "GUN", 264 },
    { &kVadesiGecenFatura, 312, "VADE", 304 },
    { &kStokSatisFiyati, 160, "MIKTARI", 144 },
    { &kYeniCari, 1820, "KOD2", 1300 },
    { &kYeniStok, 1448, "ALTGRUP", 650 },
    { &kYeniStok, 1448, "SATISFIYATI1", 1432 },
    { &kYeniStok, 1448, "KDV", 1440 },
    { &kYeniStok, 1448, "KDVDAHIL", 1444 },
    { &kYeniStokLocal, 936, "SATISFIYATI1", 16 },
    { &kYeniStokLocal, 936, "KOD1", 804 },
    { &kStokFiyat, 64, "SATISFIYATI4", 24 },
    { &kSatisMiktar, 16, "MIKTAR", 8 },
};

} // namespace

// Writes through the record's named setters but reads the raw bytes at the offset from the table,
// so a field that moved fails here even when its setter and getter still agree with each other.
TEST(ExchangeRecords, FieldsLandAtTheirOffsetsLittleEndian)
{
    for (const LayoutCase& c : kLayouts) {
        // Names the record and field in any failure message, since all rows share the same checks.
        SCOPED_TRACE(std::string(c.def->name) + "." + c.field);
        TRecord R(*c.def);
        // This has to be an ASSERT: the checks below read at c.offset, which could lie past the
        // end of a record that is shorter than expected. A mismatch ends the whole test, so the
        // rows after it are not checked.
        ASSERT_EQ(R.bytes().size(), c.size);
        const ColumnField& f = c.def->field(c.field);
        const char* at = R.bytes().constData() + c.offset;
        // The field's kind decides both the setter and the width read back. Date shares the F64
        // branch because a date is stored as a double.
        switch (f.kind) {
        case ColumnKind::I32:
            // The four bytes all differ, so a wrong byte order cannot go unnoticed: in the record
            // they must stand as 04 03 02 01.
            R.setI32(c.field, 0x01020304);
            EXPECT_EQ(qFromLittleEndian<qint32>(at), 0x01020304);
            break;
        case ColumnKind::U8:
            R.setI32(c.field, 7);
            EXPECT_EQ(at[0], 7);
            EXPECT_EQ(at[1], 0) << "the byte after a flag is not the flag's";
            break;
        case ColumnKind::F64:
        case ColumnKind::Date:
            // 1234.5, like 2.5 for F32 below, has an exact binary form, so the values can be
            // compared with plain equality.
            R.setF64(c.field, 1234.5);
            EXPECT_EQ(readF64(at), 1234.5);
            break;
        case ColumnKind::F32:
            R.setF64(c.field, 2.5);
            EXPECT_EQ(readF32(at), 2.5f);
            break;
        case ColumnKind::Text256:
        case ColumnKind::Text65:
            // Both letters lie outside Latin-1, so each must take a full two-byte unit: U+015E,
            // then U+0130 two bytes later, then a zero unit that ends the text.
            R.setText(c.field, QStringLiteral("Şİ"));
            EXPECT_EQ(qFromLittleEndian<quint16>(at), 0x015E);
            EXPECT_EQ(qFromLittleEndian<quint16>(at + 2), 0x0130);
            EXPECT_EQ(qFromLittleEndian<quint16>(at + 4), 0);
            break;
        }
        // Only the field's own bytes changed.
        int changed = 0;
        // Counts non-zero bytes outside the field. This relies on a new TRecord being all zero,
        // padding included; a setter that spills into a neighbour makes the count positive.
        for (int i = 0; i < c.size; ++i)
            changed += R.bytes().at(i) != 0 && (i < c.offset || i >= c.offset + columnWidth(f.kind));
        EXPECT_EQ(changed, 0);
    }
}

TEST(ExchangeRecords, EveryRecordReadsBackWhatWasWritten)
{
    // The list is kept by hand, so a new record definition is covered by the round trip only once
    // it is added here.
    const RecordDef* all[] = { &kCariSube, &kBayrakKod, &kBirim, &kCari, &kDepo, &kBanka, &kStok, &kPersonel,
        &kUrunKisitlama, &kVisaKart, &kSayim, &kTalepBaslik, &kTalepDetay, &kZiyaret, &kGPSData, &kLOG,
        &kAracYuklemeBaslik, &kAracYuklemeDetay, &kGunSonu, &kMendilSiparis, &kStokHareketTanim, &kMuadilKod, &kKod,
        &kDoviz, &kKasa, &kEnvanter, &kBorcVadesi, &kEkstre, &kDetayEkstre, &kFaturaDetay, &kVadesiGecenFatura,
        &kStokSatisFiyati, &kYeniCari, &kYeniStok, &kYeniStokLocal, &kStokFiyat, &kSatisMiktar };
    for (const RecordDef* def : all) {
        SCOPED_TRACE(def->name);
        TRecord R(*def);
        // n is the field's position in the record, counted from 1. Giving each field a different
        // value means that two overlapping fields overwrite each other and fail when read back.
        int n = 1;
        for (const ColumnField& f : *def) {
            // Text fields get their name plus the position, so a field KOD in position 2 holds
            // "KOD2". The other kinds all go through setI32, which must convert the integer to the
            // field's own kind, as the f64 check below shows for floating-point and date fields.
            if (f.kind == ColumnKind::Text256 || f.kind == ColumnKind::Text65)
                R.setText(f.name, QString::fromLatin1(f.name) + QString::number(n));
            else
                R.setI32(f.name, n);
            ++n;
        }
        // Builds a second record from the raw bytes alone. No length is passed, so the buffer must
        // hold at least the full size of the record that def describes.
        const TRecord back(*def, R.bytes().constData());
        n = 1;
        // Walks the fields in the same order with n restarted at 1, so the expected values are
        // worked out again and need not be stored.
        for (const ColumnField& f : *def) {
            if (f.kind == ColumnKind::Text256 || f.kind == ColumnKind::Text65)
                EXPECT_EQ(back.text(f.name), QString::fromLatin1(f.name) + QString::number(n)) << f.name;
            else if (f.kind == ColumnKind::I32 || f.kind == ColumnKind::U8)
                EXPECT_EQ(back.i32(f.name), n) << f.name;
            else
                EXPECT_EQ(back.f64(f.name), n) << f.name;
            ++n;
        }
    }
}

TEST(ExchangeRecords, TextThatFillsItsSlotIsKeptWholeAndALongerOneIsCut)
{
    // length is the number of characters written and kept the number that must come back. A Text65
    // slot keeps 64 and a Text256 slot 255, one unit less than the slot has in each case; the rows
    // test one below, exactly at and above that limit.
    struct Case
    {
        const RecordDef* def;
        const char* field;
        int length;
        int kept;
    } cases[] = {
        { &kUrunKisitlama, "FILTREDEGERI", 64, 64 }, // the column's full width
        { &kUrunKisitlama, "FILTREDEGERI", 65, 64 },
        { &kUrunKisitlama, "FILTREDEGERI", 63, 63 },
        { &kCari, "FIRMAADI", 255, 255 },
        { &kCari, "FIRMAADI", 300, 255 },
        { &kCari, "FIRMAADI", 254, 254 },
    };
    for (const Case& c : cases) {
        TRecord R(*c.def);
        R.setText(c.field, QString(c.length, QLatin1Char('x')));
        EXPECT_EQ(R.text(c.field).size(), c.kept) << c.field << " " << c.length;
    }
    // A cut never keeps half of a surrogate pair.
    TRecord R(kKod);
    // The emoji takes two UTF-16 units, which makes 65 in all for a slot that keeps 64. A plain
    // cut at 64 would leave the first half of the pair at the end, so the text must drop back to
    // 63 characters.
    R.setText("KOD", QString(63, QLatin1Char('x')) + QString::fromUtf16(u"\U0001F600"));
    EXPECT_EQ(R.text("KOD"), QString(63, QLatin1Char('x')));
}

namespace {
// A query row held in a map. It keeps two cases apart that the converters treat differently: a
// column that is absent gives nullopt, while a column that is NULL gives an empty QVariant.
class MapColumns : public TColumnSource
{
public:
    QMap<QString, QVariant> values;
    std::optional<QVariant> column(const QString& name) const override
    {
        if (!values.contains(name))
            return std::nullopt;
        return values.value(name);
    }
};

// Makes a row in which each field of the record has a column and all of them are NULL. Tests then
// set the few values they need, or remove a column to make it missing.
MapColumns allColumns(const RecordDef& def)
{
    MapColumns q;
    for (const ColumnField& f : def)
        q.values.insert(QLatin1String(f.name), QVariant());
    return q;
}
} // namespace

TEST(ExchangeRecords, ConvertersFillEveryFieldFromItsColumn)
{
    MapColumns q = allColumns(kDepo);
    q.values["KOD"] = QStringLiteral("MERKEZ");
    q.values["KARTNO"] = 4;
    // Dates are stored as days since 1899-12-30 with the time as a fraction. 1 January 1900 is day
    // 2 and noon adds 0.5, hence the 2.5 expected below.
    q.values["KAYITTARIHI"] = QDateTime(QDate(1900, 1, 1), QTime(12, 0));
    TDepoRecord depo;
    ReadDepoRecord(q, depo);
    EXPECT_EQ(depo.text("KOD"), "MERKEZ");
    EXPECT_EQ(depo.text("ACIKLAMA"), ""); // NULL text
    EXPECT_EQ(depo.i32("DELETED"), 0); // NULL number
    EXPECT_EQ(depo.i32("KARTNO"), 4);
    EXPECT_DOUBLE_EQ(depo.f64("KAYITTARIHI"), 2.5);

    // A missing column raises the field-not-found error; the fields before it are set.
    q.values.remove("DELETED");
    // A fresh record, so that "MERKEZ" in it can only come from the conversion that fails and not
    // from the earlier one.
    TDepoRecord cut;
    try {
        ReadDepoRecord(q, cut);
        FAIL() << "no error for a missing column";
    } catch (const vz::Error& e) {
        EXPECT_TRUE(e.Message().contains("DELETED"));
    }
    // The converter writes straight into the record as it goes and does not roll back on an error,
    // so a caller that catches the error holds a partly filled record.
    EXPECT_EQ(cut.text("KOD"), "MERKEZ");
}

TEST(ExchangeRecords, StaffWithoutTheEArchiveColumnsRepeatsTheDocumentPrefixAndNumber)
{
    MapColumns q = allColumns(kPersonel);
    // The columns must be removed, not left NULL: the fallback is for columns the query does not
    // have, where ReadDepoRecord above raises an error instead.
    q.values.remove("EARSIVBELGEBASLIK");
    q.values.remove("EARSIVFATURANO");
    q.values["BELGEBASLIK"] = QStringLiteral("AB");
    q.values["FATURANO"] = 41;
    TPersonelRecord R;
    ReadPersonelRecord(q, R);
    EXPECT_EQ(R.text("EARSIVBELGEBASLIK"), "AB");
    EXPECT_EQ(R.i32("EARSIVFATURANO"), 41);

    q.values["EARSIVBELGEBASLIK"] = QStringLiteral("EA");
    q.values["EARSIVFATURANO"] = 7;
    // Reuses the same record, so the second conversion must replace the AB and 41 left by the
    // fallback. Columns that are present win over the document prefix and number.
    ReadPersonelRecord(q, R);
    EXPECT_EQ(R.text("EARSIVBELGEBASLIK"), "EA");
    EXPECT_EQ(R.i32("EARSIVFATURANO"), 7);
}

namespace {
// A buffer that takes only `limit` bytes in all, or fails every read.
class FailDevice : public QBuffer
{
public:
    // A negative limit means that writes are not restricted.
    qint64 limit = -1;
    bool failRead = false;

protected:
    qint64 writeData(const char* data, qint64 len) override
    {
        // pos() is where this write would start, so the sum is the total after it. A write that
        // would cross the limit is refused whole with -1, not cut short.
        if (limit >= 0 && pos() + len > limit)
            return -1;
        return QBuffer::writeData(data, len);
    }
    qint64 readData(char* data, qint64 len) override { return failRead ? -1 : QBuffer::readData(data, len); }
};
} // namespace

TEST(ExchangeRecords, AStreamThatFailsHalfWayIsReported)
{
    FailDevice out;
    // A depot record is 1048 bytes, so writing it must pass 600 whether it goes out in one piece
    // or in several.
    out.limit = 600;
    out.open(QIODevice::ReadWrite);
    TDepoRecord R;
    EXPECT_THROW(WriteToStream(out, R.bytes()), vz::Error);

    FailDevice in;
    // The data has to be set before open, as QBuffer does not accept setData while it is open.
    // With 100 bytes present, it is the failing read and not an empty buffer that the reader
    // meets.
    in.setData(QByteArray(100, 'x'));
    in.failRead = true;
    in.open(QIODevice::ReadOnly);
    EXPECT_THROW(ReadFromStream(in), vz::Error);
}

TEST(FileNames, NamesFromRecordsStayInTheirFolder)
{
    // Path separators and reserved characters each become "_", then dots and spaces go from both
    // ends, and a name left empty becomes "_". So "../../etc/passwd" turns into ".._.._etc_passwd"
    // and then loses its two leading dots, while dots inside the name stay.
    const struct
    {
        const char* in;
        const char* out;
    } cases[] = {
        { "SAYIM 1", "SAYIM 1" },
        { "../../etc/passwd", "_.._etc_passwd" },
        { "..", "_" },
        { "", "_" },
        { "a\\b:c*d?e\"f<g>h|i", "a_b_c_d_e_f_g_h_i" },
        { " .gizli. ", "gizli" },
        { "C:\\Windows", "C__Windows" },
        { "Şık Büfe", "Şık Büfe" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(vz::CleanFileName(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;

    TempFolder folder;
    // The folder is still empty, so the name comes back without a number. Once A.PDF and A_1.PDF
    // exist, the next free number is 2.
    EXPECT_EQ(vz::UniqueFilePath(folder.path(), "A", ".PDF"), folder.file("A.PDF"));
    folder.write("A.PDF", "1");
    folder.write("A_1.PDF", "2");
    EXPECT_EQ(vz::UniqueFilePath(folder.path(), "A", ".PDF"), folder.file("A_2.PDF"));
}

TEST(ExchangeRecords, NapkinOrderTableAndInsertText)
{
    // The statement comes as a list of lines: the opening, one line per column with names padded
    // to 21 characters, and the closing bracket. The column before the bracket must have no comma,
    // which is why the line at size - 2 is checked in full.
    const QStringList declare = MendilSiparisDeclareSQL();
    EXPECT_EQ(declare.first(), "DECLARE  @Mendil TABLE (");
    EXPECT_EQ(declare.at(1), "  ID                   integer,");
    EXPECT_EQ(declare.at(2), "  TARIH                datetime,");
    EXPECT_EQ(declare.at(3), "  ISINADI              varchar(64),");
    EXPECT_TRUE(declare.contains("  SEVKADRESI           varchar(255),"));
    EXPECT_TRUE(declare.contains("  HIJYENIKMENDILFIYAT  float,"));
    EXPECT_TRUE(declare.contains("  BASKI6X8             int,"));
    // The SQL length is not simply that of the record's slot: this column takes 32 characters,
    // while the text slots tested above keep 64 or 255.
    EXPECT_TRUE(declare.contains("  BASKIXX14VALUE       varchar(32),"));
    EXPECT_TRUE(declare.contains("  PARFUMXX             varchar(64),"));
    EXPECT_EQ(declare.at(declare.size() - 2), "  SENDSERVER           int DEFAULT 0");
    EXPECT_EQ(declare.last(), ")");
    EXPECT_FALSE(declare.join('\n').contains("SIPARISDIZINI")); // the folder is no column

    TMendilSiparisRecord R;
    R.setI32("ID", 3);
    R.setDate("TARIH", QDateTime(QDate(2026, 12, 17), QTime(10, 20, 30)));
    R.setText("FIRMAADI", "Kır'ın");
    R.setF64("HIJYENIKMENDIL", 1234.5);
    QStringList insert;
    // The table name must match the one in the DECLARE text. A table variable lives only within
    // its batch, so both texts have to be sent to the server together.
    MendilSiparisInsertSQL("@Mendil", insert, R);
    EXPECT_EQ(insert.first(), "INSERT INTO @Mendil(");
    EXPECT_EQ(insert.at(1), "  ID, TARIH, ISINADI, BASKITARIHI, FIRMAADI, TELEFON, GSM, GORUSULENKISI,");
    // Takes the line after "VALUES(". Values are matched to columns by position, so their order
    // must follow the column list checked above.
    const QString values = insert.at(insert.indexOf("VALUES(") + 1);
    // ISINADI and BASKITARIHI were not set: empty text gives '' and a zero date gives day 0,
    // 1899-12-30. The apostrophe in the company name is doubled so that it does not end the SQL
    // string.
    EXPECT_TRUE(values.startsWith("3, '2026-12-17 10:20:30', '', '1899-12-30 00:00:00', 'Kır''ın', '', "))
        << values.toStdString();
    // Floating-point values are written with four decimals and a point, and an unset one as
    // 0.0000.
    EXPECT_TRUE(values.contains(", 1234.5000, 0.0000, "));
    EXPECT_EQ(insert.last(), ")");

    // NaN has no numeric literal in SQL, so building the text must raise an error instead of
    // producing a statement the server cannot read.
    R.setF64("KLISEFIYAT", std::nan(""));
    QStringList refused;
    EXPECT_THROW(MendilSiparisInsertSQL("@Mendil", refused, R), vz::Error);
}
