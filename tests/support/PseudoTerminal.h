#pragma once

#include <QByteArray>
#include <QString>

// A pseudo-terminal for serial code: the code under test opens slavePath() as its port; the test
// reads what reached the line from the master side and writes what a device would send.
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
    // Sends bytes as the device would; answers whether all of them were written.
    bool write(const QByteArray& bytes);
    // The far end goes away, as a printer switched off or unplugged.
    void closeMaster();

private:
    int m_master = -1;
    QString m_slavePath;
};
