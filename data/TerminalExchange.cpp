// What the base back-office module does with the terminal exchange itself: the flag-code, card-kind,
// restriction and design streams, and the readers of what terminals send back (counts, stock requests,
// visits, positions, activity logs, vehicle loads, napkin orders and the day's document list).
// The readers write SQL Server's form; a module on the small edition's Firebird database
// (serverType 2) gets Firebird's: ISO dates, no SET DATEFORMAT, keys from the table's generator.
#include "data/UniversalDataMod.h"

#include "data/Error.h"
#include "data/ExchangeRecords.h"
#include "data/FileNames.h"
#include "data/Helpers.h"
#include "data/MobileEvents.h"
#include "data/NumberFormat.h"
#include "data/ProgramFolder.h"
#include "data/SqlTrail.h"
#include "data/db/Query.h"
#include "data/report/Report.h"

#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QMutexLocker>
#include <QRegularExpression>

#include <cmath>

namespace vz {

using namespace stream;

namespace {

// In these patterns mm is the month and nn the minute. The day-first form carries milliseconds
// after a colon, the ISO form stops at seconds.
const QString kEventMoment = QStringLiteral("dd.mm.yyyy hh:nn:ss:zzz");
const QString kIsoEventMoment = QStringLiteral("yyyy-mm-dd hh:nn:ss");

// Module numbers that ReadZiyaret, ReadGPSData and ReadLOG pass to eventRowSQL, so the event rows
// of the three readers can be told apart.
constexpr int kZiyaretEvent = 9999;
constexpr int kGPSEvent = 9998;
constexpr int kLOGEvent = 9997;

// Always throws, which is why moment can call it and go on as if the date were valid.
[[noreturn]] void refuse(const char* record, const char* field)
{
    throw Error(QStringLiteral("%1 kaydının %2 alanı geçerli bir sayı değil; kayıt okunmadı.")
                    .arg(QLatin1String(record), QLatin1String(field)));
}

// A number of a received record as SQL text: '.' whatever the process's separators; NaN, infinity
// and numbers no column holds are refused, never written.
QString number(const TRecord& R, const char* field, const QString& pattern)
{
    // The pattern fixes the number of decimals: 12.5 with "0.000" becomes 12.500. The check in
    // checkedF64 comes before any text is made, so a refused value leaves the calling reader by
    // exception.
    return FormatFloat(pattern, R.checkedF64(field), FixedFormat());
}

QDateTime moment(const TRecord& R, const char* field)
{
    // An invalid date must stop here, since the readers put the result straight into SQL literals.
    const QDateTime d = R.date(field);
    if (!d.isValid())
        refuse(R.def().name, field);
    return d;
}

QString num(qint64 v)
{
    // QString::number ignores the locale and writes no group separators, so the digits can go into
    // SQL as they are.
    return QString::number(v);
}

// The lines of a file in the program folder (found whatever its letter case); no file, no lines.
// A last line break does not make an empty line of its own.
bool readLines(const QString& exeDir, const QString& name, QStringList& lines)
{
    QFile file(findFileNoCase(exeDir, name));
    if (!file.exists())
        return false;
    // An absent file is a normal case and returns false, but a file that exists and cannot be
    // opened is an error.
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("%1 okunamadı: %2").arg(name, file.errorString()));
    QString text = QString::fromUtf8(file.readAll());
    // CR LF has to be replaced before the lone CR; the other way round each CR LF would turn into
    // two line breaks.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    lines = text.split(QLatin1Char('\n'));
    // "A\nB\n" splits into A, B and an empty string, and only that last one is dropped. An empty
    // file splits into one empty string and so ends with no lines; empty lines in the middle stay.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return true;
}

// A received stream from its position: nothing when not even its first record is whole.
bool readFirst(QIODevice& S, int minimum, QByteArray& bytes, bool fromStart = false)
{
    // The bytes are handed over even when they are too few; callers must look at the result before
    // they build a record on the data.
    bytes = ReadFromStream(S, fromStart);
    return bytes.size() >= minimum;
}

} // namespace

