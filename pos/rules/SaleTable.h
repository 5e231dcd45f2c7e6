#pragma once

#include "SaleTotals.h"

#include <QHash>
#include <QStringList>
#include <functional>

namespace vz {

class TTillDb;

// The working sale tables TERVOTABLE (the lines of the open sale) and TERVOTEMPTABLE (a copy for
// report printing): Firebird global temporary tables with a generator and trigger for the small
// edition, connection-scoped "#" tables on SQL Server. The lines are kept in memory as the table's
// client copy; every change is written through to the table.
class TSaleTable
{
public:
    TSaleTable(TTillDb& db, bool firebird);

    bool Firebird() const { return FFirebird; }
    // "TERVOTABLE" or "#TERVOTABLE".
    QString TableName() const;
    QString TempTableName() const;

    // The texts that create and drop the tables, in the order they run.
    static QStringList CreateStatements(bool firebird);
    static QStringList DropStatements(bool firebird);

    // Errors propagate: a till without its tables cannot sell.
    void CreateTables();
    // Never throws: a table that cannot be dropped is reported through `log` and the rest still go.
    void DropTables(const std::function<void(const QString&)>& log);

    // Reads the table again (the dataset's reopen).
    void Reload();
    const TSaleLines& Lines() const { return FLines; }
    TSaleLines& Lines() { return FLines; }
    int Count() const { return FLines.size(); }

    // Inserts a new line; its ID comes from the table.
    void Append(TSaleLine& line);
    // Writes every column of the line at `index`.
    void Post(int index);
    // Writes NETFIYATI, KDVTUTARI and KDVDAHILTUTARI of lines whose values differ from `before` (the recalculation),
    // except the line `skip`, which the caller writes whole.
    void PostComputed(const TSaleLines& before, int skip = -1);
    void Delete(int index);
    // Empties the table ("DELETE FROM" on Firebird, "TRUNCATE TABLE" on SQL Server); writes nothing
    // when the stored table is already known to be empty.
    void Clear();
    // Empties the stored table and keeps the lines in memory: a closing drops the working rows in the
    // transaction that posts the sale, and the screen keeps showing the sale until it is finished.
    void ClearStored();
    // The transaction that emptied the stored table was rolled back: its rows are there again.
    void StoredRowsBack() { FStoredEmpty = false; }
    bool StoredEmpty() const { return FStoredEmpty; }
    // The rows are kept per connection: when the connection was made anew since they were stored (a
    // commit the engine refused, a lost connection), the lines held here are written to the table again.
    // Call outside a transaction. Errors propagate and leave the lines as they are, to be written later.
    void EnsureStored();
    // The lines as they were before a step whose transaction went with its connection; EnsureStored
    // writes them again.
    void Restore(const TSaleLines& lines) { FLines = lines; }

    // The declared length of a text column of the table (0 when unknown), read once from the database.
    int TextLength(const QString& column);

    // Index of the first line of that unit, item, size and colour, or -1.
    int FindLine(int birimID, int stokID, int bedenID, int renkID) const;

private:
    QVariantMap values(const TSaleLine& line) const;
    // Inserts one row and answers its key.
    qint64 insert(const TSaleLine& line);

    TTillDb& FDb;
    bool FFirebird;
    TSaleLines FLines;
    // The connection the stored rows belong to (0: not known yet).
    quint64 FGeneration = 0;
    // Known to hold no row of this connection (after Clear or ClearStored, until a line is added).
    bool FStoredEmpty = false;
    QHash<QString, int> FTextLengths;
    bool FTextLengthsRead = false;
};

} // namespace vz
