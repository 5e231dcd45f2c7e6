/*
 * Copies a row from a source query into the target table of the same name, updating when the key
 * is already there and inserting when it is not. Static column lists drive everything: the SQL
 * builders turn them into statements, and UpsertFieldValue turns source fields into typed values.
 * Two paths share these parts. UpsertRow, reached through one function per table, counts the key
 * in the database for its row. TUpsertWriter reads the key counts once, then reuses prepared
 * statements and commits in chunks; Finish after the last Write commits the remainder and lets a
 * commit error reach the caller.
 */
#include "data/UpsertProcedures.h"

#include "data/Error.h"
#include "data/Helpers.h"
#include "data/UniversalDataMod.h"
#include "data/db/Connection.h"
#include "data/db/PreparedStatement.h"
#include "data/db/Query.h"

#include <QDateTime>
#include <QMutexLocker>

#include <iterator>

namespace vz {

namespace {

// Short aliases keep the column lists readable. W and S both take the default branches below and
// travel as text; M is text too, but an empty one becomes NULL.
constexpr TUpsertType W = TUpsertType::W;
constexpr TUpsertType S = TUpsertType::S;
constexpr TUpsertType I = TUpsertType::I;
constexpr TUpsertType N = TUpsertType::N;
constexpr TUpsertType T = TUpsertType::T;
constexpr TUpsertType M = TUpsertType::M;
constexpr TUpsertType B = TUpsertType::B;

// The ten tables of the master-data copy, their columns in statement order.
const TUpsertColumn kBankalar[] = {
    { "BANKAKODU", W },
    { "BANKAADI", W },
    { "MUDUR", W },
    { "MUDURCEPTEL", W },
    { "YETKILI", W },
    { "TELEFON", W },
    { "FAX", W },
    { "HESAPNO", W },
    { "DOVIZID", I },
    { "KOD1", W },
    { "KOD2", W },
    { "KOD3", W },
    { "KOD4", W },
    { "KOD5", W },
    { "KOMISYON", N },
    { "ADRES", M },
    { "SUBE", W },
    { "DELETED", I },
    { "KAYITTARIHI", T },
    { "KARTNO", I },
    { "ISLEMUYARISI", M },
    { "UYARIACIKLAMA", M },
    { "IBANNO", W },
    { "YETKILI2", W },
    { "SEHIR", W },
    { "KREDIFAIZORANI", N },
    { "KREDILIMITI", N },
    { "SWIFTCODE", W },
    { "AKTIF", I },
};
// A column missing from a list is never written: an update leaves it alone and an insert leaves it
// to the engine's default. Each name also serves as its own parameter name, so it may occur only
// once per table.
const TUpsertColumn kBayrakKodlari[] = {
    { "KOD", I },
    { "BIRIMADI", W },
};
// Names go into the SQL and into the source lookup exactly as spelled here, so a changed letter
// breaks the statement on the target and turns the source lookup into a miss.
const TUpsertColumn kBirimlerEx[] = {
    { "STOKID", I },
    { "KAYITTARIHI", T },
    { "BARKOD", W },
    { "BIRIMADI", W },
    { "SATISFIYATI1", N },
    { "SATISFIYATI2", N },
    { "SATISFIYATI3", N },
    { "SATISFIYATI4", N },
    { "SATISFIYATIPB1", I },
    { "SATISFIYATIPB2", I },
    { "SATISFIYATIPB3", I },
    { "SATISFIYATIPB4", I },
    { "ALISFIYATI1", N },
    { "ALISFIYATI2", N },
    { "ALISFIYATI3", N },
    { "ALISFIYATI4", N },
    { "ALISFIYATIPB1", I },
    { "ALISFIYATIPB2", I },
    { "ALISFIYATIPB3", I },
    { "ALISFIYATIPB4", I },
    { "CARPAN", N },
    { "KARTNO", I },
    { "EN", N },
    { "BOY", N },
    { "YUKSEKLIK", N },
    { "PLUNO", I },
    { "MINUMUMFIYAT", N },
    { "MINUMUMFIYATPB", I },
    { "MAXIMUMFIYAT", N },
    { "MAXIMUMFIYATPB", I },
    { "EXTERNALDBIND", I },
    { "AGIRLIK", N },
    { "SATISINDIRIM", N },
    { "ALISINDIRIM", N },
    { "FORMUL", M },
    { "VARYANTID", I },
    { "YOGUNLUK", N },
};
const TUpsertColumn kBirimMuadilKod[] = {
    { "BIRIMKARTNO", I },
    { "BARKOD", W },
    { "ACIKLAMA", W },
    { "DESEN", I },
    { "RENK", I },
    { "BEDEN", I },
};
// SATISISKONTO and ALISISKONTO are W, so their text is passed on without any numeric conversion,
// unlike the N columns around them.
const TUpsertColumn kCari[] = {
    { "FIRMAKODU", W },
    { "FIRMAADI", W },
    { "FIRMAUNVANI", W },
    { "YETKILI", W },
    { "FIRMATIPI", I },
    { "KAYITTARIHI", T },
    { "DELETED", I },
    { "BAKIYE", N },
    { "VERGIDAIRESI", W },
    { "VERGINO", W },
    { "KOD1", W },
    { "KOD2", W },
    { "KOD3", W },
    { "KOD4", W },
    { "KOD5", W },
    { "ISTIHBARAT", M },
    { "EMAIL", W },
    { "URL", W },
    { "TELEFON1", W },
    { "TELEFON2", W },
    { "TELEFON3", W },
    { "FAKS", W },
    { "RISKLIMITI", N },
    { "DOVIZID", I },
    { "SATISISKONTO", W },
    { "TLBAKIYE", N },
    { "REFERANS", W },
    { "KEFIL", W },
    { "REFERANSTEL", W },
    { "KEFILTEL", W },
    { "RESIM", B },
    { "VADEFARKI", N },
    { "SATISYAPILMASIN", I },
    { "KARTNO", I },
    { "OPSIYONGUN", I },
    { "USTTEMSILCI", I },
    { "SORUMLU", I },
    { "POZISYON", I },
    { "BANKA", W },
    { "SUBE", W },
    { "SUBEKODU", W },
    { "HESAPNO", W },
    { "IBANNO", W },
    { "SEHIR", W },
    { "GRUPADI", W },
    { "ILCE", W },
    { "ANAHESAP", I },
    { "ISLEMUYARISI", M },
    { "UYARIACIKLAMA", M },
    { "BARKOD", W },
    { "FIYATGRUBU", I },
    { "ALISISKONTO", W },
    { "INTERNETKULLANICIADI", W },
    { "INTERNETSIFRE", W },
    { "TAHSILATTAINDIRIMYAP", I },
    { "TAHSILATINDIRIMORANI", N },
    { "ULKE", W },
    { "POSTAKODU", W },
    { "MUSTERINO", W },
    { "MUSTERISERINO", I },
    { "BAGKURLU", I },
    { "SIGORTALI", I },
    { "BAGKURNO", W },
    { "SIGORTANO", W },
    { "KOY", I },
    { "BABAADI", W },
    { "DOGUMYILI", I },
    { "SEVKADRES", M },
    { "SEVKPOSTAKODU", W },
    { "SEVKILCE", W },
    { "SEVKSEHIR", W },
    { "SEVKULKE", W },
    { "SORUMLUPERSONEL", I },
    { "DEFKDV", I },
    { "GONDERISEKLI", I },
    { "GONDERIBIRIMFIYATI", N },
    { "INDIRIMPRIMDENDUS", I },
    { "INDIRIMGUN", I },
    { "TCKIMLIKNO", W },
    { "ADRES", M },
    { "FASONUCRETI", N },
    { "FASONPARABIRIMI", I },
    { "UCRETTIPI", I },
    { "KURUYGULAMATIPI", I },
    { "CIHAZNO", W },
    { "EFATURACARI", I },
    { "AKTIF", I },
};
const TUpsertColumn kDepolar[] = {
    { "KOD", W },
    { "ACIKLAMA", W },
    { "DELETED", I },
    { "KAYITTARIHI", T },
    { "KARTNO", I },
};
const TUpsertColumn kDovizler[] = {
    { "ULKE", W },
    { "ACIKLAMA", W },
    { "DELETED", I },
    { "KAYITTARIHI", T },
    { "KARTNO", I },
    { "SEMBOL", W },
};
const TUpsertColumn kKasalar[] = {
    { "KASAADI", W },
    { "ACIKLAMA", W },
    { "DELETED", I },
    { "KAYITTARIHI", T },
};
// CARIOZELKODFILTRE is the one S column in these lists; it is converted exactly as a W column
// would be.
const TUpsertColumn kPersonel[] = {
    { "AD", W },
    { "SOYAD", W },
    { "RESIM", B },
    { "ADRES", M },
    { "TELEFON1", W },
    { "TELEFON2", W },
    { "SICILNO", W },
    { "KIMLIKNO", W },
    { "UYRUGU", W },
    { "KANGRUBU", W },
    { "MESLEGI", W },
    { "TAHSILI", W },
    { "EHLIYETSINIFI", W },
    { "EHLIYETNO", W },
    { "BANKA", W },
    { "BANKASUBE", W },
    { "BANKAHESAPNO", W },
    { "ISEGIRISTARIHI", T },
    { "GOREVI", W },
    { "SSKSICILNO", W },
    { "CINSIYET", W },
    { "MEDENIHAL", W },
    { "COCUKSAYISI", I },
    { "ISTENCIKISTARIHI", T },
    { "CIKISNEDENI", W },
    { "BABAADI", W },
    { "ANAADI", W },
    { "DOGUMTARIHI", T },
    { "DOGUMYERI", W },
    { "NUFUSSERINO", W },
    { "NUFUSIL", W },
    { "NUFUSILCE", W },
    { "NUFUSMAHKOY", W },
    { "NUFUSCILTNO", W },
    { "NUFUSAILESIRANO", W },
    { "NUFUSSIRANO", W },
    { "DINI", W },
    { "VERYER", W },
    { "VERTARIH", T },
    { "EMAIL", W },
    { "WEB", W },
    { "ASKERLIKYAPTI", I },
    { "ILKSOYADI", W },
    { "ONISUNVANI", W },
    { "ONISADRESI", W },
    { "ONISTEL", W },
    { "BOY", I },
    { "KILO", I },
    { "KAYITTARIHI", T },
    { "DELETED", I },
    { "AKTIF", I },
    { "KOD1", W },
    { "KOD2", W },
    { "KOD3", W },
    { "KOD4", W },
    { "KOD5", W },
    { "DEPARTMAN", W },
    { "KARTNO", I },
    { "PERSONELTIP", I },
    { "DEPOKARTNO", I },
    { "FIATGRUBU", I },
    { "SILME", I },
    { "PRINTER", I },
    { "TURKCEPRINTER", I },
    { "BAUDRATE", I },
    { "TERMINALDIZINI", W },
    { "ISKONTOYAPAR", I },
    { "FIATDEGISTIRIR", I },
    { "EKSISATISYAPAR", I },
    { "OPSIYONDEGISTIRIR", I },
    { "ROOTAUY", I },
    { "ROOTDISITAHSILAT", I },
    { "ROOTDISISIPARIS", I },
    { "RAFKONTROL", I },
    { "COMPORT", W },
    { "MUSTERISIRALAMA", W },
    { "MUSTERIDOLDUR", I },
    { "STOKDOLDUR", I },
    { "ILKFATURANO", I },
    { "ILKIRSALIYENO", I },
    { "UYARIACIKLAMA", M },
    { "ISLEMUYARISI", M },
    { "MAAS", N },
    { "MAASTIPI", I },
    { "KULLANICIADI", W },
    { "PASSWORD", W },
    { "PRIMORANI", I },
    { "KASAKARTNO", I },
    { "IADEDEPOKARTNO", I },
    { "DEPO", I },
    { "ENTEGRE", I },
    { "AILEGECIMINDIRIMI", N },
    { "YETKI", I },
    { "SIGORTADURUMU", I },
    { "ESCALISIMADURUMU", I },
    { "MAASDURUMU", I },
    { "BESKESINTISI", N },
    { "BESKESILECEK", I },
    { "SAKATLIKDERERCESI", I },
    { "ICRAKESINTISIBASLAMA", T },
    { "ICRAKESINTISIBITIS", T },
    { "TAKSITSAYISI", I },
    { "TAKSITTUTARI", N },
    { "PDKSKARTNO", W },
    { "MAXISKONTO", N },
    { "SUBEID", I },
    { "PERSONELID", I },
    { "CARIOZELKODFILTRE", S },
};
const TUpsertColumn kStoklar[] = {
    { "CINSI", W },
    { "STOKKODU", W },
    { "ALTSEVIYE", N },
    { "USTSEVIYE", N },
    { "GIREN", N },
    { "CIKAN", N },
    { "ISTIHBARAT", M },
    { "KAYITTARIHI", T },
    { "DELETED", I },
    { "KOD1", W },
    { "KOD2", W },
    { "KOD3", W },
    { "KOD4", W },
    { "KOD5", W },
    { "ANABIRIM", I },
    { "KDV", I },
    { "RESIM", B },
    { "KDVDAHIL", I },
    { "STOKTIPI", I },
    { "KARTNO", I },
    { "SATF1DTARIH", T },
    { "SATF2DTARIH", T },
    { "SATF3DTARIH", T },
    { "SATF4DTARIH", T },
    { "ETKENMADDE", W },
    { "TEDARIKCI", I },
    { "MALIYET", N },
    { "GRUPADI", W },
    { "ISLEMUYARISI", M },
    { "UYARIACIKLAMA", M },
    { "KARORANI", N },
    { "IKRAM", I },
    { "IPNUMARASI", I },
    { "KATSAYISI", I },
    { "IPLIKID", I },
    { "POLYESTERID", I },
    { "LIKRAID", I },
    { "MODELI", W },
    { "KDVGRUBU", I },
    { "CINSI2", W },
    { "GTIP", W },
    { "SATISTAUYAR", I },
    { "SATISUYARIGUNU", I },
    { "OPTIONS", I },
    { "OTVYUZDE", N },
    { "YERLIURETIM", I },
    { "PRIM", N },
    { "SIPARISTEBIRLESTIR", I },
    { "AKTIF", I },
};

// The position in this array is the table's index. The VZ_UPSERT_PROC lines and the procs array in
// UpsertTableOf repeat the same order, so a table added or moved here must be added or moved in
// both of them. std::size keeps Count in step with the column list.
const TUpsertTable kTables[] = {
    { "TBLBANKALAR", kBankalar, int(std::size(kBankalar)) },
    { "TBLBAYRAKKODLARI", kBayrakKodlari, int(std::size(kBayrakKodlari)) },
    { "TBLBIRIMLEREX", kBirimlerEx, int(std::size(kBirimlerEx)) },
    { "TBLBIRIMMUADILKOD", kBirimMuadilKod, int(std::size(kBirimMuadilKod)) },
    { "TBLCARI", kCari, int(std::size(kCari)) },
    { "TBLDEPOLAR", kDepolar, int(std::size(kDepolar)) },
    { "TBLDOVIZLER", kDovizler, int(std::size(kDovizler)) },
    { "TBLKASALAR", kKasalar, int(std::size(kKasalar)) },
    { "TBLPERSONEL", kPersonel, int(std::size(kPersonel)) },
    { "TBLSTOKLAR", kStoklar, int(std::size(kStoklar)) },
};

// The index is not range-checked; callers pass 0 to 9, the positions in kTables.
const TUpsertTable& table(int index)
{
    return kTables[index];
}

// Gives the type for a typed null, so a NULL parameter still tells the database layer which kind
// of column it belongs to. W, S and M share the QString default.
QMetaType metaTypeOf(TUpsertType type)
{
    switch (type) {
    case TUpsertType::I:
        return QMetaType(QMetaType::LongLong);
    case TUpsertType::N:
        return QMetaType(QMetaType::Double);
    case TUpsertType::T:
        return QMetaType(QMetaType::QDateTime);
    case TUpsertType::B:
        return QMetaType(QMetaType::QByteArray);
    default:
        return QMetaType(QMetaType::QString);
    }
}

// The source value converted to the column's type; a value that does not convert goes as it is,
// so the engine rejects it with its own message rather than a silent 0.
QVariant converted(const QVariant& value, TUpsertType type)
{
    // Null is handled before any conversion, because toLongLong or toString on a null would yield
    // 0 or an empty text and the NULL would be lost.
    if (value.isNull())
        return QVariant(metaTypeOf(type));
    bool ok = false;
    switch (type) {
    case TUpsertType::I: {
        // Text "12" becomes the integer 12, while "abc" fails the conversion and stays the string
        // "abc".
        const qint64 v = value.toLongLong(&ok);
        return ok ? QVariant(v) : value;
    }
    case TUpsertType::N: {
        const double v = value.toDouble(&ok);
        return ok ? QVariant(v) : value;
    }
    case TUpsertType::T: {
        // A pure date gets the first moment of its day in local time, normally 00:00, so the
        // parameter is a full date-time like the other values of this type.
        if (value.metaType().id() == QMetaType::QDate)
            return value.toDate().startOfDay();
        const QDateTime v = value.toDateTime();
        return v.isValid() ? QVariant(v) : value;
    }
    // Reached by W and S only, since UpsertFieldValue deals with B and M itself. An empty but
    // non-null text stays empty here and does not become NULL.
    default:
        return value.toString();
    }
}

QVariant keyValue(const db::Query& Source, const QString& KeyField)
{
    return Source.FieldByName(KeyField).Value();
}

} // namespace

// Generates functions with one common signature, so a caller can hold any of them as a
// TUpsertProc. They differ only in the index, which picks the entry of kTables: UpsertCari passes
// 4 and so works on TBLCARI.
#define VZ_UPSERT_PROC(name, index)                                                                                    \
    void name(TvzUniversalDataMod* Module, db::Query& Source, db::Query& Query, const QString& KeyField, bool Execute) \
    {                                                                                                                  \
        UpsertRow(table(index), Module, Source, Query, KeyField, Execute);                                             \
    }

VZ_UPSERT_PROC(UpsertBankalar, 0)
VZ_UPSERT_PROC(UpsertBayrakKodlari, 1)
VZ_UPSERT_PROC(UpsertBirimlerEx, 2)
VZ_UPSERT_PROC(UpsertBirimMuadilKod, 3)
VZ_UPSERT_PROC(UpsertCari, 4)
VZ_UPSERT_PROC(UpsertDepolar, 5)
VZ_UPSERT_PROC(UpsertDovizler, 6)
VZ_UPSERT_PROC(UpsertKasalar, 7)
VZ_UPSERT_PROC(UpsertPersonel, 8)
VZ_UPSERT_PROC(UpsertStoklar, 9)
#undef VZ_UPSERT_PROC

const TUpsertTable* UpsertTableOf(TUpsertProc Proc)
{
    // Must stay in kTables order, because the position of the matching function is used directly
    // as the table index: UpsertDepolar is found at 5, and table(5) is TBLDEPOLAR. A function
    // outside this list yields nullptr. The returned pointer refers to static data and stays valid
    // for the whole run.
    static const TUpsertProc procs[] = { UpsertBankalar, UpsertBayrakKodlari, UpsertBirimlerEx, UpsertBirimMuadilKod,
        UpsertCari, UpsertDepolar, UpsertDovizler, UpsertKasalar, UpsertPersonel, UpsertStoklar };
    for (int i = 0; i < static_cast<int>(std::size(procs)); ++i) {
        if (procs[i] == Proc)
            return &table(i);
    }
    return nullptr;
}

// Compares the whole name without regard to case, so "tblcari" finds TBLCARI, but a name with
// surrounding blanks does not match. An unknown name gives nullptr, which the caller has to check.
const TUpsertTable* UpsertTableNamed(const QString& Name)
{
    for (const TUpsertTable& t : kTables) {
        if (Name.compare(QLatin1String(t.Name), Qt::CaseInsensitive) == 0)
            return &t;
    }
    return nullptr;
}

// Bytes is cleared first, so a missing field, a NULL and an empty blob all leave it empty and the
// caller cannot tell them apart; content from an earlier row never remains.
void BlobFieldToString(const db::Query& Source, const QString& FieldName, QByteArray& Bytes)
{
    Bytes.clear();
    const std::optional<db::Field> field = Source.FindField(FieldName);
    if (!field || field->IsNull())
        return;
    Bytes = field->AsBytes();
}

// A null key needs IS NULL, because in SQL a comparison with = NULL is never true and the existing
// row would not be found. Other keys, numbers included, are turned into text and quoted by
// QuotedStr. KeyField is inserted as it stands, so it must be a plain column name.
QString UpsertKeyCondition(const QString& KeyField, const QVariant& Key)
{
    if (Key.isNull())
        return KeyField + QStringLiteral(" IS NULL");
    return KeyField + QStringLiteral(" = ") + QuotedStr(Key.toString());
}

// For TBLBAYRAKKODLARI this gives UPDATE TBLBAYRAKKODLARI SET, then KOD = :KOD, and BIRIMADI =
// :BIRIMADI, then the WHERE line. Parameters appear in column order, and one inside Condition
// comes last; TUpsertWriter::Write lines up its value list with that order.
QString UpsertUpdateSQL(const TUpsertTable& Table, const QString& Condition)
{
    QStringList lines;
    lines << QStringLiteral("UPDATE ") + QLatin1String(Table.Name) + QStringLiteral(" SET");
    for (int i = 0; i < Table.Count; ++i) {
        const QString name = QLatin1String(Table.Columns[i].Name);
        // The comma is left off after the last column, as SQL does not accept one before WHERE.
        lines << QStringLiteral("  ") + name + QStringLiteral(" = :") + name
                + (i + 1 < Table.Count ? QStringLiteral(",") : QString());
    }
    lines << QStringLiteral("WHERE ") + Condition;
    return lines.join(QStringLiteral("\r\n"));
}

// Builds the insert as a SELECT of parameters instead of a VALUES list, for example INSERT INTO
// TBLBAYRAKKODLARI(KOD, BIRIMADI) followed by SELECT :KOD, :BIRIMADI. Both lists are filled in the
// same loop, so column and parameter positions always agree.
QString UpsertInsertSQL(const TUpsertTable& Table, const QString& DriverName)
{
    QStringList columns;
    QStringList params;
    for (int i = 0; i < Table.Count; ++i) {
        columns << QLatin1String(Table.Columns[i].Name);
        params << QLatin1Char(':') + QLatin1String(Table.Columns[i].Name);
    }
    QStringList lines;
    lines << QStringLiteral("INSERT INTO ") + QLatin1String(Table.Name) + QLatin1Char('(')
            + columns.join(QStringLiteral(", ")) + QLatin1Char(')');
    lines << QStringLiteral("SELECT ") + params.join(QStringLiteral(", "));
    // Firebird and InterBase require a FROM clause in every SELECT. RDB$DATABASE is their system
    // table with exactly one row, so the statement inserts exactly one row. Other drivers get the
    // SELECT without FROM.
    const QString driver = DriverName.trimmed();
    if (driver.compare(QLatin1String("FB"), Qt::CaseInsensitive) == 0
        || driver.compare(QLatin1String("IB"), Qt::CaseInsensitive) == 0)
        lines << QStringLiteral("FROM RDB$DATABASE");
    return lines.join(QStringLiteral("\r\n"));
}

// Looks the field up by name on each call, which suits UpsertRow; the writer caches positions and
// calls UpsertFieldValue directly.
QVariant UpsertValue(const TUpsertColumn& Column, const db::Query& Source)
{
    return UpsertFieldValue(Column, Source.FindField(QLatin1String(Column.Name)));
}

QVariant UpsertFieldValue(const TUpsertColumn& Column, const std::optional<db::Field>& Field)
{
    // A column the source lacks becomes a typed NULL rather than being skipped. On an update this
    // overwrites whatever value the target row held in that column.
    if (!Field)
        return QVariant(metaTypeOf(Column.Type));
    switch (Column.Type) {
    case TUpsertType::B: {
        // Empty binary data is stored as NULL, so the target does not distinguish an empty picture
        // from none.
        const QByteArray bytes = Field->IsNull() ? QByteArray() : Field->AsBytes();
        return bytes.isEmpty() ? QVariant(QMetaType(QMetaType::QByteArray)) : QVariant(bytes);
    }
    case TUpsertType::M: {
        // A memo is text: its characters go over, not the bytes of one encoding or another.
        const QString text = Field->AsString();
        return text.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(text);
    }
    default:
        return converted(Field->Value(), Column.Type);
    }
}

// Chooses and fills the statement for the current row of Source, which must already stand on a
// row. With Execute false, Query is left with its SQL and parameters set and nothing is written,
// so the caller can run it later.
void UpsertRow(const TUpsertTable& Table, TvzUniversalDataMod* Module, db::Query& Source, db::Query& Query,
    const QString& KeyField, bool Execute)
{
    Module->closeQ(&Query);
    const QString tableName = QLatin1String(Table.Name);
    const QString condition = UpsertKeyCondition(KeyField, keyValue(Source, KeyField));
    // A result that is not a number turns into 0 through toInt and leads to the insert branch.
    const int count
        = Module
              ->GetDBValue(
                  QStringLiteral("SELECT COUNT(*) FROM ") + tableName + QStringLiteral(" WHERE ") + condition, 0)
              .toInt();
    // More than one match is accepted: the update then gives all rows with this key the same
    // values.
    if (count >= 1)
        Query.SetSQL(UpsertUpdateSQL(Table, UpsertKeyCondition(KeyField, keyValue(Source, KeyField))));
    else
        Query.SetSQL(UpsertInsertSQL(Table, Module->DriverName()));
    for (int i = 0; i < Table.Count; ++i) {
        const TUpsertColumn& column = Table.Columns[i];
        // Binding by name works for both statements, since each contains one parameter for each
        // listed column. The key needs none here because it stands in the WHERE text as a literal.
        db::Param& param = Query.ParamByName(QLatin1String(column.Name));
        param.SetValue(UpsertValue(column, Source));
    }
    if (Execute) {
        // The lock is held just for the execution, so that it does not overlap with other users of
        // the shared connection; a caller passing Execute false has to take it itself before
        // running Query.
        QMutexLocker lock(&Module->connectionLock());
        Query.ExecSQL();
    }
}

// ---- The copier's writer ----

TUpsertWriter::TUpsertWriter(TvzUniversalDataMod& Module, const TUpsertTable& Table, const QString& KeyField)
    : m_module(Module)
    , m_table(Table)
    , m_keyField(KeyField)
{
    // One grouped query replaces a COUNT per written row. Target keys 'A', 'A', 'B' and NULL give
    // m_counts A = 2 and B = 1, and add 1 to m_nullCount. The counts are a snapshot: rows that
    // others insert later are not noticed.
    QMutexLocker lock(&m_module.connectionLock());
    db::Query counts(m_module.conn.get());
    counts.Open(QStringLiteral("SELECT ") + m_keyField + QStringLiteral(", COUNT(*) FROM ")
        + QLatin1String(m_table.Name) + QStringLiteral(" GROUP BY ") + m_keyField);
    for (counts.First(); !counts.Eof(); counts.Next()) {
        const QVariant key = counts.Fields(0).Value();
        if (key.isNull())
            m_nullCount += counts.Fields(1).AsInteger();
        else
            m_counts[keyText(key)] += counts.Fields(1).AsInteger();
    }
}

TUpsertWriter::~TUpsertWriter()
{
    // An exception leaving a destructor would terminate the program. Finish also commits the rows
    // written since the last chunk, even when the copy ended with an error. The module must
    // outlive the writer, since this call still uses its connection.
    try {
        Finish();
    } catch (...) {
        // A writer dropped on an error path keeps what it can; the error that ended the copy
        // is the one the caller sees.
    }
}

QString TUpsertWriter::keyText(const QVariant& key)
{
    // The engine compares texts without their trailing blanks.
    QString text = key.toString();
    // "A1  " becomes "A1", while leading blanks and letter case are kept. The constructor and
    // Write both use this form, so a source key finds its target count even if only one side is
    // padded.
    while (text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    return text;
}

// Makes sure a transaction is open and the statements are prepared. Write calls it for each row
// while holding the connection lock; it does the work on the first row and again after Finish.
void TUpsertWriter::begin()
{
    db::Connection& conn = *m_module.conn;
    // Both conditions are needed: the statements are also rebuilt when the transaction they were
    // prepared in has been ended elsewhere on the connection.
    if (conn.InTransaction() && m_insert)
        return;
    conn.StartTransaction();
    m_insert = std::make_unique<db::PreparedStatement>(conn, UpsertInsertSQL(m_table, m_module.DriverName()));
    // The key has its own parameter name, because the key column may also be in the SET list. With
    // KARTNO as key, the statement holds KARTNO = :KARTNO as well as WHERE KARTNO =
    // :UPSERT_KEY_VALUE.
    m_update = std::make_unique<db::PreparedStatement>(
        conn, UpsertUpdateSQL(m_table, m_keyField + QStringLiteral(" = :UPSERT_KEY_VALUE")));
    // Only dropped here; Write prepares it again when a row with a null key has to be updated,
    // which many copies never need.
    m_updateNull.reset();
}

// Writes the current row of Source and does not move the cursor; the caller steps through the
// rows. It decides between update and insert from the counts in memory, without asking the
// database.
void TUpsertWriter::Write(const db::Query& Source)
{
    QMutexLocker lock(&m_module.connectionLock());
    // The positions are tied to the address of Source, so one query object must keep its column
    // layout while it feeds this writer.
    if (m_source != &Source || m_sourceIndex.size() != m_table.Count) {
        // The source's columns are found by name once per result, not once per row.
        m_source = &Source;
        const QStringList names = Source.FieldNames();
        m_sourceIndex.clear();
        for (int i = 0; i < m_table.Count; ++i) {
            // -1 marks a column the source does not have; it is later written as NULL. If a name
            // occurs twice in the source, the first position wins.
            int found = -1;
            for (int j = 0; j < names.size() && found < 0; ++j) {
                if (names.at(j).compare(QLatin1String(m_table.Columns[i].Name), Qt::CaseInsensitive) == 0)
                    found = j;
            }
            m_sourceIndex.append(found);
        }
    }
    const QVariant key = keyValue(Source, m_keyField);
    begin();
    QVariantList values;
    // One place more than the columns, for the key that the keyed update appends.
    values.reserve(m_table.Count + 1);
    for (int i = 0; i < m_table.Count; ++i) {
        const int index = m_sourceIndex.at(i);
        values << UpsertFieldValue(m_table.Columns[i],
            index < 0 ? std::optional<db::Field>() : std::optional<db::Field>(Source.Fields(index)));
    }
    const bool nullKey = key.isNull();
    const int existing = nullKey ? m_nullCount : m_counts.value(keyText(key));
    if (existing > 0 && nullKey) {
        // This statement has IS NULL in its WHERE and no key parameter, so it takes the column
        // values alone.
        if (!m_updateNull)
            m_updateNull = std::make_unique<db::PreparedStatement>(
                *m_module.conn, UpsertUpdateSQL(m_table, UpsertKeyCondition(m_keyField, QVariant())));
        m_updateNull->Exec(values);
    } else if (existing > 0) {
        // The key goes last because its parameter is the last one in the update, after the SET
        // list.
        values << key.toString();
        m_update->Exec(values);
    } else {
        // The new key is recorded after the insert, so a repeated source key updates the row
        // instead of doubling it: with key 7 twice in the source and absent from the target, the
        // first row inserts and the second updates. If Exec throws, the key stays unrecorded.
        m_insert->Exec(values);
        if (nullKey)
            m_nullCount = 1;
        else
            m_counts.insert(keyText(key), 1);
    }
    // Committing every ChunkSize rows limits the size of a transaction, but it also means that an
    // error later in the copy cannot undo the earlier chunks. The next Write opens a new
    // transaction through begin.
    if (++m_pending >= ChunkSize)
        Finish();
}

// Commits what is pending. Call it after the last row: the destructor does the same but swallows a
// commit error. A second call without new rows does nothing further, as there is no open
// transaction left.
void TUpsertWriter::Finish()
{
    // Write already holds this lock when it calls Finish at the end of a chunk, so connectionLock
    // has to be a recursive mutex; with a plain one the thread would block itself.
    QMutexLocker lock(&m_module.connectionLock());
    // The statements are released before the commit, and the empty m_insert is what tells begin to
    // prepare new ones.
    m_insert.reset();
    m_update.reset();
    m_updateNull.reset();
    m_pending = 0;
    if (m_module.conn->InTransaction())
        m_module.conn->Commit();
}

} // namespace vz
