// A till told to end (SIGTERM, as a system shutdown sends it) ends as its "Çıkış" key ends it, on a
// connection that still works: a real till process over the small edition's database, signalled with a
// sale open and with a dialog open over the sale.
#include "TillTestSupport.h"

#include "data/Settings.h"
#include "data/UniversalDataMod.h"
#include "data/db/Connection.h"
#include "data/db/Query.h"
#include "data/db/TerminationSignals.h"
#include "pos/Startup.h"
#include "pos/TervoMainForm.h"
#include "pos/TervoStartup.h"
#include "pos/dialogs/LoginForm.h"
#include "support/ChildProcess.h"
#include "support/PseudoTerminal.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <csignal>
#include <memory>

namespace {

// The lines of the open sale as the till's own connection holds them (-1 when it cannot be asked).
qint64 openLines(vz::TvzUniversalDataMod* module)
{
    try {
        std::unique_ptr<db::Query> q = module->CreateQ();
        module->openQ(QStringLiteral("SELECT COUNT(*) AS N FROM TERVOTABLE"), q.get());
        return q->FieldByName(QStringLiteral("N")).AsInteger();
    } catch (...) {
        return -1;
    }
}

} // namespace

// The till of the program, started and logged in through the start-up. Modes: "cikis" ends by the
// "Çıkış" key; "sale" scans two lines and waits; "dialog" scans and opens the discount dialog over them.
// Says "ready" when it waits for the signal, "lines <n>" when its window closes (the open lines its own
// connection still reads then) and "ended <code>" with the start-up's answer.
VZ_CHILD_MAIN(terminatedTill)
{
    // As the till's main() does, before its module starts the engine's threads.
    db::InstallTerminationSignals();
    const QString folder = args.value(0);
    const QString mode = args.value(1);
    PseudoTerminal pole;
    vz::TIniReaderWriter ini(folder + QStringLiteral("/VESKORA.DAT"));
    ini.WriteString("MUSTERIGISTERHGE", "PORT", pole.slavePath());
    // The fresh shop's "Çıkış" brings the login back: the key's own end is the one without it.
    ini.WriteString("TERVOYETKILER", "SHOWLOGINONEXIT", mode == QLatin1String("cikis") ? "0" : "1");
    pos::TTervoStart start;
    start.Settings = &ini;
    start.ProgramFolder = folder;
    start.Arguments = QStringList { QStringLiteral("vzTervo") };
    pos::TStartupHooks hooks = pos::TervoHooks(start);
    hooks.RunLogin = [](QWidget*) {
        pos::LoginPersonelID = 1;
        return true;
    };
    const auto loggedIn = hooks.LoggedIn;
    hooks.LoggedIn = [loggedIn, mode](QWidget* mainForm) {
        loggedIn(mainForm);
        auto* till = static_cast<vz::TTervoMainForm*>(mainForm);
        till->MessageHook = [](const QString&, const QString& headline, const QString& text, bool question) {
            sayToParent(("message " + headline + " " + text).toUtf8().replace('\n', ' ').replace('\r', ' '));
            return question;
        };
        QObject::connect(qApp, &QGuiApplication::lastWindowClosed, till,
            [till] { sayToParent("lines " + QByteArray::number(openLines(till->DataMod()))); });
        QTimer::singleShot(0, till, [till, mode] {
            if (mode == QLatin1String("cikis")) {
                till->cmdCikis->click();
                return;
            }
            for (const char* code : { "8690001", "2x8690002" }) {
                till->barkod->setText(QString::fromLatin1(code));
                till->BarcodeEnter();
            }
            if (mode == QLatin1String("dialog")) {
                // The discount key's amount dialog is modal: the signal comes while it waits.
                QTimer::singleShot(200, [] { sayToParent("ready"); });
                till->IndirimKey();
                sayToParent("dialog closed");
                return;
            }
            sayToParent("ready");
        });
    };
    pos::EndOnTerminationSignals();
    const int code = pos::RunTervo(*qApp, start.Arguments, hooks);
    sayToParent("ended " + QByteArray::number(code));
    return code;
}

namespace {

struct Ended
{
    int exitCode = -1;
    QProcess::ExitStatus status = QProcess::CrashExit;
    QByteArray output;
};

// Runs the till in `mode`; unless it ends by itself ("cikis"), signals it once it waits.
Ended runTill(const QString& folder, const QString& mode, int signal)
{
    Ended e;
    auto child = startChild("terminatedTill", { folder, mode }, true);
    EXPECT_TRUE(child->waitForStarted(10000));
    if (signal) {
        QByteArray line;
        EXPECT_TRUE(waitForLine(*child, "ready", 60000, &line)) << child->readAllStandardError().toStdString();
        // The engine's first call has long installed its own handlers: the till must have taken them back.
        ::kill(static_cast<pid_t>(child->processId()), signal);
    }
    // Bounded: a till that stays on the screen is the fault this looks for.
    if (!child->waitForFinished(30000)) {
        ADD_FAILURE() << "the till is still running after the signal";
        killChild(*child);
    }
    e.exitCode = child->exitCode();
    e.status = child->exitStatus();
    e.output = child->readAllStandardOutput();
    return e;
}

} // namespace

TEST(Termination, ASignalledTillEndsAsItsExitKeyEndsItOnAWorkingConnection)
{
    auto till = std::make_unique<FbTill>();
    till->addItem(1, "8690001", "Ekmek", "ADET", 11.8, 18, true, 100);
    till->addItem(2, "8690002", "Su", "ADET", 5, 18, true, 100);
    const QString folder = till->folder.path();
    till->closeConnections();

    const Ended byKey = runTill(folder, "cikis", 0);
    ASSERT_EQ(byKey.status, QProcess::NormalExit);
    ASSERT_TRUE(byKey.output.contains("ended ")) << byKey.output.toStdString();

    const struct
    {
        const char* mode;
        int signal;
    } cases[] = { { "sale", SIGTERM }, { "dialog", SIGTERM }, { "sale", SIGINT } };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + std::to_string(c.signal));
        const Ended e = runTill(folder, c.mode, c.signal);
        EXPECT_EQ(e.status, QProcess::NormalExit);
        EXPECT_EQ(e.exitCode, byKey.exitCode);
        EXPECT_TRUE(e.output.contains("ended " + QByteArray::number(byKey.exitCode))) << e.output.toStdString();
        // The window closed with the sale's two lines still read on the till's own connection: no
        // connection shut under the till, no error shown on the way out.
        EXPECT_TRUE(e.output.contains("lines 2")) << e.output.toStdString();
        EXPECT_FALSE(e.output.contains("message ")) << e.output.toStdString();
        if (QLatin1String(c.mode) == QLatin1String("dialog")) {
            EXPECT_TRUE(e.output.contains("dialog closed")) << e.output.toStdString();
        }
    }

    // The open sales were not posted, in part or whole, and the file takes the next till.
    db::Connection& conn = till->conn();
    EXPECT_EQ(CountOf(conn, "SELECT COUNT(*) FROM TBLSATFATBASLIK"), 0);
    EXPECT_EQ(CountOf(conn, "SELECT COUNT(*) FROM TBLSATFATHAREKET"), 0);
    EXPECT_EQ(CountOf(conn, "SELECT COUNT(*) FROM TBLCARIGIRISDETAY"), 0);
    till->closeConnections();
    const Ended next = runTill(folder, "cikis", 0);
    EXPECT_EQ(next.exitCode, byKey.exitCode);
}
