// The admin window on the small edition's database: the rows each page edits, keyed and bound.
#include "pos/DialogDriver.h"
#include "pos/RecordingLindova.h"

#include "pos/dialogs/AdminForm.h"
#include "widgets/ColumnTextEdit.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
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
    EXPECT_EQ(a.form.mQ->data(a.form.mQ->index(ayse, a.column("PASSWORD"))).toString(), QString::fromUtf8("••••••"));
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

namespace {

// The declared length of a column, as the database's own catalogue gives it.
int declaredLength(AdminShop& a, const QString& table, const QString& field)
{
    return a.shop
        .value("SELECT F.RDB$CHARACTER_LENGTH FROM RDB$RELATION_FIELDS R JOIN RDB$FIELDS F "
               "ON F.RDB$FIELD_NAME = R.RDB$FIELD_SOURCE WHERE R.RDB$RELATION_NAME = '"
            + table + "' AND R.RDB$FIELD_NAME = '" + field + "'")
        .toInt();
}

// Opens the grid's own editor on a cell, as a double click or a typed key does.
QLineEdit* openEditor(AdminShop& a, int row, const QString& field)
{
    const QModelIndex index = a.form.mQ->index(row, a.column(field));
    a.form.gridView->setCurrentIndex(index);
    a.form.gridView->edit(index);
    return qobject_cast<QLineEdit*>(a.form.gridView->indexWidget(index));
}

void commit(QLineEdit* editor)
{
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
}

const QString kEmoji = QString::fromUtf8("\xF0\x9F\x98\x80");

} // namespace

