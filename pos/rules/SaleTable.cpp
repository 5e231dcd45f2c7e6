/*
 * Holds the open sale's lines in memory and mirrors them in a database table whose rows belong to
 * one connection. CreateTables comes first, because its final Reload fills the memory copy and
 * records which connection generation the rows belong to. After that, Append, Post, PostComputed
 * and Delete address rows by the key the table gave them, while callers address lines by position.
 * EnsureStored and Clear compare the recorded generation with the current one to tell whether the
 * rows still exist, and FStoredEmpty spares a delete that would find nothing.
 */
#include "SaleTable.h"

#include "TillDb.h"
#include "data/WorkingTables.h"
#include "schema/Procedures.h"

namespace vz {

namespace {

const QString& kTable = workingtables::kTable;
const QString& kTempTable = workingtables::kTempTable;

// The columns after ID, in the table's order.
const char* const kColumns[] = { "STOKID", "BIRIMID", "CINSI", "BIRIMADI", "KDV", "KDVTUTARI", "MIKTARI", "FIYATI",
    "KDVDAHILFIYATI", "NETFIYATI", "TUTARI", "KDVDAHILTUTARI", "DEPOADET", "CARPAN", "ISKONTO", "MODELI", "RENKID",
    "RENK", "BEDENID", "BEDEN" };

// A missing column or a NULL reads as 0, so a caller that must tell NULL from 0 has to test the
// value itself, as Reload does for ISKONTO. The number passes through double, so the long double
// holds no more than double precision.
long double num(const QVariantMap& row, const char* column)
{
    return row.value(QLatin1String(column)).toDouble();
}

} // namespace

TSaleTable::TSaleTable(TTillDb& db, bool firebird)
    : FDb(db)
    , FFirebird(firebird)
{
}

QString TSaleTable::TableName() const
{
    return FFirebird ? kTable : QLatin1Char('#') + kTable;
}

QString TSaleTable::TempTableName() const
{
    return FFirebird ? kTempTable : QLatin1Char('#') + kTempTable;
}

QStringList TSaleTable::CreateStatements(bool firebird)
{
    return workingtables::CreateStatements(firebird);
}

// The table names are spelled out here and in ClearStored instead of coming from TableName, so a
// renamed table has to be changed in these places as well.
QStringList TSaleTable::DropStatements(bool firebird)
{
    // Firebird's working tables stay for every later start: only this connection's rows go.
    if (firebird)
        return { QStringLiteral("DELETE FROM TERVOTABLE"), QStringLiteral("DELETE FROM TERVOTEMPTABLE") };
    // SQL Server keeps "#" tables in tempdb, so the lookup has to name that database; the test
    // lets the drop pass quietly when the table is not there.
    return { QStringLiteral("IF OBJECT_ID('tempdb..#TERVOTABLE') IS NOT NULL DROP TABLE #TERVOTABLE"),
        QStringLiteral("IF OBJECT_ID('tempdb..#TERVOTEMPTABLE') IS NOT NULL DROP TABLE #TERVOTEMPTABLE") };
}

void TSaleTable::CreateTables()
{
    const QStringList statements = CreateStatements(FFirebird);
    // On SQL Server exactly the first two statements are run, so the list must hold at least two
    // and their order matters.
    if (!FFirebird) {
        FDb.execScript(statements.at(0));
        FDb.execScript(statements.at(1));
        FLines.clear();
        Reload();
        return;
    }
    // The setup step and the structure check make them; a database that still lacks them gets them here,
    // and the postings' totals procedures with them.
    const auto count = [this](const QString& sql) {
        // The query has to name its result column N; no row at all counts as 0.
        const QList<QVariantMap> rows = FDb.rows(sql);
        return rows.isEmpty() ? 0 : rows.first().value(QStringLiteral("N")).toInt();
    };
    const auto exec = [this](const QString& sql) { FDb.execScript(sql); };
    workingtables::EnsureFirebird(count, exec);
    schema::procedures::EnsureTotals(count, exec);
    for (const QString& sql : DropStatements(true))
        FDb.execScript(sql);
    FLines.clear();
    // Besides reading the lines, this sets FGeneration and FStoredEmpty, so both are known before
    // the first line is added.
    Reload();
}

void TSaleTable::DropTables(const std::function<void(const QString&)>& log)
{
    for (const QString& sql : DropStatements(FFirebird)) {
        try {
            FDb.execScript(sql);
        } catch (const std::exception& e) {
            if (log)
                log(QStringLiteral("Çalışma tablosu silinemedi (") + sql + QStringLiteral("): ")
                    + QString::fromUtf8(e.what()));
        } catch (...) {
            if (log)
                log(QStringLiteral("Çalışma tablosu silinemedi (") + sql + QStringLiteral(")"));
        }
    }
    FLines.clear();
}

void TSaleTable::Reload()
{
    // Both are reset before the query. If it throws, no old lines remain in memory and the table
    // counts as possibly filled, so a later Clear on the same connection still sends its
    // statement.
    FLines.clear();
    FStoredEmpty = false;
    const QList<QVariantMap> rows
        = FDb.rows(QStringLiteral("SELECT * FROM ") + TableName() + QStringLiteral(" ORDER BY ID"));
    for (const QVariantMap& row : rows) {
        TSaleLine l;
        l.ID = row.value(QStringLiteral("ID")).toLongLong();
        l.STOKID = row.value(QStringLiteral("STOKID")).toInt();
        l.BIRIMID = row.value(QStringLiteral("BIRIMID")).toInt();
        l.CINSI = row.value(QStringLiteral("CINSI")).toString();
        l.BIRIMADI = row.value(QStringLiteral("BIRIMADI")).toString();
        l.KDV = row.value(QStringLiteral("KDV")).toInt();
        l.KDVTUTARI = num(row, "KDVTUTARI");
        l.MIKTARI = num(row, "MIKTARI");
        l.FIYATI = num(row, "FIYATI");
        l.KDVDAHILFIYATI = num(row, "KDVDAHILFIYATI");
        l.NETFIYATI = num(row, "NETFIYATI");
        l.TUTARI = num(row, "TUTARI");
        l.KDVDAHILTUTARI = num(row, "KDVDAHILTUTARI");
        l.DEPOADET = num(row, "DEPOADET");
        l.CARPAN = num(row, "CARPAN");
        // NULL means no discount was entered and 0 is an entered value; values() writes the NULL
        // back, so the difference survives a reload.
        l.HasIskonto = !row.value(QStringLiteral("ISKONTO")).isNull();
        l.ISKONTO = num(row, "ISKONTO");
        l.MODELI = row.value(QStringLiteral("MODELI")).toString();
        l.RENKID = row.value(QStringLiteral("RENKID")).toInt();
        l.RENK = row.value(QStringLiteral("RENK")).toString();
        l.BEDENID = row.value(QStringLiteral("BEDENID")).toInt();
        l.BEDEN = row.value(QStringLiteral("BEDEN")).toString();
        FLines.append(l);
    }
    FStoredEmpty = FLines.isEmpty();
    FGeneration = FDb.connectionGeneration();
}

// The map's keys must match kColumns, since insert and Post build their placeholders from that
// list.
QVariantMap TSaleTable::values(const TSaleLine& l) const
{
    auto d = [](long double v) { return QVariant(static_cast<double>(v)); };
    QVariantMap m;
    m.insert(QStringLiteral("STOKID"), l.STOKID);
    m.insert(QStringLiteral("BIRIMID"), l.BIRIMID);
    // Texts are cut for the stored row only: a CINSI of 70 characters is stored as 64, while the
    // line in memory keeps all 70 until the next Reload.
    m.insert(QStringLiteral("CINSI"), l.CINSI.left(64));
    m.insert(QStringLiteral("BIRIMADI"), l.BIRIMADI.left(16));
    m.insert(QStringLiteral("KDV"), l.KDV);
    m.insert(QStringLiteral("KDVTUTARI"), d(l.KDVTUTARI));
    m.insert(QStringLiteral("MIKTARI"), d(l.MIKTARI));
    m.insert(QStringLiteral("FIYATI"), d(l.FIYATI));
    m.insert(QStringLiteral("KDVDAHILFIYATI"), d(l.KDVDAHILFIYATI));
    m.insert(QStringLiteral("NETFIYATI"), d(l.NETFIYATI));
    m.insert(QStringLiteral("TUTARI"), d(l.TUTARI));
    m.insert(QStringLiteral("KDVDAHILTUTARI"), d(l.KDVDAHILTUTARI));
    m.insert(QStringLiteral("DEPOADET"), d(l.DEPOADET));
    m.insert(QStringLiteral("CARPAN"), d(l.CARPAN));
    // A null QVariant typed as double binds as NULL and still tells the driver the column's type.
    m.insert(QStringLiteral("ISKONTO"), l.HasIskonto ? d(l.ISKONTO) : QVariant(QMetaType::fromType<double>()));
    m.insert(QStringLiteral("MODELI"), l.MODELI.left(40));
    m.insert(QStringLiteral("RENKID"), l.RENKID);
    m.insert(QStringLiteral("RENK"), l.RENK.left(64));
    m.insert(QStringLiteral("BEDENID"), l.BEDENID);
    m.insert(QStringLiteral("BEDEN"), l.BEDEN.left(64));
    return m;
}

qint64 TSaleTable::insert(const TSaleLine& line)
{
    QStringList names, marks;
    for (const char* c : kColumns) {
        names << QLatin1String(c);
        marks << QLatin1Char(':') + QLatin1String(c);
    }
    const QString valueList = QStringLiteral(" VALUES (") + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
    // The key comes from the table: the trigger's generator on Firebird, the identity on SQL Server.
    const QString returning = FFirebird ? QStringLiteral(" RETURNING ID") : QString();
    const QString output = FFirebird ? QString() : QStringLiteral(" OUTPUT INSERTED.ID");
    // The insert runs as a query because it answers the new key. SQL Server wants OUTPUT before
    // VALUES, Firebird wants RETURNING at the end, so one of the two texts is always empty.
    const QList<QVariantMap> ids = FDb.rows(QStringLiteral("INSERT INTO ") + TableName() + QStringLiteral(" (")
            + names.join(QStringLiteral(", ")) + QLatin1Char(')') + output + valueList + returning,
        values(line));
    return ids.isEmpty() ? 0 : ids.first().value(QStringLiteral("ID")).toLongLong();
}

void TSaleTable::Append(TSaleLine& line)
{
    // Lowered before the insert, so a failure can at worst cost one needless delete later; the
    // other order could let Clear skip rows that exist.
    FStoredEmpty = false;
    line.ID = insert(line);
    FLines.append(line);
}

void TSaleTable::EnsureStored()
{
    const quint64 generation = FDb.connectionGeneration();
    // Generation 0 means nothing has tied the lines to a connection yet, so the current one is
    // adopted and nothing is written.
    if (FGeneration == 0 || generation == FGeneration) {
        FGeneration = generation;
        return;
    }
    if (FLines.isEmpty()) {
        FGeneration = generation;
        FStoredEmpty = true;
        return;
    }
    // The new keys go into a copy. With FGeneration 3 and the connection at 4, a failure on the
    // second of three lines rolls back the first, and FLines and FGeneration stay as they were, so
    // the next call starts over.
    TSaleLines lines = FLines;
    FDb.begin();
    try {
        for (TSaleLine& l : lines)
            l.ID = insert(l);
        FDb.commit();
    } catch (...) {
        FDb.rollback();
        throw;
    }
    FLines = lines;
    FGeneration = generation;
    FStoredEmpty = false;
}

// The caller has already changed the line in memory; this only carries it to the table. The index
// must be valid.
void TSaleTable::Post(int index)
{
    const TSaleLine& l = FLines.at(index);
    QStringList sets;
    for (const char* c : kColumns)
        sets << QLatin1String(c) + QStringLiteral(" = :") + QLatin1String(c);
    QVariantMap params = values(l);
    params.insert(QStringLiteral("ID"), l.ID);
    FDb.exec(QStringLiteral("UPDATE ") + TableName() + QStringLiteral(" SET ") + sets.join(QStringLiteral(", "))
            + QStringLiteral(" WHERE ID = :ID"),
        params);
}

void TSaleTable::PostComputed(const TSaleLines& before, int skip)
{
    const QString sql = QStringLiteral("UPDATE ") + TableName()
        + QStringLiteral(" SET NETFIYATI = :NETFIYATI, KDVTUTARI = :KDVTUTARI, KDVDAHILTUTARI = :KDVDAHILTUTARI "
                         "WHERE ID = :ID");
    for (int i = 0; i < FLines.size(); ++i) {
        const TSaleLine& l = FLines.at(i);
        if (i == skip)
            continue;
        // Values are compared exactly, without tolerance. A line beyond the end of `before`, or
        // with another ID at its position, is written regardless: with 2 lines before and 3 now,
        // the third always is, unless it is `skip`.
        if (i < before.size() && before.at(i).ID == l.ID && before.at(i).NETFIYATI == l.NETFIYATI
            && before.at(i).KDVTUTARI == l.KDVTUTARI && before.at(i).KDVDAHILTUTARI == l.KDVDAHILTUTARI)
            continue;
        FDb.exec(sql,
            { { QStringLiteral("NETFIYATI"), static_cast<double>(l.NETFIYATI) },
                { QStringLiteral("KDVTUTARI"), static_cast<double>(l.KDVTUTARI) },
                { QStringLiteral("KDVDAHILTUTARI"), static_cast<double>(l.KDVDAHILTUTARI) },
                { QStringLiteral("ID"), l.ID } });
    }
}

void TSaleTable::Delete(int index)
{
    // The table goes first, so a failed delete leaves the line in memory. Afterwards later lines
    // move down one: deleting index 1 of four turns the old index 2 into 1.
    FDb.exec(QStringLiteral("DELETE FROM ") + TableName() + QStringLiteral(" WHERE ID = :ID"),
        { { QStringLiteral("ID"), FLines.at(index).ID } });
    FLines.remove(index);
}

void TSaleTable::Clear()
{
    const quint64 generation = FDb.connectionGeneration();
    // Rows of a connection that is gone are gone with it.
    if (FGeneration != 0 && generation != FGeneration) {
        FGeneration = generation;
        FStoredEmpty = true;
    }
    // After a ClearStored only the memory copy is left to empty. If the statement throws, the
    // lines stay.
    if (!FStoredEmpty)
        ClearStored();
    FLines.clear();
}

void TSaleTable::ClearStored()
{
    FDb.execScript(FFirebird ? QStringLiteral("DELETE FROM TERVOTABLE") : QStringLiteral("TRUNCATE TABLE #TERVOTABLE"));
    // Set once the statement has run, not at the commit, which is why a rollback must be followed
    // by StoredRowsBack.
    FStoredEmpty = true;
}

int TSaleTable::TextLength(const QString& column)
{
    // A separate flag marks the read, so an empty answer is not asked for again.
    if (!FTextLengthsRead) {
        FTextLengths = FDb.textLengths(TableName());
        FTextLengthsRead = true;
    }
    // QString's toUpper ignores the locale, so "cinsi" becomes "CINSI" on a Turkish system too.
    return FTextLengths.value(column.toUpper());
}

// Price and discount play no part in the match, so of two lines differing only in those the
// earlier one is found.
int TSaleTable::FindLine(int birimID, int stokID, int bedenID, int renkID) const
{
    for (int i = 0; i < FLines.size(); ++i) {
        const TSaleLine& l = FLines.at(i);
        if (l.BIRIMID == birimID && l.STOKID == stokID && l.BEDENID == bedenID && l.RENKID == renkID)
            return i;
    }
    return -1;
}

} // namespace vz
