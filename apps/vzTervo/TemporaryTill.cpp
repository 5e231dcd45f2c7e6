/*
 * Fills the till's start-up hooks with a plain labelled window and a small Firebird data module.
 * CreateMainForm makes the window, gives it its own module and connects that before returning; the
 * window stays hidden until LoggedIn writes the staff number into its label and shows it.
 * DataModOf and LoggedIn cast the widget unchecked, so they must be given a window made here.
 */
#include "TemporaryTill.h"

#include "data/FirebirdAdmin.h"
#include "data/IniFile.h"
#include "data/UniversalDataMod.h"
#include "data/db/Connection.h"
#include "pos/LoginForm.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMessageBox>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

namespace {

// TEMPORARY: the small edition's connection and user list, just enough for the login window.
class TemporarySmallEdition : public vz::TvzUniversalDataMod
{
public:
    void ConnectToDB() override
    {
        // Closed before the parameters are replaced, so a repeated call opens with the new ones.
        conn->Close();
        vz::IniFile ini(FExeDir + QStringLiteral("VESKORA.DAT"));
        conn->SetParams({ QStringLiteral("DriverID=FB"), QStringLiteral("Server="), QStringLiteral("Protocol=LOCAL"),
            QStringLiteral("PAGE_SIZE=4096"), QStringLiteral("CharacterSet=WIN1254"),
            QStringLiteral("Database=") + FExeDir + FDatabaseName, QStringLiteral("user_Name=SYSDBA"),
            QStringLiteral("password=") + vz::firebirdAdminPassword(ini), QStringLiteral("AUTOCOMMIT=FALSE") });
        conn->Open();
    }
    QString SubeUserNamesSQL(const QString&) override
    {
        // A null DELETED counts as 0, so such users are listed. FULLNAME is null when either name
        // part is, as || yields null then.
        return QStringLiteral("SELECT KARTNO AS ID, KULLANICIADI AS USERNAME, PASSWORD AS PASS, AD || ' ' || SOYAD "
                              "AS FULLNAME FROM TBLPERSONEL P WHERE COALESCE(P.DELETED, 0) = 0");
    }

protected:
    using vz::TvzUniversalDataMod::TvzUniversalDataMod;
    // Lets the base's Create construct this class.
    friend class vz::TvzUniversalDataMod;
};

// TEMPORARY: the window shown where the till window will be.
class TemporaryMainForm : public QWidget
{
public:
    explicit TemporaryMainForm(const QString& text)
    {
        setWindowTitle(QStringLiteral("KVR TERVO"));
        resize(800, 600);
        auto* layout = new QVBoxLayout(this);
        label = new QLabel(text, this);
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        layout->addWidget(label);
    }
    QLabel* label;
    // Owned by the window: pointers from DataModOf die with it. Null in the settings window.
    std::unique_ptr<vz::TvzUniversalDataMod> module;
};

} // namespace

pos::TStartupHooks TemporaryTillHooks()
{
    pos::TStartupHooks hooks;
    hooks.BackOfficeKind = 45;
    hooks.CreateMainForm = []() -> QWidget* {
        // Held by unique_ptr until release(), so a failing ConnectToDB frees window and module.
        auto form = std::make_unique<TemporaryMainForm>(QString());
        form->module.reset(vz::TvzUniversalDataMod::Create<TemporarySmallEdition>());
        form->module->ConnectToDB();
        if (pos::ShowsConnection(QCoreApplication::arguments()))
            QMessageBox::information(
                nullptr, QStringLiteral("Bağlantı"), pos::ConnectionText(form->module->conn->Params()));
        return form.release();
    };
    hooks.DataModOf = [](QWidget* form) { return static_cast<TemporaryMainForm*>(form)->module.get(); };
    hooks.LoggedIn = [](QWidget* form) {
        static_cast<TemporaryMainForm*>(form)->label->setText(
            QStringLiteral("Giriş yapıldı (personel %1). Satış ekranı bu derlemede henüz yok.")
                .arg(pos::LoginPersonelID));
        form->show();
    };
    // Unlike CreateMainForm, this does not call ConnectToDB itself.
    hooks.CreateDataModule = [] { return vz::TvzUniversalDataMod::Create<TemporarySmallEdition>(); };
    hooks.CreateSettingsForm = [](vz::TvzUniversalDataMod*) -> QWidget* {
        return new TemporaryMainForm(QStringLiteral("Ayarlar penceresi bu derlemede henüz yok."));
    };
    return hooks;
}
