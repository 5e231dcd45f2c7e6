// The collection window offscreen on the small edition's database: what the cashier sees, the stream
// it hands to the module and the rows the posting writes.
#include "pos/RecordingLindova.h"

#include "backoffice/DocumentStreams.h"
#include "data/Helpers.h"
#include "data/NumberFormat.h"
#include "data/Settings.h"
#include "pos/dialogs/OdemeAlForm.h"
#include "pos/rules/AccountEntries.h"
#include "pos/rules/TillMath.h"
#include "widgets/TouchKeyboard.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace vz;

namespace {

// Each test gets its own shop, settings file and error list, because googletest builds a new
// fixture object per test and none of the members is static. shop.dm keeps the streams handed to
// it in cariStreams, while its postings also write real rows, so tests can check both.
class OdemeAlFormTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The number format is process-wide, so the earlier one is kept here and put back in
        // TearDown.
        saved = NumberFormat::current();
        // The till's separators, as after its first recalculation.
        NumberFormat::set(FormatSettings { QLatin1Char(','), QLatin1Char('.') });
        shop.exec("INSERT INTO TBLCARI(KARTNO, FIRMAKODU, FIRMAADI, BAKIYE) VALUES(7, 'C7', 'Ayşe Kaya', 150)");
        settings = std::make_unique<TIniReaderWriter>(shop.place.folder.file("VESKORA.DAT"));
        settings->WriteInteger("TERVOGENEL", "KASA", 1);
        settings->WriteInteger("TERVOGENEL", "PERSONEL", 1);
    }
    void TearDown() override
    {
        // The hooks are globals whose lambdas capture a test's locals by reference, so they must
        // not outlive the test.
        OdemeAlCariSec = nullptr;
        OdemeMakbuzuYazdir = nullptr;
        NumberFormat::set(saved);
    }

    // The customer, module and error box are set before show(), so the window has them when it
    // appears. It must be active before the caller goes on, because setFocus() and typed keys
    // depend on the window having the focus.
    std::unique_ptr<TodemeAlForm> open(int cari)
    {
        auto form = std::make_unique<TodemeAlForm>(nullptr, settings.get());
        form->FCariID = cari;
        form->FDM = shop.dm;
        form->ErrorBox = [this](const QString& headline, const QString& text) { errors << headline + ": " + text; };
        form->show();
        form->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
        return form;
    }

    // The keypad key with that caption.
    static void press(TodemeAlForm& form, const QString& caption)
    {
        for (TTouchKeyButton* key : form.keyb->Keys())
            if (key->text() == caption) {
                key->click();
                return;
            }
        FAIL() << "no key " << caption.toStdString();
    }

    int count(const char* table) const
    {
        // A table name cannot be bound as a query parameter, so it is joined into the SQL; the
        // callers pass literals.
        return shop.value(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table)).toInt();
    }

    FormatSettings saved;
    // Declared before settings, so it is destroyed after it: the settings file lies in the shop's
    // folder.
    RecordingShop shop;
    std::unique_ptr<TIniReaderWriter> settings;
    QStringList errors;
};

} // namespace

