#include "SaleTable.h"

#include "TillDb.h"
#include "data/TableModel.h"

#include <QRegularExpression>
#include <memory>

namespace vz {

namespace {

const QString kTable = QStringLiteral("TERVOTABLE");
const QString kTempTable = QStringLiteral("TERVOTEMPTABLE");
const QString kTrigger
    = QStringLiteral(" CREATE TRIGGER TERVOTABLE_ID FOR TERVOTABLE \r\n ACTIVE BEFORE INSERT POSITION "
                     "0 \r\n AS \r\n BEGIN \r\n   if (NEW.ID is NULL) then NEW.ID = "
                     "GEN_ID(gen_TERVO_id, 1); \r\n END;\r\n");

// The columns after ID, in the table's order.
const char* const kColumns[] = { "STOKID", "BIRIMID", "CINSI", "BIRIMADI", "KDV", "KDVTUTARI", "MIKTARI", "FIYATI",
    "KDVDAHILFIYATI", "NETFIYATI", "TUTARI", "KDVDAHILTUTARI", "DEPOADET", "CARPAN", "ISKONTO", "MODELI", "RENKID",
    "RENK", "BEDENID", "BEDEN" };

std::unique_ptr<TBaseTable> workingTable(bool firebird)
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
    std::unique_ptr<TBaseTable> t = workingTable(firebird);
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

QStringList TSaleTable::DropStatements(bool firebird)
{
    // Firebird's working tables stay for every later start: only this connection's rows go.
    if (firebird)
        return { QStringLiteral("DELETE FROM TERVOTABLE"), QStringLiteral("DELETE FROM TERVOTEMPTABLE") };
    return { QStringLiteral("IF OBJECT_ID('tempdb..#TERVOTABLE') IS NOT NULL DROP TABLE #TERVOTABLE"),
        QStringLiteral("IF OBJECT_ID('tempdb..#TERVOTEMPTABLE') IS NOT NULL DROP TABLE #TERVOTEMPTABLE") };
}

void TSaleTable::CreateTables()
{
    const QStringList statements = CreateStatements(FFirebird);
    if (!FFirebird) {
        FDb.execScript(statements.at(0));
        FDb.execScript(statements.at(1));
        FLines.clear();
        Reload();
        return;
    }
    // On the shared file the tables, their generator and trigger are made once, when missing, and never
    // dropped: DDL cut by a kill or run while another program holds the tables breaks the database. A
    // global temporary table keeps each connection's rows apart, so a start only empties its own.
    static const QRegularExpression recreate(
        QStringLiteral("^\\s*ReCreate\\b"), QRegularExpression::CaseInsensitiveOption);
    const QString create = QStringLiteral("Create");
    const auto missing = [this](const QString& catalogue, const QString& column, const QString& name) {
        const QList<QVariantMap> rows = FDb.rows(QStringLiteral("SELECT COUNT(*) AS N FROM ") + catalogue
            + QStringLiteral(" WHERE ") + column + QStringLiteral(" = '") + name + QLatin1Char('\''));
        return rows.isEmpty() || rows.first().value(QStringLiteral("N")).toInt() == 0;
    };
    const auto ensure = [&](const QString& catalogue, const QString& column, const QString& name, const QString& sql) {
        if (!missing(catalogue, column, name))
            return;
        try {
            FDb.execScript(sql);
        } catch (const std::exception&) {
            // Another till made it at the same moment.
            if (missing(catalogue, column, name))
                throw;
        }
    };
    ensure(QStringLiteral("RDB$RELATIONS"), QStringLiteral("RDB$RELATION_NAME"), kTable,
        QString(statements.at(0)).replace(recreate, create));
    ensure(QStringLiteral("RDB$RELATIONS"), QStringLiteral("RDB$RELATION_NAME"), kTempTable,
        QString(statements.at(1)).replace(recreate, create));
    ensure(QStringLiteral("RDB$GENERATORS"), QStringLiteral("RDB$GENERATOR_NAME"), QStringLiteral("GEN_TERVO_ID"),
        statements.at(2));
    ensure(QStringLiteral("RDB$TRIGGERS"), QStringLiteral("RDB$TRIGGER_NAME"), QStringLiteral("TERVOTABLE_ID"),
        statements.at(4));
    for (const QString& sql : DropStatements(true))
        FDb.execScript(sql);
    FLines.clear();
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
    FLines.clear();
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
        l.HasIskonto = !row.value(QStringLiteral("ISKONTO")).isNull();
        l.ISKONTO = num(row, "ISKONTO");
        l.MODELI = row.value(QStringLiteral("MODELI")).toString();
        l.RENKID = row.value(QStringLiteral("RENKID")).toInt();
        l.RENK = row.value(QStringLiteral("RENK")).toString();
        l.BEDENID = row.value(QStringLiteral("BEDENID")).toInt();
        l.BEDEN = row.value(QStringLiteral("BEDEN")).toString();
        FLines.append(l);
    }
}

QVariantMap TSaleTable::values(const TSaleLine& l) const
{
    auto d = [](long double v) { return QVariant(static_cast<double>(v)); };
    QVariantMap m;
    m.insert(QStringLiteral("STOKID"), l.STOKID);
    m.insert(QStringLiteral("BIRIMID"), l.BIRIMID);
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
    m.insert(QStringLiteral("ISKONTO"), l.HasIskonto ? d(l.ISKONTO) : QVariant(QMetaType::fromType<double>()));
    m.insert(QStringLiteral("MODELI"), l.MODELI.left(40));
    m.insert(QStringLiteral("RENKID"), l.RENKID);
    m.insert(QStringLiteral("RENK"), l.RENK.left(64));
    m.insert(QStringLiteral("BEDENID"), l.BEDENID);
    m.insert(QStringLiteral("BEDEN"), l.BEDEN.left(64));
    return m;
}

void TSaleTable::Append(TSaleLine& line)
{
    QStringList names, marks;
    for (const char* c : kColumns) {
        names << QLatin1String(c);
        marks << QLatin1Char(':') + QLatin1String(c);
    }
    const QString valueList = QStringLiteral(" VALUES (") + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
    QVariantMap params = values(line);
    // The key comes from the table: the trigger's generator on Firebird, the identity on SQL Server.
    const QString returning = FFirebird ? QStringLiteral(" RETURNING ID") : QString();
    const QString output = FFirebird ? QString() : QStringLiteral(" OUTPUT INSERTED.ID");
    const QList<QVariantMap> ids = FDb.rows(QStringLiteral("INSERT INTO ") + TableName() + QStringLiteral(" (")
            + names.join(QStringLiteral(", ")) + QLatin1Char(')') + output + valueList + returning,
        params);
    line.ID = ids.isEmpty() ? 0 : ids.first().value(QStringLiteral("ID")).toLongLong();
    FLines.append(line);
}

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
        + QStringLiteral(" SET NETFIYATI = :NETFIYATI, KDVTUTARI = :KDVTUTARI WHERE ID = :ID");
    for (int i = 0; i < FLines.size(); ++i) {
        const TSaleLine& l = FLines.at(i);
        if (i == skip)
            continue;
        if (i < before.size() && before.at(i).ID == l.ID && before.at(i).NETFIYATI == l.NETFIYATI
            && before.at(i).KDVTUTARI == l.KDVTUTARI)
            continue;
        FDb.exec(sql,
            { { QStringLiteral("NETFIYATI"), static_cast<double>(l.NETFIYATI) },
                { QStringLiteral("KDVTUTARI"), static_cast<double>(l.KDVTUTARI) }, { QStringLiteral("ID"), l.ID } });
    }
}

void TSaleTable::Delete(int index)
{
    FDb.exec(QStringLiteral("DELETE FROM ") + TableName() + QStringLiteral(" WHERE ID = :ID"),
        { { QStringLiteral("ID"), FLines.at(index).ID } });
    FLines.remove(index);
}

void TSaleTable::Clear()
{
    FDb.execScript(FFirebird ? QStringLiteral("DELETE FROM TERVOTABLE") : QStringLiteral("TRUNCATE TABLE #TERVOTABLE"));
    FLines.clear();
}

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
