#pragma once

#include <QByteArray>
#include <QString>

// A pseudo-terminal for serial drivers: the driver opens slavePath() as its port and the
// test reads what reached the line from the master side.
class PseudoTerminal
{
public:
    PseudoTerminal();
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    bool isOpen() const { return m_master >= 0; }
    QString slavePath() const { return m_slavePath; }
    // Everything that arrives within `quietMs` of the last byte, waiting at most `firstMs` for the first one.
    QByteArray readAll(int firstMs = 2000, int quietMs = 200);

private:
    int m_master = -1;
    QString m_slavePath;
};
