/*
 * Drives the till's card dialogs against a database: price check, pick list, new item and new
 * customer. Each test makes its own fixture and settings file. The price check form is used
 * directly, with its error box, price question and item picker replaced by callbacks. The other
 * dialogs block their caller, so whenShown gets the steps for the window first and the Show
 * function is called after it; results are then checked in the returned key or the tables. Tests
 * that type or read prices switch the shared number format and put the old one back at the end.
 */
#include "pos/DialogDriver.h"

#include "data/NumberFormat.h"
#include "data/Settings.h"
#include "data/db/Query.h"
#include "pos/dialogs/BankaSecForm.h"
#include "pos/dialogs/FiyatGorForm.h"
#include "pos/dialogs/SelectForm.h"
#include "pos/dialogs/YeniCariKartForm.h"
#include "pos/dialogs/YeniStokForm.h"
#include "support/lindova/LindovaTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

using namespace vz;

namespace {

// Replaces the banks with new ones whose names run against their numbers: for 3, card 1 is Banka
// C, 2 is Banka B and 3 is Banka A. A list sorted by name thus cannot be mistaken for one in card
// order. The letters stay within A to Z up to a count of 26.
void addBanks(LindovaFixture& f, int count)
{
    f.exec("DELETE FROM TBLBANKALAR");
    for (int i = 1; i <= count; ++i)
        f.exec(QStringLiteral("INSERT INTO TBLBANKALAR(KARTNO, BANKAKODU, BANKAADI) VALUES(%1, 'B%1', 'Banka %2')")
                   .arg(i)
                   .arg(QChar('A' + (count - i))));
}

// The stock code takes the last three barcode digits, 8690000000017 giving K-017, so barcodes need
// different endings to get different codes. In a new fixture the first item gets unit and stock
// number 1 and the second gets 2, which the tests rely on.
void addItem(LindovaFixture& f, const QString& name, const QString& barcode, long double price)
{
    TStokKart c;
    c.FCinsi = name;
    c.FStokKodu = "K-" + barcode.right(3);
    c.FBarkod = barcode;
    c.FBirimAdi = "ADET";
    c.FSatisFiyati = price;
    c.FKDV = 20;
    c.FKDVDahil = true;
    c.FGrup = "GIDA";
    f.dm->addNewStok(c);
}

void pressEnter(QWidget* w)
{
    // sendEvent delivers the press straight to the widget and returns once it is handled, so the
    // result can be checked on the next line without focus or an event loop.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
}

// An error box that fails the test instead of waiting for a click.
void failOnError(const QString& headline, const QString& text)
{
    // ADD_FAILURE does not end the test: control goes back to the dialog, which can finish, and
    // the failure stays recorded.
    ADD_FAILURE() << headline.toStdString() << ": " << text.toStdString();
}

} // namespace

