/*
 * Builds the environments that keep a test's engine processes apart from the rest of the machine,
 * and runs gfix in them to validate or sweep a database. Both runs first free the locks of dead
 * processes, then start the tool with its output channels merged and a limit of two minutes. The
 * damage check is built on the validation: it filters the printed lines and weighs them together
 * with the exit code.
 */
#include "support/PrivateEngine.h"

#include "data/db/EngineLocks.h"
#include "data/db/LockFolder.h"

#include <QProcess>

namespace {

// The engine's tools free no lock a killed process left taken; a program of the suite, alive beside them,
// would within seconds. A test's last kill lands at a drawn moment, inside the engine too.
void freeDeadLocks(const QString& path)
{
    db::releaseDeadEngineLocks(PrivateEngine::lockFolder(path));
}

} // namespace

QProcessEnvironment PrivateEngine::env() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
    env.remove(QStringLiteral("FIREBIRD"));
    env.remove(QStringLiteral("FIREBIRD_LOCK"));
    return env;
}

QString PrivateEngine::lockFolder(const QString& path)
{
    return db::firebirdLockFolderFor(path);
}

QProcessEnvironment PrivateEngine::toolEnv(const QString& path) const
{
    const QProcessEnvironment tool = db::firebirdToolEnvironment(path);
    QProcessEnvironment env = this->env();
    // Only these two values come from the tool environment; the runtime folder stays the one env()
    // has set.
    env.insert(QStringLiteral("FIREBIRD"), tool.value(QStringLiteral("FIREBIRD")));
    env.insert(QStringLiteral("FIREBIRD_LOCK"), tool.value(QStringLiteral("FIREBIRD_LOCK")));
    return env;
}

// The exit code is -1 when gfix crashed, ran out of time or could not be started, so 0 means that
// it ended by itself and reported success.
QString PrivateEngine::validate(const QString& path, int* exitCode) const
{
    freeDeadLocks(path);
    QProcess gfix;
    gfix.setProcessEnvironment(toolEnv(path));
    gfix.setProcessChannelMode(QProcess::MergedChannels);
    gfix.start(QStringLiteral("gfix"),
        { QStringLiteral("-v"), QStringLiteral("-full"), QStringLiteral("-user"), QStringLiteral("SYSDBA"),
            QStringLiteral("-password"), QStringLiteral("masterkey"), path });
    if (!gfix.waitForFinished(120000)) {
        gfix.kill();
        // The killed process is waited for, so that it is gone before its QProcess is destroyed.
        gfix.waitForFinished(5000);
        *exitCode = -1;
        return QStringLiteral("gfix did not finish: ") + QString::fromLocal8Bit(gfix.readAll());
    }
    *exitCode = gfix.exitStatus() == QProcess::NormalExit ? gfix.exitCode() : -1;
    return QString::fromLocal8Bit(gfix.readAll()).trimmed();
}

bool PrivateEngine::sweep(const QString& path) const
{
    freeDeadLocks(path);
    QProcess gfix;
    gfix.setProcessEnvironment(toolEnv(path));
    gfix.setProcessChannelMode(QProcess::MergedChannels);
    gfix.start(QStringLiteral("gfix"),
        { QStringLiteral("-sweep"), QStringLiteral("-user"), QStringLiteral("SYSDBA"), QStringLiteral("-password"),
            QStringLiteral("masterkey"), path });
    if (!gfix.waitForFinished(120000)) {
        gfix.kill();
        gfix.waitForFinished(5000);
        return false;
    }
    return gfix.exitStatus() == QProcess::NormalExit && gfix.exitCode() == 0;
}

// Drops the heading and the warning counts and keeps every other non-blank line. A line that
// starts with "Number of" but doesn't speak of warnings therefore counts as an error, and so does
// any message gfix prints for another reason.
QStringList PrivateEngine::validationErrors(const QString& output)
{
    QStringList errors;
    for (const QString& line : output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QString text = line.trimmed();
        if (text == QLatin1String("Summary of validation errors"))
            continue;
        if (text.startsWith(QLatin1String("Number of")) && text.contains(QLatin1String("warnings")))
            continue;
        errors << text;
    }
    return errors;
}

QString PrivateEngine::damage(const QString& path) const
{
    int code = 0;
    const QString report = validate(path, &code);
    const QStringList errors = validationErrors(report);
    // Both conditions are needed: a gfix that failed without printing anything leaves no error
    // lines, yet the file was not validated.
    if (errors.isEmpty() && code == 0)
        return QString();
    // The two texts go in with one arg() call, so a "%3" inside an error line is not taken for a
    // placeholder.
    return QStringLiteral("validation ended with %1: %2\n--- report:\n%3")
        .arg(code)
        .arg(errors.join(QLatin1Char('\n')), report);
}