// ---- Master-data streams of the base module ------------------------------------------------------------

void TvzUniversalDataMod::CreateBayrakKodStream(QIODevice& S)
{
    QStringList lines;
    if (readLines(FExeDir, QStringLiteral("BAYRAKKOD.TXT"), lines)) {
        for (const QString& line : lines) {
            bool ok = false;
            const int kod = line.toInt(&ok, 10);
            // An empty line in the middle of the file fails the conversion as well, so the file
            // may hold nothing but integers, one to a line.
            if (!ok)
                throw Error(QStringLiteral("'%1' geçerli bir tamsayı değil (BAYRAKKOD.TXT).").arg(line));
            TBayrakKodRecord R;
            R.setI32("KOD", kod);
            WriteToStream(S, R.bytes());
        }
    }
    RewindStream(S);
}

void TvzUniversalDataMod::CreateVISAKartStream(QIODevice& S)
{
    QStringList lines;
    if (readLines(FExeDir, QStringLiteral("KARTLAR.TXT"), lines)) {
        // Each line becomes one record, an empty line in the middle included.
        for (const QString& line : lines) {
            TVisaKartRecord R;
            R.setText("ADI", line);
            WriteToStream(S, R.bytes());
        }
    }
    RewindStream(S);
}

void TvzUniversalDataMod::CreateUrunKisitlamaStream(QIODevice& S)
{
    // Held until the method returns, so the query is opened, read and closed under one lock on the
    // connection.
    QMutexLocker lock(&connectionLock());
    std::unique_ptr<db::Query> Q = CreateQ();
    openQ(QStringLiteral("SELECT * FROM ") + GetTablePrefix(true, true) + QStringLiteral("TBLURUNKISITLAMA"), Q.get());
    // Built once after the query is open, because it describes the open result, and then reused
    // for every row.
    const TQueryColumns columns(*Q);
    for (Q->First(); !Q->Eof(); Q->Next()) {
        TUrunKisitlamaRecord R;
        FillRecord(columns, R);
        WriteToStream(S, R.bytes());
    }
    closeQ(Q.get());
}

namespace {
// Replaces the content of S with the file and leaves it at the start. Without the file S is not
// touched, so the caller's stream keeps what it had.
void loadDesignFile(const QString& exeDir, const QString& name, QIODevice& S)
{
    QFile file(findFileNoCase(exeDir, name));
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("%1 okunamadı: %2").arg(name, file.errorString()));
    const QByteArray bytes = file.readAll();
    // Emptied only after the file has been opened and read, so a file that cannot be opened leaves
    // the old content in place.
    EmptyStream(S);
    WriteToStream(S, bytes);
    RewindStream(S);
}
} // namespace

void TvzUniversalDataMod::createBarkodPrintStream(int I, QIODevice& S)
{
    // 1 selects EAN8.COD, 2 selects EAN13.COD and every other value, 0 and negatives included,
    // falls to GENELBARKOD.COD.
    const QString name = I == 1 ? QStringLiteral("EAN8.COD")
        : I == 2                ? QStringLiteral("EAN13.COD")
                                : QStringLiteral("GENELBARKOD.COD");
    loadDesignFile(FExeDir, name, S);
    // The current document numbers and customer are reset even when the design file does not
    // exist, since loadDesignFile then returns normally; an error while opening it skips the
    // reset.
    FCurrentFaturaBelgeNo.clear();
    FCurrentTahsilatBelgeNo.clear();
    FCurrentCariID = -1;
}

void TvzUniversalDataMod::createDizaynImageStream(QIODevice& S)
{
    loadDesignFile(FExeDir, QStringLiteral("LOGO.COD"), S);
    FCurrentFaturaBelgeNo.clear();
    FCurrentTahsilatBelgeNo.clear();
    FCurrentCariID = -1;
}

// ---- Readers ------------------------------------------------------------------------------------------

bool TvzUniversalDataMod::firebirdForms()
{
    return serverType() == 2;
}