TEST(AdminForm, EveryTextCellKeepsToWhatItsColumnHolds)
{
    struct Case
    {
        int button;
        const char* table;
        const char* field;
    };
    const Case cases[] = {
        { 0, "TBLPERSONEL", "AD" },
        { 0, "TBLPERSONEL", "SOYAD" },
        { 0, "TBLPERSONEL", "KULLANICIADI" },
        { 0, "TBLPERSONEL", "PASSWORD" },
        { 1, "TBLBANKALAR", "BANKAKODU" },
        { 1, "TBLBANKALAR", "BANKAADI" },
        { 2, "TBLKASALAR", "KASAADI" },
        { 2, "TBLKASALAR", "ACIKLAMA" },
        { 4, "TBLBELGEBASLIKLARI", "BASLIK" },
    };
    AdminShop a;
    a.shop.exec("INSERT INTO TBLPERSONEL (ID, KARTNO, AD, SOYAD, KULLANICIADI, PASSWORD, DELETED) "
                "VALUES (70, 70, 'A', 'A', 'A', 'A', 0)");
    a.shop.exec("INSERT INTO TBLBANKALAR (ID, KARTNO, BANKAKODU, BANKAADI, DELETED) VALUES (70, 70, 'A', 'A', 0)");
    a.shop.exec("INSERT INTO TBLKASALAR (ID, KASAADI, ACIKLAMA, DELETED) VALUES (70, 'A', 'A', 0)");
    a.shop.exec("INSERT INTO TBLBELGEBASLIKLARI (ID, MODULID, BASLIK) VALUES (70, 12, 'A')");
    // The lengths the issue met: a bank name of 32, a description of 64, a user name of 32.
    EXPECT_EQ(declaredLength(a, "TBLBANKALAR", "BANKAADI"), 32);
    EXPECT_EQ(declaredLength(a, "TBLKASALAR", "ACIKLAMA"), 64);
    EXPECT_EQ(declaredLength(a, "TBLPERSONEL", "KULLANICIADI"), 32);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.table) + "." + c.field);
        a.errors.clear();
        a.form.Buttons.at(c.button)->click();
        const int row = a.rowWhere("ID", 70);
        ASSERT_GE(row, 0);
        const int length = declaredLength(a, c.table, c.field);
        ASSERT_GT(length, 0);
        EXPECT_EQ(a.form.mQ->MaxLength(a.column(c.field)), length);
        const QString stored = "SELECT " + QString(c.field) + " FROM " + c.table + " WHERE ID = 70";
        const bool secret = QLatin1String(c.field) == QLatin1String("PASSWORD");

        // Typed in the grid: a character the database cannot hold is refused at once, with the reason.
        QLineEdit* editor = openEditor(a, row, c.field);
        ASSERT_TRUE(editor);
        editor->selectAll();
        typeText(editor, QString::fromUtf8("Şİ"));
        editor->insert(kEmoji);
        EXPECT_EQ(editor->text(), QString::fromUtf8("Şİ"));
        EXPECT_TRUE(LastColumnRefusal(editor).contains("veritabanına yazılamaz")
            || LastColumnRefusal(editor).contains("yazılamayan"))
            << LastColumnRefusal(editor).toStdString();
        // A password is never quoted back, not even the refused character.
        EXPECT_EQ(LastColumnRefusal(editor).contains(kEmoji), !secret);
        // Typing on stops at the column's length; a longer paste is refused whole, never cut.
        typeText(editor, QString(length + 5, QChar(0x011F)));
        EXPECT_EQ(editor->text().size(), length);
        EXPECT_TRUE(LastColumnRefusal(editor).contains(QString("en fazla %1 karakter").arg(length)))
            << LastColumnRefusal(editor).toStdString();
        const QString full = editor->text();
        editor->insert("X");
        EXPECT_EQ(editor->text(), full);
        commit(editor);
        EXPECT_TRUE(a.errors.isEmpty()) << a.errors.join("\n").toStdString();
        EXPECT_EQ(a.shop.value(stored).toString(), full);

        // Handed to the model some other way, the same texts are refused through the error box; the
        // cell and the database keep the stored text.
        for (const QString& text : { QString(length + 1, 'A'), QString::fromUtf8("AB") + kEmoji }) {
            a.errors.clear();
            EXPECT_FALSE(a.edit(row, c.field, text));
            ASSERT_EQ(a.errors.size(), 1);
            EXPECT_TRUE(a.errors.first().startsWith("Kaydedilemedi: ")) << a.errors.first().toStdString();
            EXPECT_EQ(a.form.mQ->Row(row).value(c.field).toString(), full);
            EXPECT_EQ(a.shop.value(stored).toString(), full);
        }
        EXPECT_EQ(a.errors.first().contains(kEmoji), !secret);
    }
    EXPECT_TRUE(a.form.isVisible());
}

TEST(AdminForm, TheDatabaseRefusingACellLeavesTheWindowAndTheRows)
{
    AdminShop a;
    a.shop.exec("DELETE FROM TBLBANKALAR");
    a.shop.exec("INSERT INTO TBLBANKALAR (ID, KARTNO, BANKAKODU, BANKAADI, DELETED) VALUES (5, 5, 'B5', 'ESKİ', 0)");
    a.shop.exec("ALTER TABLE TBLBANKALAR ADD CONSTRAINT CHK_YASAK CHECK (BANKAADI IS NULL OR BANKAADI <> 'YASAK')");
    a.form.Buttons.at(1)->click();
    const int row = a.rowWhere("ID", 5);
    ASSERT_GE(row, 0);

    // Through the grid's editor and Enter, as the cashier does it.
    QLineEdit* editor = openEditor(a, row, "BANKAADI");
    ASSERT_TRUE(editor);
    editor->selectAll();
    QTest::keyClicks(editor, "YASAK");
    commit(editor);
    ASSERT_EQ(a.errors.size(), 1);
    EXPECT_TRUE(a.errors.first().contains("CHK_YASAK")) << a.errors.first().toStdString();
    EXPECT_EQ(a.form.mQ->Row(row).value("BANKAADI").toString(), QString::fromUtf8("ESKİ"));
    EXPECT_EQ(a.shop.value("SELECT BANKAADI FROM TBLBANKALAR WHERE ID = 5").toString(), QString::fromUtf8("ESKİ"));

    // A new row the database refuses stays unwritten in the grid; a good value then writes it.
    a.errors.clear();
    a.form.NewRow();
    const int fresh = a.form.mQ->rowCount() - 1;
    EXPECT_FALSE(a.edit(fresh, "BANKAADI", "YASAK"));
    EXPECT_EQ(a.errors.size(), 1);
    EXPECT_EQ(a.shop.value("SELECT COUNT(*) FROM TBLBANKALAR").toInt(), 1);
    EXPECT_TRUE(a.form.mQ->Row(fresh).value("BANKAADI").isNull());
    EXPECT_TRUE(a.edit(fresh, "BANKAADI", QString::fromUtf8("ZİRAAT")));
    EXPECT_EQ(a.shop.value("SELECT COUNT(*) FROM TBLBANKALAR").toInt(), 2);
    EXPECT_EQ(a.errors.size(), 1);
    EXPECT_TRUE(a.form.isVisible());
}

