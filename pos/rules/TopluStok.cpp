/*
 * Enters many stock cards at once: rows are typed, pasted or loaded from existing stocks, given
 * barcodes, saved to the database and queued for labels. The rows live in `Rows` as maps from
 * field name to value, and the column table decides how SetValue converts a value and what
 * checkRow accepts. SaveRows checks every row before it writes the first, then saves row by row,
 * as one batch on SQL Server or as single statements on Firebird. FillLabelTable looks the units
 * up in the database, so rows have to be saved before it can queue labels for them.
 */
#include "TopluStok.h"

#include "LabelTables.h"
#include "data/ColumnText.h"
#include "data/Error.h"
#include "data/Helpers.h"
#include "data/UniversalDataMod.h"
#include "data/db/Connection.h"
#include "data/db/Query.h"

#include <QMutexLocker>
#include <QRegularExpression>

namespace vz {

namespace {

using C = TTopluStokColumn;

// Field, caption, longest text and kind of each column. The lengths equal the VARCHAR sizes
// declared in SqlServerRowBatch, so a text that passes checkRow is not cut there; change both
// together. The 0 of the other kinds is not read, since only Text columns are measured.
const QList<TTopluStokColumn> kColumns = {
    { "STOKKODU", "Stok Kodu", 50, C::Text },
    { "CINSI", "Cinsi", 100, C::Text },
    { "GRUPKODU", "Grup K.", 50, C::Text },
    { "KOD1", "Ö.K.1", 64, C::Text },
    { "BIRIMADI", "Birim Adı", 16, C::Text },
    { "BARKOD", "Barkod", 40, C::Text },
    { "CARPAN", "Çarpan", 0, C::Number },
    { "SATISFIYATI1", "1. Sat. F.", 0, C::Number },
    { "SATISFIYATI2", "2. Sat. F.", 0, C::Number },
    { "SATISFIYATI3", "3. Sat. F.", 0, C::Number },
    { "SATISFIYATI4", "4. Sat. F.", 0, C::Number },
    { "MINUMUMFIYAT", "Min. Sat. F", 0, C::Number },
    { "ALISFIYATI1", "Alış F.", 0, C::Number },
    { "MALIYET", "Maliyet", 0, C::Number },
    { "MAXIMUMFIYAT", "Max. Al. F.", 0, C::Number },
    { "ETIKETADET", "Etiket A.", 0, C::Whole },
    { "RESIM", "Resim", 0, C::Picture },
};

// Each name serves four times: as row key, as column of TBLBIRIMLEREX, as variable in the SQL
// Server batch and as parameter in the Firebird statements. A name added here must be added in all
// of those. MALIYET is left out because it belongs to TBLSTOKLAR, not to the unit.
const char* const kPrices[] = { "CARPAN", "SATISFIYATI1", "SATISFIYATI2", "SATISFIYATI3", "SATISFIYATI4",
    "MINUMUMFIYAT", "ALISFIYATI1", "MAXIMUMFIYAT" };

// False for an empty text, so a code that is nothing but its prefix does not count as numbered.
bool allDigits(const QString& s)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    return digits.match(s).hasMatch();
}

// A field the row does not hold reads as empty text, and as 0 in number() below, so new rows need
// not fill every column.
QString text(const QVariantMap& row, const char* field)
{
    return row.value(QLatin1String(field)).toString();
}

double number(const QVariantMap& row, const char* field)
{
    return row.value(QLatin1String(field)).toDouble();
}

// A number as a user types or pastes it: '.' or ',' as the decimal point; with both, '.' groups.
double readNumber(const QString& value, const QString& caption)
{
    QString s = value.trimmed();
    // "1.234,50" becomes 1234.50 and "12,5" becomes 12.5; without a comma the dot is the decimal
    // point, so "1.234" reads as 1.234.
    if (s.contains(QLatin1Char(',')))
        s = s.remove(QLatin1Char('.')).replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double d = s.toDouble(&ok);
    // An empty text fails here too, which is why SetValue turns blanks into 0 before calling.
    if (!ok)
        throw Error(QStringLiteral("%1: '%2' bir sayı değil.").arg(caption, value));
    return d;
}

} // namespace

const QList<TTopluStokColumn>& TopluStokColumns()
{
    return kColumns;
}

