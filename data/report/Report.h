#pragma once

#include "data/report/PreparedReport.h"
#include "data/report/ReportDesign.h"

#include <QHash>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace db {
class Connection;
}

namespace report {

class TReport;

// The rows of one design query after it has opened. Rows may be changed in memory (the statement
// functions write their running balances here); nothing goes back to the database.
class ReportQuery
{
public:
    QString name;
    QStringList fields;
    QList<QVector<QVariant>> rows;
    int current = 0;
    bool active = false;
    bool fetchAll = true;

    int fieldIndex(const QString& field) const;
    // Raises vz::Error for an unknown field.
    QVariant value(int row, const QString& field) const;
    void setValue(int row, const QString& field, const QVariant& value);
};

// A function a window or a design gives the report's expressions.
using ScriptFunction = std::function<QVariant(TReport& report, const QVariantList& args)>;

// The report engine: one loaded design, its variables, queries and functions, preparing pages and
// handing them to a preview, a printer (by name) or a PDF file.
class TReport
{
public:
    TReport();
    ~TReport();
    TReport(const TReport&) = delete;
    TReport& operator=(const TReport&) = delete;

    // ---- Design ----
    // Loads a design file; raises vz::Error when it cannot be read or is not a design. The
    // design's variables become the report's variables (their values as written).
    void LoadFromFile(const QString& fileName);
    void LoadFromXml(const QByteArray& xml);
    // Raises vz::Error when the file cannot be written (the old file stays as it was).
    void SaveToFile(const QString& fileName);
    // An empty design, no variables, nothing prepared.
    void Clear();
    ReportDesign& Design() { return m_design; }
    const ReportDesign& Design() const { return m_design; }
    const QString& FileName() const { return m_fileName; }
    void SetFileName(const QString& fileName) { m_fileName = fileName; }

    // ---- Variables: values, never read as expressions ----
    void SetVariable(const QString& name, const QVariant& value);
    bool HasVariable(const QString& name) const;
    QVariant Variable(const QString& name) const;
    QStringList VariableNames() const;
    void ClearVariables();

    // ---- Queries ----
    // The database that queries run on.
    void SetDefaultConnection(db::Connection* connection) { m_connection = connection; }
    db::Connection* DefaultConnection() const { return m_connection; }
    bool HasQuery(const QString& name) const { return m_design.findQuery(name) != nullptr; }
    // Replaces the statement of a named query; answers false (and changes nothing) when there is none.
    bool SetQuerySQL(const QString& name, const QString& sql);
    QString QuerySQL(const QString& name) const;
    // Sets a query's parameter; answers false when the query or its parameter does not exist.
    bool SetQueryParam(const QString& query, const QString& param, const QVariant& value);
    QStringList QueryParamNames(const QString& query) const;
    // The open query of a prepared (or preparing) report; null when it is not open.
    ReportQuery* OpenQuery(const QString& name);

    // ---- Functions ----
    // `declaration` is "Function Name(...): Type" as the windows register it; the name is taken
    // from it. Answers false and keeps the existing one when a function of that name is known,
    // the design's own functions included.
    bool AddFunction(
        const QString& declaration, const QString& category, const QString& description, ScriptFunction handler);
    bool HasFunction(const QString& name) const;
    static QString FunctionNameOf(const QString& declaration);

    // ---- Preparing and output ----
    // Opens the queries and lays the bands out on pages. Answers false with Errors() filled when a
    // query, an expression or a function fails; the earlier result is dropped either way.
    bool PrepareReport();
    const QStringList& Errors() const { return m_errors; }
    const PreparedReport& Prepared() const { return m_prepared; }
    // Puts pages prepared earlier (a saved report opened again) in place of the prepared result.
    void SetPrepared(const PreparedReport& prepared) { m_prepared = prepared; }

    // Raises vz::Error when nothing is prepared or the file cannot be written.
    void ExportToPdf(const QString& fileName) const;
    // Prints the prepared pages on the printer of PrinterName() (empty or "Varsayılan": the
    // system's default). Raises vz::Error when there is no such printer or printing fails.
    // `margins`/`orientation`: the preview's page setup, put round each page.
    void Print(const QMarginsF& margins = {}, QPageLayout::Orientation orientation = QPageLayout::Portrait) const;
    void SetPrinterName(const QString& name) { m_printerName = name; }
    const QString& PrinterName() const { return m_printerName; }
    void SetShowPrintDialog(bool on) { m_showPrintDialog = on; }
    bool ShowPrintDialog() const { return m_showPrintDialog; }
    void SetSilentMode(bool on) { m_silent = on; }
    bool SilentMode() const { return m_silent; }

    // A design variable's text as a value: whole and decimal numbers ('.' as the point) and
    // dd.mm.yyyy [hh:nn[:ss]] dates become numbers and date-times, anything else stays text.
    static QVariant DesignValue(const QString& text);

    // Evaluates an expression against the report as it stands (variables, open queries, functions).
    QVariant Evaluate(const QString& expression);

private:
    class Context;
    friend class Context;
    struct Function
    {
        QString name;
        QString declaration;
        QString category;
        ScriptFunction handler;
    };

    void openQueries(Context& ctx);
    void layout(Context& ctx, int totalPages);

    ReportDesign m_design;
    QString m_fileName;
    // Upper-cased name -> (name as given, value)
    QHash<QString, QPair<QString, QVariant>> m_variables;
    QHash<QString, QHash<QString, QVariant>> m_paramValues; // query -> param -> value (upper-cased)
    QList<Function> m_functions;
    QHash<QString, ReportQuery> m_open; // upper-cased query name
    db::Connection* m_connection = nullptr;
    QStringList m_errors;
    PreparedReport m_prepared;
    QString m_printerName;
    bool m_showPrintDialog = false;
    bool m_silent = true;
};

} // namespace report