// Builds the event row that goes with a stored visit, position or log entry, in the same dialect
// as the reader's own INSERT. On Firebird the callers append the ';' themselves.
QString TvzUniversalDataMod::eventRowSQL(int modul, int personel, int Cari, const QDateTime& Tarih)
{
    const bool fb = firebirdForms();
    return SaveVZDataSQL(
        GetTablePrefix(false, true), modul, personel, Cari, Tarih, 0, 0, !fb, fb ? kIsoEventMoment : kEventMoment);
}

qint64 TvzUniversalDataMod::nextGeneratorKey(const QString& table)
{
    // The generator is named after the table without its prefix. GEN_ID works outside transaction
    // control, so a key drawn for an insert that fails later is not given out again and leaves a
    // gap.
    const QVariant key
        = GetDBValue(QStringLiteral("SELECT GEN_ID(") + table + QStringLiteral("_GEN, 1) FROM RDB$DATABASE"), 0);
    bool ok = false;
    const qint64 k = key.toLongLong(&ok);
    // A value that is not a number, or is 0 or less, is refused here, before it can be written as
    // the key of a head row and its lines.
    if (!ok || k <= 0)
        throw Error(QStringLiteral("%1 için yeni anahtar alınamadı.").arg(table));
    return k;
}

// Joins the statements with CR LF and sends them as one text, so the SET DATEFORMAT at its head
// applies to the inserts after it. The personnel number is the prefix of both trails.
void TvzUniversalDataMod::runEventBatch(const QStringList& batch, int personel)
{
    const QString text = batch.join(QStringLiteral("\r\n"));
    const QString prefix = num(personel);
    try {
        // The trail comes before the execution, so the text is on record whatever the server does
        // with it.
        saveNewTrail(prefix, false, QStringLiteral(".SQL"), text);
        ExecQuery(text, false);
    } catch (const Error& e) {
        // The error trail keeps the batch for a later run; the caller learns that the record was not stored.
        saveNewTrail(
            prefix, true, QStringLiteral(".SQL"), failedBatchText(text, e.Message(), QDateTime::currentDateTime()));
        throw;
    }
}

// Turns a note into an SQL expression, since its line breaks are written as character codes
// instead of raw text. A note of a, CR LF, b becomes 'a' + Char(13) + 'b' on SQL Server and 'a' ||
// ASCII_CHAR(13) || 'b' on Firebird. Each line is quoted on its own, so apostrophes are handled by
// QuotedStr.
QString TvzUniversalDataMod::ZiyaretNoteSQL(const QString& note, bool firebird)
{
    if (note.isEmpty())
        return QStringLiteral("''");
    // The CR LF alternative stands first so that the pair counts as one break; otherwise an empty
    // line would appear between its two characters.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    QStringList quotedLines;
    for (const QString& line : note.split(breaks))
        quotedLines << QuotedStr(line);
    return quotedLines.join(firebird ? QStringLiteral(" || ASCII_CHAR(13) || ") : QStringLiteral(" + Char(13) + "));
}

