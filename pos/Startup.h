#pragma once

#include <QStringList>
#include <QWidget>
#include <functional>

class QApplication;
class QLabel;
class QTimer;

namespace vz {
class TBaseReaderWriter;
class TvzUniversalDataMod;
} // namespace vz

namespace pos {

// The splash window of the start-up: one step text after the other on the program's picture.
class TsplashForm : public QWidget
{
    Q_OBJECT

public:
    explicit TsplashForm(QWidget* parent = nullptr);

    // Shows the next step text and paints it at once; after the last one the close timer runs.
    void Step();

    QLabel* msgLabel = nullptr;
    QLabel* Label1 = nullptr;
    QTimer* closeTimer = nullptr;
    const QStringList& Strs() const { return FStrs; }
    int CurrentStep() const { return FStep; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QStringList FStrs;
    int FStep = 0;
};

// Loads "Styles/<[GENEL] STYLE>.qss" of the program folder as the application's style sheet when
// the file is there and reads as a style sheet; otherwise the built-in look stays. Answers whether
// a style was loaded.
bool ApplyIniStyle(vz::TBaseReaderWriter* settings = nullptr, const QString& programFolder = QString());

// Command line of the till (the program's own name first, as QCoreApplication::arguments gives it):
// "-r" starts the settings-only mode, "-B" shows the connection once the module has connected; both
// only as the first argument and in any letter case.
bool IsSettingsOnly(const QStringList& arguments);
bool ShowsConnection(const QStringList& arguments);
// "-y": the administrator's name and password are changed (vz::ChangeAdminLogin), nothing else runs.
bool ChangesAdminLogin(const QStringList& arguments);
// The connection definition one parameter per line, the password's value replaced by asterisks.
QString ConnectionText(const QStringList& params);

// Centres a window on the primary screen.
void CentreOnScreen(QWidget& window);

// The login window over `DataMod`, modal and centred; true exactly when the login was confirmed.
bool RunLoginDialog(vz::TvzUniversalDataMod* DataMod, int BackOfficeKind);

// What the start-up asks of the windows and modules it does not know itself.
struct TStartupHooks
{
    int BackOfficeKind = 45;
    // Normal start: creates the till window, which creates and connects its module; not shown yet.
    // No window (an unknown back-office kind) ends the program.
    std::function<QWidget*()> CreateMainForm;
    // The module of the till window, for the login.
    std::function<vz::TvzUniversalDataMod*(QWidget* mainForm)> DataModOf;
    // After a confirmed login: creates the report data module and shows the till window.
    std::function<void(QWidget* mainForm)> LoggedIn;
    // The login; RunLoginDialog over DataModOf when not set.
    std::function<bool(QWidget* mainForm)> RunLogin;
    // Settings-only mode: the module chosen by the back-office kind, not connected yet; none for an
    // unknown kind (the program ends). Errors raised here are swallowed.
    std::function<vz::TvzUniversalDataMod*()> CreateDataModule;
    // Settings-only mode: the settings window over the module (none when it could not be made).
    std::function<QWidget*(vz::TvzUniversalDataMod* module)> CreateSettingsForm;
};

// The program entry of the till after the application object exists: splash, style, title, then
// the till with its login or, with "-r" in `arguments`, the settings window alone; runs the message
// loop and answers the exit code.
int RunTervo(QApplication& app, const QStringList& arguments, const TStartupHooks& hooks);

// When VZTERVO_GRAB names a PNG file: after VZTERVO_GRAB_DELAY milliseconds (default 4000) the
// program's front window is saved there and every window is closed, so a run without a screen ends
// by itself with a picture of what it showed.
void ArmWindowGrab();

// SIGTERM (a system shutdown) or SIGINT ends the program as its user would end it: every dialog
// cancelled, every window closed (the till's as its "Çıkış" closes it, so the open sale goes with the
// working tables, never half posted), on working connections. A key's work under way finishes first:
// the signal is taken up by the event loop. Answers false when the signals could not be taken.
bool EndOnTerminationSignals();

} // namespace pos
