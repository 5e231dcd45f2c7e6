/*
 * Drops and creates the secondary indexes named in two fixed lists. Each list walk hands its
 * entries to a per-index method, and CheckIndex itself goes through DropIndex before creating, so
 * an index that already exists is rebuilt. FIndexNames, when set, stands in for one system-table
 * query per index and has to follow each drop and each creation.
 */
#include "schema/Indexes.h"

#include "schema/FireBirdTables.h"

#include "data/db/Query.h"

namespace schema {

QString indexLookupSql(const QString& ixName)
{
    QString quoted = ixName;
    // A quote in the name is doubled so that it cannot end the literal: A'B is looked up as
    // 'A''B'.
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    return QStringLiteral("SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME  = '") + quoted + QLatin1Char('\'');
}

QString createIndexSql(const QString& ixName, const QString& tblName, const QString& fld)
{
    return QStringLiteral("Create Index ") + ixName + QStringLiteral(" ON ") + tblName + QLatin1Char('(') + fld
        + QLatin1Char(')');
}

void TFBTablolarDatabase::DropIndexes(db::Connection& Conn)
{
    for (const IndexEntry& entry : kDropList)
        DropIndex(Conn, QString::fromLatin1(entry.name), FTablePrefix + QString::fromLatin1(entry.table),
            QString::fromLatin1(entry.fields));
}

void TFBTablolarDatabase::CreateIndex(db::Connection& Conn)
{
    for (const IndexEntry& entry : kIndexList)
        CheckIndex(Conn, FTablePrefix + QString::fromLatin1(entry.name),
            FTablePrefix + QString::fromLatin1(entry.table), QString::fromLatin1(entry.fields));
}

void TFireBirdTables::DropIndex(
    db::Connection& Conn, const QString& ixName, const QString& tblName, const QString& /*fld*/)
{
    // A drop never fails outwards: an index that cannot be dropped stays and the walk goes on.
    try {
        DoMessage(tblName + QStringLiteral(" Tablosu İçin ") + ixName + QStringLiteral(" Siliniyor..."));
        bool exists = false;
        if (FIndexNames) {
            exists = FIndexNames->contains(ixName);
        } else {
            db::Query query(&Conn);
            query.Open(indexLookupSql(ixName));
            exists = query.Fields(0).AsInteger() > 0;
            query.Close();
        }
        if (exists) {
            Conn.ExecSQL(QStringLiteral("Drop Index ") + ixName);
            // Reached only after the drop succeeded; a refused drop jumps to the catch and the
            // name stays in the set.
            if (FIndexNames)
                FIndexNames->remove(ixName);
        }
    } catch (...) {
    }
}

void TFireBirdTables::CheckIndex(
    db::Connection& Conn, const QString& ixName, const QString& tblName, const QString& fld)
{
    DoMessage(tblName + QStringLiteral(" Tablosu İçin ") + ixName + QStringLiteral(" İndexi Kontrol Ediliyor..."));
    DropIndex(Conn, ixName, tblName, fld);
    // Not guarded like the drop: a refused CREATE raises to the caller, and the name is then not
    // added to the set.
    Conn.ExecSQL(createIndexSql(ixName, tblName, fld));
    if (FIndexNames)
        FIndexNames->insert(ixName.toUpper());
}

} // namespace schema