TEST_F(OdemeAlFormTest, CustomerFromThePickListPaysCashAndCard)
{
    auto form = open(7);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Ödeme Bilgileri"));
    EXPECT_FALSE(form->musteriSecBtn->isVisible()) << "a customer passed in needs no choice";
    EXPECT_EQ(form->MusteriEdit->text(), QStringLiteral("C7 - Ayşe Kaya"));
    EXPECT_EQ(form->bakiyeLabel->text(), QStringLiteral("150,00 B"));
    EXPECT_EQ(form->toplamLabel->text(), QStringLiteral("-"));
    EXPECT_EQ(form->aciklamaEdit->text(), QStringLiteral("KVR TERVO"));

    // The keypad types into the cash entry, then into the card entry once the cashier is there.
    press(*form, "5");
    press(*form, "0");
    EXPECT_EQ(form->NakitEdit->text(), QStringLiteral("50"));
    form->VISAEdit->setFocus();
    QTest::keyClicks(form->VISAEdit, QStringLiteral("30,5"));
    // Back takes one character, so "30,5" becomes "30," before the 5 is typed again; the total is
    // then 50 + 30,5 = 80,50.
    press(*form, "Back");
    press(*form, "5");
    EXPECT_EQ(form->VISAEdit->text(), QStringLiteral("30,5"));
    EXPECT_EQ(form->toplamLabel->text(), QStringLiteral("80,50"));
    grabIfAsked(form.get(), QStringLiteral("odemeAl"));

    // Widened by a millisecond on both sides, because KAYITTARIHI is a day count and rounding may
    // shift the time read back from it.
    const QDateTime before = QDateTime::currentDateTime().addMSecs(-1);
    form->onaylaBtn->click();
    const QDateTime after = QDateTime::currentDateTime().addMSecs(1);
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();

    // The stream byte for byte: the collection of these inputs at the moment it was written.
    ASSERT_EQ(shop.dm->cariStreams.size(), 1);
    const QByteArray bytes = shop.dm->cariStreams.first();
    const auto read = stream::readCariGirisStream(bytes);
    ASSERT_TRUE(read);
    const QDateTime written = DaysToDateTime(read->Baslik.KAYITTARIHI);
    EXPECT_TRUE(written >= before && written <= after) << written.toString().toStdString();
    // The expected stream is rebuilt from the same inputs. Document number and time cannot be
    // known beforehand, so they are taken from the stream itself; the byte comparison therefore
    // also needs the time to survive the way through QDateTime and back.
    TOdemeAlGirdisi g;
    g.CariID = 7;
    g.Nakit = 50;
    g.Visa = 30.5L;
    g.Aciklama = QStringLiteral("KVR TERVO");
    g.BelgeNo = read->Baslik.BELGENO;
    g.BankaKodu = QStringLiteral("VISA");
    g.Personel = 1;
    g.Kasa = 1;
    g.Zaman = written;
    EXPECT_EQ(bytes, stream::writeCariGirisStream(OdemeAlStream(g)));
    EXPECT_FALSE(read->Baslik.BELGENO.isEmpty());
    EXPECT_FALSE(read->Baslik.BELGENO.contains('\''));

    // Posted for real.
    EXPECT_EQ(count("TBLCARIGIRIS"), 1);
    EXPECT_DOUBLE_EQ(shop.value("SELECT TUTARI FROM TBLCARIGIRIS").toDouble(), 80.5);
    EXPECT_EQ(shop.value("SELECT CARIID FROM TBLCARIGIRIS").toInt(), 7);
    EXPECT_EQ(shop.value("SELECT BELGENO FROM TBLCARIGIRIS").toString(), read->Baslik.BELGENO);
    EXPECT_EQ(shop.value("SELECT ACIKLAMA FROM TBLCARIGIRIS").toString(), QStringLiteral("KVR TERVO"));
    // One detail row per part paid: ISLEM 0 carries the cash, ISLEM 3 the card. The card is the
    // second row, and TBLVISAGIRIS repeats its SIRANO 2.
    EXPECT_EQ(count("TBLCARIGIRISDETAY"), 2);
    EXPECT_DOUBLE_EQ(shop.value("SELECT TUTAR FROM TBLCARIGIRISDETAY WHERE ISLEM = 0").toDouble(), 50);
    EXPECT_DOUBLE_EQ(shop.value("SELECT TUTAR FROM TBLCARIGIRISDETAY WHERE ISLEM = 3").toDouble(), 30.5);
    EXPECT_EQ(shop.value("SELECT SIRANO FROM TBLCARIGIRISDETAY WHERE ISLEM = 3").toInt(), 2);
    EXPECT_EQ(count("TBLVISAGIRIS"), 1);
    EXPECT_DOUBLE_EQ(shop.value("SELECT TUTARI FROM TBLVISAGIRIS").toDouble(), 30.5);
    EXPECT_EQ(shop.value("SELECT BANKA FROM TBLVISAGIRIS").toInt(), 1) << "the bank of [TERVOGENEL] BANKA by its code";
    EXPECT_EQ(shop.value("SELECT SIRANO FROM TBLVISAGIRIS").toInt(), 2);
    // 0 - 50 - 30.5: the 150 that SetUp wrote straight into BAKIYE has no entries behind it and
    // does not count once a posting has been made. Starting from 150 would give 69.5.
    EXPECT_DOUBLE_EQ(shop.value("SELECT BAKIYE FROM TBLCARI WHERE KARTNO = 7").toDouble(), -80.5);
}

