/*
 * Finds index slots whose build was never finished and gets the engine to clear them by touching
 * one row and rolling back. The marks are found by reading raw pages of the database file, but the
 * list of pages to read comes from SQL on the open connection. For each marked table a statement
 * is composed from the catalogue and run through the engine's C interface, in a transaction
 * separate from the Qt connection's. A mutex-guarded set of file paths, kept for the life of the
 * process, limits this to one pass per file.
 */
#include "data/db/IndexBuilds.h"

#include "data/db/Firebird.h"
#include "data/db/SqlText.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <QtEndian>

#include <ibase.h>

namespace db {

namespace {

// The engine's on-disk structure 12 (Firebird 3): every page starts with a 16-byte header whose first byte is
// the page's type; the header page carries the page size and the structure's version after it; an index root
// page carries its relation's number, the count of slots and then 12-byte slots (root page or high word of the
// building transaction, its low word, description offset, key count, flags).
constexpr int kPageHeader = 16;
constexpr quint8 kHeaderPageType = 1;
constexpr quint8 kRootPageType = 6;
// The stored version has its top bit set beside the number, so 12 is read from the file as 0x800C.
constexpr quint16 kOds12 = 0x8000 | 12;
constexpr int kSlot = 12;
constexpr quint8 kInProgress = 4;

// A value of the column type `type` (the engine's type number) that any column of it takes, or empty.
QString plainValue(int type)
{
    switch (type) {
    case 7:
    case 8:
    case 9:
    case 10:
    case 16:
    case 27:
        return QStringLiteral("0");
    case 14:
    case 37:
    case 40:
    case 261:
        return QStringLiteral("''");
    case 12:
        return QStringLiteral("CURRENT_DATE");
    case 13:
        return QStringLiteral("CURRENT_TIME");
    case 35:
        return QStringLiteral("CURRENT_TIMESTAMP");
    case 23:
        return QStringLiteral("FALSE");
    // An empty answer makes indexWalkingRowChange give up rather than leave out a required column.
    default:
        return {};
    }
}

} // namespace

QString runAndUndo(unsigned int handle, const QString& sql)
{
    static const char tpb[]
        = { isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version, isc_tpb_nowait };
    ISC_STATUS_ARRAY status = {};
    isc_db_handle db = handle;
    isc_tr_handle tr = 0;
    const QByteArray text = sql.toUtf8();
    // If the start fails, the statement is skipped and tr stays 0, so status still holds the error
    // of the call that failed.
    if (isc_start_transaction(status, &tr, 1, &db, short(sizeof tpb), tpb) == 0
        && isc_dsql_execute_immediate(status, &db, &tr, 0, text.constData(), SQL_DIALECT_V6, nullptr) == 0) {
        isc_rollback_transaction(status, &tr);
        return {};
    }
    // The text is taken before the rollback below, which gets a status array of its own so that it
    // cannot overwrite the error.
    const QString failure = firebirdStatusText(status);
    if (tr) {
        ISC_STATUS_ARRAY ignored = {};
        isc_rollback_transaction(ignored, &tr);
    }
    // An empty answer means success to the caller, so a failure without text must still return
    // something.
    return failure.isEmpty() ? QStringLiteral("?") : failure;
}

QString indexWalkingRowChange(const QSqlDatabase& db, const QString& table)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT FIRST 1 1 FROM %1").arg(quotedIdentifier(table))))
        return {};
    const bool hasRow = q.next();
    q.finish();
    // The null flag and the default can each sit on the column or on its domain, so both are
    // checked. A NOT NULL domain with a default on the column gives 0, and the column is left out
    // of the INSERT.
    q.prepare(
        QStringLiteral("SELECT TRIM(RF.RDB$FIELD_NAME), F.RDB$FIELD_TYPE, "
                       "  IIF(COALESCE(RF.RDB$NULL_FLAG, F.RDB$NULL_FLAG, 0) = 1 AND RF.RDB$DEFAULT_SOURCE IS NULL "
                       "      AND F.RDB$DEFAULT_SOURCE IS NULL, 1, 0) "
                       "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                       "WHERE RF.RDB$RELATION_NAME = ? AND F.RDB$COMPUTED_BLR IS NULL ORDER BY RF.RDB$FIELD_POSITION"));
    q.addBindValue(table);
    if (!q.exec())
        return {};
    QStringList names;
    QStringList values;
    QString first;
    while (q.next()) {
        const QString name = q.value(0).toString();
        if (first.isEmpty())
            first = name;
        if (q.value(2).toInt() != 1)
            continue;
        const QString value = plainValue(q.value(1).toInt());
        if (value.isEmpty())
            return {};
        names << quotedIdentifier(name);
        values << value;
    }
    q.finish();
    if (first.isEmpty())
        return {};
    // Both %2 marks take the same column: table T with first column A gives UPDATE T SET A = A
    // ROWS 1, with the names quoted.
    if (hasRow)
        return QStringLiteral("UPDATE %1 SET %2 = %2 ROWS 1").arg(quotedIdentifier(table), quotedIdentifier(first));
    if (names.isEmpty())
        return QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quotedIdentifier(table));
    // Required columns A of type 8 and B of type 37 give (A,B) VALUES (0,'').
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(quotedIdentifier(table), names.join(QLatin1Char(',')), values.join(QLatin1Char(',')));
}

QList<IndexRoot> indexRoots(const QSqlDatabase& db)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    QList<IndexRoot> roots;
    if (!q.exec(QStringLiteral(
            "SELECT TRIM(R.RDB$RELATION_NAME), R.RDB$RELATION_ID, P.RDB$PAGE_NUMBER FROM RDB$PAGES P "
            "JOIN RDB$RELATIONS R ON R.RDB$RELATION_ID = P.RDB$RELATION_ID "
            "WHERE P.RDB$PAGE_TYPE = 6 AND COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0 AND R.RDB$VIEW_BLR IS NULL")))
        return roots;
    while (q.next())
        roots.append({ q.value(0).toString(), quint16(q.value(1).toUInt()), q.value(2).toUInt() });
    return roots;
}

