#pragma once

#include "pos/dialogs/DialogSupport.h"

#include <QDialog>
#include <QVariant>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace db {
class Connection;
}

namespace vz {

class TBaseReaderWriter;
class TTouchKeyboard;
class TvzUniversalDataMod;

// What the collection receipt prints: the design, the printer and the report variables.
struct TOdemeMakbuzu
{
    QString Dizayn; // [TERVO] ODEMEDIZAYN
    QString Yazici; // [TERVO] TAHSILATYAZICI; empty: the system's current printer
    int CARIKARTNO = -1;
    QString FIRMAKODU;
    QString FIRMAADI;
    long double BAKIYE = 0; // before this collection
    long double NAKIT = 0;
    long double VISA = 0;
};

// The report layer's print of the collection receipt: loads the design, sets the variables and prints
// without a printer dialog; a design that does not load prints nothing, a report that cannot be
// prepared shows its errors. Until the report layer sets it, nothing is printed.
extern std::function<void(const TOdemeMakbuzu&)> OdemeMakbuzuYazdir;

// The pick list over the customers ("Müşteri Seç"): the connection, the SQL text, the caption, the
// field and caption lists (";"-separated) and the key field; true with the chosen key. Until the pick
// list sets it, "Müşteri Seç" chooses nothing.
using TCariSecFunc = std::function<bool(db::Connection* conn, const QString& SQL, const QString& caption,
    const QString& fields, const QString& captions, const QString& keyField, QVariant& key)>;
extern TCariSecFunc OdemeAlCariSec;

// "Ödeme Bilgileri": a payment on a customer's account, in cash and by card, outside a sale. On
// confirmation it writes one collection stream and has the data module post it.
class TodemeAlForm : public QDialog
{
    Q_OBJECT

public:
    // `settings` must outlive the window; the program's own settings when none.
    explicit TodemeAlForm(QWidget* owner = nullptr, TBaseReaderWriter* settings = nullptr);

    int FCariID = -1;
    long double FBakiye = 0;
    QString FFirmaKodu;
    QString FFirmaAdi;
    TvzUniversalDataMod* FDM = nullptr;

    // The opener's error box (headline, text); its own task dialog when none is given.
    TErrorBox ErrorBox;

    // Loads the customer FCariID into the customer box and the balance.
    void LoadCustomer();
    // "Müşteri Seç".
    void MusteriSec();
    // "Onayla" (false) and "Onayla && Yazdır" (true).
    void Onayla(bool yazdir);

    QLineEdit* MusteriEdit = nullptr;
    QLabel* bakiyeLabel = nullptr;
    QLineEdit* NakitEdit = nullptr;
    QLineEdit* VISAEdit = nullptr;
    QLineEdit* aciklamaEdit = nullptr;
    QLabel* toplamLabel = nullptr;
    TTouchKeyboard* keyb = nullptr;
    QPushButton* onaylaBtn = nullptr;
    QPushButton* onaylaYazdirBtn = nullptr;
    QPushButton* iptalBtn = nullptr;
    QPushButton* musteriSecBtn = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TBaseReaderWriter& settings() const;
    void error(const QString& headline, const QString& text);
    void showTotal();
    void print(long double nakit, long double visa);

    TBaseReaderWriter* FSettings;
    QLineEdit* FLastEntry = nullptr;
    bool FShown = false;
};

// Opens the collection window for customer `cariID` (-1: none, the cashier chooses) over `owner` and
// answers in `outCariID` the customer of the window at closing. The posting happens in the window; its
// errors go to `errorBox`.
void ShowOdemeAl(TvzUniversalDataMod* dm, int cariID, int& outCariID, QWidget* owner = nullptr,
    TBaseReaderWriter* settings = nullptr, const TErrorBox& errorBox = {});

} // namespace vz
