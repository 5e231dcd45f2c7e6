/*
 * Opens the master side of a pseudo-terminal in raw mode and moves bytes over it with plain poll,
 * read and write calls. A master of -1 means closed, whether the set-up failed or the test hung
 * up.
 */
#include "support/PseudoTerminal.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

PseudoTerminal::PseudoTerminal()
{
    m_master = posix_openpt(O_RDWR | O_NOCTTY);
    if (m_master < 0)
        return;
    if (grantpt(m_master) != 0 || unlockpt(m_master) != 0) {
        ::close(m_master);
        m_master = -1;
        return;
    }
    // Raw on the master side too, so the bytes arrive exactly as the driver wrote them.
    termios settings {};
    if (tcgetattr(m_master, &settings) == 0) {
        cfmakeraw(&settings);
        tcsetattr(m_master, TCSANOW, &settings);
    }
    m_slavePath = QString::fromLocal8Bit(ptsname(m_master));
}

PseudoTerminal::~PseudoTerminal()
{
    if (m_master >= 0)
        ::close(m_master);
}

// With the defaults, bytes 150 ms apart are read as one answer, while a pause of 300 ms ends it. A
// hang-up without data ends it too.
QByteArray PseudoTerminal::readAll(int firstMs, int quietMs)
{
    QByteArray bytes;
    int wait = firstMs;
    for (;;) {
        pollfd fd { m_master, POLLIN, 0 };
        if (poll(&fd, 1, wait) <= 0 || !(fd.revents & POLLIN))
            break;
        char buffer[4096];
        const ssize_t n = ::read(m_master, buffer, sizeof buffer);
        if (n <= 0)
            break;
        bytes.append(buffer, int(n));
        wait = quietMs;
    }
    return bytes;
}

bool PseudoTerminal::write(const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(m_master, bytes.constData() + done, size_t(bytes.size() - done));
        if (n <= 0)
            return false;
        // The terminal may take only part of the bytes, so the next turn goes on behind them.
        done += n;
    }
    return true;
}

void PseudoTerminal::closeMaster()
{
    if (m_master >= 0)
        ::close(m_master);
    // Keeps the destructor from closing a descriptor number that may belong to another file by
    // then.
    m_master = -1;
}
