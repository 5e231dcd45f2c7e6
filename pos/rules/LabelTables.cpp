/*
 * Keeps a list of items to label and expands it into a queue with one row per label, which a
 * report design then prints. AddStockRow() fills the list, ticks and counts are changed by row ID,
 * and FillLabelTable() repeats each unit key by its count. The work tables are created on SQL
 * Server but only emptied on Firebird, so the create methods come before other use. PrintLabels()
 * loads the design, runs the caller's fill step and only then prepares the report, which has to
 * find the queue filled.
 */
#include "LabelTables.h"

#include "data/Error.h"
#include "data/Helpers.h"
#include "data/NumberFormat.h"
#include "data/TableModel.h"
#include "data/UniversalDataMod.h"
#include "data/WorkingTables.h"
#include "data/db/Connection.h"
#include "data/db/PreparedStatement.h"
#include "data/db/Query.h"
#include "data/report/Report.h"

#include <QFileInfo>
#include <QMutexLocker>

namespace vz {

namespace {

// The longest text the list's columns hold; the design reads the full texts from the item tables.
constexpr int kListTextSize = 64;

QString num(qint64 n)
{
    return QString::number(n);
}

} // namespace

TSqlRows ReadRows(TvzUniversalDataMod& dm, const QString& sql)
{
    if (auto* veskora = qobject_cast<TvzVeskoraDataMod*>(&dm))
        return veskora->OpenRows(sql);
    // The values are copied out row by row, so the result stays usable after the query is closed.
    std::unique_ptr<db::Query> q = dm.CreateQ();
    dm.openQ(sql, q.get());
    TSqlRows rows;
    rows.Columns = q->FieldNames();
    for (q->First(); !q->Eof(); q->Next()) {
        QVariantList row;
        for (int i = 0; i < q->FieldCount(); ++i)
            row << q->Fields(i).Value();
        rows.Rows << row;
    }
    dm.closeQ(q.get());
    return rows;
}

// Answers an empty string when the text is usable, otherwise the message to show, and writes count
// only on success. Blank text gives 1 and " 12 " gives 12, while "0", "-3" and "2.5" are refused.
QString ReadLabelCount(const QString& text, int& count)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        count = 1;
        return QString();
    }
    bool ok = false;
    const qint64 n = t.toLongLong(&ok);
    // A count of 0 or less would print nothing or be taken for a return; a count beyond one print's
    // bound is a barcode scanned into the box.
    if (!ok || n < 1 || n > kMaxLabelsAtOnce)
        return QStringLiteral("Etiket adedi \"%1\" geçersiz.\r\nAdet 1 ile %2 arasında bir tam sayı olmalıdır; "
                              "adedi düzeltip yeniden deneyin.")
            .arg(t, FormatFloat(QStringLiteral("#,#0"), kMaxLabelsAtOnce));
    count = int(n);
    return QString();
}

TLabelTables::TLabelTables(TvzUniversalDataMod& dm, bool firebird)
    : FDM(dm)
    , FFirebird(firebird)
{
}

TLabelTables::~TLabelTables() = default;

QString TLabelTables::ListName() const
{
    return workingtables::LabelListBuilder(FFirebird)->FullTableName();
}

QString TLabelTables::LabelsName() const
{
    return workingtables::LabelQueueBuilder(FFirebird, FStockColumns)->FullTableName();
}

void TLabelTables::CreateLabelQueue(bool withStockColumns)
{
    // Stored first, because LabelsName() depends on it, here and in later calls. FillLabelRows()
    // also uses it to decide whether its SQL Server insert has to name BIRIMID.
    FStockColumns = withStockColumns;
    if (FFirebird) {
        clearOwnRows({ LabelsName() });
        return;
    }
    std::unique_ptr<TBaseTable> t = workingtables::LabelQueueBuilder(false, withStockColumns);
    t->CreateTableSQL(true);
    FDM.ExecQuery(t->Text(), false);
}

void TLabelTables::CreateWorkTables()
{
    if (FFirebird) {
        clearOwnRows({ LabelsName(), ListName() });
        return;
    }
    CreateLabelQueue(false);
    std::unique_ptr<TBaseTable> t = workingtables::LabelListBuilder(false);
    t->CreateTableSQL(true);
    FDM.ExecQuery(t->Text(), false);
}

void TLabelTables::DropWorkTables()
{
    QStringList statements;
    // On Firebird the tables themselves stay and only their rows are deleted.
    if (FFirebird) {
        statements << QStringLiteral("DELETE FROM ") + LabelsName() << QStringLiteral("DELETE FROM ") + ListName();
    } else {
        TMSSQLTable t;
        statements << t.DropTableTextWithName(workingtables::kLabelList, true)
                   << t.DropTableTextWithName(workingtables::kLabelQueue, true);
    }
    // Each statement has its own try, so a failure on the first table does not keep the second
    // from being cleared.
    for (const QString& sql : statements) {
        try {
            FDM.ExecQuery(sql, false);
        } catch (const std::exception&) {
            // The rows of a connection that ends go with it; the next window empties whatever is left.
        }
    }
}

