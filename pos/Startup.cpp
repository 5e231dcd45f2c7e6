/*
 * Takes the program from its first window to its exit code, and closes it again on a termination
 * signal or after a window grab. RunTervo() fixes the order: splash, style sheet, then either main
 * form and login or data module and settings form, then the event loop and the clean-up. The
 * windows come from the caller's hooks. The grab and the signal handling are armed separately and
 * do their work from timers and a notifier, so they act only while some event loop runs, a
 * dialog's own included.
 */
#include "pos/Startup.h"

#include "data/ProgramFolder.h"
#include "data/Settings.h"
#include "data/UniversalDataMod.h"
#include "data/db/TerminationSignals.h"
#include "pos/dialogs/DialogSupport.h"
#include "pos/dialogs/LoginForm.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QSocketNotifier>
#include <QStringDecoder>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace pos {

void CentreOnScreen(QWidget& window)
{
    // The frame counts the window's border, and the available area leaves out task bars. A frame
    // of 512 by 256 on an area of 1920 by 1040 lands at 704, 392. Without a screen the window
    // stays where it is.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = window.frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window.move(frame.topLeft());
    }
}

namespace {

bool firstArgumentIs(const QStringList& arguments, const QString& flag)
{
    // Entry 0 is the program itself, so a flag counts only as the very first argument after it;
    // further on it is ignored.
    return arguments.size() > 1 && QString::compare(arguments.at(1), flag, Qt::CaseInsensitive) == 0;
}

void startupError(const QString& headline, const QString& text)
{
    vz::ShowErrorBox({}, headline, text);
}

} // namespace

TsplashForm::TsplashForm(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    // The labels and the title are placed for this size: 24 + 464 leaves 24 pixels on the right,
    // as on the left.
    setFixedSize(512, 256);
    QFont tahoma(QStringLiteral("Tahoma"));
    setFont(tahoma);

    msgLabel = new QLabel(this);
    msgLabel->setAttribute(Qt::WA_TranslucentBackground);
    QFont big = font();
    big.setPixelSize(16);
    big.setBold(true);
    msgLabel->setFont(big);
    msgLabel->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    msgLabel->setGeometry(24, 196, 464, 24);

    Label1 = new QLabel(QStringLiteral("Derleme: %1").arg(QStringLiteral(__DATE__)), this);
    QFont small = font();
    small.setPixelSize(10);
    Label1->setFont(small);
    Label1->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    Label1->setGeometry(24, 228, 464, 16);

    closeTimer = new QTimer(this);
    closeTimer->setInterval(3000);
    closeTimer->setSingleShot(true);
    // The splash deletes itself when the time is up, so whoever keeps a pointer to it must notice
    // that, as RunTervo() does with a QPointer.
    connect(closeTimer, &QTimer::timeout, this, [this] {
        closeTimer->stop();
        deleteLater();
    });

    // RunTervo() shows the first two at once, the third before the main form is made and the
    // fourth after the login. The settings path stops at two, so there the timer never starts.
    FStrs = { QStringLiteral("Program Başlatılıyor"), QStringLiteral("Anaform Oluşturuluyor"),
        QStringLiteral("Kullanıcı Bilgileri Alınıyor"), QStringLiteral("Ana Form Oluşturuluyor") };
    FStep = 0;
    CentreOnScreen(*this);
}

void TsplashForm::Step()
{
    if (FStep >= FStrs.size())
        return;
    msgLabel->setText(FStrs.at(FStep));
    // During startup the main event loop is not running yet, so the new text is painted and
    // waiting events are handled here by hand.
    msgLabel->repaint();
    QApplication::processEvents();
    ++FStep;
    if (FStep >= FStrs.size())
        closeTimer->start();
}

void TsplashForm::paintEvent(QPaintEvent*)
{
    // No picture ships with the program: the splash draws its own.
    QPainter painter(this);
    QLinearGradient gradient(0, 0, width(), height());
    gradient.setColorAt(0, QColor(0x12, 0x3a, 0x6b));
    gradient.setColorAt(1, QColor(0x05, 0x14, 0x2a));
    painter.fillRect(rect(), gradient);
    QFont title = font();
    title.setPixelSize(48);
    title.setBold(true);
    painter.setFont(title);
    painter.setPen(Qt::white);
    painter.drawText(QRect(24, 40, 464, 80), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("KVR TERVO"));
}

