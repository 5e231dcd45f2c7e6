#pragma once

#include "support/TempFolder.h"

#include <QProcessEnvironment>
#include <QString>

// A runtime folder, and so an engine lock folder, of one test's own: children started with env() use
// it, so a test that leaves the engine stuck on purpose stops no other test on the machine.
class PrivateEngine
{
public:
    // The environment for children: this runtime folder, no root or lock folder of the parent's.
    QProcessEnvironment env() const;
    QString lockFolder() const;
    // The environment for the engine's own tools (gfix, isql-fb) on this root and lock folder, which
    // the children made.
    QProcessEnvironment toolEnv() const;
    // Runs the engine's full validation of the database `path` in this lock folder (its children made
    // the root); answers what it printed, empty when the file is sound, and its exit code in `exitCode`.
    QString validate(const QString& path, int* exitCode) const;
    // Runs the engine's sweep of the database `path` in this lock folder: record versions of transactions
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
