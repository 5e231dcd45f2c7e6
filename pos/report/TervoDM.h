#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QWidget;

namespace db {
class Connection;
class Query;
} // namespace db

namespace report {
class TReport;
}

namespace vz {
class TBaseReaderWriter;
}

namespace pos {

// The till's one report data module: created after a confirmed login and kept until the program
// ends. The till, the payment dialogs and the settings window load designs into its report, set
// variables, print, preview and design through it.
class TDM : public QObject
{
    Q_OBJECT

public:
    // `connection` is the till's back-office connection (the reports' default database);
    // `settings` gives [RAPOR] SILENTMODE (the program's settings when none is given).
    explicit TDM(db::Connection* connection, QObject* owner = nullptr, vz::TBaseReaderWriter* settings = nullptr);
    ~TDM() override;

    // ".fr3" is appended to a name without extension. A missing file empties the report and
    // answers false; an error while loading reaches the caller.
    bool LoadReport(const QString& FName);
    // Prepares the report again and shows the preview when that succeeds; answers whether it did.
    bool PreviewReport();
    void PreviewReportName(const QString& repName);
    // The designer on the report as it is now (the settings window's "Rapor Dizayn").
    void DesignReport(QWidget* parent = nullptr);

    void openQ(const QString& SQL, db::Query* Qry = nullptr);
    void closeQ(db::Query* Q);
    std::unique_ptr<db::Query> CreateQ();
    void querySQL(db::Query* Q, const QString& SQL);

    std::unique_ptr<report::TReport> report;
    db::Connection* fDefConn = nullptr;
    std::unique_ptr<db::Query> tempQ;
    // The driver id of the till's connection, set by the till window when it is first shown.
    QString FDriverName;
};

// The process's report data module; set while one exists.
extern TDM* DM;

} // namespace pos
