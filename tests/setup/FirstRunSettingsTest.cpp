/*
 * Checks the settings file written at the first start: its sections and keys, its access rights,
 * and how it is merged into a file that is already there. The first two tests read the result as
 * raw text, for order and layout, and through IniFile, for the values. writeFirstRunSettings is
 * given only the folder and has to find an existing file itself, which is why one test starts with
 * a name in lower case.
 */
#include "setup/FirstRunSettings.h"
#include "data/Error.h"
#include "data/IniFile.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// Gives the section names in file order and as they are spelled, repeated ones included, so a
// section written twice can be noticed.
QStringList sectionsInOrder(const QString& text)
{
    QStringList names;
    // With the multiline option ^ and $ match at each line; without it a header in the middle of
    // the text would not be found.
    const QRegularExpression header(QStringLiteral("^\\[(.*)\\]$"), QRegularExpression::MultilineOption);
    auto it = header.globalMatch(text);
    while (it.hasNext())
        names << it.next().captured(1);
    return names;
}

} // namespace

TEST(FirstRunSettings, NewFileHoldsEverySectionAndKeyInOrder)
{
    TempFolder folder;
    setup::writeFirstRunSettings(folder.path());
    // The file appears whole and, as it holds the database password, readable by its owner only.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList({ "VESKORA.DAT" }));
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
        | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    // Masked to the rights of group and others, the result has to be empty: mode 600 passes, while
    // 644 leaves two read bits and fails.
    EXPECT_EQ(QFile::permissions(folder.file("VESKORA.DAT")) & others, QFileDevice::Permissions());
    EXPECT_TRUE(QFile::permissions(folder.file("VESKORA.DAT")) & QFileDevice::ReadOwner);

    const QString text = QString::fromUtf8(folder.read("VESKORA.DAT"));
    const QStringList sections = sectionsInOrder(text);
    // Six sections come first and 26 follow, so index 6 begins the second part and the last index
    // is 31. The ASSERT guards the index reads below.
    ASSERT_EQ(sections.size(), 6 + 26);
    EXPECT_EQ(sections.mid(0, 6),
        QStringList({ "DATABASE", "GENEL", "TERVOBUTTON", "TERVOGENEL", "TERVOYETKILER", "GRIDPANEL" }));
    EXPECT_EQ(sections[6], "KAYDETBUTTON");
    EXPECT_EQ(sections[15], "ADMIN");
    EXPECT_EQ(sections.last(), "INDIRIMBUTTON");

    vz::IniFile ini(folder.file("VESKORA.DAT"));
    EXPECT_EQ(ini.keys("DATABASE"),
        QStringList(
            { "SERVER", "USER", "PASSWORD", "DATABASE", "FIRMAADI", "DONEMADI", "FIRMA", "DONEM", "CONNECTTYPE" }));
    EXPECT_EQ(ini.keys("TERVOGENEL").size(), 16);
    EXPECT_EQ(ini.keys("TERVOYETKILER").size(), 11);
    EXPECT_EQ(ini.readString("DATABASE", "PASSWORD", "x"), "quilbarto");
    // The default "x" is not the expected value, so a missing key fails the check.
    EXPECT_EQ(ini.readString("GENEL", "PRIMTIPI", "x"), "-1");
    EXPECT_EQ(ini.readString("GENEL", "BAYI", "").count('#'), 2);
    EXPECT_EQ(ini.readString("TERVOYETKILER", "HATASESDOSYASI", ""), folder.path() + "/Error.wav");

    EXPECT_EQ(ini.keys("KAYDETYAZDIRBUTTON"), QStringList({ "CAPTION", "SIRANO", "FONT", "ALIGN", "HOTKEY", "WIDTH" }));
    // Qt takes a single ampersand in a button's caption as the mark of a shortcut letter; a pair
    // shows one.
    EXPECT_EQ(ini.readString("KAYDETYAZDIRBUTTON", "CAPTION", ""), QString::fromUtf8("Kaydet&&Yazdır"));
    EXPECT_EQ(ini.readString("NAKITBUTTON", "CAPTION", ""), QString::fromUtf8("NAKİT"));
    EXPECT_EQ(ini.readString("NAKITBUTTON", "WIDTH", ""), "100");
    EXPECT_EQ(ini.readString("INDIRIMBUTTON", "SIRANO", ""), "10");
    EXPECT_EQ(ini.readString("INDIRIMBUTTON", "ALIGN", ""), "1");
    EXPECT_EQ(ini.readString("INDIRIMBUTTON", "WIDTH", ""), "90");
    // Tells an empty HOTKEY from a missing one, which readString with an empty default cannot do.
    EXPECT_TRUE(ini.valueExists("INDIRIMBUTTON", "HOTKEY"));
}

TEST(FirstRunSettings, ExistingFileKeepsWhatTheWizardDoesNotWrite)
{
    TempFolder folder;
    // File, section and key are in lower case here, so the existing entries are found only if
    // letter case is ignored.
    folder.write("veskora.dat",
        "; kasa 1\n"
        "[database]\n"
        "server=10.0.0.5\n"
        "[REMOTESERVER]\n"
        "IP=192.0.2.1\n"
        "PORT=4288\n"
        "[GENEL]\n"
        "DEPOID=7\n"
        "[TERVOGENEL]\n"
        "USETHREAD=1\n");
    setup::writeFirstRunSettings(folder.path());

    const QString text = QString::fromUtf8(folder.read("veskora.dat"));
    EXPECT_TRUE(text.startsWith("; kasa 1\n[database]\n"));
    EXPECT_EQ(sectionsInOrder(text)
                  .filter(QRegularExpression("^database$", QRegularExpression::CaseInsensitiveOption))
                  .size(),
        1);
    vz::IniFile ini(folder.file("veskora.dat"));
    // The old address has to be replaced under its old spelling; a second key beside it could
    // leave the old value in force.
    EXPECT_EQ(ini.readString("DATABASE", "SERVER", "x"), "");
    EXPECT_EQ(ini.readString("GENEL", "DEPOID", ""), "1");
    EXPECT_EQ(ini.readString("REMOTESERVER", "IP", ""), "192.0.2.1");
    // This key lies in a section that the wizard also writes, so the merge has to go key by key
    // and not replace whole sections.
    EXPECT_EQ(ini.readString("TERVOGENEL", "USETHREAD", ""), "1");
    // One file only: no "VESKORA.DAT" may appear beside the lower-case one.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 1);
}

TEST(FirstRunSettings, UnwritableFileRaises)
{
    TempFolder folder;
    // A folder in place of the file cannot be written, whatever the user's rights.
    QDir(folder.path()).mkdir("VESKORA.DAT");
    EXPECT_THROW(setup::writeFirstRunSettings(folder.path()), vz::Error);
}
