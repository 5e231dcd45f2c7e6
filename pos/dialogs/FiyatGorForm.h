#pragma once

#include "pos/dialogs/DialogSupport.h"

#include <QDialog>
#include <QMap>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;

namespace db {
class Query;
}

namespace vz {

class TBaseReaderWriter;
class TvzUniversalDataMod;

// "Fiyat Gör": the price, stock and codes of an item found by its barcode or picked from the item
// list; with the right, the unit's sale price can be changed here.
class TfiyatGorForm : public QDialog
{
    Q_OBJECT

public:
    TfiyatGorForm(TvzUniversalDataMod* dataMod, TBaseReaderWriter& settings, QWidget* parent = nullptr);
    ~TfiyatGorForm() override;

    int FDepo = 0;
    int FStokID = -1;
    int FBirimID = -1;
    TvzUniversalDataMod* FDM;
    TErrorBox FErrorBox;

    // The Enter key of the barcode entry: looks the barcode up and shows the item when found.
    void BarkodEnter();
    // The search button: the item list, then the chosen item.
    void AraClick();
    // The price-change button: a new sale price for the shown unit.
    void FiyatDegistirClick();
    // Shows the item of FBirimID / FStokID.
    void ShowStok();
    // No item: every shown value emptied.
    void ClearShown();

    // A shown value by the query column it comes from ("STOKKODU", "FIYATI", ...).
    QLabel* Value(const QString& field) const { return FValues.value(field); }

    QLineEdit* barkodEdit = nullptr;
    QPushButton* AraBtn = nullptr;
    QPushButton* FiyatDegistirBtn = nullptr;
    QPushButton* KapatBtn = nullptr;
    QLabel* AlisFiyatiCaption = nullptr;
    std::unique_ptr<db::Query> stokQ;

    // The pick list of "Ara" (ShowSelectForm when unset): answers OK with the unit and stock numbers.
    std::function<bool(int& birimID, int& stokID)> FPickStok;
    // The quantity window of the price change (ShowMiktar when unset).
    std::function<bool(const QString& caption, long double& value)> FAskValue;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void guarded(const std::function<void()>& step);

    TBaseReaderWriter& FSettings;
    QMap<QString, QLabel*> FValues;
};

// The till's "Fiyat Gör" command: the price check for depot `depo` on the till's module.
void ShowFiyatGor(QWidget* owner, TvzUniversalDataMod* dataMod, int depo, TBaseReaderWriter* settings = nullptr,
    const TErrorBox& errorBox = {});

} // namespace vz