void TvzUniversalDataMod::ReadZiyaret(QIODevice& S)
{
    QByteArray bytes;
    // A stream shorter than one record is passed over without an error, and nothing is written.
    // Bytes after the first record are not used.
    if (!readFirst(S, kZiyaret.size, bytes))
        return;
    const TZiyaretRecord R(bytes.constData());
    const QDateTime tarih = moment(R, "TARIH");
    const int personel = R.i32("PERSONEL");
    const int cari = R.i32("CARIID");
    const bool fb = firebirdForms();
    const QString table
        = GetTablePrefix(true, true) + QStringLiteral("TBLVZZIYARET(TARIH, PERSONEL, CARIID, ACIKLAMA) ");
    QStringList batch;
    // On Firebird each statement ends with ';' and the date is an ISO literal, so no date setting
    // is needed.
    if (fb) {
        batch << QStringLiteral("INSERT INTO ") + table + QStringLiteral(" VALUES(") + IsoDateLiteral(true, tarih) + ','
                + num(personel) + ',' + num(cari) + ',' + ZiyaretNoteSQL(R.text("ACIKLAMA"), true)
                + QStringLiteral(");")
              << eventRowSQL(kZiyaretEvent, personel, cari, tarih) + ';';
    } else {
        // The day-first literals below depend on this setting: without it 03.04 could be read as
        // March 4 instead of April 3, according to the login's language.
        batch << QStringLiteral("SET DATEFORMAT DMY")
              << QStringLiteral("INSERT INTO ") + table + QStringLiteral(" SELECT ")
                + QuotedStr(FormatDateTimePattern(QStringLiteral("dd.mm.yyyy hh:nn:ss"), tarih)) + ',' + num(personel)
                + ',' + num(cari) + ',' + ZiyaretNoteSQL(R.text("ACIKLAMA"), false)
              << eventRowSQL(kZiyaretEvent, personel, cari, tarih);
    }
    runEventBatch(batch, personel);
}

void TvzUniversalDataMod::ReadGPSData(QIODevice& S)
{
    QByteArray bytes;
    if (!readFirst(S, kGPSData.size, bytes))
        return;
    const TGPSDataRecord R(bytes.constData());
    const QDateTime tarih = moment(R, "TARIH");
    const int plasiyer = R.i32("PLASIYER");
    const int cari = R.i32("CARIID");
    // Longitude comes before latitude, as in the column list below. Both have '.' as decimal sign,
    // so the comma between them can only separate values: 29.5 and 41 give "29.500000, 41.000000".
    const QString place = number(R, "LONGITUDE", QStringLiteral("0.000000")) + QStringLiteral(", ")
        + number(R, "LATITUDE", QStringLiteral("0.000000"));
    const bool fb = firebirdForms();
    const QString table = GetTablePrefix(true, false)
        + QStringLiteral("TBLGPSDATA(TARIH, PLASIYER, CARIID, LONGITUDE, LATITUDE, ADRES) ");
    QStringList batch;
    if (fb) {
        batch << QStringLiteral("INSERT INTO ") + table + QStringLiteral(" VALUES(") + IsoDateLiteral(true, tarih) + ','
                + num(plasiyer) + ',' + num(cari) + ',' + place + ',' + QuotedStr(R.text("ADRES"))
                + QStringLiteral(");")
              << eventRowSQL(kGPSEvent, plasiyer, cari, tarih) + ';';
    } else {
        batch << QStringLiteral("SET DATEFORMAT DMY")
              << QStringLiteral("INSERT INTO ") + table + QStringLiteral(" SELECT ")
                + QuotedStr(FormatDateTimePattern(QStringLiteral("dd.mm.yyyy hh:nn:ss"), tarih)) + ',' + num(plasiyer)
                + ',' + num(cari) + ',' + place + ',' + QuotedStr(R.text("ADRES"))
              << eventRowSQL(kGPSEvent, plasiyer, cari, tarih);
    }
    // The position and its event row travel in one batch, with the PLASIYER number as the trail
    // prefix.
    runEventBatch(batch, plasiyer);
}