// The case of `field` does not matter. The result points into the static table, so callers may
// keep it; nullptr means there is no such column.
const TTopluStokColumn* TopluStokColumn(const QString& field)
{
    for (const TTopluStokColumn& c : kColumns)
        if (field.compare(QLatin1String(c.field), Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

QStringList TopluStokBirimler()
{
    return { QStringLiteral("ADET"), QStringLiteral("KĞ"), QStringLiteral("PAKET"), QStringLiteral("TENEKE"),
        QStringLiteral("METRE"), QStringLiteral("M2"), QStringLiteral("M3"), QStringLiteral("LT"),
        QStringLiteral("PORSİYON"), QStringLiteral("LİTRE"), QStringLiteral("PALET"), QStringLiteral("DÜZİNE"),
        QStringLiteral("KASA") };
}

// With prefix "ST", the codes ST000007, ST12A and AB000090 give 8: the second has a letter after
// the prefix and the third another prefix. Without any numbered code the result is 1.
qint64 NextNumberAfterPrefix(const QStringList& codes, const QString& prefix)
{
    qint64 highest = 0;
    for (const QString& code : codes) {
        if (!code.startsWith(prefix))
            continue;
        const QString rest = code.mid(prefix.size());
        // More than 18 digits cannot be a number of ours.
        if (allDigits(rest) && rest.size() <= 18)
            highest = std::max(highest, rest.toLongLong());
    }
    return highest + 1;
}

QString HighestDigitBarcode(const QStringList& barcodes, int length, const QString& prefix)
{
    QString highest;
    for (const QString& b : barcodes) {
        // Comparing as text is enough: all candidates have the same length and hold digits only,
        // so text order is number order.
        if (b.size() == length && b.startsWith(prefix) && allDigits(b) && b > highest)
            highest = b;
    }
    return highest;
}

// The reverse of MakeEanBarcode: takes the check digit and the prefix off. With prefix "9",
// "9000000000124" becomes "900000000012", then "00000000012", and the result is 13. An empty
// `highest` reads as 0 and starts the numbering at 1.
qint64 NextBarcodeNumber(const QString& highest, int length, const QString& prefix)
{
    QString s = highest;
    if (s.size() == length)
        s.chop(1);
    if (!prefix.isEmpty() && s.startsWith(prefix))
        s = s.mid(prefix.size());
    return s.toLongLong() + 1;
}

QString MakeEanBarcode(const QString& prefix, qint64 number, bool ean13)
{
    const int length = ean13 ? 13 : 8;
    const QString digits = QString::number(number);
    // One place is left for the check digit. Prefix "9" and number 13 as EAN-13 need 12 - 1 - 2 =
    // 9 zeros, giving the body 900000000013. The max keeps a long prefix or number from asking for
    // a negative count of zeros.
    const int zeros = std::max(0, length - 1 - int(prefix.size()) - int(digits.size()));
    const QString body = prefix + QString(zeros, QLatin1Char('0')) + digits;
    return ean13 ? AddEAN13CheckDigit(body) : AddEAN8CheckDigit(body);
}

QList<QStringList> PasteLines(const QString& clipboard)
{
    QString s = clipboard;
    // Tabs become semicolons, so spreadsheet cells and semicolon-separated text split the same
    // way; a semicolon inside a cell splits it as well.
    s.replace(QLatin1Char('\t'), QLatin1Char(';'));
    // The pair has to go before the single "\r": the other way round each Windows line end would
    // count as two breaks and put an empty row between the lines.
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = s.split(QLatin1Char('\n'));
    // A block copied from a spreadsheet ends with a line break: no row after it.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    QList<QStringList> out;
    for (const QString& line : lines)
        out << line.split(QLatin1Char(';'));
    return out;
}

TTopluStok::TTopluStok(TvzUniversalDataMod& dm, bool firebird)
    : FDM(dm)
    , FLindova(firebird)
    , FLabels(std::make_unique<TLabelTables>(dm, firebird))
{
}

// Defined here because destroying the unique_ptr needs the complete TLabelTables, which
// LabelTables.h brings in.
TTopluStok::~TTopluStok() = default;

QStringList TTopluStok::readColumn(const QString& sql)
{
    const TSqlRows rows = ReadRows(FDM, sql);
    QStringList out;
    for (const QVariantList& r : rows.Rows)
        out << r.value(0).toString();
    return out;
}

qint64 TTopluStok::NextStokNo()
{
    // LIKE only narrows the list, as a "_" or "%" inside the prefix would act as a wildcard;
    // NextNumberAfterPrefix tests the real prefix again.
    QStringList codes = readColumn(QStringLiteral("SELECT STOKKODU FROM TBLSTOKLAR WHERE STOKKODU LIKE ")
        + QuotedStr(StokPrefix + QLatin1Char('%')));
    // Rows not saved yet count too; otherwise two rows appended one after the other would get the
    // same code.
    for (const QVariantMap& row : Rows)
        codes << text(row, "STOKKODU");
    return NextNumberAfterPrefix(codes, StokPrefix);
}

int TTopluStok::AppendRow()
{
    QVariantMap row;
    // The number is worked out before the row joins `Rows`, from the codes already there and those
    // in the database. This asks the database once for every appended row.
    row.insert(QStringLiteral("STOKKODU"), StokPrefix + ZeroPadNumber(6, NextStokNo()));
    row.insert(QStringLiteral("BIRIMADI"), QStringLiteral("ADET"));
    row.insert(QStringLiteral("GRUPKODU"), AnaGrup);
    row.insert(QStringLiteral("KOD1"), OzelKod);
    row.insert(QStringLiteral("CARPAN"), 1.0);
    row.insert(QStringLiteral("SATISFIYATI1"), 1.0);
    Rows << row;
    return Rows.size() - 1;
}

// Converts and checks `value` by the kind of its column, then stores it; an unknown field or a row
// index out of range is ignored. A refused value raises Error before the row is touched, so the
// old value stays. A Picture value is stored as it comes.
void TTopluStok::SetValue(int index, const QString& field, const QVariant& value)
{
    const TTopluStokColumn* c = TopluStokColumn(field);
    if (!c || index < 0 || index >= Rows.size())
        return;
    const QString caption = QString::fromUtf8(c->caption);
    QVariant v = value;
    if (c->kind == C::Text) {
        const QString s = value.toString();
        CheckColumnText(caption, s, c->maxLength);
        v = s;
    } else if (c->kind == C::Number) {
        v = value.toString().trimmed().isEmpty() ? 0.0 : readNumber(value.toString(), caption);
    } else if (c->kind == C::Whole) {
        // A whole number is cut, not rounded: "2,9" labels become 2.
        v = value.toString().trimmed().isEmpty() ? 0 : int(readNumber(value.toString(), caption));
    }
    // The lookup below runs only when the code or barcode really changes. Entering the same one
    // again would otherwise replace prices already edited in the row with those of the database.
    const QVariant old = Rows[index].value(QLatin1String(c->field));
    Rows[index].insert(QLatin1String(c->field), v);
    const bool code = qstrcmp(c->field, "STOKKODU") == 0;
    if ((code || qstrcmp(c->field, "BARKOD") == 0) && old != v && !v.toString().trimmed().isEmpty())
        FillRowFromStock(index, code);
}

// Loads an existing stock and one of its units into the row, found by code or by barcode. Without
// a match it returns false and leaves the row as it was. The index is not checked here; SetValue
// has done that before calling.
bool TTopluStok::FillRowFromStock(int index, bool byCode)
{
    QVariantMap& row = Rows[index];
    // The LEFT JOIN still finds a stock that has no unit when the search goes by code; its unit
    // fields then come back without values.
    QString sql = QStringLiteral(
        "SELECT S.STOKKODU, S.CINSI, S.ETKENMADDE, S.KOD1, B.BIRIMADI, B.BARKOD, B.CARPAN, B.SATISFIYATI1, "
        "B.SATISFIYATI2, B.SATISFIYATI3, B.SATISFIYATI4, B.ALISFIYATI1, B.MINUMUMFIYAT, B.MAXIMUMFIYAT, S.MALIYET, "
        "S.RESIM FROM TBLSTOKLAR S LEFT JOIN TBLBIRIMLEREX B ON B.STOKID = S.KARTNO WHERE ");
    sql += byCode ? QStringLiteral("S.STOKKODU = ") + QuotedStr(text(row, "STOKKODU"))
                  : QStringLiteral("B.BARKOD = ") + QuotedStr(text(row, "BARKOD"));
    // Position 6 is right behind "SELECT", so the text starts "SELECT TOP 1 S.STOKKODU" or "SELECT
    // FIRST 1 S.STOKKODU".
    sql.insert(6, FLindova ? QStringLiteral(" FIRST 1") : QStringLiteral(" TOP 1"));
    const TSqlRows found = ReadRows(FDM, sql);
    if (found.isEmpty())
        return false;
    auto copy = [&](const char* field, const char* column) {
        row.insert(QLatin1String(field), found.value(0, QLatin1String(column)));
    };
    for (const char* f : { "STOKKODU", "CINSI", "KOD1", "BIRIMADI", "BARKOD", "MALIYET", "RESIM" })
        copy(f, f);
    // The row's GRUPKODU is kept in the column ETKENMADDE; both save paths write it back there.
    copy("GRUPKODU", "ETKENMADDE");
    for (const char* f : kPrices)
        row.insert(QLatin1String(f), found.value(0, QLatin1String(f)).toDouble());
    return true;
}

void TTopluStok::GenerateBarcodes()
{
    // The prefix is the one entered, else the default one, else "9".
    QString prefix = BarkodPrefix.trimmed();
    if (prefix.isEmpty())
        prefix = DefaultBarkodPrefix.trimmed();
    if (prefix.isEmpty())
        prefix = QStringLiteral("9");
    // Raised before any row is changed. A prefix with letters would also never match in
    // HighestDigitBarcode, which accepts digits only.
    if (!allDigits(prefix))
        throw Error(QStringLiteral("Barkod başlangıcı yalnız rakamlardan oluşmalıdır."));
    const int length = Ean13 ? 13 : 8;
    const QString lengthTest = FLindova ? QStringLiteral("CHAR_LENGTH(BARKOD) = ") : QStringLiteral("LEN(BARKOD) = ");
    const QString highest = HighestDigitBarcode(
        readColumn(QStringLiteral("SELECT BARKOD FROM TBLBIRIMLEREX WHERE ") + lengthTest + QString::number(length)),
        length, prefix);
    // Continues after the highest stored barcode of this length and prefix; with none stored yet
    // the numbering starts at 1.
    qint64 next = NextBarcodeNumber(highest, length, prefix);
    for (QVariantMap& row : Rows) {
        // A number is spent on every row, even one that keeps its own barcode: starting at 13 with
        // three rows, of which the second has a barcode, the first gets 13 and the third 15.
        const QString barcode = MakeEanBarcode(prefix, next++, Ean13);
        const QString own = text(row, "BARKOD");
        // With StokKoduBarkod set, a row that came with a barcode takes it as its stock code too.
        if (StokKoduBarkod && !own.trimmed().isEmpty() && own != text(row, "STOKKODU"))
            row.insert(QStringLiteral("STOKKODU"), own);
        if (own.isEmpty())
            row.insert(QStringLiteral("BARKOD"), barcode);
    }
}

// Gives every row a new five-digit barcode, replacing one it may already have. There is no prefix
// and no check digit: after a highest stored "00041" the rows get 00042, 00043 and so on.
void TTopluStok::GenerateScaleBarcodes()
{
    const QString lengthTest = FLindova ? QStringLiteral("CHAR_LENGTH(BARKOD) = 5") : QStringLiteral("LEN(BARKOD) = 5");
    const QString highest = HighestDigitBarcode(
        readColumn(QStringLiteral("SELECT BARKOD FROM TBLBIRIMLEREX WHERE ") + lengthTest), 5, QString());
    qint64 next = highest.toLongLong() + 1;
    for (QVariantMap& row : Rows)
        row.insert(QStringLiteral("BARKOD"), ZeroPadText(QString::number(next++), 5));
}

// Makes one row from each pasted line and returns a message for each line that failed. A bad line
// does not stop the ones after it.
QStringList TTopluStok::Paste(const QString& clipboard, const QStringList& columns)
{
    QStringList messages;
    const QList<QStringList> lines = PasteLines(clipboard);
    for (int i = 0; i < lines.size(); ++i) {
        const int index = AppendRow();
        try {
            const QStringList& values = lines.at(i);
            // Values beyond the known columns are dropped, and columns beyond the values keep what
            // the new row has.
            for (int k = 0; k < values.size() && k < columns.size(); ++k) {
                const QString field = columns.at(k).toUpper();
                const QString& value = values.at(k);
                const bool blank = value.trimmed().isEmpty();
                // Group and special code take a blank value too; the others keep the new-row value.
                if (blank && field != QLatin1String("GRUPKODU") && field != QLatin1String("KOD1"))
                    continue;
                // A picture cannot come from pasted text, so its column is passed over.
                if (field == QLatin1String("RESIM"))
                    continue;
                // The order of the columns matters: a code or barcode of an existing stock loads
                // that stock over the values set before it, while columns further right then
                // replace the loaded ones.
                SetValue(index, field, value);
            }
        } catch (const Error& e) {
            // The failed row is still the last one, so removing it moves no other row. Its number
            // is free again for the next line.
            Rows.removeAt(index);
            messages << QString::number(i) + QStringLiteral(". Satırda Hata") + QStringLiteral("\r\n") + e.Message();
        }
    }
    return messages;
}

// Tests the text columns once more just before saving, because AppendRow, FillRowFromStock and the
// barcode methods put values into rows without passing SetValue. Both messages say that nothing
// was saved, so this has to run for all rows before the first write.
void TTopluStok::checkRow(int index, const QVariantMap& row) const
{
    for (const TTopluStokColumn& c : kColumns) {
        if (c.kind != C::Text)
            continue;
        const QString s = row.value(QLatin1String(c.field)).toString();
        if (s.size() > c.maxLength)
            throw Error(QStringLiteral("%1. satır: %2 en fazla %3 karakter olabilir; hiçbir satır kaydedilmedi.")
                            .arg(index + 1)
                            .arg(QString::fromUtf8(c.caption))
                            .arg(c.maxLength));
        const QString foreign = CharacterOutsideCodePage(s);
        if (!foreign.isEmpty())
            throw Error(QStringLiteral(
                "%1. satır: %2 alanındaki '%3' karakteri veritabanında saklanamaz; hiçbir satır kaydedilmedi.")
                            .arg(index + 1)
                            .arg(QString::fromUtf8(c.caption), foreign));
    }
}

// Builds one batch that adds or updates a single row. MALIYET and RESIM of the row are not part of
// it: a new stock gets 0 and NULL, an existing one keeps what it has.
QString TTopluStok::SqlServerRowBatch(const QVariantMap& row, int kdv, int kdvDahil) const
{
    QString s = QStringLiteral(
        "DECLARE @STOKKODU VARCHAR(50), @CINSI VARCHAR(100), @BIRIMADI VARCHAR(16), @BARKOD VARCHAR(40), "
        "@GRUPKODU VARCHAR(50), @KOD1 VARCHAR(64), @CARPAN DECIMAL(18, 4), @SATISFIYATI1 DECIMAL(18, 4), "
        "@SATISFIYATI2 DECIMAL(18, 4), @SATISFIYATI3 DECIMAL(18, 4), @SATISFIYATI4 DECIMAL(18, 4), "
        "@MINUMUMFIYAT DECIMAL(18, 4), @ALISFIYATI1 DECIMAL(18, 4), @MAXIMUMFIYAT DECIMAL(18, 4), @KDV INT, "
        "@KDVDAHIL INT, @K INT, @STOKNO INT, @BIRIMNO INT\r\n");
    // The row's values enter the batch only here and in the next two steps; everything after them
    // works with the variables. Texts go through QuotedStr, so an apostrophe in a name does not
    // end the literal.
    s += QStringLiteral("SELECT @STOKKODU = ") + QuotedStr(text(row, "STOKKODU")) + QStringLiteral(", @CINSI = ")
        + QuotedStr(text(row, "CINSI")) + QStringLiteral(", @BIRIMADI = ") + QuotedStr(text(row, "BIRIMADI"))
        + QStringLiteral(", @BARKOD = ") + QuotedStr(text(row, "BARKOD")) + QStringLiteral(", @GRUPKODU = ")
        + QuotedStr(text(row, "GRUPKODU")) + QStringLiteral(", @KOD1 = ") + QuotedStr(text(row, "KOD1"));
    for (const char* f : kPrices)
        s += QStringLiteral(", @") + QLatin1String(f) + QStringLiteral(" = ") + FloatToSQL(number(row, f));
    s += QStringLiteral(", @KDV = ") + QString::number(kdv) + QStringLiteral(", @KDVDAHIL = ")
        + QString::number(kdvDahil) + QStringLiteral("\r\n");
    // @K counts the stocks with this code: none means insert, otherwise update. A new stock is
    // written with ANABIRIM 0, as its unit does not exist yet, and gets the unit's number
    // afterwards. For an existing stock the unit is looked up by barcode first, then by unit name.
    s += QStringLiteral(
        "SELECT @K = COUNT(*) FROM TBLSTOKLAR WHERE STOKKODU = @STOKKODU\r\n"
        "IF @K < 1 AND @BARKOD <> '' AND EXISTS(SELECT 1 FROM TBLBIRIMLEREX WHERE BARKOD = @BARKOD)\r\n"
        "  RAISERROR('Yeni stok %s: %s barkodu başka bir stokta kayıtlı. Barkodu değiştirip tekrar kaydedin.', 16, 1, "
        "@STOKKODU, @BARKOD)\r\n"
        "IF @K < 1\r\nBEGIN\r\n"
        "  SELECT @STOKNO = COALESCE(MAX(KARTNO), 0) + 1 FROM TBLSTOKLAR\r\n"
        "  INSERT INTO TBLSTOKLAR (CINSI, STOKKODU, KARTNO, KOD1, ETKENMADDE, KDV, KDVDAHIL, KAYITTARIHI, SATF1DTARIH, "
        "SATF2DTARIH, SATF3DTARIH, SATF4DTARIH, RESIM, ISTIHBARAT, KOD2, KOD3, KOD4, KOD5, GRUPADI, ISLEMUYARISI, "
        "UYARIACIKLAMA, ALTSEVIYE, USTSEVIYE, GIREN, CIKAN, DELETED, ANABIRIM, STOKTIPI, TEDARIKCI, MALIYET, KARORANI, "
        "IKRAM) VALUES (@CINSI, @STOKKODU, @STOKNO, @KOD1, @GRUPKODU, @KDV, @KDVDAHIL, GETDATE(), GETDATE(), "
        "GETDATE(), "
        "GETDATE(), GETDATE(), NULL, '', '', '', '', '', '', '', '', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)\r\n"
        "  SELECT @STOKNO = KARTNO FROM TBLSTOKLAR WHERE STOKKODU = @STOKKODU\r\n"
        "  SELECT @BIRIMNO = COALESCE(MAX(KARTNO), 0) + 1 FROM TBLBIRIMLEREX\r\n"
        "  INSERT INTO TBLBIRIMLEREX (STOKID, KARTNO, KAYITTARIHI, BARKOD, BIRIMADI, SATISFIYATI1, SATISFIYATI2, "
        "SATISFIYATI3, SATISFIYATI4, ALISFIYATI1, CARPAN, MINUMUMFIYAT, MAXIMUMFIYAT, SATISFIYATIPB1, SATISFIYATIPB2, "
        "SATISFIYATIPB3, SATISFIYATIPB4, ALISFIYATI2, ALISFIYATI3, ALISFIYATI4, ALISFIYATIPB1, ALISFIYATIPB2, "
        "ALISFIYATIPB3, ALISFIYATIPB4, EN, BOY, YUKSEKLIK, PLUNO, MINUMUMFIYATPB, MAXIMUMFIYATPB, EXTERNALDBIND) "
        "VALUES "
        "(@STOKNO, @BIRIMNO, GETDATE(), @BARKOD, @BIRIMADI, @SATISFIYATI1, @SATISFIYATI2, @SATISFIYATI3, "
        "@SATISFIYATI4, @ALISFIYATI1, @CARPAN, @MINUMUMFIYAT, @MAXIMUMFIYAT, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "
        "0, 0, 0, 0)\r\n"
        "  UPDATE TBLSTOKLAR SET ANABIRIM = @BIRIMNO WHERE KARTNO = @STOKNO\r\n"
        "END\r\nELSE\r\nBEGIN\r\n"
        "  SELECT @STOKNO = KARTNO FROM TBLSTOKLAR WHERE STOKKODU = @STOKKODU\r\n"
        "  IF @BARKOD <> '' AND EXISTS(SELECT 1 FROM TBLBIRIMLEREX WHERE BARKOD = @BARKOD AND STOKID <> @STOKNO)\r\n"
        "    RAISERROR('Stok %s: %s barkodu başka bir stokta kayıtlı. Barkodu değiştirip tekrar kaydedin.', 16, 1, "
        "@STOKKODU, @BARKOD)\r\n"
        "  SELECT TOP 1 @BIRIMNO = KARTNO FROM TBLBIRIMLEREX WHERE STOKID = @STOKNO AND BARKOD = @BARKOD\r\n"
        "  IF @BIRIMNO IS NULL SELECT TOP 1 @BIRIMNO = KARTNO FROM TBLBIRIMLEREX WHERE STOKID = @STOKNO AND BIRIMADI = "
        "@BIRIMADI\r\n"
        "  UPDATE TBLSTOKLAR SET CINSI = @CINSI, ETKENMADDE = @GRUPKODU, KOD1 = @KOD1, KDV = @KDV, KDVDAHIL = "
        "@KDVDAHIL "
        "WHERE KARTNO = @STOKNO\r\n"
        "  UPDATE TBLBIRIMLEREX SET BARKOD = @BARKOD, BIRIMADI = @BIRIMADI, CARPAN = @CARPAN, SATISFIYATI1 = "
        "@SATISFIYATI1, SATISFIYATI2 = @SATISFIYATI2, SATISFIYATI3 = @SATISFIYATI3, SATISFIYATI4 = @SATISFIYATI4, "
        "MINUMUMFIYAT = @MINUMUMFIYAT, ALISFIYATI1 = @ALISFIYATI1, MAXIMUMFIYAT = @MAXIMUMFIYAT WHERE KARTNO = "
        "@BIRIMNO\r\n"
        "END");
    return s;
}

// Does the work of the SQL Server batch in single statements with parameters, inside a
// transaction, and also writes MALIYET and RESIM. Raises an Error that names row, code and owner
// when the barcode belongs to another stock.
void TTopluStok::saveFirebird(int index, const QVariantMap& row, int kdv, int kdvDahil)
{
    // Held until the method returns, so no other user of this lock can put statements on the
    // connection between those of this transaction.
    QMutexLocker lock(&FDM.connectionLock());
    db::Connection& conn = *FDM.conn;
    db::Query q(&conn);
    // Returns the first field of the first row, or an invalid QVariant when nothing is found.
    // Callers test isValid() or let toInt() make it 0. The query is closed before returning
    // because the next statement uses the same object.
    auto first = [&q](const QString& sql, const QVariantMap& params) -> QVariant {
        q.SetSQL(sql);
        for (auto it = params.begin(); it != params.end(); ++it)
            q.SetParam(it.key(), it.value());
        q.Open();
        const QVariant v = q.IsEmpty() ? QVariant() : q.Fields(0).Value();
        q.Close();
        return v;
    };
    auto exec = [&q](const QString& sql, const QVariantMap& params) {
        q.SetSQL(sql);
        for (auto it = params.begin(); it != params.end(); ++it)
            q.SetParam(it.key(), it.value());
        q.ExecSQL();
    };
    const QString code = text(row, "STOKKODU");
    const QString barcode = text(row, "BARKOD");
    // The keys are the parameter names of the statements below. :S or :K is added later, in the
    // branch whose statement names it.
    QVariantMap values { { QStringLiteral("CINSI"), text(row, "CINSI") },
        { QStringLiteral("GRUP"), text(row, "GRUPKODU") }, { QStringLiteral("KOD1"), text(row, "KOD1") },
        { QStringLiteral("KDV"), kdv }, { QStringLiteral("KDVDAHIL"), kdvDahil },
        { QStringLiteral("MALIYET"), number(row, "MALIYET") },
        { QStringLiteral("RESIM"), row.value(QStringLiteral("RESIM")).toByteArray() } };
    QVariantMap unit { { QStringLiteral("BARKOD"), barcode }, { QStringLiteral("BIRIMADI"), text(row, "BIRIMADI") } };
    for (const char* f : kPrices)
        unit.insert(QLatin1String(f), number(row, f));

    conn.StartTransaction();
    try {
        // 0 means that no stock has this code; the numbers given out here start at 1, so 0 never
        // stands for a card made by this method.
        const int stockNo = first(QStringLiteral("SELECT KARTNO FROM TBLSTOKLAR WHERE STOKKODU = :K"),
            { { QStringLiteral("K"),
                code } }).toInt();
        // One barcode, one unit: a barcode of another stock is never written a second time.
        if (!barcode.isEmpty()) {
            // IS DISTINCT FROM also finds units whose STOKID is NULL, which a plain <> would miss.
            // The LEFT JOIN and COALESCE keep a unit whose stock card is gone, with an empty code,
            // so a valid `owner` is enough to know the barcode is taken.
            const QVariant owner
                = first(QStringLiteral("SELECT FIRST 1 COALESCE(S.STOKKODU, '') FROM TBLBIRIMLEREX B "
                                       "LEFT JOIN TBLSTOKLAR S ON S.KARTNO = B.STOKID WHERE B.BARKOD = "
                                       ":B AND B.STOKID IS DISTINCT FROM :S"),
                    { { QStringLiteral("B"), barcode }, { QStringLiteral("S"), stockNo } });
            if (owner.isValid())
                throw Error(QStringLiteral("%1. satır (%2): %3 barkodu başka bir stokta (%4) kayıtlı. Barkodu "
                                           "değiştirip tekrar kaydedin.")
                                .arg(index + 1)
                                .arg(code, barcode, owner.toString()));
        }
        // Put into the statement as SQL text, not as a parameter, so the times come from the
        // database server's clock and not from the till's.
        const QString now = QStringLiteral("(SELECT CAST('NOW' AS TIMESTAMP) FROM RDB$DATABASE)");
        if (stockNo > 0) {
            values.insert(QStringLiteral("S"), stockNo);
            exec(QStringLiteral("UPDATE TBLSTOKLAR SET CINSI = :CINSI, RESIM = :RESIM, MALIYET = :MALIYET, ETKENMADDE "
                                "= :GRUP, KOD1 = :KOD1, KDV = :KDV, KDVDAHIL = :KDVDAHIL WHERE KARTNO = :S"),
                values);
            // Barcode first, unit name second: a unit renamed under the same barcode is found by
            // the first search, one that got a new barcode under the same name by the second.
            QVariant unitNo = first(
                QStringLiteral(
                    "SELECT FIRST 1 KARTNO FROM TBLBIRIMLEREX WHERE STOKID = :S AND BARKOD = :B ORDER BY KARTNO"),
                { { QStringLiteral("S"), stockNo }, { QStringLiteral("B"), barcode } });
            if (!unitNo.isValid())
                unitNo
                    = first(QStringLiteral("SELECT FIRST 1 KARTNO FROM TBLBIRIMLEREX WHERE STOKID = :S AND BIRIMADI = "
                                           ":U ORDER BY KARTNO"),
                        { { QStringLiteral("S"), stockNo }, { QStringLiteral("U"), text(row, "BIRIMADI") } });
            // Without a match only the stock card is updated; no unit is added to an existing
            // stock.
            if (unitNo.isValid()) {
                unit.insert(QStringLiteral("N"), unitNo);
                exec(QStringLiteral("UPDATE TBLBIRIMLEREX SET BARKOD = :BARKOD, BIRIMADI = :BIRIMADI, CARPAN = "
                                    ":CARPAN, SATISFIYATI1 = :SATISFIYATI1, SATISFIYATI2 = :SATISFIYATI2, SATISFIYATI3 "
                                    "= :SATISFIYATI3, SATISFIYATI4 = :SATISFIYATI4, MINUMUMFIYAT = :MINUMUMFIYAT, "
                                    "ALISFIYATI1 = :ALISFIYATI1, MAXIMUMFIYAT = :MAXIMUMFIYAT WHERE KARTNO = :N"),
                    unit);
            }
        } else {
            values.insert(QStringLiteral("K"), code);
            exec(
                QStringLiteral("INSERT INTO TBLSTOKLAR (CINSI, STOKKODU, KARTNO, KOD1, ETKENMADDE, KDV, KDVDAHIL, "
                               "KAYITTARIHI, SATF1DTARIH, SATF2DTARIH, SATF3DTARIH, SATF4DTARIH, RESIM, ISTIHBARAT, "
                               "KOD2, KOD3, KOD4, KOD5, GRUPADI, ISLEMUYARISI, UYARIACIKLAMA, ALTSEVIYE, USTSEVIYE, "
                               "GIREN, CIKAN, DELETED, ANABIRIM, STOKTIPI, TEDARIKCI, MALIYET, KARORANI, IKRAM) VALUES "
                               "(:CINSI, :K, (SELECT COALESCE(MAX(KARTNO), 0) + 1 FROM TBLSTOKLAR), :KOD1, :GRUP, "
                               ":KDV, :KDVDAHIL, ")
                    + now + QStringLiteral(", ") + now + QStringLiteral(", ") + now + QStringLiteral(", ") + now
                    + QStringLiteral(", ") + now
                    + QStringLiteral(", :RESIM, '', '', '', '', '', '', '', '', 0, 0, 0, 0, 0, 0, 0, 0, :MALIYET, 0, "
                                     "0)"),
                values);
            // The INSERT worked out KARTNO itself, so the number is read back by code before the
            // unit can refer to it.
            const int newStock = first(QStringLiteral("SELECT KARTNO FROM TBLSTOKLAR WHERE STOKKODU = :K"),
                { { QStringLiteral("K"),
                    code } }).toInt();
            unit.insert(QStringLiteral("S"), newStock);
            exec(QStringLiteral(
                     "INSERT INTO TBLBIRIMLEREX (STOKID, KARTNO, KAYITTARIHI, BARKOD, BIRIMADI, SATISFIYATI1, "
                     "SATISFIYATI2, SATISFIYATI3, SATISFIYATI4, ALISFIYATI1, CARPAN, MINUMUMFIYAT, "
                     "MAXIMUMFIYAT, SATISFIYATIPB1, SATISFIYATIPB2, SATISFIYATIPB3, SATISFIYATIPB4, "
                     "ALISFIYATI2, ALISFIYATI3, ALISFIYATI4, ALISFIYATIPB1, ALISFIYATIPB2, ALISFIYATIPB3, "
                     "ALISFIYATIPB4, EN, BOY, YUKSEKLIK, PLUNO, MINUMUMFIYATPB, MAXIMUMFIYATPB, "
                     "EXTERNALDBIND) VALUES (:S, (SELECT COALESCE(MAX(KARTNO), 0) + 1 FROM TBLBIRIMLEREX), ")
                    + now
                    + QStringLiteral(
                        ", :BARKOD, :BIRIMADI, :SATISFIYATI1, :SATISFIYATI2, :SATISFIYATI3, :SATISFIYATI4, "
                        ":ALISFIYATI1, :CARPAN, :MINUMUMFIYAT, :MAXIMUMFIYAT, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "
                        "0, 0, 0, 0, 0, 0, 0, 0)"),
                unit);
            // The new stock has just this one unit, so the highest KARTNO among its units is the
            // one inserted above.
            exec(
                QStringLiteral("UPDATE TBLSTOKLAR SET ANABIRIM = (SELECT MAX(KARTNO) FROM TBLBIRIMLEREX WHERE STOKID = "
                               ":S) WHERE KARTNO = :S"),
                { { QStringLiteral("S"), newStock } });
        }
        // When the caller holds the transaction, ending it is left to the caller, here and in the
        // rollback below.
        if (!FDM.callerTransaction())
            conn.Commit();
    } catch (...) {
        if (conn.InTransaction() && !FDM.callerTransaction())
            conn.Rollback();
        // Passed on so that SaveRows stops at this row. Rows committed before it stay saved,
        // unless the caller holds the transaction and rolls it back.
        throw;
    }
}

void TTopluStok::SaveRows()
{
    bool ok = false;
    // One VAT rate holds for all rows; a text such as "18,5" or an empty one is refused before
    // anything is written.
    const int kdv = Kdv.trimmed().toInt(&ok);
    if (!ok)
        throw Error(QStringLiteral("KDV % bir tam sayı olmalıdır. Hiçbir satır kaydedilmedi."));
    const int kdvDahil = KdvDahil ? 1 : 0;
    // A loop of its own: if each row were checked just before its own save, a bad third row would
    // be reported after two had already been written.
    for (int i = 0; i < Rows.size(); ++i)
        checkRow(i, Rows.at(i));
    for (int i = 0; i < Rows.size(); ++i) {
        if (FLindova)
            saveFirebird(i, Rows.at(i), kdv, kdvDahil);
        else
            FDM.ExecQuery(SqlServerRowBatch(Rows.at(i), kdv, kdvDahil), false);
    }
}

void TTopluStok::CreateWorkTables()
{
    FLabels->CreateLabelQueue(true);
}

void TTopluStok::DropWorkTables()
{
    // Firebird's STOKLAR is shared by every till and stays: only this connection's rows go.
    try {
        // The OBJECT_ID test lets the SQL Server statement pass without an error when the
        // temporary table was never made.
        FDM.ExecQuery(FLindova ? QStringLiteral("DELETE FROM STOKLAR")
                               : QStringLiteral("IF OBJECT_ID('tempdb..#STOKLAR') IS NOT NULL DROP TABLE #STOKLAR"),
            false);
    } catch (const std::exception&) {
        // The rows of a connection that ends go with it; the next window empties whatever is left.
    }
}

// Puts each row's unit into the label queue as often as ETIKETADET says and returns how many
// labels that makes. Counts of 3, 0 and 2 give five entries: three of the first unit, two of the
// third.
int TTopluStok::FillLabelTable()
{
    // Summed in 64 bits, so large counts in many rows cannot overflow, and negative counts add
    // nothing. The total is checked before the list is built, which would otherwise grow by one
    // entry per label.
    qint64 total = 0;
    for (const QVariantMap& row : Rows)
        total += std::max(0, row.value(QStringLiteral("ETIKETADET")).toInt());
    CheckLabelTotal(total);
    QList<int> units;
    for (const QVariantMap& row : Rows) {
        const int count = row.value(QStringLiteral("ETIKETADET")).toInt();
        if (count <= 0)
            continue;
        // Found by code and unit name as stored in the database. A row that is not saved, or whose
        // unit name was changed since, has no match and is skipped, so the result can be smaller
        // than the total checked above.
        QString sql = QStringLiteral("SELECT B.KARTNO FROM TBLBIRIMLEREX B JOIN TBLSTOKLAR S ON S.KARTNO = B.STOKID "
                                     "WHERE S.STOKKODU = ")
            + QuotedStr(text(row, "STOKKODU")) + QStringLiteral(" AND B.BIRIMADI = ")
            + QuotedStr(text(row, "BIRIMADI"));
        const TSqlRows found = ReadRows(FDM, sql);
        if (found.isEmpty())
            continue;
        const int unit = found.value(0, QStringLiteral("KARTNO")).toInt();
        for (int i = 0; i < count; ++i)
            units << unit;
    }
    FLabels->FillLabelRows(units);
    return units.size();
}

} // namespace vz
