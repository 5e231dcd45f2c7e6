#include "data/WorkingTables.h"

#include "data/db/Connection.h"
#include "data/db/Query.h"

#include <QRegularExpression>

namespace vz::workingtables {

namespace {

const QString kTrigger
    = QStringLiteral(" CREATE TRIGGER TERVOTABLE_ID FOR TERVOTABLE \r\n ACTIVE BEFORE INSERT POSITION "
                     "0 \r\n AS \r\n BEGIN \r\n   if (NEW.ID is NULL) then NEW.ID = "
                     "GEN_ID(gen_TERVO_id, 1); \r\n END;\r\n");

} // namespace

std::unique_ptr<TBaseTable> Builder(bool firebird)
{
    std::unique_ptr<TBaseTable> t;
    if (firebird)
        t = std::make_unique<TFireBirdTable>();
    else
        t = std::make_unique<TMSSQLTable>();
    t->SetTableName(kTable);
    t->SetTempTable(true);
    TBaseFieldList& f = t->FieldList();
    auto add = [&f](const char* name, TFieldType type, int size) {
        f.AddField(QLatin1String(name), type, fkData, size, 8, QString(), true, true, type == ftAutoInc);
    };
    add("ID", ftAutoInc, 0);
    add("STOKID", ftInteger, 0);
    add("BIRIMID", ftInteger, 0);
    add("CINSI", ftString, 64);
    add("BIRIMADI", ftString, 16);
    add("KDV", ftInteger, 0);
    for (const char* name : { "KDVTUTARI", "MIKTARI", "FIYATI", "KDVDAHILFIYATI", "NETFIYATI", "TUTARI",
             "KDVDAHILTUTARI", "DEPOADET", "CARPAN", "ISKONTO" })
        add(name, ftFloat, 0);
    add("MODELI", ftString, 40);
    add("RENKID", ftInteger, 0);
    add("RENK", ftString, 64);
    add("BEDENID", ftInteger, 0);
    add("BEDEN", ftString, 64);
    return t;
}

QStringList CreateStatements(bool firebird)
{
    std::unique_ptr<TBaseTable> t = Builder(firebird);
    QStringList out;
    t->CreateTableSQL(true);
    out << t->Text();
    t->SetTableName(kTempTable);
    t->CreateTableSQL(true);
    out << t->Text();
    if (firebird) {
        out << QStringLiteral("CREATE GENERATOR gen_TERVO_id") << QStringLiteral("SET GENERATOR gen_TERVO_id TO 0")
            << kTrigger;
    }
    return out;
}

void EnsureFirebird(
    const std::function<int(const QString& sql)>& count, const std::function<void(const QString& sql)>& exec)
{
    // A shared file's tables are only ever created, never recreated: a drop cut by a kill breaks the file.
    static const QRegularExpression recreate(
        QStringLiteral("^\\s*ReCreate\\b"), QRegularExpression::CaseInsensitiveOption);
    const QStringList statements = CreateStatements(true);
    const auto missing = [&count](const QString& catalogue, const QString& column, const QString& name) {
        return count(QStringLiteral("SELECT COUNT(*) AS N FROM ") + catalogue + QStringLiteral(" WHERE ") + column
                   + QStringLiteral(" = '") + name + QLatin1Char('\''))
            == 0;
    };
    const auto ensure = [&](const QString& catalogue, const QString& column, const QString& name, const QString& sql) {
        if (!missing(catalogue, column, name))
            return;
        try {
            exec(sql);
        } catch (...) {
            if (missing(catalogue, column, name))
                throw;
        }
    };
    const QString create = QStringLiteral("Create");
    ensure(QStringLiteral("RDB$RELATIONS"), QStringLiteral("RDB$RELATION_NAME"), kTable,
        QString(statements.at(0)).replace(recreate, create));
    ensure(QStringLiteral("RDB$RELATIONS"), QStringLiteral("RDB$RELATION_NAME"), kTempTable,
        QString(statements.at(1)).replace(recreate, create));
    ensure(QStringLiteral("RDB$GENERATORS"), QStringLiteral("RDB$GENERATOR_NAME"), QStringLiteral("GEN_TERVO_ID"),
        statements.at(2));
    ensure(QStringLiteral("RDB$TRIGGERS"), QStringLiteral("RDB$TRIGGER_NAME"), QStringLiteral("TERVOTABLE_ID"),
        statements.at(4));
}

void EnsureFirebird(db::Connection& conn)
{
    EnsureFirebird(
        [&conn](const QString& sql) {
            db::Query q(&conn);
            q.Open(sql);
            const int n = q.Eof() ? 0 : q.Fields(0).AsInteger();
            q.Close();
            return n;
        },
        [&conn](const QString& sql) { conn.ExecSQL(sql); });
}

} // namespace vz::workingtables
