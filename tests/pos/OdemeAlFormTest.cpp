/*
 * Checks the collection window from both ends. One test types amounts into the edits, asks the
 * form for its stream and reads that back field by field; the other two run ShowOdemeAl as the
 * till does and look at the rows left in the database. They share a fixture with one customer, a
 * settings file and an error box that only records. The modal tests queue their step with
 * whenShown before they call ShowOdemeAl, because that call blocks until the step has closed the
 * window.
 */
#include "DialogDriver.h"

#include "backoffice/DocumentStreams.h"
#include "backoffice/LindovaTestSupport.h"
#include "data/Settings.h"
#include "data/db/Query.h"
#include "pos/OdemeAlForm.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace vz;

namespace {

// PERSONEL=4 and KASA=2 in the settings come back as the stream's PERSONELID and KASA. `box`
// captures `this`, so a Collection must stay where it was made.
struct Collection
{
    Collection()
    {
        folder.write("VESKORA.DAT", "[TERVOGENEL]\r\nPERSONEL=4\r\nKASA=2\r\n");
        TCariKart c;
        c.FFirmaKodu = "M-1";
        c.FFirmaAdi = "Yıldız Market";
        f.dm->addNewCari(c, false);
        cariID = f.value("SELECT MAX(KARTNO) FROM TBLCARI WHERE FIRMAKODU = 'M-1'").toInt();
    }
    // `folder` has to stay above `settings`, whose initialiser takes a path from it.
    LindovaFixture f;
    TempFolder folder;
    TIniReaderWriter settings { folder.file("VESKORA.DAT") };
    int cariID = 0;
    QStringList errors;
    TErrorBox box = [this](const QString&, const QString& text) { errors << text; };
};

} // namespace

// One form serves all cases, so an amount left over from the case before would show up in the next
// one's details.
TEST(OdemeAl, StreamDetailsFollowTheAmounts)
{
    Collection c;
    TodemeAlForm form(c.f.dm, c.settings);
    form.FCariID = c.cariID;
    struct Case
    {
        const char* nakit;
        const char* visa;
        QList<int> islem; // detail kinds in order; their SIRANO is their place
        int visaSira; // 0: no card record
        double total;
    };
    // Empty, "0" and unreadable text each add no detail. With 50 and 30 the details are kinds 0
    // and 3 at places 1 and 2, the card record carries place 2, and the total is 80.
    const Case cases[] = {
        { "50", "0", { 0 }, 0, 50 },
        { "", "30", { 3 }, 1, 30 },
        { "50", "30", { 0, 3 }, 2, 80 },
        { "abc", "12.5", { 3 }, 1, 12.5 },
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.nakit) + "/" + k.visa);
        form.NakitEdit->setText(k.nakit);
        form.VISAEdit->setText(k.visa);
        const std::optional<stream::CariGirisStream> s = stream::readCariGirisStream(form.CollectionStream("B0000009"));
        ASSERT_TRUE(s.has_value());
        EXPECT_EQ(s->Baslik.HAREKETSAYISI, k.islem.size());
        EXPECT_DOUBLE_EQ(s->Baslik.TUTARI, k.total);
        EXPECT_DOUBLE_EQ(s->Baslik.CARIDOVIZTUTARI, k.total);
        EXPECT_EQ(s->Baslik.CARIID, c.cariID);
        EXPECT_EQ(s->Baslik.PERSONELID, 4);
        EXPECT_EQ(s->Baslik.KASA, 2);
        EXPECT_EQ(s->Baslik.BELGENO, "B0000009");
        EXPECT_EQ(s->Baslik.OZELKOD1, "KVR TERVO");
        EXPECT_EQ(s->Baslik.ACIKLAMA, "KVR TERVO");
        // Fatal on a mismatch, since the loop below indexes both lists by the same counter.
        ASSERT_EQ(s->Detaylar.size(), k.islem.size());
        for (int i = 0; i < k.islem.size(); ++i) {
            EXPECT_EQ(s->Detaylar[i].ISLEM, k.islem[i]);
            EXPECT_EQ(s->Detaylar[i].SIRANO, i + 1);
            EXPECT_DOUBLE_EQ(s->Detaylar[i].KUR, 1);
        }
        ASSERT_EQ(s->Visalar.size(), k.visaSira ? 1 : 0);
        if (k.visaSira) {
            EXPECT_EQ(s->Visalar[0].SIRANO, k.visaSira);
            EXPECT_EQ(s->Visalar[0].TAKSITSAYISI, 1);
            EXPECT_EQ(s->Visalar[0].BANKA, 0);
        }
    }
    // With no usable amount the form gives no bytes at all, rather than a stream with an empty
    // detail list.
    form.NakitEdit->setText("abc");
    form.VISAEdit->clear();
    EXPECT_TRUE(form.CollectionStream("B1").isEmpty());
    // Spaces around the number are dropped and the point is the decimal sign; a comma makes the
    // whole text count as 0.
    EXPECT_EQ(EntryAmount(" 7.25 "), 7.25L);
    EXPECT_EQ(EntryAmount("7,25"), 0);
}