TEST_F(OdemeAlFormTest, WithoutACustomerTheCollectionIsRefusedUntilOneIsChosen)
{
    QStringList asked;
    // Stands in for the pick list: it records the texts it is given, chooses customer 7 through
    // key and returns true for a choice made.
    OdemeAlCariSec = [&](db::Connection* conn, const QString& SQL, const QString& caption, const QString& fields,
                         const QString& captions, const QString& keyField, QVariant& key) {
        EXPECT_EQ(conn, shop.dm->conn.get());
        EXPECT_EQ(SQL, shop.dm->SelectCariSQL(QString(), true));
        asked << caption << fields << captions << keyField;
        key = 7;
        return true;
    };
    int chosen = 0;
    bool checked = false;
    // ShowOdemeAl does not return until the window closes, so the steps are queued first and run
    // from its event loop. An ASSERT that fails in here leaves just the lambda; checked is set at
    // the very end, so the test sees whether all steps ran.
    QTimer::singleShot(0, [&] {
        auto* form = qobject_cast<TodemeAlForm*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        form->ErrorBox = [this](const QString& headline, const QString& text) { errors << headline + ": " + text; };
        EXPECT_TRUE(form->musteriSecBtn->isVisible());
        EXPECT_EQ(form->MusteriEdit->text(), QString());
        form->NakitEdit->setText(QStringLiteral("25"));
        grabIfAsked(form, QStringLiteral("odemeAlMusteriSec"));
        form->onaylaBtn->click();
        EXPECT_TRUE(form->isVisible()) << "the window stays open for the choice";
        ASSERT_EQ(errors.size(), 1);
        EXPECT_TRUE(errors.first().startsWith(QStringLiteral("Müşteri Seçilmedi: ")));
        EXPECT_TRUE(errors.first().contains(QStringLiteral("Müşteri Seç")));
        EXPECT_TRUE(shop.dm->cariStreams.isEmpty());
        EXPECT_EQ(count("TBLCARIGIRIS"), 0);

        form->musteriSecBtn->click();
        EXPECT_EQ(form->MusteriEdit->text(), QStringLiteral("C7 - Ayşe Kaya"));
        EXPECT_EQ(form->bakiyeLabel->text(), QStringLiteral("150,00 B"));
        // The same amount is confirmed again, now with a customer: this posts and closes the
        // window, which lets ShowOdemeAl return.
        form->onaylaBtn->click();
        checked = true;
    });
    // -1 means no customer; the one chosen in the window comes back in chosen, which goes from 0
    // to 7.
    ShowOdemeAl(shop.dm, -1, chosen, nullptr, settings.get());
    ASSERT_TRUE(checked);
    EXPECT_EQ(chosen, 7);
    // Four entries mean the pick list was opened once. Fields and captions are parallel lists of
    // five, parted by semicolons.
    EXPECT_EQ(asked,
        QStringList({ "Müşteriyi Seçin", "FIRMAKODU;FIRMAADI;KOD1;KOD2;BAKIYE",
            "Firma Kodu;Firma Adi;1. Ö.K.;2. Ö.K.;Bakiye", "KARTNO" }));
    EXPECT_EQ(count("TBLCARIGIRIS"), 1);
    EXPECT_EQ(shop.value("SELECT CARIID FROM TBLCARIGIRIS").toInt(), 7);
    EXPECT_DOUBLE_EQ(shop.value("SELECT TUTARI FROM TBLCARIGIRIS").toDouble(), 25);
    EXPECT_EQ(count("TBLVISAGIRIS"), 0);
}

TEST_F(OdemeAlFormTest, AmountsTakeEitherSeparatorAndNothingIsWrittenForNoAmount)
{
    // 12,50 and 12.50 both give 12.5, so a dot is not taken for a thousands separator here. Text
    // that is no number counts as 0 but shows 00,00; the dash appears when both boxes are empty.
    const struct
    {
        const char* nakit;
        const char* visa;
        double total; // 0: nothing written
        const char* shown; // the total's picture "0,0.00" keeps two integer digits
    } cases[] = { { "12,50", "", 12.5, "12,50" }, { "12.50", "", 12.5, "12,50" }, { "", "7.25", 7.25, "07,25" },
        { "abc", "", 0, "00,00" }, { "", "", 0, "-" }, { "0", "0,00", 0, "00,00" } };
    // The streams pile up over the cases, so posted is the running total; it must stand still
    // where total is 0.
    int posted = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.nakit) + " / " + c.visa);
        auto form = open(7);
        form->NakitEdit->setText(QString::fromUtf8(c.nakit));
        form->VISAEdit->setText(QString::fromUtf8(c.visa));
        EXPECT_EQ(form->toplamLabel->text(), QString::fromUtf8(c.shown));
        form->onaylaBtn->click();
        // Confirming without an amount closes the window as accepted too, with nothing posted.
        EXPECT_EQ(form->result(), QDialog::Accepted);
        EXPECT_FALSE(form->isVisible());
        if (c.total > 0)
            ++posted;
        ASSERT_EQ(shop.dm->cariStreams.size(), posted);
        if (c.total > 0) {
            EXPECT_DOUBLE_EQ(stream::readCariGirisStream(shop.dm->cariStreams.last())->Baslik.TUTARI, c.total);
            EXPECT_DOUBLE_EQ(shop.value("SELECT TUTARI FROM TBLCARIGIRIS ORDER BY KARTNO DESC").toDouble(), c.total);
        }
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();

    // A negative part would leave the header's total apart from its details.
    auto form = open(7);
    // -20 and 50 add up to 30, so a check of the sum alone would let this through; the part itself
    // has to be refused.
    form->NakitEdit->setText(QStringLiteral("-20"));
    form->VISAEdit->setText(QStringLiteral("50"));
    form->onaylaBtn->click();
    EXPECT_TRUE(form->isVisible());
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.first().startsWith(QStringLiteral("Tutar Hatalı: ")));
    EXPECT_EQ(shop.dm->cariStreams.size(), posted);
}