bool ApplyIniStyle(vz::TBaseReaderWriter* settings, const QString& programFolder)
{
    vz::TBaseReaderWriter& ini = settings ? *settings : *vz::AppSettings();
    const QString name = ini.ReadString(QStringLiteral("GENEL"), QStringLiteral("STYLE"), QStringLiteral("Auric"));
    // A style is a file name inside Styles, never a path to elsewhere.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))
        || name.startsWith(QLatin1Char('.')))
        return false;
    QString folder = programFolder.isEmpty() ? vz::ExeDir() : programFolder;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    QFile file(vz::findFileNoCase(folder, QStringLiteral("Styles\\") + name + QStringLiteral(".qss")));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8);
    // The conversion happens when the result becomes a QString, so hasError() tells something only
    // after this line.
    const QString sheet = utf8.decode(bytes);
    // What reads as a style sheet: text, at least one rule, braces in pairs.
    if (utf8.hasError() || sheet.count(QLatin1Char('{')) == 0
        || sheet.count(QLatin1Char('{')) != sheet.count(QLatin1Char('}')))
        return false;
    // Every refusal above returns before this, so the style sheet already in force stays. A file
    // cut off inside a rule, for example, has one opening brace too many.
    qApp->setStyleSheet(sheet);
    return true;
}

bool IsSettingsOnly(const QStringList& arguments)
{
    return firstArgumentIs(arguments, QStringLiteral("-r"));
}

bool ChangesAdminLogin(const QStringList& arguments)
{
    return firstArgumentIs(arguments, QStringLiteral("-y"));
}

bool ShowsConnection(const QStringList& arguments)
{
    return firstArgumentIs(arguments, QStringLiteral("-B"));
}

QString ConnectionText(const QStringList& params)
{
    QStringList lines;
    for (const QString& line : params) {
        // Only the first equals sign separates, so "password=a=b" becomes "password=********" with
        // nothing of the value left. A line without one is kept as it is.
        const int eq = line.indexOf(QLatin1Char('='));
        const QString key = eq < 0 ? line : line.left(eq);
        const bool secret = QString::compare(key.trimmed(), QStringLiteral("password"), Qt::CaseInsensitive) == 0
            || QString::compare(key.trimmed(), QStringLiteral("pwd"), Qt::CaseInsensitive) == 0;
        // A fixed mask, so that not even the password's length shows.
        lines << (secret && eq >= 0 ? key + QStringLiteral("=********") : line);
    }
    return lines.join(QLatin1Char('\n'));
}

bool RunLoginDialog(vz::TvzUniversalDataMod* DataMod, int BackOfficeKind)
{
    std::unique_ptr<TloginForm> login = std::make_unique<TloginForm>(DataMod, BackOfficeKind);
    CentreOnScreen(*login);
    // Only an accepted dialog counts as a login; closing or cancelling it gives false.
    return login->exec() == QDialog::Accepted;
}

int RunTervo(QApplication& app, const QStringList& arguments, const TStartupHooks& hooks)
{
    // No parent owns the splash, and after its last step it may delete itself. The QPointer then
    // turns null, and deleting null does nothing.
    QPointer<TsplashForm> splash = new TsplashForm;
    splash->show();
    splash->Step();
    splash->Step();

    // The style is set before the main form, login or settings window exists, so they are styled
    // from the start.
    ApplyIniStyle();
    QGuiApplication::setApplicationDisplayName(QStringLiteral("KVR TERVO"));

    QPointer<QWidget> mainForm;
    std::unique_ptr<vz::TvzUniversalDataMod> module;
    bool terminate = false;
    if (!IsSettingsOnly(arguments)) {
        if (splash)
            splash->Step();
        try {
            mainForm = hooks.CreateMainForm();
        } catch (const std::exception& e) {
            startupError(QStringLiteral("Program Başlatılamadı"), QString::fromUtf8(e.what()));
            delete splash.data();
            return 1;
        }
        if (!mainForm) {
            delete splash.data();
            return 1;
        }
        // The caller may bring its own login. Otherwise the built-in dialog runs on the main
        // form's data module, which is why the form is made before the login.
        const bool confirmed = hooks.RunLogin ? hooks.RunLogin(mainForm)
                                              : RunLoginDialog(hooks.DataModOf(mainForm), hooks.BackOfficeKind);
        if (confirmed) {
            if (splash)
                splash->Step();
            hooks.LoggedIn(mainForm);
        } else {
            // A refused login skips the event loop and ends with 0, unlike the failures above,
            // which end with 1.
            delete mainForm.data();
            terminate = true;
        }
    } else {
        try {
            // The module is stored before it connects, so a failed connection still leaves it for
            // the settings form. Only a null module ends the program here.
            module.reset(hooks.CreateDataModule());
            terminate = !module;
            if (module)
                module->ConnectToDB();
        } catch (...) {
            // The settings window opens even when the database cannot be reached.
        }
        if (!terminate) {
            mainForm = hooks.CreateSettingsForm(module.get());
            if (mainForm)
                mainForm->show();
            else
                terminate = true;
        }
    }
    delete splash.data();

    int result = 0;
    if (!terminate)
        result = app.exec();
    // The form goes before the module, because the settings form was handed a pointer to it.
    delete mainForm.data();
    module.reset();
    return result;
}

