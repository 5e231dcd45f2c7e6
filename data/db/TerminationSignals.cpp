#include "data/db/TerminationSignals.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <pthread.h>
#include <sys/signalfd.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace db {

namespace {

const int kSignals[] = { SIGTERM, SIGINT };

int g_fd = -1;
std::atomic<pid_t> g_mainThread { 0 };
std::atomic<bool> g_installed { false };

sigset_t terminationSet()
{
    sigset_t set;
    sigemptyset(&set);
    for (int number : kSignals)
        sigaddset(&set, number);
    return set;
}

// Only a thread that was running before the signals were blocked can get here: the signal is handed on to
// the thread that reads them, where it waits, blocked, for the read.
extern "C" void onTerminationSignal(int number)
{
    const int saved = errno;
    const pid_t main = g_mainThread.load();
    if (main > 0 && static_cast<pid_t>(::syscall(SYS_gettid)) != main)
        ::syscall(SYS_tgkill, ::getpid(), main, number);
    errno = saved;
}

void installHandler(int number)
{
    struct sigaction action
    {
    };
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(number, &action, nullptr);
}

} // namespace

int InstallTerminationSignals()
{
    if (g_installed.load())
        return g_fd;
    // Blocked in this thread and so in every thread it starts later, the engine's included: no thread is
    // interrupted by them, and they wait for the read.
    const sigset_t set = terminationSet();
    g_fd = ::signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
    if (g_fd < 0)
        return -1;
    ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
    g_mainThread.store(static_cast<pid_t>(::syscall(SYS_gettid)));
    for (int number : kSignals)
        installHandler(number);
    g_installed.store(true);
    return g_fd;
}

void KeepTerminationSignals()
{
    if (!g_installed.load())
        return;
    for (int number : kSignals) {
        struct sigaction current
        {
        };
        if (::sigaction(number, nullptr, &current) != 0)
            continue;
        if (current.sa_handler != onTerminationSignal && current.sa_handler != SIG_DFL)
            installHandler(number);
    }
}

int TakeTerminationSignal()
{
    if (g_fd < 0)
        return 0;
    signalfd_siginfo info {};
    ssize_t got = 0;
    do
        got = ::read(g_fd, &info, sizeof info);
    while (got < 0 && errno == EINTR);
    return got == static_cast<ssize_t>(sizeof info) ? static_cast<int>(info.ssi_signo) : 0;
}

void EndAtOnce(int number)
{
    struct sigaction action
    {
    };
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(number, &action, nullptr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, number);
    ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(number);
    ::_exit(128 + number);
}

void UnblockTerminationSignals()
{
    const sigset_t set = terminationSet();
    ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

} // namespace db
