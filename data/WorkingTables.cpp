/*
 * Describes the working tables as column lists in a builder chosen per server, renders CREATE
 * texts from them, and on Firebird creates whichever objects the system catalogue does not show. A
 * builder gets its name and fields first; CreateTableSQL then renders the statement and Text hands
 * it out. The two statement lists have fixed positions that EnsureFirebird picks by index, so
 * reordering one means changing the other. EnsureFirebird works only through two callables, one
 * that counts and one that executes, and its Connection overload supplies both.
 */
#include "data/WorkingTables.h"

#include "data/db/Connection.h"
#include "data/db/Query.h"

#include <QRegularExpression>

namespace vz::workingtables {

namespace {

// The trigger numbers only rows inserted with a NULL ID; an ID given by the INSERT is kept. The
// unquoted generator name is folded to upper case by Firebird, which is why EnsureFirebird looks
// for GEN_TERVO_ID in the catalogue.
const QString kTrigger
    = QStringLiteral(" CREATE TRIGGER TERVOTABLE_ID FOR TERVOTABLE \r\n ACTIVE BEFORE INSERT POSITION "
                     "0 \r\n AS \r\n BEGIN \r\n   if (NEW.ID is NULL) then NEW.ID = "
                     "GEN_ID(gen_TERVO_id, 1); \r\n END;\r\n");

// Serves the label list only: the queue STOKLAR has no ID column and so needs neither generator
// nor trigger.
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
    // Every column of this table shares the same flags; only the last argument varies, being true
    // for the ftAutoInc column ID alone.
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

// Firebird gives five texts: 0 and 1 the tables, 2 the generator, 3 its start value, 4 the
// trigger. SQL Server gives just the first two.
QStringList CreateStatements(bool firebird)
{
    std::unique_ptr<TBaseTable> t = Builder(firebird);
    QStringList out;
    t->CreateTableSQL(true);
    out << t->Text();
    // The same builder is renamed and rendered again, so the copy has exactly the columns of the
    // sale's table and a column added in Builder reaches both.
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

// On Firebird the flag changes nothing. On SQL Server, true gives the five columns STOKID,
// BIRIMID, ADET, FIYAT and KDV, while false gives BIRIMID alone.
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
    // The loop takes references because the elements of an initializer list are const and a
    // unique_ptr cannot be copied. The queue comes first, giving text 0, and the list gives text
    // 1.
    for (const std::unique_ptr<TBaseTable>& t : { LabelQueueBuilder(true, true), LabelListBuilder(true) }) {
        t->CreateTableSQL(true);
        out << t->Text();
    }
    out << QStringLiteral("CREATE GENERATOR gen_ETIKET_id") << QStringLiteral("SET GENERATOR gen_ETIKET_id TO 0")
        << kLabelTrigger;
    return out;
}

std::unique_ptr<TBaseTable> CashBoxBuilder(bool firebird)
{
    std::unique_ptr<TBaseTable> t = newBuilder(firebird);
    t->SetTableName(kCashBoxTable);
    t->SetTempTable(true);
    TBaseFieldList& f = t->FieldList();
    f.AddField(QStringLiteral("ID"), ftAutoInc, fkData, 0, 0, QString(), true, true, true);
    f.AddField(QStringLiteral("KASA"), ftInteger, fkData, 64, 0, QStringLiteral("0"), false, false);
    f.AddField(QStringLiteral("ISLEM"), ftInteger, fkData, 64, 0, QStringLiteral("0"), false, false);
    // Rendered here already, unlike in Builder and the label builders, so a caller can read Text
    // at once.
    t->CreateTableSQL(true);
    return t;
}

std::unique_ptr<TBaseTable> ReaderTableBuilder(bool firebird)
{
    std::unique_ptr<TBaseTable> t = newBuilder(firebird);
    t->SetTableName(kReaderTable);
    t->SetTempTable(true);
    TBaseFieldList& f = t->FieldList();
    f.AddField(QStringLiteral("MODULID"), ftString, fkData, 64, 0, QString(), true, true);
    f.AddField(QStringLiteral("STOKID"), ftInteger, fkData, 0, 0, QString(), true, true);
    f.AddField(QStringLiteral("DATA"), ftBlob, fkData, 0, 0, QString(), true, true);
    // False here, where the tables with an ID column pass true: this one has no ftAutoInc column.
    t->CreateTableSQL(false);
    return t;
}

// These names also appear in Builder, with the same text lengths (40 for MODELI, 64 for RENK and
// BEDEN). Keep the two in step, or a value that fits the open sale may not fit the held line.
const QList<HeldLineColumn>& HeldLineColumns()
{
    static const QList<HeldLineColumn> columns = {
        { "ISKONTO", "DOUBLE PRECISION", "FLOAT" },
        { "MODELI", "VARCHAR(40)", "VARCHAR(40)" },
        { "RENKID", "INTEGER", "INT" },
        { "RENK", "VARCHAR(64)", "VARCHAR(64)" },
        { "BEDENID", "INTEGER", "INT" },
        { "BEDEN", "VARCHAR(64)", "VARCHAR(64)" },
    };
    return columns;
}

// Safe to repeat: an object that is present costs one count and no statement. Each statement must
// have taken effect when exec returns, since a later trigger refers to the table and generator
// made before it.
void EnsureFirebird(
    const std::function<int(const QString& sql)>& count, const std::function<void(const QString& sql)>& exec)
{
    // A shared file's tables are only ever created, never recreated: a drop cut by a kill breaks the file,
    // and a table made anew under another till's open window stops that window.
    static const QRegularExpression recreate(
        QStringLiteral("^\\s*ReCreate\\b"), QRegularExpression::CaseInsensitiveOption);
    // Only a leading ReCreate is replaced, in any letter case, so "ReCreate X" becomes "Create X"
    // and a text without it passes unchanged. The copy is needed because replace edits the string
    // in place.
    const auto createOnly = [](const QString& sql) { return QString(sql).replace(recreate, QStringLiteral("Create")); };
    // The name goes into the literal unescaped and is compared by case, so it must be the
    // upper-case catalogue spelling and hold no quote.
    const auto listed = [](const char* catalogue, const char* column, const QString& name) {
        return QStringLiteral("SELECT COUNT(*) AS N FROM ") + QLatin1String(catalogue) + QStringLiteral(" WHERE ")
            + QLatin1String(column) + QStringLiteral(" = '") + name + QLatin1Char('\'');
    };
    const auto relation = [&listed](const QString& name) { return listed("RDB$RELATIONS", "RDB$RELATION_NAME", name); };
    const auto generator
        = [&listed](const QString& name) { return listed("RDB$GENERATORS", "RDB$GENERATOR_NAME", name); };
    const auto trigger = [&listed](const QString& name) { return listed("RDB$TRIGGERS", "RDB$TRIGGER_NAME", name); };
    // The entries at index 3, which set the generators to 0, are left out below: a new Firebird
    // generator starts at 0 anyway, and resetting one in use would hand out its numbers again.
    const QStringList sale = CreateStatements(true);
    const QStringList labels = LabelCreateStatements();
    struct Object
    {
        QString present; // counts 1 or more when there is nothing to make
        QString sql;
        bool optional = false; // its failure stops nothing
    };
    // In this order: a trigger needs its table and generator.
    QList<Object> objects = {
        { relation(kTable), createOnly(sale.at(0)) },
        { relation(kTempTable), createOnly(sale.at(1)) },
        { generator(QStringLiteral("GEN_TERVO_ID")), sale.at(2) },
        { trigger(QStringLiteral("TERVOTABLE_ID")), sale.at(4) },
        { relation(kLabelQueue), createOnly(labels.at(0)) },
        { relation(kLabelList), createOnly(labels.at(1)) },
        { generator(QStringLiteral("GEN_ETIKET_ID")), labels.at(2) },
        { trigger(QStringLiteral("ETIKETSTOK_ID")), labels.at(4) },
        { relation(kCashBoxTable), createOnly(CashBoxBuilder(true)->Text()) },
        { relation(kReaderTable), createOnly(ReaderTableBuilder(true)->Text()) },
    };
    // The held lines' table belongs to the catalogue; only a column it lacks is added here.
    for (const HeldLineColumn& c : HeldLineColumns()) {
        const QString name = QLatin1String(c.Name);
        // RDB$DATABASE holds one row, so the count is 0 or 1. Without the held lines' table the
        // first condition holds and gives 1, so no ALTER is tried; with the table but no RENK
        // column both conditions fail, giving 0, and the column is added.
        objects.append({ QStringLiteral("SELECT COUNT(*) AS N FROM RDB$DATABASE WHERE NOT EXISTS (SELECT 1 FROM "
                                        "RDB$RELATIONS WHERE RDB$RELATION_NAME = '")
                + kHeldLines
                + QStringLiteral("') OR EXISTS (SELECT 1 FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = '")
                + kHeldLines + QStringLiteral("' AND RDB$FIELD_NAME = '") + name + QStringLiteral("')"),
            QStringLiteral("ALTER TABLE ") + kHeldLines + QStringLiteral(" ADD ") + name + QLatin1Char(' ')
                + QLatin1String(c.FirebirdType),
            true });
    }
    for (const Object& o : objects) {
        // Queries afresh on each call, so the second call in the handler sees what another program
        // has created since the first.
        const auto missing = [&count, &o] { return count(o.present) == 0; };
        if (!missing())
            continue;
        try {
            exec(o.sql);
        } catch (...) {
            // An optional column skips the second count and the loop goes on. A required object
            // that is still absent rethrows the original error, and the objects after it are not
            // attempted. Errors from the first count lie outside the try and propagate even for an
            // optional column.
            if (!o.optional && missing())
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
            // An empty result counts as 0, which the caller takes as missing.
            const int n = q.Eof() ? 0 : q.Fields(0).AsInteger();
            // Closed before returning, so the probe's cursor is no longer open when the CREATE or
            // ALTER runs on the same connection.
            q.Close();
            return n;
        },
        [&conn](const QString& sql) { conn.ExecSQL(sql); });
}

} // namespace vz::workingtables
