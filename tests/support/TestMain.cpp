// Entry point of every test binary: a QApplication (widgets are tested for real,
// offscreen) and GoogleTest.
#include "data/db/FirebirdRoot.h"
#include "support/ChildProcess.h"

#include <QApplication>
#include <gtest/gtest.h>

#ifdef VESKORA_SANITIZE
// Qt and the engine keep memory until the process ends: a leak report at exit would fail every test.
extern "C" const char* __asan_default_options()
{
    return "detect_leaks=0";
}
extern "C" const char* __ubsan_default_options()
{
    return "print_stacktrace=1";
}
#endif

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A child piece starts as a program does: it relies on the data layer to set the Firebird root.
    int childExit = 0;
    if (runChildIfAsked(argc, argv, &childExit))
        return childExit;
    // The suite's own Firebird root, before any test touches the client library.
    db::prepareFirebirdRoot();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
