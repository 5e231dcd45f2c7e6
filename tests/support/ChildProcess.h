#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <memory>
#include <sys/types.h>

// A test binary starts itself again as a child process to run one registered piece of a test in a
// real separate process (two programs on one database, a build killed part-way). The piece is a
// function registered under a name with VZ_CHILD_MAIN; its answer is the child's exit code.
using ChildMain = int (*)(const QStringList& args);

struct ChildRegistration
{
    ChildRegistration(const char* name, ChildMain main);
};

#define VZ_CHILD_MAIN(name)                                                                                            \
    static int name##ChildMain(const QStringList& args);                                                               \
    static const ChildRegistration name##ChildRegistration(#name, name##ChildMain);                                    \
    static int name##ChildMain(const QStringList& args)

// Called by main(): when the command line asks for a child piece, runs it and answers true with its
// exit code in `exitCode`.
bool runChildIfAsked(int argc, char** argv, int* exitCode);

// Starts the running test binary as the child piece `name` with `args`; stdout and stderr go to
// the parent's unless `readOutput` keeps stdout for the parent to read. Answers the started process.
std::unique_ptr<QProcess> startChild(const QString& name, const QStringList& args = {}, bool readOutput = false);
// The same with the environment the child gets (another runtime folder, so another engine lock folder).
std::unique_ptr<QProcess> startChild(
    const QString& name, const QStringList& args, bool readOutput, const QProcessEnvironment& environment);

// The same run as the system user `uid` with `gid` as its only group (the caller must be root), its output
// kept for the parent to read.
std::unique_ptr<QProcess> startChildAs(
    const QString& name, const QStringList& args, uid_t uid, gid_t gid, const QProcessEnvironment& environment);

// Waits up to `ms` milliseconds for a line of the child's output that starts with `start` (trimmed),
// and keeps it in `line`; false on time-out or when the child ended without one.
bool waitForLine(QProcess& child, const QByteArray& start, int ms, QByteArray* line = nullptr);

// Reads away what the child has written up to now, then waits up to `ms` milliseconds for a line it
// writes after that and that starts with `start`: a line written before cannot answer for the moment of
// asking. False on time-out or when the child ended without one.
bool waitForFreshLine(QProcess& child, const QByteArray& start, int ms);

// In a child: writes `line` to the parent at once, as one line.
void sayToParent(const QByteArray& line);

// Kills the child and waits until it has ended (a kill at a drawn moment, as a power cut would).
void killChild(QProcess& child);

// Waits up to `ms` milliseconds until `path` exists; false on time-out.
bool waitForFile(const QString& path, int ms);