TEST(CardDialogs, PriceCheckFindsChangesAndKeepsTheItem)
{
    LindovaFixture f;
    TempFolder folder;
    folder.write("VESKORA.DAT", "[TERVOYETKILER]\r\nFIYATGORFIYATDEGISTIR=1\r\n");
    TIniReaderWriter settings(folder.file("VESKORA.DAT"));
    addItem(f, "Çay 1 kg", "8690000000017", 1234.5L);
    addItem(f, "Şeker", "8690000000024", 30);

    // As the till shows numbers: ',' decimal and '.' thousands.
    const FormatSettings saved = NumberFormat::current();
    NumberFormat::set(FormatSettings { QLatin1Char(','), QLatin1Char('.') });
    TfiyatGorForm form(f.dm, settings);
    QStringList errors;
    form.FErrorBox = [&](const QString&, const QString& text) { errors << text; };
    form.show();
    EXPECT_TRUE(form.FiyatDegistirBtn->isVisible());
    EXPECT_FALSE(form.Value("ALISFIYATI")->isVisible());
    // The lookup is complete when pressEnter returns: 1234.5 is shown as 1.234,50, and the entry
    // is emptied for the next barcode.
    form.barkodEdit->setText("8690000000017");
    pressEnter(form.barkodEdit);
    EXPECT_EQ(form.FBirimID, 1);
    EXPECT_EQ(form.FStokID, 1);
    EXPECT_EQ(form.Value("CINSI")->text(), "Çay 1 kg");
    EXPECT_EQ(form.Value("BIRIMADI")->text(), "ADET");
    EXPECT_EQ(form.Value("GRUPADI")->text(), "GIDA");
    EXPECT_EQ(form.Value("FIYATI")->text(), "1.234,50");
    EXPECT_TRUE(form.barkodEdit->text().isEmpty());
    grabWindow(form, "fiyatgor");

    // An unknown barcode clears the item shown before (a customer would be told its price) and says so;
    // an empty Enter changes nothing.
    form.barkodEdit->setText("   ");
    pressEnter(form.barkodEdit);
    EXPECT_EQ(form.Value("CINSI")->text(), "Çay 1 kg");
    EXPECT_TRUE(errors.isEmpty());
    form.barkodEdit->setText("0000");
    pressEnter(form.barkodEdit);
    for (const char* field : { "STOKKODU", "CINSI", "BIRIMADI", "FIYATI", "DEPO", "GRUPADI" })
        EXPECT_TRUE(form.Value(field)->text().isEmpty()) << field;
    EXPECT_EQ(form.FBirimID, -1);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.first().contains("\"0000\"") && errors.first().contains("bulunamadı"))
        << errors.first().toStdString();
    errors.clear();
    // The price change has no item now; a price of 0 or less is refused for the item shown again.
    form.FAskValue = [](const QString&, long double& value) {
        value = -5;
        return true;
    };
    // Without an item the click ends silently; the -5 from the callback brings an error only once
    // the item is shown again.
    form.FiyatDegistirBtn->click();
    EXPECT_TRUE(errors.isEmpty());
    form.barkodEdit->setText("8690000000017");
    pressEnter(form.barkodEdit);
    form.FiyatDegistirBtn->click();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.first().contains("0'dan büyük")) << errors.first().toStdString();
    EXPECT_DOUBLE_EQ(f.value("SELECT SATISFIYATI1 FROM TBLBIRIMLEREX WHERE KARTNO = 1").toDouble(), 1234.5);
    errors.clear();

    form.FAskValue = [](const QString& caption, long double& value) {
        EXPECT_EQ(caption, "Satış Fiyatı");
        value = 12.5L;
        return true;
    };
    form.FiyatDegistirBtn->click();
    EXPECT_EQ(form.Value("FIYATI")->text(), "12,50");
    EXPECT_DOUBLE_EQ(f.value("SELECT SATISFIYATI1 FROM TBLBIRIMLEREX WHERE KARTNO = 1").toDouble(), 12.5);

    // The item list: the chosen unit's stock number comes along.
    form.FPickStok = [](int& birim, int& stok) {
        // The picker gives unit 2 and leaves the stock number at -1, so the 2 expected in FStokID
        // has to come from the form's own lookup of the unit.
        birim = 2;
        stok = -1;
        return true;
    };
    form.AraBtn->click();
    EXPECT_EQ(form.FStokID, 2);
    EXPECT_EQ(form.Value("CINSI")->text(), "Şeker");
    EXPECT_TRUE(errors.isEmpty()) << errors.join('|').toStdString();
    form.close();
    NumberFormat::set(saved);
}