void ArmWindowGrab()
{
    const QString target = qEnvironmentVariable("VZTERVO_GRAB");
    if (target.isEmpty())
        return;
    // An unset variable also reads as 0, and only `ok` tells it from a real 0. So "0" grabs as
    // soon as events are handled, while "-5" or a word gives 4000.
    bool ok = false;
    int delay = qEnvironmentVariableIntValue("VZTERVO_GRAB_DELAY", &ok);
    if (!ok || delay < 0)
        delay = 4000;
    QTimer::singleShot(delay, qApp, [target] {
        QWidget* front = QApplication::activeModalWidget();
        if (!front)
            front = QApplication::activeWindow();
        if (!front) {
            // Without a window manager nothing is active: take the largest window shown.
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible() && (!front || w->width() * w->height() > front->width() * front->height()))
                    front = w;
        }
        // The picture is written as PNG whatever the file's ending. Finding no window counts as a
        // failure like a failed save.
        if (front && front->grab().save(target, "PNG"))
            std::fprintf(stdout, "Ekran görüntüsü kaydedildi: %s\n", qPrintable(target));
        else
            std::fprintf(stderr, "Ekran görüntüsü kaydedilemedi: %s\n", qPrintable(target));
        std::fflush(stdout);
        // Close everything as the user would, a dialog cancelled and a window closed, and keep doing
        // so for whatever the program opens next, until it has ended.
        auto* closer = new QTimer(qApp);
        QObject::connect(closer, &QTimer::timeout, qApp, [] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (!w->isVisible())
                    continue;
                if (auto* dialog = qobject_cast<QDialog*>(w))
                    dialog->reject();
                else
                    w->close();
            }
            // quit() reaches only an event loop that is already running, so it is repeated each
            // round for one that starts later.
            QCoreApplication::quit();
        });
        closer->start(200);
    });
}

bool EndOnTerminationSignals()
{
    const int fd = db::InstallTerminationSignals();
    if (fd < 0)
        return false;
    static QSocketNotifier* notifier = nullptr;
    if (notifier)
        return true;
    // The notifier moves the work out of the signal handler into the event loop, where Qt calls
    // are allowed. Being static, it is made once, and a second call just returns true.
    notifier = new QSocketNotifier(fd, QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, qApp, [] {
        static bool ending = false;
        const int number = db::TakeTerminationSignal();
        if (!number)
            return;
        // Asked again while the closing has not ended the program (a key's work that hangs): at once.
        if (ending)
            db::EndAtOnce(number);
        // Set before the first round, because closing a window may open a question with its own
        // event loop, and a second signal can arrive in there.
        ending = true;
        std::fprintf(stderr, "Sonlandırma isteği alındı: program kapatılıyor.\n");
        // Cancel the front dialog, then the next, and close every window, until nothing is shown and the
        // event loop ends. What a cancelled dialog's caller opens next is cancelled on a later round.
        const auto closeRound = [] {
            // One modal dialog is closed per round, since its caller goes on only after this
            // handler returns. Three nested dialogs take the round at once and those at about 50
            // and 100 ms.
            if (QWidget* front = QApplication::activeModalWidget()) {
                if (auto* dialog = qobject_cast<QDialog*>(front))
                    dialog->reject();
                else
                    front->close();
                return;
            }
            bool shown = false;
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (!w->isVisible())
                    continue;
                shown = true;
                if (auto* dialog = qobject_cast<QDialog*>(w))
                    dialog->reject();
                else
                    w->close();
            }
            // The program quits only after a round that finds no visible window, so one that
            // refuses to close is asked again each time.
            if (!shown)
                QCoreApplication::quit();
        };
        auto* closer = new QTimer(qApp);
        QObject::connect(closer, &QTimer::timeout, qApp, closeRound);
        // The timer must run before the first round: if that round's close() opens a dialog and
        // waits in it, a later round cancels it.
        closer->start(50);
        closeRound();
    });
    return true;
}

} // namespace pos