void TvzUniversalDataMod::ReadLOG(QIODevice& S)
{
    QByteArray bytes;
    if (!readFirst(S, kLOG.size, bytes))
        return;
    const TLOGRecord R(bytes.constData());
    const QDateTime tarih = moment(R, "TARIH");
    const int plasiyer = R.i32("PLASIYER");
    const int cari = R.i32("CARIID");
    // The order has to follow the last columns of the INSERT below: ISLEMTUTARI, LONGITUDE,
    // LATITUDE, TOPLAMMIKTAR. Amounts keep two decimals, coordinates six.
    const QString numbers = number(R, "ISLEMTUTARI", QStringLiteral("0.00")) + QStringLiteral(", ")
        + number(R, "LONGITUDE", QStringLiteral("0.000000")) + QStringLiteral(", ")
        + number(R, "LATITUDE", QStringLiteral("0.000000")) + QStringLiteral(", ")
        + number(R, "TOPLAMMIKTAR", QStringLiteral("0.00"));
    const bool fb = firebirdForms();
    // The log row keeps its time to the minute, while the event row gets the full moment through
    // eventRowSQL.
    const QString when = fb ? QuotedStr(FormatDateTimePattern(QStringLiteral("yyyy-mm-dd hh:nn"), tarih))
                            : QuotedStr(FormatDateTimePattern(QStringLiteral("dd.mm.yyyy  hh:nn"), tarih));
    QStringList batch;
    if (!fb)
        batch << QStringLiteral("SET DATEFORMAT DMY");
    // Both dialects share this text; only the date literal and the closing ';' differ.
    batch << QStringLiteral("INSERT INTO ") + GetTablePrefix(true, true)
            + QStringLiteral("TBLLOG(ISLEM, MODUL, TARIH, PLASIYER, CARIID, ISLEMTUTARI, LONGITUDE, LATITUDE, "
                             "TOPLAMMIKTAR) ")
            + QStringLiteral(" VALUES(") + num(R.i32("ISLEM")) + ',' + num(R.i32("MODUL")) + ',' + when + ','
            + num(plasiyer) + ',' + num(cari) + ',' + numbers + ')' + (fb ? QStringLiteral(";") : QString())
          << eventRowSQL(kLOGEvent, plasiyer, cari, tarih) + (fb ? QStringLiteral(";") : QString());
    runEventBatch(batch, plasiyer);
}

void TvzUniversalDataMod::ReadTalep(QIODevice& S)
{
    QByteArray bytes;
    // A head alone is enough: the request is then stored without lines.
    if (!readFirst(S, kTalepBaslik.size, bytes))
        return;
    const TTalepBaslikRecord head(bytes.constData());
    const QDateTime tarih = moment(head, "TARIH");
    const int plasiyer = head.i32("PLASIYER");
    QVector<TTalepDetayRecord> lines;
    // The detail records follow the head without a gap. The condition asks for a whole record, so
    // a head, two details and five stray bytes give two lines.
    for (int at = kTalepBaslik.size; at + kTalepDetay.size <= bytes.size(); at += kTalepDetay.size)
        lines.append(TTalepDetayRecord(bytes.constData() + at));
    // All quantities are checked and formatted before the key is drawn, so a refused number
    // neither uses up a generator key nor leaves a head without lines.
    QStringList quantities;
    for (const TTalepDetayRecord& line : lines)
        quantities << number(line, "MIKTAR", QStringLiteral("0.000"));

    const QString p = GetTablePrefix(true, true);
    const bool fb = firebirdForms();
    QStringList batch;
    QString headKey;
    if (fb) {
        headKey = num(nextGeneratorKey(QStringLiteral("TBLTALEPBASLIK")));
        batch << QStringLiteral("INSERT INTO ") + p + QStringLiteral("TBLTALEPBASLIK(ID, TARIH, PLASIYER, SENDSERVER) ")
                + QStringLiteral(" VALUES(") + headKey + ',' + IsoDateLiteral(false, tarih) + ',' + num(plasiyer)
                + QStringLiteral(", 0);");
    } else {
        // The lines take the key this insert made, never the newest head another terminal may have added.
        headKey = QStringLiteral("@BASLIKID");
        // A T-SQL variable lives only within its batch, so the whole text has to go to the server
        // in one call. SCOPE_IDENTITY must be read directly after the head insert, because an
        // insert into another identity table would replace its value.
        batch << QStringLiteral("SET DATEFORMAT DMY") << QStringLiteral("DECLARE @BASLIKID INT")
              << QStringLiteral("INSERT INTO ") + p + QStringLiteral("TBLTALEPBASLIK(TARIH, PLASIYER, SENDSERVER) ")
                + QStringLiteral(" SELECT ") + QuotedStr(FormatDateTimePattern(QStringLiteral("dd.mm.yyyy"), tarih))
                + ',' + num(plasiyer) + QStringLiteral(", 0")
              << QStringLiteral("SET @BASLIKID = SCOPE_IDENTITY()");
    }
    for (int i = 0; i < lines.size(); ++i) {
        const TTalepDetayRecord& line = lines.at(i);
        // headKey is either the drawn number or the text @BASLIKID, and fits the same place in
        // both dialects. quantities runs parallel to lines, so index i means the same record in
        // both.
        batch << QStringLiteral("INSERT INTO ") + p
                + QStringLiteral("TBLTALEPDETAY(BASLIKID, STOKID, BIRIMID, MIKTAR) ")
                + (fb ? QStringLiteral(" VALUES(") : QStringLiteral(" SELECT ")) + headKey + QStringLiteral(", ")
                + num(line.i32("STOKID")) + ',' + num(line.i32("BIRIMID")) + ',' + quantities.at(i)
                + (fb ? QStringLiteral(");") : QString());
    }
    const QString text = batch.join(QStringLiteral("\r\n"));
    // Saved before the run under its own suffix. An error from ExecQuery goes directly to the
    // caller, with no second trail as in runEventBatch.
    saveNewTrail(num(plasiyer), false, QStringLiteral("_TALEP.SQL"), text);
    ExecQuery(text, false);
}