// Banks, items and customers go through the same dialog. The kind passed in (slDiger, slStok,
// slCari) decides which extra buttons show, and the width differs too: 900 for the banks, 700 for
// the items.
TEST(CardDialogs, PickListChoosesByEnterAndShowsOnlyItsButtons)
{
    LindovaFixture f;
    TempFolder folder;
    folder.write("VESKORA.DAT", "");
    TIniReaderWriter settings(folder.file("VESKORA.DAT"));
    addBanks(f, 3);
    addItem(f, "Çay", "8690000000017", 10);
    addItem(f, "Şeker", "8690000000024", 30);
    f.dm->FAllList = true; // every item, whatever the till's item filter

    whenShown<TselectFrm>([](TselectFrm& form) {
        for (QPushButton* b : { form.YeniCariBtn, form.YeniStokBtn, form.EkstreBtn, form.TahsilatBtn })
            EXPECT_FALSE(b->isVisible()) << b->text().toStdString();
        EXPECT_EQ(form.width(), 900);
        EXPECT_EQ(form.grid->model()->columnCount(), 2);
        EXPECT_EQ(form.grid->model()->headerData(0, Qt::Horizontal).toString(), "Banka");
        EXPECT_EQ(form.grid->model()->headerData(1, Qt::Horizontal).toString(), "KOD");
        // The filter ignores case and works at once: of the three banks just Banka B, card 2, is
        // left when the row count is read.
        form.searchEdit->setText("banka b");
        EXPECT_EQ(form.grid->model()->rowCount(), 1);
        // Enter in the search entry chooses the current row.
        form.searchEdit->setFocus();
        QTest::keyClick(form.searchEdit, Qt::Key_Return);
    });
    QVariant key, second;
    // Fields and captions are lists matched by position. Two fields with one caption leave the
    // second column under its field name, KOD. IND is the column whose value comes back in key.
    EXPECT_TRUE(ShowSelectForm(nullptr, f.dm, f.dm->SelectBankaSQL(), "Banka Seçin", "ADI;KOD", "Banka", "IND", key,
        second, slDiger, &settings, failOnError));
    EXPECT_EQ(key.toInt(), 2);
    EXPECT_EQ(second.toInt(), -1);

    whenShown<TselectFrm>([](TselectFrm& form) {
        EXPECT_TRUE(form.YeniStokBtn->isVisible());
        EXPECT_FALSE(form.YeniCariBtn->isVisible());
        EXPECT_EQ(form.width(), 700);
        // The lower case ş must find Şeker, so the search has to ignore case for Turkish letters
        // too.
        form.searchEdit->setText("şeker");
        grabWindow(form, "selectstok");
        form.SecBtn->click();
    });
    EXPECT_TRUE(ShowSelectForm(nullptr, f.dm, f.dm->CreateStoklarSQL(""), "Stok Seçin", "STOKKODU;CINSI;DEPO;BIRIMADI",
        "Stok Kodu;Ürün Cinsi;Depo Mik.;Birim Adı", "BIRIMKARTNO", key, second, slStok, &settings, failOnError));
    // key is the unit's BIRIMKARTNO and second the stock number; both are 2 for the item added
    // second.
    EXPECT_EQ(key.toInt(), 2);
    EXPECT_EQ(second.toInt(), 2);

    // Written before the dialog opens, this hides EkstreBtn alone; TahsilatBtn, for which the test
    // writes no setting, stays visible.
    settings.WriteBool("TERVOYETKILER", "MUSTERISECEKSTRE", false);
    whenShown<TselectFrm>([](TselectFrm& form) {
        EXPECT_TRUE(form.YeniCariBtn->isVisible());
        EXPECT_TRUE(form.TahsilatBtn->isVisible());
        EXPECT_FALSE(form.EkstreBtn->isVisible());
        form.IptalBtn->click();
    });
    EXPECT_FALSE(ShowSelectForm(nullptr, f.dm, f.dm->SelectCariSQL("", false), "Müşteriyi Seçin", "FIRMAKODU;FIRMAADI",
        "Firma Kodu;Firma Adi", "KARTNO", key, second, slCari, &settings, failOnError));
    // A cancel overwrites the 2 left from the item list with -1, so a caller cannot take an old
    // key for a choice.
    EXPECT_EQ(key.toInt(), -1);
}

