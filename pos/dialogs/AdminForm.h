#pragma once

#include "pos/dialogs/DialogSupport.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <QVariantMap>
#include <functional>

class QGridLayout;
class QLabel;
class QTableView;

namespace vz {

class TvzUniversalDataMod;

// One page of the admin window: the table it edits and how the grid shows it.
struct TAdminPage
{
    int Tag = 0;
    QString Title;
    QString Table; // the table the rows are written to
    QString Fields; // "AD;SOYAD;..." with an optional ":0" to hide a column
    QString Captions;
    // The statement that reads the rows; empty when the module has none.
    std::function<QString(TvzUniversalDataMod*)> Statement;
};

// The admin window's four table pages (staff, banks, cash boxes, document titles).
const QVector<TAdminPage>& AdminPages();

// The rows of one admin page, edited in place: every change is written at once, keyed by the row's
// ID with bound values. A new row stays in the grid until its first value is typed, then is inserted
// with the page's defaults. A text longer than its column or with a character the database cannot
// hold is refused before it is sent; any refusal, the database's too, goes to `OnError`, the cell
// keeps its stored value and the window stays.
class TAdminTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit TAdminTableModel(QObject* parent = nullptr);

    void Open(TvzUniversalDataMod* dm, const TAdminPage& page);
    void Close();
    // The grid's columns (`BuildGridColumns`): each field entry "NAME" or "NAME:1" is shown, "NAME:0"
    // is not; captions at the same position, "\n" read as a line break.
    void BuildGridColumns(const QString& fields, const QString& captions);
    // A new row at the end with the defaults of the page; answers its row.
    int AppendRow();
    // Deletes a stored row (a new one that was never written is only dropped).
    void DeleteRow(int row);
    // The defaults of a new row for the statement's fields.
    QVariantMap NewRowDefaults() const;
    bool IsHidden(int column) const { return FHidden.value(column); }
    QString FieldOf(int column) const { return FColumns.value(column); }
    // The column's caption on one line, as messages name it.
    QString CaptionOf(int column) const;
    // The declared length of the column in the database; 0 when it is not text or unknown.
    int MaxLength(int column) const { return FLengths.value(FColumns.value(column)); }
    // Where refusals go (headline, text).
    std::function<void(const QString& headline, const QString& text)> OnError;
    const QVariantMap& Row(int row) const { return FRows.at(row); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    void reload();
    void insertRow(int row);
    void write(int row, const QString& field, const QVariant& value);

    TvzUniversalDataMod* FDM = nullptr;
    TAdminPage FPage;
    QStringList FStatementFields;
    QStringList FColumns;
    QStringList FCaptions;
    QList<bool> FHidden;
    QList<QVariantMap> FRows;
    QList<bool> FStored;
    QHash<QString, int> FLengths;
};

// The till's small back-office editor: staff, banks, cash boxes and document titles, and the way to
// bulk stock entry.
class TadminForm : public QDialog
{
    Q_OBJECT

public:
    explicit TadminForm(QWidget* parent = nullptr);

    TvzUniversalDataMod* FDM = nullptr;
    bool FLindova = false;

    // Shows the page of the button with this tag.
    void OpenPage(int tag);
    void NewRow();
    void DeleteRow();

    // Asked before a row is deleted (tests answer here); the task dialog when unset.
    std::function<bool(const QString& headline, const QString& text)> AskFor;
    TErrorBox ErrorBox;
    // Bulk stock entry over the module ("ÜRÜNLER"); the button is off when there is none.
    std::function<void(TvzUniversalDataMod*)> ShowTopluStok;

    QWidget* gp = nullptr;
    QWidget* Panel1 = nullptr;
    QLabel* Label1 = nullptr;
    QTableView* gridView = nullptr;
    TAdminTableModel* mQ = nullptr;
    QList<QPushButton*> Buttons;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void guarded(const std::function<void()>& step);
};

// Opens the admin window over the module, modally, owned by `owner`.
void ShowAdminForm(TvzUniversalDataMod* dm, int backOfficeKind, QWidget* owner, const TErrorBox& errorBox = {},
    std::function<void(TvzUniversalDataMod*)> topluStok = {});

} // namespace vz