void TvzUniversalDataMod::ReadAracYukleme(QIODevice& S)
{
    QByteArray bytes;
    // Unlike a stock request, a vehicle load needs its head and at least one whole detail record;
    // a head alone is ignored.
    if (!readFirst(S, kAracYuklemeBaslik.size + kAracYuklemeDetay.size, bytes))
        return;
    const TAracYuklemeBaslikRecord head(bytes.constData());
    const QDateTime cikis = moment(head, "CIKISTARIHI");
    QStringList lines;
    for (int at = kAracYuklemeBaslik.size; at + kAracYuklemeDetay.size <= bytes.size(); at += kAracYuklemeDetay.size) {
        const TAracYuklemeDetayRecord line(bytes.constData() + at);
        // Each entry is the tail of a detail's VALUES list, ready to follow the head key.
        // Formatting here puts the number check ahead of the key request below.
        lines << num(line.i32("EXTERNALID")) + ',' + number(line, "MIKTAR", QStringLiteral("0.0000"));
    }
    const QString a = GetTablePrefixForAracYukleme();
    const bool fb = firebirdForms();
    // Ends with a comma on purpose, because the departure date is appended directly after it in
    // both branches.
    const QString values = QuotedStr(head.text("SOFOR")) + ',' + QuotedStr(head.text("PLAKA")) + ','
        + QuotedStr(head.text("CEPTEL")) + ',';
    QStringList batch;
    QString headKey;
    if (fb) {
        headKey = num(nextGeneratorKey(QStringLiteral("TBLARACYUKLEMEBASLIK")));
        batch << QStringLiteral("INSERT INTO ") + a
                + QStringLiteral("TBLARACYUKLEMEBASLIK(ID, SOFOR, PLAKA, CEPTEL, CIKISTARIHI)")
              << QStringLiteral("VALUES(") + headKey + ',' + values + IsoDateLiteral(true, cikis)
                + QStringLiteral(");");
    } else {
        headKey = QStringLiteral("@BASLIKID");
        batch << QStringLiteral("Set DateFormat DMY") << QStringLiteral("DECLARE @BASLIKID INT")
              << QStringLiteral("INSERT INTO ") + a
                + QStringLiteral("TBLARACYUKLEMEBASLIK(SOFOR, PLAKA, CEPTEL, CIKISTARIHI)")
              << QStringLiteral("VALUES(") + values
                + QuotedStr(FormatDateTimePattern(QStringLiteral("dd.mm.yyyy hh:nn"), cikis)) + ')'
              << QStringLiteral("SET @BASLIKID = SCOPE_IDENTITY()");
    }
    // Each detail adds two entries to the batch, the column list and its VALUES, which the join
    // below turns into one statement over two lines.
    for (const QString& line : lines)
        batch << QStringLiteral("INSERT INTO ") + a
                + QStringLiteral("TBLARACYUKLEMEDETAY(BASLIKID, EXTERNALID, MIKTAR)")
              << QStringLiteral("VALUES(") + headKey + ',' + line + (fb ? QStringLiteral(");") : QStringLiteral(")"));
    ExecQuery(batch.join(QStringLiteral("\r\n")), false);
}

