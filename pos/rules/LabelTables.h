#pragma once

#include "backoffice/VeskoraDataMod.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

namespace report {
class TReport;
}

namespace vz {

class TvzUniversalDataMod;

// Every row of `sql` on the module's connection, read through the module's own port when it has one.
TSqlRows ReadRows(TvzUniversalDataMod& dm, const QString& sql);

// The most labels one print queues.
constexpr qint64 kMaxLabelsAtOnce = 10000;

// Reads a label count typed in the "Adet" box or a row's "Adet" cell: an empty text is 1 label, else a
// whole number from 1 to kMaxLabelsAtOnce. Answers why it is refused, in Turkish, or an empty text.
QString ReadLabelCount(const QString& text, int& count);
// Raises vz::Error with a Turkish message when `total` labels are more than one print queues.
void CheckLabelTotal(qint64 total);

// The label window's two work tables on the back office's database: ETIKETSTOK (the list) and
// STOKLAR (one row per label, read by the label design's "stokQ" query). On Firebird they are the
// global temporary tables the setup step and the structure check made: the window only empties its own
// connection's rows, so any number of tills print labels at once. On SQL Server they are the
// connection's own "#" tables, made when the window opens.
class TLabelTables
{
public:
    TLabelTables(TvzUniversalDataMod& dm, bool firebird);
    ~TLabelTables();

    // SQL Server: creates both tables. Firebird: empties this connection's rows of both, changing no
    // structure; a database without them is reported in Turkish.
    void CreateWorkTables();
    // SQL Server: drops both tables; Firebird: empties this connection's rows. A failing statement does
    // not stop the others.
    void DropWorkTables();

    QString ListName() const; // "#ETIKETSTOK" on SQL Server
    QString LabelsName() const; // "#STOKLAR" on SQL Server
    bool Firebird() const { return FFirebird; }

    // Appends the item unit to the list with `count` labels; answers false (and adds nothing) when
    // the look-up finds no such unit.
    bool AddStockRow(int unitKey, int stockKey, int count);
    // "Seçilenleri Temizle" (ticked rows only) and "Hepsini Temizle".
    void ClearList(bool tickedOnly);
    // The grid's two editable cells, posted at once.
    void SetTicked(int id, bool ticked);
    void SetCount(int id, int count);
    TSqlRows ListRows();

    // One STOKLAR row per label, in list order; answers the number of labels.
    int FillLabelTable();
    // Only the label queue STOKLAR (on Firebird: emptied of this connection's rows); the bulk stock
    // window's queue also carries its stock columns.
    void CreateLabelQueue(bool withStockColumns);
    // Replaces the rows of STOKLAR by one row per entry of `units`.
    void FillLabelRows(const QList<int>& units);

private:
    void clearOwnRows(const QStringList& tables);

    TvzUniversalDataMod& FDM;
    bool FFirebird;
    bool FStockColumns = false;
};

// What the label windows need around printing: the error box of the till and a plain message box.
struct TLabelPrintHooks
{
    std::function<void(const QString& headline, const QString& text)> ErrorBox;
    std::function<void(const QString& text)> Message;
    // Where the prepared labels go instead of the printer (a PDF file in the tests; the preview).
    std::function<void(report::TReport&)> Output;
};

// Loads a design (".fr3" added to a name without extension) into `report`. A missing file is
// reported in the error box when a name was given; a file that cannot be read as a design is
// reported with its reason. Answers whether the design was loaded.
bool LoadLabelDesign(report::TReport& report, const QString& name, const TLabelPrintHooks& hooks);

// Loads the design, binds its "stokQ" to the module's connection, fills the label rows with `fill`,
// prepares and prints on `printer`. Every failure is shown; answers whether labels were printed.
bool PrintLabels(report::TReport& report, TvzUniversalDataMod& dm, const QString& design, const QString& printer,
    const std::function<void()>& fill, const TLabelPrintHooks& hooks);

} // namespace vz
