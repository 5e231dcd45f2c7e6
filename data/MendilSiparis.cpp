// Napkin and table-supplies orders from terminals: the order becomes a PDF of the design "siparis.fr3"
// in the order's folder under Siparisler.
#include "data/Error.h"
#include "data/ExchangeRecords.h"
#include "data/FileNames.h"
#include "data/Helpers.h"
#include "data/MobileEvents.h"
#include "data/UniversalDataMod.h"
#include "data/report/Report.h"

#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>

#include <cstring>

namespace vz {

using namespace stream;

namespace {

// The folder field says where the PDF goes and is no report data. The three SQL builders skip it
// through this one test, which keeps their column sets equal.
bool isFolderField(const ColumnField& f)
{
    return std::strcmp(f.name, "SIPARISDIZINI") == 0;
}

// SQL Server type of a field in the @Mendil table variable. Text widths go by field name, not by
// the Text256 or Text65 kind: ODEME gives varchar(255), TELEFON varchar(64), and a name in neither
// group varchar(32).
QString columnType(const ColumnField& f)
{
    const QString name = QLatin1String(f.name);
    switch (f.kind) {
    case ColumnKind::I32:
    case ColumnKind::U8:
        return name == QLatin1String("ID") ? QStringLiteral("integer") : QStringLiteral("int");
    case ColumnKind::Date:
        return QStringLiteral("datetime");
    case ColumnKind::F64:
    case ColumnKind::F32:
        return QStringLiteral("float");
    case ColumnKind::Text256:
    case ColumnKind::Text65: {
        static const QStringList wide64 { QStringLiteral("ISINADI"), QStringLiteral("FIRMAADI"),
            QStringLiteral("TELEFON"), QStringLiteral("GSM"), QStringLiteral("GORUSULENKISI"),
            QStringLiteral("HAVLUXX"), QStringLiteral("PARFUMXX") };
        if (name == QLatin1String("SEVKADRESI") || name == QLatin1String("ODEME"))
            return QStringLiteral("varchar(255)");
        return wide64.contains(name) ? QStringLiteral("varchar(64)") : QStringLiteral("varchar(32)");
    }
    }
    // Reached only by a kind without a case above; the column would then have no type in the
    // DECLARE.
    return QString();
}

// Turns one field into SQL text for both the INSERT and the Firebird SELECT. Text goes through
// QuotedStr because it comes from the terminal and ends up inside a statement.
QString literal(const TMendilSiparisRecord& R, const ColumnField& f)
{
    switch (f.kind) {
    case ColumnKind::I32:
    case ColumnKind::U8:
        return QString::number(R.i32(f.name));
    case ColumnKind::Date: {
        // An invalid date stops the whole order with an error naming the field, before a report is
        // loaded or a folder made.
        const QDateTime d = R.date(f.name);
        if (!d.isValid())
            throw Error(
                QStringLiteral("Sipariş kaydının %1 alanı geçerli bir tarih değil.").arg(QLatin1String(f.name)));
        return SQLDateTimeLiteral(d);
    }
    case ColumnKind::F64:
    case ColumnKind::F32:
        return FloatToSQL(R.checkedF64(f.name));
    case ColumnKind::Text256:
    case ColumnKind::Text65:
        return QuotedStr(R.text(f.name));
    }
    return QString();
}

} // namespace

QStringList stream::MendilSiparisDeclareSQL()
{
    QStringList lines { QStringLiteral("DECLARE  @Mendil TABLE (") };
    for (const ColumnField& f : kMendilSiparis) {
        if (isFolderField(f))
            continue;
        const QString name = QLatin1String(f.name);
        // This line carries no trailing comma, unlike the others, so SENDSERVER must stay the last
        // column declared from kMendilSiparis.
        if (name == QLatin1String("SENDSERVER"))
            lines << QStringLiteral("  SENDSERVER           int DEFAULT 0");
        else
            lines << QStringLiteral("  ") + name.leftJustified(21, QLatin1Char(' ')) + columnType(f) + ',';
    }
    lines << QStringLiteral(")");
    return lines;
}

// Names and values are collected in the same pass, so the nth value belongs to the nth name.
void stream::MendilSiparisInsertSQL(const QString& table, QStringList& list, const TMendilSiparisRecord& R)
{
    QStringList names;
    QStringList values;
    for (const ColumnField& f : kMendilSiparis) {
        if (isFolderField(f))
            continue;
        names << QLatin1String(f.name);
        values << literal(R, f);
    }
    list << QStringLiteral("INSERT INTO ") + table + '(';
    // Eight names go on a line, with a comma only when more follow: 20 names give lines of 8, 8
    // and 4, and the last has no comma.
    for (int i = 0; i < names.size(); i += 8)
        list << QStringLiteral("  ") + names.mid(i, 8).join(QStringLiteral(", ")) + (i + 8 < names.size() ? "," : "");
    list << QStringLiteral(")") << QStringLiteral("VALUES(") << values.join(QStringLiteral(", "))
         << QStringLiteral(")");
}

QString stream::MendilSiparisSelectFirebird(const TMendilSiparisRecord& R)
{
    QStringList columns;
    for (const ColumnField& f : kMendilSiparis) {
        if (isFolderField(f))
            continue;
        QString value = literal(R, f);
        // A bare literal would take its type and length from its own text, so dates, F64 numbers
        // and texts are cast to give the report steady column types. The other kinds go in as they
        // are.
        if (f.kind == ColumnKind::Date)
            value = QStringLiteral("CAST(") + value + QStringLiteral(" AS TIMESTAMP)");
        else if (f.kind == ColumnKind::F64)
            value = QStringLiteral("CAST(") + value + QStringLiteral(" AS DOUBLE PRECISION)");
        else if (f.kind == ColumnKind::Text256 || f.kind == ColumnKind::Text65)
            value = QStringLiteral("CAST(") + value + QStringLiteral(" AS VARCHAR(255))");
        columns << value + QStringLiteral(" AS ") + QLatin1String(f.name);
    }
    // RDB$DATABASE is Firebird's system table with exactly one row, so the SELECT yields the order
    // once.
    return QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" FROM RDB$DATABASE");
}

