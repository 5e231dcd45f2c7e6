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

const QString kLabelTrigger
    = QStringLiteral("CREATE TRIGGER ETIKETSTOK_ID FOR ETIKETSTOK \r\n ACTIVE BEFORE INSERT POSITION 0 \r\n AS \r\n "
                     "BEGIN \r\n   if (NEW.ID is NULL) then NEW.ID = GEN_ID(gen_ETIKET_id, 1); \r\n END");

std::unique_ptr<TBaseTable> newBuilder(bool firebird)
{
    if (firebird)
        return std::make_unique<TFireBirdTable>();
    return std::make_unique<TMSSQLTable>();
}

} // namespace

std::unique_ptr<TBaseTable> Builder(bool firebird)
{
    std::unique_ptr<TBaseTable> t = newBuilder(firebird);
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

std::unique_ptr<TBaseTable> LabelListBuilder(bool firebird)
{
    std::unique_ptr<TBaseTable> t = newBuilder(firebird);
    t->SetTableName(kLabelList);
    t->SetTempTable(true);
    TBaseFieldList& f = t->FieldList();
    f.AddField(QStringLiteral("ID"), ftAutoInc, fkData, 0, 0, QString(), true, true, true);
    f.AddField(QStringLiteral("EKLE"), ftSmallint, fkData, 0, 0, QStringLiteral("0"), true, true);
    f.AddField(QStringLiteral("BIRIMID"), ftInteger, fkData, 0, 0, QStringLiteral("0"), true, true);
    f.AddField(QStringLiteral("STOKID"), ftInteger, fkData, 0, 0, QStringLiteral("0"), true, true);
    for (const char* name : { "STOKKODU", "CINSI", "BIRIMADI", "BARKOD" })
        f.AddField(QLatin1String(name), ftString, fkData, 64, 0, QStringLiteral("0"), true, true);
    f.AddField(QStringLiteral("SATISFIYATI1"), ftSingle, fkData, 0, 0, QStringLiteral("0"), true, true);
    f.AddField(QStringLiteral("ADET"), ftInteger, fkData, 0, 0, QString(), true, true);
    return t;
}

std::unique_ptr<TBaseTable> LabelQueueBuilder(bool firebird, bool withStockColumns)
{
    std::unique_ptr<TBaseTable> t = newBuilder(firebird);
    t->SetTableName(kLabelQueue);
    t->SetTempTable(true);
    TBaseFieldList& f = t->FieldList();
    if (withStockColumns || firebird) {
        for (const char* name : { "STOKID", "BIRIMID" })
            f.AddField(QLatin1String(name), ftInteger, fkData, 0, 0, QStringLiteral("0"), false, false);
        for (const char* name : { "ADET", "FIYAT", "KDV" })
            f.AddField(QLatin1String(name), ftFloat, fkData, 0, 0, QStringLiteral("0"), false, false);
    } else {
        f.AddField(QStringLiteral("BIRIMID"), ftInteger, fkData, 0, 0, QStringLiteral("0"), true, true);
    }
    return t;
}

QStringList LabelCreateStatements()
{
    QStringList out;
    for (const std::unique_ptr<TBaseTable>& t : { LabelQueueBuilder(true, true), LabelListBuilder(true) }) {
        t->CreateTableSQL(true);
        out << t->Text();
    }
    out << QStringLiteral("CREATE GENERATOR gen_ETIKET_id") << QStringLiteral("SET GENERATOR gen_ETIKET_id TO 0")
        << kLabelTrigger;
    return out;
}

void EnsureFirebird(
    const std::function<int(const QString& sql)>& count, const std::function<void(const QString& sql)>& exec)
{
    // A shared file's tables are only ever created, never recreated: a drop cut by a kill breaks the file,
    // and a table made anew under another till's open window stops that window.
    static const QRegularExpression recreate(
        QStringLiteral("^\\s*ReCreate\\b"), QRegularExpression::CaseInsensitiveOption);
    const auto createOnly = [](const QString& sql) { return QString(sql).replace(recreate, QStringLiteral("Create")); };
    const QStringList sale = CreateStatements(true);
    const QStringList labels = LabelCreateStatements();
    struct Object
    {
        const char* catalogue;
        const char* column;
        QString name;
        QString sql;
    };
    const char* const relations = "RDB$RELATIONS";
    const char* const relation = "RDB$RELATION_NAME";
    const char* const generators = "RDB$GENERATORS";
    const char* const generator = "RDB$GENERATOR_NAME";
    const char* const triggers = "RDB$TRIGGERS";
    const char* const trigger = "RDB$TRIGGER_NAME";
    // In this order: a trigger needs its table and generator.
    const Object objects[] = {
        { relations, relation, kTable, createOnly(sale.at(0)) },
        { relations, relation, kTempTable, createOnly(sale.at(1)) },
        { generators, generator, QStringLiteral("GEN_TERVO_ID"), sale.at(2) },
        { triggers, trigger, QStringLiteral("TERVOTABLE_ID"), sale.at(4) },
        { relations, relation, kLabelQueue, createOnly(labels.at(0)) },
        { relations, relation, kLabelList, createOnly(labels.at(1)) },
        { generators, generator, QStringLiteral("GEN_ETIKET_ID"), labels.at(2) },
        { triggers, trigger, QStringLiteral("ETIKETSTOK_ID"), labels.at(4) },
    };
    for (const Object& o : objects) {
        const auto missing = [&count, &o] {
            return count(QStringLiteral("SELECT COUNT(*) AS N FROM ") + QLatin1String(o.catalogue)
                       + QStringLiteral(" WHERE ") + QLatin1String(o.column) + QStringLiteral(" = '") + o.name
                       + QLatin1Char('\''))
                == 0;
        };
        if (!missing())
            continue;
        try {
            exec(o.sql);
        } catch (...) {
            if (missing())
                throw;
        }
    }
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
