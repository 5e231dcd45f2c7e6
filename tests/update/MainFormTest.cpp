// The update program's window: its look, the run of its one button, its texts, a second press
// during a run, and its failures.
#include "update/MainForm.h"

#include "backoffice/LindovaDM.h"
#include "backoffice/VeskoraDataMod.h"
#include "data/IniFile.h"
#include "data/db/Connection.h"
#include "data/db/Query.h"
#include "setup/DatabaseCreation.h"
#include "support/QtPrint.h"
#include "support/TempFolder.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>
#include <memory>

using update::TForm1;

namespace {

// A program folder with the database and settings the setup step makes, built once and copied.
void installInto(const TempFolder& folder)
{
    static std::unique_ptr<TempFolder> built;
    if (!built) {
        built = std::make_unique<TempFolder>();
        setup::DatabaseCreation(built->path()).buildDatabase(QStringLiteral("ADMIN"), QStringLiteral("1"));
    }
    QFile::copy(built->file("VESKORA.FDB"), folder.file("VESKORA.FDB"));
    QFile::copy(built->file("VESKORA.DAT"), folder.file("VESKORA.DAT"));
}

int count(const TempFolder& folder, const QString& sql)
{
    std::unique_ptr<vz::TLindovaDM> dm(vz::TvzUniversalDataMod::Create<vz::TLindovaDM>(nullptr, folder.path()));
    dm->ConnectToDB();
    db::Query q(dm->conn.get());
    q.Open(sql);
    return q.Fields(0).AsInteger();
}

// The shop's program folder and a second installation standing in for the own back office.
class Maveron : public ::testing::Test
{
protected:
    void SetUp() override
    {
        installInto(shop);
        installInto(office);
        form.FErrorReport = [this](const QString& message) { errors << message; };
        form.FRemoteFactory = [this](TForm1* owner) {
            ++remotes;
            observe();
            auto* remote = vz::TvzUniversalDataMod::Create<vz::TLindovaDM>(owner, office.path());
            remote->ConnectToDB();
            remote->conn->ExecSQL(
                "INSERT INTO TBLSTOKLAR(KARTNO, CINSI) VALUES(" + QString::number(remotes) + ", 'Çay')");
            remoteModule = remote;
            return remote;
        };
    }

    // Called during a run, before the copy starts.
    std::function<void()> observe = [] {};

    TempFolder shop;
    TempFolder office;
    TForm1 form { shop.path() };
    QStringList errors;
    int remotes = 0;
    vz::TvzUniversalDataMod* remoteModule = nullptr;
};

} // namespace

TEST_F(Maveron, WindowLayout)
{
    EXPECT_EQ(form.objectName(), "Form1");
    EXPECT_EQ(form.windowTitle(), "POS Güncelleme Panel");
    EXPECT_EQ(form.size(), QSize(628, 442));
    EXPECT_EQ(form.minimumSize(), form.maximumSize());
    EXPECT_EQ(form.font().family(), "Segoe UI");
    EXPECT_EQ(form.font().pixelSize(), 20);
    EXPECT_EQ(form.Button1->geometry(), QRect(80, 128, 401, 129));
    EXPECT_EQ(form.Button1->text(), "Güncelle");
    EXPECT_EQ(form.Label1->pos(), QPoint(96, 288));
    EXPECT_EQ(form.Label1->text(), "Bekliyor");
    EXPECT_TRUE(form.Button1->isEnabled());
}

TEST_F(Maveron, ThePressCopiesAndEndsWithTheClosingText)
{
    form.Button1->click();
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    EXPECT_EQ(form.Label1->text(), "Güncelleme Tamamlandı");
    EXPECT_EQ(count(shop, "SELECT COUNT(*) FROM TBLSTOKLAR WHERE CINSI = 'Çay'"), 1);
    // The office's first rows (bank, depot, cash box, user) arrive too, as updates of the shop's own.
    EXPECT_EQ(count(shop, "SELECT COUNT(*) FROM TBLKASALAR"), 1);
    EXPECT_TRUE(form.Button1->isEnabled());
    EXPECT_FALSE(form.Running());
}

TEST_F(Maveron, TheButtonIsOffDuringARunAndASecondPressStartsNothing)
{
    bool enabledDuringRun = true;
    bool pressed = false;
    observe = [&] {
        if (pressed)
            return;
        pressed = true;
        enabledDuringRun = form.Button1->isEnabled();
        // The window handles its messages while it copies: a press arriving then starts nothing.
        form.Button1Click();
        form.Button1->click();
    };
    form.Button1->click();
    EXPECT_FALSE(enabledDuringRun);
    EXPECT_EQ(remotes, 1);
    EXPECT_EQ(count(shop, "SELECT COUNT(*) FROM TBLSTOKLAR"), 1);
    EXPECT_TRUE(form.Button1->isEnabled());

    // A later press is a new run.
    observe = [] {};
    form.Button1->click();
    EXPECT_EQ(remotes, 2);
    EXPECT_EQ(count(shop, "SELECT COUNT(*) FROM TBLSTOKLAR"), 2);
}

TEST_F(Maveron, WithoutSettingsTheLocalConnectionFailsFirst)
{
    QFile::remove(shop.file("VESKORA.DAT"));
    form.Button1->click();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(remotes, 0);
    EXPECT_EQ(form.Label1->text(), "Bekliyor");
    EXPECT_TRUE(form.Button1->isEnabled());
}

TEST_F(Maveron, AFailedCopyKeepsTheLastProgressText)
{
    QFile::remove(shop.file("VESKORA.FDB"));
    form.Button1->click();
    // The update program never builds the schema: the empty new file fails at the first write.
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(form.Label1->text(), "Bankalar Güncelleniyor");
    EXPECT_TRUE(form.Button1->isEnabled());
}

TEST(MaveronRemote, ReadsTheRemoteServerSectionAndStaysUnconnectedWithoutADatabase)
{
    TempFolder folder;
    TForm1 form(folder.path());
    auto* remote = dynamic_cast<vz::TvzVeskoraDataMod*>(form.CreateRemote());
    ASSERT_NE(remote, nullptr);
    EXPECT_EQ(remote->FServer, "127.0.0.1");
    EXPECT_EQ(remote->FUser, "sa");
    EXPECT_TRUE(remote->FPassword.isEmpty());
    EXPECT_FALSE(remote->conn->Connected());

    vz::IniFile ini(folder.file("VESKORA.DAT"));
    ini.writeString("REMOTESERVER", "SERVER", "merkez");
    ini.writeString("REMOTESERVER", "USER", "kasa");
    ini.writeString("REMOTESERVER", "PASSWORD", "gizli");
    ini.writeString("REMOTESERVER", "FIRMAADI", "F1");
    ini.writeString("REMOTESERVER", "DONEMADI", "2026");
    ini.writeString("REMOTESERVER", "PORT", "1500");
    remote = dynamic_cast<vz::TvzVeskoraDataMod*>(form.CreateRemote());
    EXPECT_EQ(remote->FServer, "merkez");
    EXPECT_EQ(remote->FUser, "kasa");
    EXPECT_EQ(remote->FPassword, "gizli");
    EXPECT_EQ(remote->FFirmaAdi, "F1");
    EXPECT_EQ(remote->FDonemAdi, "2026");
    EXPECT_TRUE(remote->FDatabaseName.isEmpty());
    EXPECT_FALSE(remote->conn->Connected());
}
