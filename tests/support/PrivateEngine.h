#pragma once

#include "support/TempFolder.h"

#include <QProcessEnvironment>
#include <QString>

// A runtime folder of one test's own, and so an engine root the children make for themselves. The engine's
// lock folder is the database file's (beside it): a test that keeps its database in a folder of its own, as
// every test does, leaves the engine stuck on purpose without stopping any other test on the machine.
class PrivateEngine
{
public:
    // The environment for children: this runtime folder, no root or lock folder of the parent's.
    QProcessEnvironment env() const;
    // The lock folder every program of the suite uses for the database `path`.
    static QString lockFolder(const QString& path);
    // The environment for the engine's own tools (gfix, isql-fb) on the database `path`: a root of the suite
    // and the file's lock folder.
    QProcessEnvironment toolEnv(const QString& path) const;
    // Runs the engine's full validation of the database `path` in its lock folder; answers what it printed,
    // empty when the file is sound, and its exit code in `exitCode`.
    QString validate(const QString& path, int* exitCode) const;
    // Runs the engine's sweep of the database `path` in its lock folder: record versions of transactions
    // that died with a killed program are taken away, as any later reader of them would. A program killed
    // while the engine wrote or collected them can leave such a version without its index entries, which a
    // validation reports as an index error until it is gone. Answers false when the sweep failed.
    bool sweep(const QString& path) const;
    // The lines of a validation's output that are not warnings. A process killed inside the engine may
    // leave a page it had taken and not yet linked: the engine counts it as a page warning, the space
    // is lost, nothing else.
    static QStringList validationErrors(const QString& output);
    // Validates the database `path` fully: empty when it is sound (page warnings aside), else what is wrong
    // followed by the whole report.
    QString damage(const QString& path) const;

private:
    TempFolder m_runtime;
};
