#pragma once

#include "pos/dialogs/DialogSupport.h"
#include "pos/rules/LabelTables.h"

#include <QDialog>
#include <memory>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableView;

namespace report {
class TReport;
}

namespace vz {

class TBaseReaderWriter;
class TvzUniversalDataMod;
class TEtiketListModel;

// "Etiket Yazdır": the cashier collects item units in a list (by barcode or from the pick list), sets
// how many labels each needs and prints them through a label design that reads STOKLAR.
class TetiketYazdirForm : public QDialog
{
    Q_OBJECT

public:
    TetiketYazdirForm(TvzUniversalDataMod* conn, TBaseReaderWriter& settings, QWidget* owner = nullptr);
    // Drops the work tables.
    ~TetiketYazdirForm() override;

    TErrorBox ErrorBox;
    // A plain message box; the own task dialog when unset.
    std::function<void(const QString&)> Message;
    // Where the prepared labels go instead of the printer (tests: a PDF file).
    std::function<void(report::TReport&)> Output;
    // The pick list; ShowSelectForm when unset. Answers OK with the unit key and the item key.
    std::function<bool(int& unitKey, int& stockKey)> PickStock;

    void AddByBarcode();
    void StokSec();
    void SecilenleriTemizle();
    void HepsiniTemizle();
    void Yazdir();
    void RefreshList();
    TLabelTables& Tables() { return *FTables; }

    QLineEdit* etiketDizayn = nullptr;
    QPushButton* dizaynBtn = nullptr;
    QComboBox* etiketYazici = nullptr;
    QLineEdit* barkodEdit = nullptr;
    QLineEdit* adet = nullptr;
    QTableView* grid = nullptr;
    QPushButton* stokSecBtn = nullptr;
    QPushButton* secilenleriBtn = nullptr;
    QPushButton* hepsiniBtn = nullptr;
    QPushButton* yazdirBtn = nullptr;
    QPushButton* kapatBtn = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The "Adet" box as a label count; false after telling the cashier why it is refused.
    bool readCount(int& count);
    void formShow();
    void guarded(const std::function<void()>& step);
    TLabelPrintHooks hooks();

    TvzUniversalDataMod* FConn;
    TBaseReaderWriter& FSettings;
    std::unique_ptr<TLabelTables> FTables;
    std::unique_ptr<report::TReport> report;
    TEtiketListModel* FModel = nullptr;
    bool FShown = false;
    bool FTablesMade = false;
};

// The till's "Etiket" command: the label window over `owner` on the data module, shown modally.
void ShowEtiketYazdir(
    QWidget* owner, TvzUniversalDataMod* dm, const TErrorBox& errorBox = {}, TBaseReaderWriter* settings = nullptr);

} // namespace vz