QStringList tablesWithIndexBuildMarks(const QString& path, const QList<IndexRoot>& roots)
{
    QFile file(path);
    if (roots.isEmpty() || !file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray header = file.read(kPageHeader + 4);
    if (header.size() < kPageHeader + 4 || quint8(header.at(0)) != kHeaderPageType)
        return {};
    const int pageSize = qFromLittleEndian<quint16>(header.constData() + kPageHeader);
    const quint16 ods = qFromLittleEndian<quint16>(header.constData() + kPageHeader + 2);
    // The last test admits powers of two only: 8192 & 8191 is 0, while 12288 & 12287 is 8192 and
    // is refused.
    if (ods != kOds12 || pageSize < 1024 || pageSize > 32768 || (pageSize & (pageSize - 1)) != 0)
        return {};
    QStringList marked;
    for (const IndexRoot& root : roots) {
        // Page 0 is the header page, never an index root. The offset needs 64 bits: page 300000 of
        // 16384 bytes starts beyond 4 GB.
        if (root.page == 0 || !file.seek(qint64(root.page) * pageSize))
            continue;
        const QByteArray page = file.read(pageSize);
        // The page must name its own number and the expected relation, since it may have changed
        // use after the roots were listed.
        if (page.size() != pageSize || quint8(page.at(0)) != kRootPageType
            || qFromLittleEndian<quint32>(page.constData() + 12) != root.page
            || qFromLittleEndian<quint16>(page.constData() + kPageHeader) != root.relationId)
            continue;
        const int count = qFromLittleEndian<quint16>(page.constData() + kPageHeader + 2);
        // Keeps the slot loop inside the buffer: a page of 8192 bytes holds at most 681 slots, as
        // 20 + 681 * 12 is exactly 8192.
        if (kPageHeader + 4 + count * kSlot > pageSize)
            continue;
        for (int i = 0; i < count; ++i) {
            const char* slot = page.constData() + kPageHeader + 4 + i * kSlot;
            // The flags are the slot's last byte; for slot 2, which starts at 44, that is byte 55.
            // One marked slot is enough, so a table is listed once.
            if (quint8(slot[11]) & kInProgress) {
                marked << root.table;
                break;
            }
        }
    }
    return marked;
}

QStringList settleIndexBuildMarks(const QSqlDatabase& db, unsigned int handle, const QString& path)
{
    static QMutex mutex;
    static QSet<QString> looked;
    // The canonical path makes links to one file share an entry; it is empty when the file does
    // not exist here, and then nothing is done.
    const QString key = QFileInfo(path).canonicalFilePath();
    {
        QMutexLocker lock(&mutex);
        if (handle == 0 || key.isEmpty() || looked.contains(key))
            return {};
        // Entered before the work starts, so a second thread returns at once instead of repeating
        // it, and a failed pass is not tried again in this process. A call with handle 0 returns
        // earlier and does not use up the pass.
        looked.insert(key);
    }
    const QList<IndexRoot> roots = indexRoots(db);
    QStringList changed;
    for (const QString& table : tablesWithIndexBuildMarks(path, roots)) {
        const QString sql = indexWalkingRowChange(db, table);
        const QString failure
            = sql.isEmpty() ? QStringLiteral("satır değişikliği kurulamadı") : runAndUndo(handle, sql);
        // A failure is only logged, and the loop goes on to the next table.
        if (failure.isEmpty()) {
            changed << table;
            qWarning("%s tablosunda yarıda kalmış bir indeks yapımının izi bulundu; motorun kaldırması için bir satır "
                     "değiştirilip geri alındı (%s).",
                qUtf8Printable(table), qUtf8Printable(path));
        } else {
            qWarning("%s tablosunda yarıda kalmış bir indeks yapımının izi temizlenemedi (%s): %s",
                qUtf8Printable(table), qUtf8Printable(path), qUtf8Printable(failure));
        }
    }
    return changed;
}

} // namespace db
