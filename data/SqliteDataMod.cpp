/*
 * Opens the till's local SQLite file and answers small questions from it about printer designs and
 * staff rights. ConnectToDB has to run first; after that the methods share the single query tempQ,
 * so each closes it before and after its own statement and they cannot be nested or run from two
 * threads.
 */
#include "data/SqliteDataMod.h"

#include "data/Error.h"
#include "data/LocalTablolarDatabase.h"
#include "data/db/Connection.h"
#include "data/db/Query.h"

#include <QFileInfo>

namespace vz {

// tempQ keeps a raw pointer to conn, so conn has to be created first and destroyed last; the
// member order in the class ensures both.
TsqliteDM::TsqliteDM(QObject* owner)
    : QObject(owner)
    , conn(std::make_unique<db::Connection>())
    , tempQ(std::make_unique<db::Query>(conn.get()))
{
}

TsqliteDM::~TsqliteDM()
{
    DataModuleDestroy();
}

void TsqliteDM::DataModuleDestroy()
{
    // The query is closed before the connection it runs on. The destructor calls this again after
    // an explicit call, so it must stay repeatable.
    if (tempQ)
        tempQ->Close();
    if (conn)
        conn->Close();
}

void TsqliteDM::ConnectToDB(const QString& DBName)
{
    if (conn->Connected())
        conn->Close();
    conn->SetParams({ QStringLiteral("DriverID=SQLite"), QStringLiteral("Database=") + DBName,
        QStringLiteral("OpenMode=CreateUTF16"), QStringLiteral("Collations=True"),
        QStringLiteral("StringFormat=Unicode") });
    // Has to be asked before Open(), which creates a missing file and would make the answer false
    // every time.
    const bool created = !QFileInfo::exists(DBName);
    conn->Open();
    // A new file keeps its texts as UTF-16; the engine allows the choice only before the first table.
    if (created)
        conn->ExecSQL(QStringLiteral("PRAGMA encoding = 'UTF-16'"));
    TSQLiteTable table;
    local::TSQLiteTables tables;
    try {
        std::unique_ptr<catalogue::Link> link = catalogue::linkOn(*conn);
        tables.CheckTables(*link, table);
    } catch (const Error&) {
    }
}

int TsqliteDM::DizaynCount()
{
    tempQ->Close();
    tempQ->Open(QStringLiteral("SELECT Count(*) AS SAYAC FROM TBLPRINTER"));
    const int count = tempQ->FieldByName(QStringLiteral("SAYAC")).AsInteger();
    tempQ->Close();
    tempQ->SetSQL(QString());
    return count;
}

bool TsqliteDM::ReadDepoKasa(int PID, int& DepoID, int& KasaID)
{
    // The defaults are set before the query, so both outputs hold 1 when no row is found.
    DepoID = 1;
    KasaID = 1;
    tempQ->Close();
    tempQ->Open(QStringLiteral("Select DEPOID, KASAID from TBLYETKILER Where PERSONELID = ") + QString::number(PID));
    const bool found = !tempQ->IsEmpty();
    if (found) {
        DepoID = tempQ->FieldByName(QStringLiteral("DEPOID")).AsInteger();
        KasaID = tempQ->FieldByName(QStringLiteral("KASAID")).AsInteger();
    }
    tempQ->Close();
    return found;
}

void TsqliteDM::CheckPersonelYetki(int ID, const QString& Adi)
{
    tempQ->Close();
    tempQ->Open(QStringLiteral("Select Count(*) AS SAYAC FROM TBLYETKILER WHERE PERSONELID = ") + QString::number(ID));
    // The insert runs only at a count of zero, so a repeated call adds no second row and leaves an
    // existing name as it is.
    if (tempQ->FieldByName(QStringLiteral("SAYAC")).AsInteger() <= 0) {
        tempQ->Close();
        tempQ->SetSQL(QStringLiteral("INSERT INTO TBLYETKILER(PERSONELID, PERSONELADI) VALUES(:PERSONELID, :ADI)"));
        tempQ->SetParam(QStringLiteral("PERSONELID"), ID);
        tempQ->SetParam(QStringLiteral("ADI"), Adi);
        tempQ->ExecSQL();
    }
    tempQ->Close();
    tempQ->SetSQL(QString());
}

} // namespace vz