void TLabelTables::clearOwnRows(const QStringList& tables)
{
    for (const QString& table : tables) {
        try {
            FDM.ExecQuery(QStringLiteral("DELETE FROM ") + table, false);
        } catch (const Error& e) {
            // Rethrown with the table's name and advice for the cashier, the original error text
            // following on a new line. The first table that fails ends the loop.
            throw Error(QStringLiteral("Etiket tabloları kullanılamıyor (") + table
                + QStringLiteral("). Programı kapatıp yeniden açın; düzelmezse veritabanı yapısını kontrol ettirin.")
                + QStringLiteral("\r\n") + e.Message());
        }
    }
}

bool TLabelTables::AddStockRow(int unitKey, int stockKey, int count)
{
    // Only the first row found is used, and the keys stored are those of that row, not the
    // arguments. Texts and price are copied now, so the list row does not follow later changes to
    // the item.
    const TSqlRows found = ReadRows(FDM, FDM.FindTERVOStokSQL(unitKey, stockKey, 1));
    if (found.isEmpty())
        return false;
    // Cut before quoting, so the cut cannot remove the closing quote of the literal.
    auto text = [&found](const char* column) {
        return QuotedStr(found.value(0, QLatin1String(column)).toString().left(kListTextSize));
    };
    // The row starts unticked (EKLE 0), so ClearList(true) passes over it until SetTicked() marks
    // it.
    const QString sql = QStringLiteral("INSERT INTO ") + ListName()
        + QStringLiteral(" (EKLE, BIRIMID, STOKID, STOKKODU, CINSI, BIRIMADI, BARKOD, SATISFIYATI1, ADET) VALUES (0, ")
        + num(found.value(0, QStringLiteral("BIRIMKARTNO")).toLongLong()) + QStringLiteral(", ")
        + num(found.value(0, QStringLiteral("STOKKARTNO")).toLongLong()) + QStringLiteral(", ") + text("STOKKODU")
        + QStringLiteral(", ") + text("CINSI") + QStringLiteral(", ") + text("BIRIMADI") + QStringLiteral(", ")
        + text("BARKOD") + QStringLiteral(", ") + FloatToSQL(found.value(0, QStringLiteral("FIYATI")).toDouble())
        + QStringLiteral(", ") + num(count) + QStringLiteral(")");
    FDM.ExecQuery(sql, false);
    return true;
}

void TLabelTables::ClearList(bool tickedOnly)
{
    FDM.ExecQuery(
        QStringLiteral("DELETE FROM ") + ListName() + (tickedOnly ? QStringLiteral(" WHERE EKLE = 1") : QString()),
        false);
}

void TLabelTables::SetTicked(int id, bool ticked)
{
    FDM.ExecQuery(QStringLiteral("UPDATE ") + ListName() + QStringLiteral(" SET EKLE = ") + num(ticked ? 1 : 0)
            + QStringLiteral(" WHERE ID = ") + num(id),
        false);
}

void TLabelTables::SetCount(int id, int count)
{
    FDM.ExecQuery(QStringLiteral("UPDATE ") + ListName() + QStringLiteral(" SET ADET = ") + num(count)
            + QStringLiteral(" WHERE ID = ") + num(id),
        false);
}

TSqlRows TLabelTables::ListRows()
{
    // The order by ID carries over to the queue, since FillLabelTable() walks these rows from
    // first to last.
    return ReadRows(FDM, QStringLiteral("SELECT * FROM ") + ListName() + QStringLiteral(" ORDER BY ID"));
}

// Rows for units 7, 8 and 9 with the counts 2, empty and 0 become the keys 7, 7, 8, and the answer
// is 3. An empty count stands for one label; 0 or less gives none.
int TLabelTables::FillLabelTable()
{
    const TSqlRows list = ListRows();
    QList<int> units;
    qint64 total = 0;
    for (int r = 0; r < list.size(); ++r) {
        const QString adet = list.value(r, QStringLiteral("ADET")).toString();
        // Negative counts are raised to 0 so they cannot hide an excessive total: -500 and 600 add
        // up to 600, not 100. The 64-bit sum keeps several large counts from overflowing.
        total += std::max(0, adet.isEmpty() ? 1 : adet.toInt());
    }
    // Checked before the second loop, which builds one list entry in memory per label. When this
    // throws, the queue still holds its previous rows.
    CheckLabelTotal(total);
    for (int r = 0; r < list.size(); ++r) {
        const QString adet = list.value(r, QStringLiteral("ADET")).toString();
        const int count = adet.isEmpty() ? 1 : adet.toInt();
        const int unit = list.value(r, QStringLiteral("BIRIMID")).toInt();
        for (int i = 0; i < count; ++i)
            units << unit;
    }
    FillLabelRows(units);
    return units.size();
}

