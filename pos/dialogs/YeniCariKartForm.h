#pragma once

#include "data/Records.h"
#include "pos/dialogs/DialogSupport.h"

#include <QDialog>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace vz {

class TBaseReaderWriter;
class TvzUniversalDataMod;

// "Cari Kart Bilgileri": a new customer card handed to the back office.
class TyeniCariKartForm : public QDialog
{
    Q_OBJECT

public:
    TyeniCariKartForm(TvzUniversalDataMod* dataMod, TBaseReaderWriter& settings, QWidget* parent = nullptr);

    TCariKart FCariKart;
    TvzUniversalDataMod* FConn;
    TErrorBox FErrorBox;

    QLineEdit* FirmaKodu = nullptr;
    QLineEdit* FirmaAdi = nullptr;
    QLineEdit* FirmaUnvani = nullptr;
    QLineEdit* VergiDairesi = nullptr;
    QLineEdit* VergiNosu = nullptr;
    QLineEdit* Ilce = nullptr;
    QLineEdit* Sehir = nullptr;
    QPlainTextEdit* Adres = nullptr;
    QLineEdit* Telefon = nullptr;
    TTouchKeyboard* keyb = nullptr;
    QPushButton* KaydetBtn = nullptr;
    QPushButton* IptalBtn = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void kaydet();
    TBaseReaderWriter& FSettings;
};

// Opens the new customer card on a copy of `card`; answers OK. `card` itself is not changed.
bool ShowYeniCariKart(QWidget* owner, TvzUniversalDataMod* dataMod, const TCariKart& card,
    TBaseReaderWriter* settings = nullptr, const TErrorBox& errorBox = {});

} // namespace vz
