#pragma once

#include "pos/DialogSupport.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace vz {

class TBaseReaderWriter;
class TvzUniversalDataMod;

// What prints the collection slip: the design [TERVO] ODEMEDIZAYN with the customer, the balance
// before the collection and the two amounts. Registered by the report layer; unset, nothing prints.
struct TTahsilatFisi
{
    int CariKartNo = -1;
    QString FirmaKodu, FirmaAdi;
    long double Bakiye = 0;
    QString Nakit, VISA;
};
using TTahsilatFisiPrinter = std::function<void(QWidget* owner, const TTahsilatFisi& slip)>;
TTahsilatFisiPrinter& TahsilatFisiPrinter();

// "Ödeme Bilgileri": a payment from a customer on account, in cash and by card, outside a sale,
// posted as one collection.
class TodemeAlForm : public QDialog
{
    Q_OBJECT

public:
    TodemeAlForm(TvzUniversalDataMod* dataMod, TBaseReaderWriter& settings, QWidget* parent = nullptr);

    int FCariID = -1;
    long double FBakiye = 0;
    QString FFirmaKodu, FFirmaAdi;
    TvzUniversalDataMod* FDM;
    TErrorBox FErrorBox;

    // Reads the customer FCariID and shows it with its balance.
    void LoadCari();
    // "Onayla" / "Onayla && Yazdır": posts the collection (and prints its slip).
    void Onayla(bool yazdir);
    // The collection as it is posted: empty when there is nothing to post.
    QByteArray CollectionStream(const QString& belgeNo) const;

    QLineEdit* MusteriEdit = nullptr;
    QLabel* bakiyeLabel = nullptr;
    QLineEdit* NakitEdit = nullptr;
    QLineEdit* VISAEdit = nullptr;
    QLineEdit* aciklamaEdit = nullptr;
    QLabel* toplamLabel = nullptr;
    TTouchKeyboard* keyb = nullptr;
    QPushButton* OnaylaBtn = nullptr;
    QPushButton* OnaylaYazdirBtn = nullptr;
    QPushButton* IptalBtn = nullptr;
    QPushButton* MusteriSecBtn = nullptr;

    // The customer pick list of "Müşteri Seç" (ShowSelectForm when unset).
    std::function<bool(int& cariID)> FPickCari;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void musteriSec();
    void updateTotal();
    TBaseReaderWriter& FSettings;
    QLineEdit* FLastEntry = nullptr;
};

// The amount of an entry: the trimmed text when it is a number ('.' as decimal point), else 0.
long double EntryAmount(const QString& text);

// Opens the collection window for customer `cariID` (-1: none yet); `chosen` answers the customer
// the window ended with.
void ShowOdemeAl(QWidget* owner, TvzUniversalDataMod* dataMod, int cariID, int& chosen,
    TBaseReaderWriter* settings = nullptr, const TErrorBox& errorBox = {});

} // namespace vz