void TvzUniversalDataMod::ReadSayim(const QString& Adi, QIODevice& S)
{
    // The destructor closes the module's own query on every way out, early returns and exceptions
    // included.
    struct CloseTemp
    {
        TvzUniversalDataMod* dm;
        ~CloseTemp() { dm->closeQ(); }
    } closeTemp { this };

    // Made before the stream is looked at, so the folder exists afterwards even when the stream
    // holds no whole record.
    const QString folder = FExeDir + QStringLiteral("SAYIMLAR");
    if (!QDir().mkpath(folder))
        throw Error(QStringLiteral("%1 klasörü oluşturulamadı.").arg(folder));
    QByteArray bytes;
    if (!readFirst(S, kSayim.size, bytes))
        return;
    // A local copy of the fixed format in which only the decimal sign may change, and only the
    // first character of the setting counts. With ',' a quantity of 12.5 is written as 12,5000.
    FormatSettings fs = FixedFormat();
    if (!FMiktarSeperatorForSayim.isEmpty())
        fs.DecimalSeparator = FMiktarSeperatorForSayim.at(0);
    QStringList lines;
    for (int at = 0; at + kSayim.size <= bytes.size(); at += kSayim.size) {
        const TSayimRecord R(bytes.constData() + at);
        const double miktar = R.checkedF64("MIKTAR");
        // The stock code is padded to 13 characters and a longer one is not cut. ABC becomes ABC
        // and ten spaces, then the separator, then the quantity with four decimals.
        lines << R.text("STOKKODU").leftJustified(13, QLatin1Char(' ')) + FBarkodSeperatorForSayim
                + FormatFloat(QStringLiteral("0.0000"), miktar, fs);
    }
    // The time in the name stops at the minute, so two counts with the same name can get the same
    // base; the path therefore goes through UniqueFilePath.
    const QString base = CleanFileName(Adi) + QLatin1Char('_')
        + FormatDateTimePattern(QStringLiteral("dd_mm_yyyy_hh_nn"), QDateTime::currentDateTime());
    QFile file(UniqueFilePath(folder, base, QString()));
    // The whole content is put together before the file is opened, so a refused quantity above
    // leaves no half-written file behind.
    QByteArray out;
    for (const QString& line : lines)
        out += line.toUtf8() + "\r\n";
    // The byte count is compared and the buffer flushed because QFile may report a full disk only
    // when the buffered data is written out.
    if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size() || !file.flush())
        throw Error(QStringLiteral("Sayım dosyası yazılamadı: %1").arg(file.errorString()));
}

void TvzUniversalDataMod::createGunSonu(int P, QIODevice& I, QIODevice& O)
{
    QByteArray bytes;
    // Read from the start of I, whatever its position, unlike the other readers, which continue
    // from where the stream stands.
    if (!readFirst(I, kGunSonu.size, bytes, true))
        return;
    for (int at = 0; at + kGunSonu.size <= bytes.size(); at += kGunSonu.size) {
        const TGunSonuRecord R(bytes.constData() + at);
        const QDateTime tarih = moment(R, "TARIH");
        // Called only for its check, and the result is dropped: an amount that is not a usable
        // number raises here, before the lookup reads it with f64.
        R.checkedF64("TUTAR");
        const bool stored = checkVZDataExist(GunSOnuToModul(R.i32("BELGETIPI")), P, R.i32("CARIID"), tarih,
            R.f64("TUTAR"), QString(), true, kEventMoment, false);
        if (!stored)
            WriteToStream(O, R.bytes());
    }
}

} // namespace vz
