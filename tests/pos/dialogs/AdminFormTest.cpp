// The admin window on the small edition's database: the rows each page edits, keyed and bound.
#include "pos/RecordingLindova.h"

#include "pos/dialogs/AdminForm.h"

#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <gtest/gtest.h>

using namespace vz;

namespace {

struct AdminShop
{
    AdminShop()
    {
        form.FDM = shop.dm;
        form.FLindova = true;
        form.ErrorBox = [this](const QString& h, const QString& t) { errors << h + ": " + t; };
        form.AskFor = [this](const QString&, const QString&) { return answer; };
        form.show();
    }
    int column(const QString& field) const
    {
        for (int c = 0; c < form.mQ->columnCount(); ++c)
            if (form.mQ->FieldOf(c) == field)
                return c;
        return -1;
    }
    int rowWhere(const QString& field, const QVariant& value) const
    {
        for (int r = 0; r < form.mQ->rowCount(); ++r)
            if (form.mQ->Row(r).value(field) == value)
                return r;
        return -1;
    }
    bool edit(int row, const QString& field, const QVariant& value)
    {
        return form.mQ->setData(form.mQ->index(row, column(field)), value, Qt::EditRole);
    }

    RecordingShop shop;
    TadminForm form;
    QStringList errors;
    bool answer = true;
};

TEST(AdminForm, StaffEditsOneRowByItsKey)
{
    AdminShop a;
    a.shop.exec("INSERT INTO TBLPERSONEL (ID, KARTNO, AD, SOYAD, KULLANICIADI, PASSWORD, DELETED) "
                "VALUES (50, 50, 'AYŞE', 'KAYA', 'AYSE', '1', 0)");
    a.shop.exec("INSERT INTO TBLPERSONEL (ID, KARTNO, AD, SOYAD, KULLANICIADI, PASSWORD, DELETED) "
                "VALUES (51, 50, 'ALİ', 'KAYA', 'ALI', '2', 0)");
    EXPECT_FALSE(a.form.Panel1->isVisible());
    a.form.Buttons.at(0)->click();
    EXPECT_TRUE(a.form.Panel1->isVisible());
    EXPECT_EQ(a.form.Label1->text(), "PERSONELLER");
    ASSERT_EQ(a.form.mQ->columnCount(), 4);
    EXPECT_EQ(a.form.mQ->headerData(1, Qt::Horizontal).toString(), "Soy Adı");
    const int ayse = a.rowWhere("ID", 50);
    ASSERT_GE(ayse, 0);
    // The password column shows masked, the value stays as stored.
    EXPECT_EQ(a.form.mQ->data(a.form.mQ->index(ayse, a.column("PASSWORD"))).toString(), "*");
    // A value with a quote is stored as typed: it is bound, not pasted into the statement.
    EXPECT_TRUE(a.edit(ayse, "SOYAD", QStringLiteral("O'NEIL")));
    EXPECT_TRUE(a.errors.isEmpty()) << a.errors.join("\n").toStdString();
    EXPECT_EQ(a.shop.value("SELECT SOYAD FROM TBLPERSONEL WHERE ID = 50").toString(), "O'NEIL");
    // The other row with the same card number is untouched.
    EXPECT_EQ(a.shop.value("SELECT SOYAD FROM TBLPERSONEL WHERE ID = 51").toString(), "KAYA");
}

TEST(AdminForm, NewBankTakesTheHighestCardNumberOfAllRows)
{
    AdminShop a;
    a.shop.exec("DELETE FROM TBLBANKALAR");
    a.shop.exec("INSERT INTO TBLBANKALAR (KARTNO, BANKAKODU, BANKAADI, DELETED) VALUES (7, 'B7', 'YEDİ', 0)");
    a.shop.exec("INSERT INTO TBLBANKALAR (KARTNO, BANKAKODU, BANKAADI, DELETED) VALUES (12, 'B12', 'SİLİNMİŞ', 1)");
    a.form.Buttons.at(0)->click();
    a.form.Buttons.at(1)->click();
    EXPECT_EQ(a.form.Label1->text(), "BANKALAR");
    // No staff column stays behind.
    ASSERT_EQ(a.form.mQ->columnCount(), 2);
    EXPECT_EQ(a.form.mQ->FieldOf(0), "BANKAKODU");
    EXPECT_EQ(a.form.mQ->rowCount(), 1);
    a.form.NewRow();
    const int row = a.form.mQ->rowCount() - 1;
    // A deleted bank's card 12 may still be named by old documents: the new one is 13.
    EXPECT_EQ(a.form.mQ->Row(row).value("KARTNO").toInt(), 13);
    EXPECT_EQ(a.shop.value("SELECT COUNT(*) FROM TBLBANKALAR").toInt(), 2);
    EXPECT_TRUE(a.edit(row, "BANKAADI", QStringLiteral("ZİRAAT")));
    EXPECT_TRUE(a.errors.isEmpty()) << a.errors.join("\n").toStdString();
    EXPECT_EQ(a.shop.value("SELECT KARTNO FROM TBLBANKALAR WHERE BANKAADI = 'ZİRAAT'").toInt(), 13);
    EXPECT_EQ(a.shop.value("SELECT DELETED FROM TBLBANKALAR WHERE BANKAADI = 'ZİRAAT'").toInt(), 0);
    EXPECT_EQ(a.form.mQ->rowCount(), 2);
}

TEST(AdminForm, CashBoxesAreKeyedByTheirId)
{
    AdminShop a;
    a.shop.exec("DELETE FROM TBLKASALAR");
    a.shop.exec("INSERT INTO TBLKASALAR (ID, KASAADI, ACIKLAMA, DELETED) VALUES (3, 'MERKEZ', 'A', 0)");
    a.shop.exec("INSERT INTO TBLKASALAR (ID, KASAADI, ACIKLAMA, DELETED) VALUES (4, 'ŞUBE', 'B', 0)");
    a.form.Buttons.at(2)->click();
    ASSERT_EQ(a.form.mQ->rowCount(), 2);
    EXPECT_TRUE(a.edit(a.rowWhere("ID", 4), "ACIKLAMA", QStringLiteral("ŞUBE KASASI")));
    EXPECT_EQ(a.shop.value("SELECT ACIKLAMA FROM TBLKASALAR WHERE ID = 4").toString(), "ŞUBE KASASI");
    EXPECT_EQ(a.shop.value("SELECT ACIKLAMA FROM TBLKASALAR WHERE ID = 3").toString(), "A");

    // A new cash box has no card number: only the deletion flag and the registration time are set.
    a.form.NewRow();
    const QVariantMap defaults = a.form.mQ->Row(a.form.mQ->rowCount() - 1);
    EXPECT_EQ(defaults.keys(), QStringList({ "DELETED", "KAYITTARIHI" }));
    EXPECT_TRUE(a.edit(a.form.mQ->rowCount() - 1, "KASAADI", QStringLiteral("YENİ")));
    EXPECT_TRUE(a.errors.isEmpty()) << a.errors.join("\n").toStdString();
    EXPECT_FALSE(a.shop.value("SELECT KAYITTARIHI FROM TBLKASALAR WHERE KASAADI = 'YENİ'").isNull());

    // Deleting asks first; "Hayır" keeps the row, "Evet" removes that row alone.
    a.form.gridView->setCurrentIndex(a.form.mQ->index(a.rowWhere("ID", 3), 0));
    a.answer = false;
    a.form.DeleteRow();
    EXPECT_EQ(a.shop.value("SELECT COUNT(*) FROM TBLKASALAR").toInt(), 3);
    a.answer = true;
    a.form.DeleteRow();
    EXPECT_EQ(a.shop.value("SELECT COUNT(*) FROM TBLKASALAR WHERE ID = 3").toInt(), 0);
    EXPECT_EQ(a.shop.value("SELECT COUNT(*) FROM TBLKASALAR").toInt(), 2);
}

TEST(AdminForm, DocumentTitlesPickTheirModule)
{
    AdminShop a;
    a.shop.exec("DELETE FROM TBLBELGEBASLIKLARI");
    a.form.Buttons.at(4)->click();
    EXPECT_EQ(a.form.Label1->text(), "BELGE BAŞLIKLARI");
    a.form.NewRow();
    EXPECT_TRUE(a.edit(0, "MODULID", 12));
    EXPECT_TRUE(a.edit(0, "BASLIK", QStringLiteral("TRV")));
    EXPECT_TRUE(a.errors.isEmpty()) << a.errors.join("\n").toStdString();
    EXPECT_EQ(a.shop.value("SELECT BASLIK FROM TBLBELGEBASLIKLARI WHERE MODULID = 12").toString(), "TRV");
    EXPECT_EQ(a.form.mQ->data(a.form.mQ->index(0, a.column("MODULID"))).toString(), "Satış Faturaları");
    a.form.Buttons.at(5)->click();
    EXPECT_FALSE(a.form.isVisible());
}

TEST(AdminForm, GridColumnsFromTheFieldList)
{
    TAdminTableModel model;
    model.BuildGridColumns("AD;SOYAD:0;KOD:1;AD", "Adı\\nSoyadı;Soyadı;Kod;Tekrar");
    ASSERT_EQ(model.columnCount(), 3);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), "Adı\nSoyadı");
    EXPECT_FALSE(model.IsHidden(0));
    EXPECT_TRUE(model.IsHidden(1));
    EXPECT_FALSE(model.IsHidden(2));
}

} // namespace