TEST_F(OdemeAlFormTest, ReceiptIsPrintedOnlyAfterAPostedCollection)
{
    QList<TOdemeMakbuzu> printed;
    OdemeMakbuzuYazdir = [&](const TOdemeMakbuzu& m) { printed << m; };

    {
        SCOPED_TRACE("no design: nothing printed");
        auto form = open(7);
        form->NakitEdit->setText(QStringLiteral("10"));
        // Without ODEMEDIZAYN the collection is still posted, just not printed.
        form->onaylaYazdirBtn->click();
        EXPECT_TRUE(printed.isEmpty());
        EXPECT_EQ(count("TBLCARIGIRIS"), 1);
    }

    settings->WriteString("TERVO", "ODEMEDIZAYN", "Rapor/tahsilat.fr3");
    settings->WriteString("TERVO", "TAHSILATYAZICI", "Kasa Yazıcısı");
    {
        SCOPED_TRACE("Onayla alone prints nothing");
        auto form = open(7);
        form->NakitEdit->setText(QStringLiteral("10"));
        form->onaylaBtn->click();
        EXPECT_TRUE(printed.isEmpty());
    }
    {
        SCOPED_TRACE("Onayla && Yazdır");
        auto form = open(7);
        // Qt shows && as one ampersand; a single & would mark a shortcut key.
        EXPECT_EQ(form->onaylaYazdirBtn->text(), QStringLiteral("Onayla && Yazdır"));
        form->NakitEdit->setText(QStringLiteral("40"));
        form->VISAEdit->setText(QStringLiteral("2,5"));
        form->onaylaYazdirBtn->click();
        ASSERT_EQ(printed.size(), 1);
        const TOdemeMakbuzu& m = printed.first();
        EXPECT_EQ(m.Dizayn, QStringLiteral("Rapor/tahsilat.fr3"));
        EXPECT_EQ(m.Yazici, QStringLiteral("Kasa Yazıcısı"));
        EXPECT_EQ(m.CARIKARTNO, 7);
        EXPECT_EQ(m.FIRMAKODU, QStringLiteral("C7"));
        EXPECT_EQ(m.FIRMAADI, QStringLiteral("Ayşe Kaya"));
        // As read when the window opened: 150 less the two collections of 10 before this one.
        EXPECT_DOUBLE_EQ(double(m.BAKIYE), -20) << "the balance before this collection";
        EXPECT_DOUBLE_EQ(double(m.NAKIT), 40);
        EXPECT_DOUBLE_EQ(double(m.VISA), 2.5);
    }
    {
        SCOPED_TRACE("a failed posting: the error, the window closes, no receipt");
        shop.dm->failPosting = true;
        auto form = open(7);
        form->NakitEdit->setText(QStringLiteral("5"));
        form->onaylaYazdirBtn->click();
        // Unlike a refused input, which keeps the window open, a failed posting closes it as
        // accepted.
        EXPECT_EQ(form->result(), QDialog::Accepted);
        EXPECT_FALSE(form->isVisible());
        ASSERT_EQ(errors.size(), 1);
        EXPECT_TRUE(errors.first().startsWith(QStringLiteral("Tahsilat Kaydedilemedi: Bağlantı koptu")));
        EXPECT_EQ(printed.size(), 1);
    }
    // Three postings: 10, 10 and 42.5; the failed one of 5 leaves no row.
    EXPECT_EQ(count("TBLCARIGIRIS"), 3);
}
