#pragma once

#include "pos/dialogs/DialogSupport.h"
#include "pos/rules/Exchange.h"
#include "pos/rules/PaymentSplit.h"

#include <QDialog>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;

namespace vz {

class TBaseReaderWriter;
class TReceiptReport;
class TTillDb;
class TUrunListPanel;

// What the exchange window needs of its opener.
struct TDegisimHost
{
    TErrorBox Error; // the till's error box; a task dialog when not set
    std::function<bool(const QString& headline, const QString& text)> AskFor;
    // The payment window; ShowOdeme over the window's module with `Odeme` when not set.
    std::function<bool(long double due, bool all, TOdeme& split)> ShowPayment;
    TOdemeHost Odeme;
    // The report the slip goes through; no slip without one.
    TReceiptReport* Report = nullptr;
    // The settings of the slip; the program's own when not set.
    TBaseReaderWriter* Settings = nullptr;
    int PersonelID = 0;
    // Where a design named without a folder is found; the program's folder when empty.
    QString ProgramFolder;
};

// "Değişim": goods taken back on the left ("Değişim Ürünleri"), goods sold on the right ("Yeni
// Ürünler"); "Kaydet" takes the difference and posts the return, the sale and the collection as one.
class TdegisimForm : public QDialog
{
    Q_OBJECT

public:
    TdegisimForm(TvzUniversalDataMod* module, TDegisimHost host, QWidget* parent = nullptr);
    ~TdegisimForm() override;

    // Stored by ShowDegisim before the window is shown.
    int FKasa = 0;
    int FDepo = 0;
    int FBanka = 0;
    int FCariID = 0;
    TvzUniversalDataMod* FDM = nullptr;

    // Builds the two lists (the window's showing does it once).
    void Prepare();
    void KaydetClick();
    void TelefonEnter();

    TUrunListPanel* FIade = nullptr;
    TUrunListPanel* FSatis = nullptr;
    QLabel* musLabel = nullptr;
    QLineEdit* ok1 = nullptr;
    QLineEdit* musTel = nullptr;
    QPushButton* telBtn = nullptr;
    QLabel* odemeLabel = nullptr;
    QPushButton* kaydetBtn = nullptr;
    QPushButton* iptalBtn = nullptr;
    QLabel* iadeHeading = nullptr;
    QLabel* satisHeading = nullptr;
    QWidget* Panel6 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void tutarChange();
    void error(const QString& headline, const QString& text);

    TDegisimHost FHost;
    std::unique_ptr<TTillDb> FDb;
    int FPesinCari = 0;
    bool FPrepared = false;
};

// Opens the exchange window over `owner` with the module, depot, customer (the walk-in account the
// till uses), cash desk and bank, in that order, and frees it when it closes.
void ShowDegisim(TvzUniversalDataMod* dm, int depo, int cariID, int kasa, int banka, QWidget* owner = nullptr,
    const TDegisimHost& host = {});

} // namespace vz
