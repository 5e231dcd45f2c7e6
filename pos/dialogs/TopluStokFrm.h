#pragma once

#include "pos/dialogs/DialogSupport.h"
#include "pos/rules/TopluStok.h"

#include <QDialog>
#include <memory>

class QCheckBox;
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
class TTopluStokModel;

// "Toplu Stok Girişi": many stock cards entered or changed at once in a grid, with numbered codes,
// generated barcodes, rows pasted from a spreadsheet, saving into the back office and shelf labels.
class TtopluStokFrm : public QDialog
{
    Q_OBJECT

public:
    TtopluStokFrm(TvzUniversalDataMod* dm, TBaseReaderWriter& settings, QWidget* owner = nullptr);
    ~TtopluStokFrm() override;

    TErrorBox ErrorBox;
    std::function<void(const QString&)> Message;
    // The labels instead of the printer: the preview (Ctrl+Shift+Alt at the click) or a test's PDF.
    std::function<void(report::TReport&)> Preview;
    std::function<void(report::TReport&)> Output;
    // The pick list; ShowSelectForm when unset. Answers OK with the unit key and the item key.
    std::function<bool(int& unitKey, int& stockKey)> PickStock;

    TTopluStok& Rows() { return *FRows; }
    void ReadControls();
    void RefreshGrid();
    void NewRow();
    void BarkodUret();
    void TeraziBarkoduUret();
    void Yapistir(const QString& clipboard);
    // Answers whether every row was saved.
    bool Kaydet();
    void EtiketYaz(bool preview);
    void StokBul();
    void SaveGrid();

    QLineEdit* stokKodu = nullptr;
    QLineEdit* barkod = nullptr;
    QComboBox* barkodTipi = nullptr;
    QLineEdit* anaGrup = nullptr;
    QLineEdit* ozelKod = nullptr;
    QLineEdit* kdv = nullptr;
    QCheckBox* dahil = nullptr;
    QCheckBox* stokKoduBarkod = nullptr;
    QLineEdit* etiketDizayn = nullptr;
    QComboBox* etiketYazici = nullptr;
    QTableView* grid = nullptr;
    QPushButton* barkodUretBtn = nullptr;
    QPushButton* teraziBtn = nullptr;
    QPushButton* etiketYazBtn = nullptr;
    QPushButton* kaydetBtn = nullptr;
    QPushButton* kapatBtn = nullptr;
    QPushButton* stokBulBtn = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void formShow();
    void guarded(const std::function<void()>& step);
    void message(const QString& text);
    QStringList visibleColumns() const;

    TvzUniversalDataMod* FDM;
    TBaseReaderWriter& FSettings;
    std::unique_ptr<TTopluStok> FRows;
    TTopluStokModel* FModel = nullptr;
    bool FShown = false;
    bool FTablesMade = false;
};

// Opens "Toplu Stok Girişi" over `owner` on the data module, modally.
void ShowTopluStok(
    QWidget* owner, TvzUniversalDataMod* dm, const TErrorBox& errorBox = {}, TBaseReaderWriter* settings = nullptr);

} // namespace vz
