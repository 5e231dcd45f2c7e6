#pragma once

#include <QObject>
#include <QString>
#include <memory>

namespace db {
class Connection;
class Query;
} // namespace db

namespace vz {

// The till's local SQLite file (VESKORA.DB beside the program): opened and brought up to its catalogue
// for one question, then closed.
class TsqliteDM : public QObject
{
    Q_OBJECT

public:
    explicit TsqliteDM(QObject* owner = nullptr);
    ~TsqliteDM() override;

    // Opens the file, creating it when missing, and completes its tables; errors of that check are
    // ignored so the question can still be asked.
    void ConnectToDB(const QString& DBName);
    // Rows of TBLPRINTER.
    int DizaynCount();
    // Depot and cash box of staff member PID (1 and 1 without a rights row); answers whether a row was found.
    bool ReadDepoKasa(int PID, int& DepoID, int& KasaID);
    // Makes sure staff member ID has a rights row.
    void CheckPersonelYetki(int ID, const QString& Adi);
    void DataModuleDestroy();

    std::unique_ptr<db::Connection> conn;
    std::unique_ptr<db::Query> tempQ;
};

} // namespace vz
