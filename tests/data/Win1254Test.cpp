/*
 * Checks the Windows-1254 conversion with one fixed sample in both directions, then decodes single
 * bytes and compares them with Qt's converter when the system has one.
 */
#include "data/Win1254.h"

#include <QStringDecoder>

#include "support/QtPrint.h"

#include <gtest/gtest.h>

using namespace vz;

TEST(Win1254, TurkishLettersBothWays)
{
    // The length counts 13 escaped bytes plus the space, A and z. The space also ends the \x80
    // escape, which would otherwise take in the A.
    const QByteArray bytes("\xC7\xD6\xDC\xE7\xF6\xFC\xD0\xF0\xDD\xFD\xDE\xFE\x80 Az", 16);
    const QString text = QString::fromUtf8("ÇÖÜçöüĞğİıŞş€ Az");
    EXPECT_EQ(decodeWindows1254(bytes), text);
    EXPECT_EQ(encodeWindows1254(text), bytes);
    // Characters outside the code page cannot be stored.
    EXPECT_EQ(encodeWindows1254(QString::fromUtf8("Ðx✓")), QByteArray("?x?"));
}

TEST(Win1254, AgreesWithSystemConverter)
{
    QStringDecoder system("windows-1254");
    if (!system.isValid())
        GTEST_SKIP() << "no system converter for windows-1254";
    for (int b = 0; b < 256; ++b) {
        // Bytes the code page leaves undefined differ between converters.
        if (b == 0x81 || b == 0x8D || b == 0x8E || b == 0x8F || b == 0x90 || b == 0x9D || b == 0x9E)
            continue;
        const QByteArray one(1, char(b));
        EXPECT_EQ(decodeWindows1254(one), QString(system(one))) << b;
    }
}
