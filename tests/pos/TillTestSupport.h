#pragma once

#include "backoffice/LindovaDM.h"
#include "data/db/Connection.h"
#include "support/lindova/LindovaTestSupport.h"

#include <QStringList>
#include <QVariantMap>
#include <memory>

// The first column of the first row of a statement, as a number.
qint64 CountOf(db::Connection& conn, const QString& sql);
// Every two-line cash sale the till closed is posted whole: `sales` documents with their two lines and
// barcode, one collection each of the same amount, no document number, collection number or barcode
// twice, no reservation left behind.
void ExpectWholeSales(db::Connection& conn, qint64 sales);
// The tables a cash sale writes keys into, each keyed by its generator "<table>_GEN".
QStringList SaleKeyTables();
// Every one of those generators is at or past its table's highest key: no committed key is handed out again.
void ExpectGeneratorsPastKeys(db::Connection& conn);

// The small edition as the till meets it: a copy of the setup step's database in a program folder,
// and the small edition's module connected to it. Items, customers and alternative barcodes are put
// into the catalogue's own tables.
struct FbTill
{
    explicit FbTill(const QByteArray& extraSettings = QByteArray());
    ~FbTill();

    // Adds an item (stock card `kartNo`) with one unit (card kartNo + 1000): price as stored (with VAT
    // when kdvDahil), the second price group 10 percent dearer, `depo` in stock.
    void addItem(int kartNo, const QString& barcode, const QString& name, const QString& unit, double price, int kdv,
        bool kdvDahil, double depo, double carpan = 1, double satisIndirim = 0);
    // An alternative barcode of the item `kartNo` in a colour and a size.
    void addAlternative(
        const QString& barcode, int kartNo, int renkID, const QString& renk, int bedenID, const QString& beden);
    // Lets go of the file: the module and the fixture's own connection are closed (conn() opens it again).
    void closeConnections();
    // A connection of the fixture's own on the database (each statement committed), opened on first use.
    db::Connection& conn();
    // Runs a statement on that connection.
    void exec(const QString& sql, const QVariantMap& params = {});
    // The rows of the working table as the database holds them.
    QList<QVariantMap> storedLines();
    // The module's connection is out of every transaction and its lock free for another thread (the SQL
    // queue, the sender): what the till did is committed and nothing waits behind it.
    static bool connectionFree(vz::TvzUniversalDataMod* module);
    // The deletion log: "personel/kind/amount" per row.
    QStringList deleteLog();
    QString logText() const;
    QString databasePath() const { return place.folder.file(QStringLiteral("VESKORA.FDB")); }

    LindovaFolder place;
    TempFolder& folder = place.folder;
    vz::TLindovaDM* dm = nullptr; // freed by the fixture unless taken

private:
    std::unique_ptr<db::Connection> FConn;
};
