/*
 * Supplies the start-up hooks that put the real till behind the general start-up. The back-office
 * module is created and connected first, the till window then takes it over, the login runs on
 * that window's module, and only after that does the till get its staff member, its program folder
 * and its place on the screen. The hooks are closures over copies of the module kind, the settings
 * pointer and the folder; the chosen staff member travels through LoginPersonelID and the report
 * module through the global DM. The slip printing and the designer work on that one DM report and
 * return at once when there is none.
 */
#include "pos/TervoStartup.h"

#include "data/ProgramFolder.h"
#include "data/Settings.h"
#include "data/UniversalDataMod.h"
#include "data/db/Connection.h"
#include "data/report/Report.h"
#include "pos/TervoMainForm.h"
#include "pos/dialogs/LoginForm.h"
#include "pos/dialogs/OdemeAlForm.h"
#include "pos/dialogs/SelectForm.h"
#include "pos/dialogs/TayarlarForm.h"
#include "pos/report/ReportDM.h"
#include "pos/report/TervoDM.h"
#include "pos/rules/BackOfficeModules.h"
#include "widgets/GridStyles.h"

#include <QDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTableView>

#include <memory>

namespace pos {

TStartupHooks TervoHooks(const TTervoStart& start)
{
    // Captured as a bare pointer by the hooks below, so a settings object passed in must outlive
    // them.
    vz::TBaseReaderWriter* settings = start.Settings ? start.Settings : vz::AppSettings();
    const QString folder = start.ProgramFolder.isEmpty() ? vz::ExeDir() : start.ProgramFolder;

    TStartupHooks hooks;
    hooks.BackOfficeKind = vz::ReadBackOfficeKind(*settings);
    const int kind = hooks.BackOfficeKind;

    // The cast is unchecked: the widget must be the one CreateMainForm made. The lambda serves
    // both the first login and the login after "Çıkış".
    auto runLogin = [kind, settings](QWidget* mainForm) {
        auto* till = static_cast<vz::TTervoMainForm*>(mainForm);
        TloginForm login(till->DataMod(), kind);
        login.SetSettings(settings);
        login.SetErrorBox([till](const QString& headline, const QString& text) { till->Error(headline, text); });
        CentreOnScreen(login);
        return login.exec() == QDialog::Accepted;
    };

    // Capturing by value copies the whole of start, although it is a reference, so the hook may
    // run after the caller's TTervoStart is gone.
    hooks.CreateMainForm = [=]() -> QWidget* {
        std::unique_ptr<vz::TvzUniversalDataMod> module(vz::CreateBackOfficeModule(kind, nullptr, folder));
        if (!module)
            return nullptr;
        // An error thrown here leaves through the unique_ptr, which frees the module before the
        // start-up sees the error.
        module->ConnectToDB();
        if (ShowsConnection(start.Arguments)) {
            const QString text = ConnectionText(module->conn->Params());
            if (start.ShowConnection)
                start.ShowConnection(text);
            else
                QMessageBox::information(nullptr, QStringLiteral("KVR TERVO"), text);
        }
        // release() hands the module over in the call itself; from here on only the window frees
        // it.
        auto* form = new vz::TTervoMainForm(module.release(), kind, *settings);
        // The lambda is stored in the form it points to, so the bare form pointer stays valid as
        // long as the hook can be reached through it.
        if (start.CreateSettingsForm)
            form->ShowSettings = [create = start.CreateSettingsForm, form, folder](vz::TvzUniversalDataMod* dm) {
                std::unique_ptr<QWidget> window(create(dm));
                // "Stil Düzenle" and "Düzen Sakla" work on the till's product grid.
                if (auto* ayarlar = qobject_cast<vz::TayarlarForm*>(window.get()))
                    ayarlar->SetTillGrid(form->GridStyles(), form->urunlerView->horizontalHeader(),
                        vz::GridStyleFile(form->ProgramFolder.isEmpty() ? folder : form->ProgramFolder));
                // exec() returns when the dialog closes; only then does the unique_ptr free the
                // window.
                if (auto* dialog = qobject_cast<QDialog*>(window.get()))
                    dialog->exec();
            };
        // "Çıkış" with [TERVOYETKILER] SHOWLOGINONEXIT: the login again, for whoever takes the till over.
        form->RunLogin = [runLogin, form] {
            // A login that is not accepted leaves PersonelID as it was, and CikisKey goes on to
            // close the till.
            if (!runLogin(form))
                return false;
            form->PersonelID = LoginPersonelID;
            return true;
        };
        return form;
    };
    hooks.DataModOf = [](QWidget* form) { return static_cast<vz::TTervoMainForm*>(form)->DataMod(); };
    hooks.RunLogin = runLogin;
    hooks.LoggedIn = [settings, folder](QWidget* mainForm) {
        auto* till = static_cast<vz::TTervoMainForm*>(mainForm);
        till->PersonelID = LoginPersonelID;
        // Must come before the window is shown, because the first showing reads its files from
        // this folder.
        till->ProgramFolder = folder;
        // The report module on the till's connection; the till window frees it before its connection.
        if (!DM)
            new TDM(till->DataMod()->conn.get(), nullptr, settings);
        InstallReportHooks();
        // Maximised; without a window manager to do it, the window takes the screen's free area itself.
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            till->setGeometry(screen->availableGeometry());
        till->showMaximized();
        // The scanner types into the active window: the till takes the input from the closed login.
        till->raise();
        till->activateWindow();
    };
    // Unlike CreateMainForm, this hook does not call ConnectToDB itself.
    hooks.CreateDataModule = [kind, folder] { return vz::CreateBackOfficeModule(kind, nullptr, folder); };
    hooks.CreateSettingsForm = start.CreateSettingsForm;
    return hooks;
}

void PrintOdemeMakbuzu(const vz::TOdemeMakbuzu& m)
{
    // The order of the tests matters: DM is checked before it is used, and LoadReport replaces the
    // design only when the slip names one.
    if (!DM || m.Dizayn.isEmpty() || !DM->LoadReport(m.Dizayn))
        return;
    report::TReport& rp = *DM->report;
    rp.SetVariable(QStringLiteral("CARIKARTNO"), m.CARIKARTNO);
    rp.SetVariable(QStringLiteral("FIRMAKODU"), m.FIRMAKODU);
    rp.SetVariable(QStringLiteral("FIRMAADI"), m.FIRMAADI);
    rp.SetVariable(QStringLiteral("BAKIYE"), static_cast<double>(m.BAKIYE));
    rp.SetVariable(QStringLiteral("NAKIT"), static_cast<double>(m.NAKIT));
    rp.SetVariable(QStringLiteral("VISA"), static_cast<double>(m.VISA));
    // The report object is shared through DM, so its printer and dialog setting are kept here
    // before the slip changes them.
    const QString printer = rp.PrinterName();
    const bool dialog = rp.ShowPrintDialog();
    rp.SetPrinterName(m.Yazici.isEmpty() ? QStringLiteral("Varsayılan") : m.Yazici);
    rp.SetShowPrintDialog(false);
    // The destructor puts both settings back on every way out, including an exception from
    // PrepareReport or Print.
    struct Restore
    {
        report::TReport& rp;
        QString printer;
        bool dialog;
        ~Restore()
        {
            rp.SetPrinterName(printer);
            rp.SetShowPrintDialog(dialog);
        }
    } restore { rp, printer, dialog };
    if (rp.PrepareReport())
        rp.Print();
    else
        QMessageBox::warning(nullptr, QStringLiteral("Rapor Hazırlanamadı"), rp.Errors().join(QLatin1Char('\n')));
}

void InstallReportHooks()
{
    vz::OdemeMakbuzuYazdir = PrintOdemeMakbuzu;
    vz::DetayEkstreHandler()
        = [](QWidget*, vz::TvzUniversalDataMod* dataMod, int cariID, const QDate& tarih1, const QDate& tarih2) {
              TvzReportDM rdm;
              rdm.setDefaultConnection(dataMod->conn.get());
              rdm.showDetayEkstre(cariID, tarih1.startOfDay(), tarih2.startOfDay());
          };
}

void DesignWithSamples(QWidget* parent)
{
    if (!DM)
        return;
    report::TReport& rp = *DM->report;
    // Values left by an earlier slip would otherwise still be in the designer beside the samples.
    rp.ClearVariables();
    const QList<QPair<const char*, QVariant>> samples = { { "CARIKARTNO", 1 }, { "KARTNO", 1 }, { "ODEMEKARTNO", 1 },
        { "NAKIT", 0 }, { "VISA", 0 }, { "FIRMAKODU", QString() }, { "FIRMAADI", QString() },
        { "FIRMAUNVANI", QString() }, { "BAKIYE", 0 }, { "ISKONTOTOPLAMI", 10 }, { "PARAUZERI", 20 },
        { "FATURABELGENO", QStringLiteral("'FATURANO'") }, { "TAHSILATBELGENO", QStringLiteral("'TAHSILATNO'") } };
    for (const auto& [name, value] : samples)
        rp.SetVariable(QLatin1String(name), value);
    DM->DesignReport(parent);
}

} // namespace pos