// The staff page never hands a password out: no role of the cell, no editor, no header tells it or its
// length; a new password is still typed in, and an editor left empty keeps the one there was.
TEST(AdminForm, PasswordsAreNeverShownYetCanBeChanged)
{
    AdminShop a;
    a.shop.exec("INSERT INTO TBLPERSONEL (ID, KARTNO, AD, SOYAD, KULLANICIADI, PASSWORD, DELETED) "
                "VALUES (60, 60, 'AYŞE', 'KAYA', 'AYSE', 'Gizli4711', 0)");
    a.shop.exec("INSERT INTO TBLPERSONEL (ID, KARTNO, AD, SOYAD, KULLANICIADI, PASSWORD, DELETED) "
                "VALUES (61, 61, 'ALİ', 'KAYA', 'ALI', '1', 0)");
    a.form.Buttons.at(0)->click();
    const int ayse = a.rowWhere("ID", 60);
    const int ali = a.rowWhere("ID", 61);
    ASSERT_GE(ayse, 0);
    ASSERT_GE(ali, 0);
    const QModelIndex cell = a.form.mQ->index(ayse, a.column("PASSWORD"));
    for (int role = 0; role < Qt::UserRole + 8; ++role) {
        SCOPED_TRACE(role);
        const QString shown = a.form.mQ->data(cell, role).toString();
        EXPECT_FALSE(shown.contains("Gizli")) << shown.toStdString();
        EXPECT_FALSE(shown.contains("4711")) << shown.toStdString();
    }
    // Both passwords, of 9 and of 1 characters, look the same.
    EXPECT_EQ(
        a.form.mQ->data(cell).toString(), a.form.mQ->data(a.form.mQ->index(ali, a.column("PASSWORD"))).toString());
    EXPECT_FALSE(a.form.mQ->data(cell).toString().isEmpty());

    QLineEdit* editor = openEditor(a, ayse, "PASSWORD");
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->text(), "");
    EXPECT_EQ(editor->echoMode(), QLineEdit::Password);
    commit(editor);
    EXPECT_EQ(a.shop.value("SELECT PASSWORD FROM TBLPERSONEL WHERE ID = 60").toString(), "Gizli4711");

    editor = openEditor(a, ayse, "PASSWORD");
    ASSERT_TRUE(editor);
    typeText(editor, "Yeni99");
    commit(editor);
    EXPECT_TRUE(a.errors.isEmpty()) << a.errors.join("\n").toStdString();
    EXPECT_EQ(a.shop.value("SELECT PASSWORD FROM TBLPERSONEL WHERE ID = 60").toString(), "Yeni99");
    EXPECT_EQ(a.shop.value("SELECT PASSWORD FROM TBLPERSONEL WHERE ID = 61").toString(), "1");
    EXPECT_FALSE(a.form.mQ->data(cell).toString().contains("Yeni"));
}