TEST(CardDialogs, NewCardsAreCreatedForReal)
{
    LindovaFixture f;
    TempFolder folder;
    folder.write("VESKORA.DAT", "[TERVOGENEL]\r\nFILTREDEGER=TERVO\r\n");
    TIniReaderWriter settings(folder.file("VESKORA.DAT"));
    // Prices are typed as the till shows numbers: ',' decimal.
    const FormatSettings saved = NumberFormat::current();
    NumberFormat::set(FormatSettings { QLatin1Char(','), QLatin1Char('.') });

    // An empty item table: the group of the card stays; the new item gets keys 1/1.
    whenShown<TyeniStokForm>([](TyeniStokForm& form) {
        EXPECT_EQ(form.GrupAdi->currentText(), "TERVO");
        EXPECT_EQ(form.KDV->text(), "20");
        form.StokKodu->setText("S-1");
        form.Cinsi->setText("Kaşar Peyniri");
        form.Barkod->setText("2700001");
        form.BirimAdi->setEditText("KG");
        form.SatisFiyati->setText("250,75");
        form.Dahil->setChecked(true);
        grabWindow(form, "yenistok");
        form.KaydetBtn->click();
    });
    TStokKart card;
    card.FKDV = 20;
    card.FGrup = "TERVO";
    EXPECT_TRUE(ShowYeniStok(nullptr, f.dm, card, &settings, failOnError));
    // The caller's card holds no name afterwards; what was typed is read back from the tables
    // instead.
    EXPECT_TRUE(card.FCinsi.isEmpty());
    db::Query q(f.dm->conn.get());
    // ANABIRIM holds the number of the item's main unit, so the join gives one row per item with
    // that unit's barcode, name and price.
    q.Open("SELECT S.KARTNO, S.CINSI, S.ETKENMADDE, S.KDVDAHIL, B.BARKOD, B.BIRIMADI, B.SATISFIYATI1 FROM TBLSTOKLAR "
           "S JOIN TBLBIRIMLEREX B ON B.KARTNO = S.ANABIRIM");
    ASSERT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.FieldByName("CINSI").AsString(), "Kaşar Peyniri");
    EXPECT_EQ(q.FieldByName("ETKENMADDE").AsString(), "TERVO");
    EXPECT_EQ(q.FieldByName("KDVDAHIL").AsInteger(), 1);
    EXPECT_EQ(q.FieldByName("BIRIMADI").AsString(), "KG");
    EXPECT_DOUBLE_EQ(q.FieldByName("SATISFIYATI1").AsFloat(), 250.75);

    // With groups in the back office the list's first group replaces the card's; a bad VAT rate
    // stops the save, and the window stays open with what was typed.
    QStringList errors;
    bool openAfter = false;
    whenShown<TyeniStokForm>([&](TyeniStokForm& form) {
        // The card brings BAŞKA, but the box shows TERVO, the group stored by the first save.
        EXPECT_EQ(form.GrupAdi->currentText(), "TERVO");
        EXPECT_GE(form.GrupAdi->count(), 1);
        form.KDV->setText("x");
        form.KaydetBtn->click();
        // Taken inside the callback, right after the click, because the window is no longer open
        // once ShowYeniStok has returned.
        openAfter = form.isVisible() && form.KDV->text() == "x";
    });
    card.FGrup = "BAŞKA";
    EXPECT_FALSE(
        ShowYeniStok(nullptr, f.dm, card, &settings, [&](const QString&, const QString& text) { errors << text; }));
    EXPECT_TRUE(openAfter);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.first().contains("KDV"));
    EXPECT_EQ(f.value("SELECT COUNT(*) FROM TBLSTOKLAR").toInt(), 1);

    // The customer dialog follows the same pattern: the code set on the card beforehand is shown
    // in its entry and saved with the rest.
    TCariKart cari;
    cari.FFirmaKodu = "M-9";
    whenShown<TyeniCariKartForm>([](TyeniCariKartForm& form) {
        EXPECT_EQ(form.FirmaKodu->text(), "M-9");
        form.FirmaAdi->setText("Yıldız Market");
        form.Sehir->setText("İzmir");
        form.Adres->setPlainText("Kordon 1\nAlsancak");
        grabWindow(form, "yenicari");
        form.KaydetBtn->click();
    });
    EXPECT_TRUE(ShowYeniCariKart(nullptr, f.dm, cari, &settings, failOnError));
    EXPECT_TRUE(cari.FFirmaAdi.isEmpty());
    q.Open("SELECT KARTNO, FIRMAKODU, FIRMAADI, SEHIR, ADRES FROM TBLCARI WHERE FIRMAKODU = 'M-9'");
    ASSERT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.FieldByName("FIRMAADI").AsString(), "Yıldız Market");
    EXPECT_EQ(q.FieldByName("SEHIR").AsString(), "İzmir");
    EXPECT_EQ(q.FieldByName("ADRES").AsString(), "Kordon 1\nAlsancak");
    NumberFormat::set(saved);
}