void CheckLabelTotal(qint64 total)
{
    // A barcode scanned into a count box must not freeze the till queuing millions of labels.
    if (total > kMaxLabelsAtOnce)
        throw Error(QStringLiteral("Bir seferde en fazla %1 etiket basılabilir; istenen %2 etiket. Adetleri düzeltin.")
                        .arg(FormatFloat(QStringLiteral("#,#0"), kMaxLabelsAtOnce),
                            FormatFloat(QStringLiteral("#,#0"), total)));
}

void TLabelTables::FillLabelRows(const QList<int>& units)
{
    if (!FFirebird) {
        FDM.ExecQuery(QStringLiteral("DELETE FROM ") + LabelsName(), false);
        // Units 7, 7, 8 become SELECT 7 UNION ALL SELECT 7 UNION ALL SELECT 8. The ALL matters: a
        // plain UNION would merge equal keys and leave one label per unit. With no units the queue
        // just stays empty.
        QString text;
        for (int unit : units) {
            if (!text.isEmpty())
                text += QStringLiteral(" UNION ALL \r");
            text += QStringLiteral(" SELECT ") + num(unit);
        }
        if (!text.isEmpty())
            FDM.ExecQuery(QStringLiteral("INSERT INTO ") + LabelsName()
                    + (FStockColumns ? QStringLiteral(" (BIRIMID)") : QString()) + QLatin1Char(' ') + text,
                false);
        return;
    }

    // Firebird takes no statement of hundreds of unions: one prepared insert per label, one transaction.
    QMutexLocker lock(&FDM.connectionLock());
    db::Connection& conn = *FDM.conn;
    // The connection lock is held until the method returns, so others that take it cannot get a
    // statement in between the delete and the last insert.
    conn.StartTransaction();
    try {
        db::Query(&conn).ExecSQL(QStringLiteral("DELETE FROM ") + LabelsName());
        {
            // The enclosing block destroys the prepared statement before the commit below.
            db::PreparedStatement insert(
                conn, QStringLiteral("INSERT INTO ") + LabelsName() + QStringLiteral(" (BIRIMID) VALUES (:BIRIMID)"));
            for (int unit : units)
                insert.Exec({ unit });
        }
        // When callerTransaction() is true, neither the commit nor the rollback is done here; the
        // exception is still passed on, so the caller can end the transaction itself.
        if (!FDM.callerTransaction())
            conn.Commit();
    } catch (...) {
        if (conn.InTransaction() && !FDM.callerTransaction())
            conn.Rollback();
        throw;
    }
}

bool LoadLabelDesign(report::TReport& report, const QString& name, const TLabelPrintHooks& hooks)
{
    QString file = name;
    // "raf" is looked up as "raf.fr3". A name that already has a suffix is left alone, so "raf.v2"
    // is searched for exactly like that.
    if (!file.isEmpty() && QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".fr3");
    if (file.isEmpty() || !QFileInfo(file).isFile()) {
        // Cleared so that a design loaded earlier cannot be printed in place of the one asked for.
        // An empty name shows no error box here, but PrintLabels() still sends its own message.
        report.Clear();
        if (!name.isEmpty() && hooks.ErrorBox)
            hooks.ErrorBox(QStringLiteral("Hatalı İşlem"), QStringLiteral("Rapor Dosyası Bulunamadı"));
        return false;
    }
    try {
        report.LoadFromFile(file);
    } catch (const Error& e) {
        // A design that cannot be read is not a design: say why instead of printing nothing.
        report.Clear();
        if (hooks.ErrorBox)
            hooks.ErrorBox(QStringLiteral("Hatalı İşlem"), e.Message());
        return false;
    }
    return true;
}

// Answers true only once the prepared report has been handed on or printed. Standard exceptions,
// including those thrown by fill(), end as a message and false.
bool PrintLabels(report::TReport& report, TvzUniversalDataMod& dm, const QString& design, const QString& printer,
    const std::function<void()>& fill, const TLabelPrintHooks& hooks)
{
    auto message = [&hooks](const QString& text) {
        if (hooks.Message)
            hooks.Message(text);
    };
    try {
        if (!LoadLabelDesign(report, design, hooks)) {
            message(QStringLiteral("Rapor Yüklenemedi"));
            return false;
        }
        // Tested before fill(), so a design without this query leaves the queue untouched.
        if (!report.HasQuery(QStringLiteral("stokQ")))
            return false;
        // The report reads over the module's own connection, the one FillLabelRows() writes the
        // queue on.
        report.SetDefaultConnection(dm.conn.get());
        report.SetPrinterName(printer);
        report.SetShowPrintDialog(false);
        fill();
        if (!report.PrepareReport()) {
            message(report.Errors().join(QStringLiteral("\r\n")));
            return false;
        }
        // A caller that sets Output takes over the prepared report, and nothing is sent to the
        // printer here.
        if (hooks.Output)
            hooks.Output(report);
        else
            report.Print();
        return true;
    } catch (const Error& e) {
        message(e.Message());
    } catch (const std::exception& e) {
        message(QString::fromUtf8(e.what()));
    }
    return false;
}

} // namespace vz
