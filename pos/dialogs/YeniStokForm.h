#pragma once

#include "data/Records.h"
#include "pos/dialogs/DialogSupport.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace vz {

class TBaseReaderWriter;
class TvzUniversalDataMod;

// "Yeni Stok": a new item with one unit handed to the back office. The group, sub-group and special
// code lists offer the values the back office already uses. An entry the back office cannot keep as
// typed is refused before anything is written, and the window stays open to correct it.
class TyeniStokForm : public QDialog
{
    Q_OBJECT

public:
    TyeniStokForm(TvzUniversalDataMod* dataMod, TBaseReaderWriter& settings, QWidget* parent = nullptr);

    TStokKart FStokKart;
    TvzUniversalDataMod* FConn;
    TErrorBox FErrorBox;

    QLineEdit* StokKodu = nullptr;
    QLineEdit* Cinsi = nullptr;
    QLineEdit* KDV = nullptr;
    QCheckBox* Dahil = nullptr;
    QLineEdit* Barkod = nullptr;
    QLineEdit* SatisFiyati = nullptr;
    QComboBox* BirimAdi = nullptr;
    QComboBox* GrupAdi = nullptr;
    QComboBox* AltGrupAdi = nullptr;
    QComboBox* OzelKod[5] = {};
    TTouchKeyboard* keyb = nullptr;
    QPushButton* KaydetBtn = nullptr;
    QPushButton* IptalBtn = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void formShow();
    void fillLists();
    // Reads and checks the entries and hands the card to the back office; false after telling why an
    // entry is refused (nothing written then).
    bool kaydet();
    bool refuse(QWidget* entry, const QString& text);
    QWidget* entryOf(int field) const;
    TBaseReaderWriter& FSettings;
};

// Opens the new item card on a copy of `card`; answers OK. `card` itself is not changed.
bool ShowYeniStok(QWidget* owner, TvzUniversalDataMod* dataMod, const TStokKart& card,
    TBaseReaderWriter* settings = nullptr, const TErrorBox& errorBox = {});

} // namespace vz