// What the back office cannot keep as typed is refused in Turkish before anything is written, with the
// window kept open on the entry to correct: a barcode longer than the column (the column's length as the
// database declares it), a price of 0 or below, a VAT rate that is no rate. Corrected, the card is saved
// with the barcode whole.
TEST(CardDialogs, NewItemEntriesTheBackOfficeCannotKeepAreRefused)
{
    LindovaFixture f;
    TempFolder folder;
    folder.write("VESKORA.DAT", "");
    TIniReaderWriter settings(folder.file("VESKORA.DAT"));
    const FormatSettings saved = NumberFormat::current();
    NumberFormat::set(FormatSettings { QLatin1Char(','), QLatin1Char('.') });
    // Firebird keeps a column's type in a domain: RDB$FIELD_SOURCE leads from the column to its
    // row in RDB$FIELDS, where RDB$CHARACTER_LENGTH counts characters, not bytes. Reading it here
    // keeps the test's limit equal to the schema's.
    const int barcodeLength = f.value("SELECT F.RDB$CHARACTER_LENGTH FROM RDB$RELATION_FIELDS R JOIN RDB$FIELDS F "
                                      "ON F.RDB$FIELD_NAME = R.RDB$FIELD_SOURCE WHERE R.RDB$RELATION_NAME = "
                                      "'TBLBIRIMLEREX' AND R.RDB$FIELD_NAME = 'BARKOD'")
                                  .toInt();
    // A lookup without a result converts to 0; the longest barcode would then be empty and the
    // length cases would prove nothing.
    ASSERT_GT(barcodeLength, 0);
    const QString sixty(60, QLatin1Char('8'));
    const QString longest(barcodeLength, QLatin1Char('7'));
    // Each row spoils one entry and leaves the others valid, so the message and the focus must
    // point to that entry. The barcode with one character too many tests the exact limit, and the
    // one that just fits is saved at the end.
    const struct
    {
        const char* what;
        QString barcode;
        const char* price;
        const char* kdv;
        const char* entry; // the entry that takes the focus
        const char* told; // part of the message
    } cases[] = {
        { "60 digits", sixty, "10", "20", "Barkod", "en fazla" },
        { "one too many", longest + '1', "10", "20", "Barkod", "en fazla" },
        { "negative price", "869001", "-5", "20", "SatisFiyati", "0'dan büyük" },
        { "zero price", "869001", "0,00", "20", "SatisFiyati", "0'dan büyük" },
        { "price no number", "869001", "abc", "20", "SatisFiyati", "abc" },
        { "negative VAT", "869001", "10", "-1", "KDV", "KDV" },
        { "VAT over 100", "869001", "10", "120", "KDV", "KDV" },
    };
    // Taken before the first attempt and compared after each case, so a refused card that left a
    // row behind in a counted table is noticed.
    const QMap<QString, qint64> before = f.rowCounts();
    for (const auto& c : cases) {
        QStringList errors;
        bool open = false;
        QString focused, barcodeAfter;
        whenShown<TyeniStokForm>([&](TyeniStokForm& form) {
            form.Cinsi->setText("Deneme");
            form.Barkod->setText(c.barcode);
            form.SatisFiyati->setText(c.price);
            form.KDV->setText(c.kdv);
            form.KaydetBtn->click();
            open = form.isVisible();
            // With no focused widget the name stays empty, which fails the comparison below
            // instead of crashing.
            focused = form.focusWidget() ? form.focusWidget()->objectName() : QString();
            barcodeAfter = form.Barkod->text();
        });
        TStokKart card;
        EXPECT_FALSE(ShowYeniStok(nullptr, f.dm, card, &settings, [&](const QString&, const QString& text) {
            errors << text;
        })) << c.what;
        EXPECT_TRUE(open) << c.what;
        // The barcode must still be there uncut; an entry that silently shortened it would lead to
        // a different code being saved.
        EXPECT_EQ(barcodeAfter, c.barcode) << c.what;
        // errors[0] is read next, so a wrong count has to end the test here.
        ASSERT_EQ(errors.size(), 1) << c.what;
        EXPECT_TRUE(errors[0].contains(QString::fromUtf8(c.told))) << c.what << ": " << errors[0].toStdString();
        EXPECT_EQ(focused, QString::fromUtf8(c.entry)) << c.what;
        // A barcode's bound is the column's, as the database declares it.
        if (QLatin1String(c.entry) == QLatin1String("Barkod")) {
            EXPECT_TRUE(errors[0].contains(QString::number(barcodeLength))) << errors[0].toStdString();
        }
        EXPECT_EQ(f.rowCounts(), before) << c.what;
    }
    // Corrected to what the column holds, the barcode is saved whole and found again.
    whenShown<TyeniStokForm>([&](TyeniStokForm& form) {
        // No VAT rate is typed this time, so the rate the form starts with has to be accepted.
        form.Cinsi->setText("Deneme");
        form.Barkod->setText(longest);
        form.SatisFiyati->setText("12,50");
        form.KaydetBtn->click();
    });
    TStokKart card;
    EXPECT_TRUE(ShowYeniStok(nullptr, f.dm, card, &settings, failOnError));
    EXPECT_EQ(f.value("SELECT BARKOD FROM TBLBIRIMLEREX").toString(), longest);
    int stok = 0;
    double miktar = 1;
    // A number above 0 means that a unit was found under the full barcode.
    EXPECT_GT(f.dm->FindBirimKartNo(longest, stok, miktar), 0);
    NumberFormat::set(saved);
}