TEST(OdemeAl, CollectionIsPostedForTheCustomerShown)
{
    Collection c;
    whenShown<TodemeAlForm>([&](TodemeAlForm& form) {
        EXPECT_FALSE(form.MusteriSecBtn->isVisible());
        EXPECT_EQ(form.MusteriEdit->text(), "M-1 - Yıldız Market");
        form.NakitEdit->setText("50");
        form.VISAEdit->setText("30");
        EXPECT_EQ(form.toplamLabel->text(), "80.00");
        grabWindow(form, "odemeal");
        form.OnaylaBtn->click();
    });
    int chosen = 0;
    ShowOdemeAl(nullptr, c.f.dm, c.cariID, chosen, &c.settings, c.box);
    EXPECT_EQ(chosen, c.cariID);
    EXPECT_TRUE(c.errors.isEmpty()) << c.errors.join('|').toStdString();
    db::Query q(c.f.dm->conn.get());
    q.Open("SELECT CARIID, TUTARI, BELGENO, PERSONELID, KASA FROM TBLCARIGIRIS");
    ASSERT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.FieldByName("CARIID").AsInteger(), c.cariID);
    EXPECT_DOUBLE_EQ(q.FieldByName("TUTARI").AsFloat(), 80);
    EXPECT_FALSE(q.FieldByName("BELGENO").AsString().contains('\''));
    // Cash 50 and card 30 make two details, and only the card part has a card record: one
    // collection row of 80 in all.
    EXPECT_EQ(c.f.value("SELECT COUNT(*) FROM TBLCARIGIRISDETAY").toInt(), 2);
    EXPECT_EQ(c.f.value("SELECT COUNT(*) FROM TBLVISAGIRIS").toInt(), 1);
}

// Customer -1 means none was given. The refused click must leave `chosen` at -1 and the table
// empty, which also makes the row read at the end the second attempt's own.
TEST(OdemeAl, CollectionWithoutCustomerIsRefused)
{
    Collection c;
    whenShown<TodemeAlForm>([&](TodemeAlForm& form) {
        EXPECT_TRUE(form.MusteriSecBtn->isVisible());
        EXPECT_EQ(form.bakiyeLabel->text(), "-");
        form.NakitEdit->setText("50");
        form.OnaylaBtn->click();
    });
    int chosen = 0;
    ShowOdemeAl(nullptr, c.f.dm, -1, chosen, &c.settings, c.box);
    EXPECT_EQ(chosen, -1);
    ASSERT_EQ(c.errors.size(), 1);
    EXPECT_TRUE(c.errors.first().contains("müşteri seçilmedi"));
    EXPECT_EQ(c.f.value("SELECT COUNT(*) FROM TBLCARIGIRIS").toInt(), 0);

    // Choosing the customer in the window posts it for that customer.
    c.errors.clear();
    whenShown<TodemeAlForm>([&](TodemeAlForm& form) {
        // Stands in for the customer picker: it fills the id and returns true for "one was
        // chosen".
        form.FPickCari = [&](int& id) {
            id = c.cariID;
            return true;
        };
        form.MusteriSecBtn->click();
        EXPECT_EQ(form.MusteriEdit->text(), "M-1 - Yıldız Market");
        form.NakitEdit->setText("20");
        form.OnaylaBtn->click();
    });
    ShowOdemeAl(nullptr, c.f.dm, -1, chosen, &c.settings, c.box);
    EXPECT_EQ(chosen, c.cariID);
    EXPECT_TRUE(c.errors.isEmpty()) << c.errors.join('|').toStdString();
    EXPECT_EQ(c.f.value("SELECT CARIID FROM TBLCARIGIRIS").toInt(), c.cariID);
}
