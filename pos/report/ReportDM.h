#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

class QWidget;

namespace db {
class Connection;
class Query;
} // namespace db

namespace report {
class TReport;
class ReportQuery;
} // namespace report

namespace pos {

// A report data module made per use: the report buttons, the exchange, some till commands and the
// customer pick list create one, give it a connection and the till's ids, have it load, show or
// design one design, and free it.
class TvzReportDM : public QObject
{
    Q_OBJECT

public:
    explicit TvzReportDM(QObject* owner = nullptr);
    ~TvzReportDM() override;

    // The reports' default database; set by the creator before use.
    void setDefaultConnection(db::Connection* connection);
    db::Connection* defaultConnection() const { return fDefConn; }

    // Loads the design `FN` as named (no extension added), registers the script functions and sets
    // the variables DEPO, KASA, PERSONEL, BANKA and CARIID. A missing file shows the error box and
    // answers false.
    bool loadReport(const QString& FN);
    // loadReport, then prepare and preview.
    void showReport(const QString& FN);
    // The designer on an empty report with the five variables set.
    void designReport();
    // The detailed customer statement "Rapor/Hesap Ekstresi Detay.fr3" of the program folder.
    void showDetayEkstre(int CID, const QDateTime& T1, const QDateTime& T2);
    void SetQueryParam(const QString& qName, const QString& paramName, const QVariant& paramValue);
    void AddVariableToReport(const QString& paramName, const QVariant& paramValue);

    QVariant GetDBValue(const QString& SQL, db::Query* Q = nullptr);
    void QueryLoadAllRecords(report::ReportQuery* Q);
    void CalcCariHesapDetay(report::ReportQuery* Q);

    void openQ(const QString& SQL, db::Query* Qry = nullptr);
    void closeQ(db::Query* Q);
    std::unique_ptr<db::Query> CreateQ();
    void querySQL(db::Query* Q, const QString& SQL);

    // The designer's "Aç": asks for a design file and loads it with the script functions.
    bool frxDesigner1LoadReport(report::TReport& RP);

    // Where the module shows its errors: the till's error box (instruction, text). Without one,
    // the suite's task dialog with a "Kapat" button.
    std::function<void(const QString& inst, const QString& text)> OnError;
    // Shows the prepared report; without one, the preview window. The designer likewise.
    std::function<void(report::TReport&)> OnPreview;
    std::function<void(TvzReportDM&)> OnDesign;
    // The folder holding "Rapor"; the program's folder when empty.
    QString FExeDir;

    std::unique_ptr<report::TReport> report;
    std::unique_ptr<db::Query> tempQ;
    int FDepoID = -1;
    int FKasaID = -1;
    int FBankaID = -1;
    int FCariID = -1;
    int FPersonelID = -1;

private:
    void registerFunctions(report::TReport& rp);
    void setIdVariables();
    void error(const QString& inst, const QString& text);
    void preview();
    void prepareAndPreview();

    db::Connection* fDefConn = nullptr;
};

} // namespace pos