void TvzUniversalDataMod::ReadMendilSiparis(QIODevice& S)
{
    // FExeDir is joined to "Siparisler/" without a separator below, so it must end with one.
    // Without the design file the order is dropped silently, before the stream is read.
    const QString design = findFileNoCase(FExeDir, QStringLiteral("siparis.fr3"));
    if (!QFileInfo::exists(design))
        return;
    const QByteArray bytes = ReadFromStream(S, true);
    // The record is built from a bare pointer that carries no length, so this check must come
    // first. A shorter block is ignored without an error; extra bytes at the end are accepted.
    if (bytes.size() < kMendilSiparis.size)
        return;
    const TMendilSiparisRecord R(bytes.constData());

    QString sql;
    if (firebirdForms()) {
        sql = MendilSiparisSelectFirebird(R);
    } else {
        // A table variable lives only within its batch, so DECLARE, INSERT and SELECT are sent as
        // one text.
        QStringList batch = MendilSiparisDeclareSQL();
        MendilSiparisInsertSQL(QStringLiteral("@Mendil"), batch, R);
        batch << QStringLiteral("Select * from @Mendil");
        sql = batch.join(QStringLiteral("\r\n"));
    }
    // The report and its query belong to the module and not to this call, so the lock is held
    // until the PDF is written. It is released on a throw too.
    QMutexLocker lock(&connectionLock());
    report->LoadFromFile(design);
    SetQuerySQL(QStringLiteral("siparisQ"), sql);

    // Both names come from the terminal: each stays one plain name inside its folder.
    const QString folder = FExeDir + QStringLiteral("Siparisler/") + CleanFileName(R.text("SIPARISDIZINI"));
    // mkpath also creates Siparisler itself when needed and succeeds when the folder already
    // exists.
    if (!QDir().mkpath(folder))
        throw Error(QStringLiteral("%1 klasörü oluşturulamadı.").arg(folder));
    // A firm name cleaned to ABC gives ABC_05_03_2024 on 5 March 2024. A second order of that firm
    // on the same day gets the same base, hence UniqueFilePath below.
    const QString base = CleanFileName(R.text("FIRMAADI")) + QLatin1Char('_')
        + FormatDateTimePattern(QStringLiteral("dd_mm_yyyy"), QDateTime::currentDateTime());
    if (!report->PrepareReport())
        throw Error(
            QStringLiteral("Sipariş raporu hazırlanamadı: %1").arg(report->Errors().join(QStringLiteral("; "))));
    report->ExportToPdf(UniqueFilePath(folder, base, QStringLiteral(".PDF")));
}

} // namespace vz
