/*
 * Checks the settings reader and writer: the abstract base, the version over an INI file, and the
 * shared object of the program. The file version is driven through a base reference, and what is
 * written is read back through that same object.
 */
#include "data/Settings.h"
#include "data/Error.h"
#include "data/ProgramFolder.h"
#include "support/TempFolder.h"

#include "support/QtPrint.h"

#include <gtest/gtest.h>

using namespace vz;

TEST(Settings, BaseOperationsAreAbstract)
{
    // The base can be created, but its operations throw, so a derived class has to supply the ones
    // its callers use.
    TBaseReaderWriter base;
    QStringList list;
    EXPECT_THROW(base.ReadString("A", "B", ""), AbstractError);
    EXPECT_THROW(base.ReadInteger("A", "B", 0), AbstractError);
    EXPECT_THROW(base.ReadBool("A", "B", false), AbstractError);
    EXPECT_THROW(base.ReadSections("A", list), AbstractError);
    EXPECT_THROW(base.WriteString("A", "B", ""), AbstractError);
    EXPECT_THROW(base.WriteInteger("A", "B", 0), AbstractError);
    EXPECT_THROW(base.WriteBool("A", "B", false), AbstractError);
}

TEST(Settings, ReaderWriterOverFile)
{
    TempFolder folder;
    folder.write("VESKORA.DAT", "[TERVOFATURADIZAYN]\nA=Fatura.fr3\nB=Irsaliye.fr3\n[X]\nC=1\n");
    TIniReaderWriter settings(folder.file("Veskora.Dat"));
    TBaseReaderWriter& rw = settings; // callers hold the abstract interface

    // The old entry shows that ReadSections replaces the list and does not append to it.
    QStringList keys { "stale" };
    rw.ReadSections("TERVOFATURADIZAYN", keys);
    EXPECT_EQ(keys, QStringList({ "A", "B" }));
    rw.ReadSections("YOK", keys);
    EXPECT_TRUE(keys.isEmpty());

    rw.WriteInteger("TERVOGENEL", "YAZICI", 3);
    rw.WriteBool("TERVOGENEL", "USETHREAD", true);
    rw.WriteString("GENEL", "STYLE", "Auric");
    // Section and key are found regardless of letter case.
    EXPECT_EQ(rw.ReadInteger("tervogenel", "yazici", 0), 3);
    EXPECT_TRUE(rw.ReadBool("TERVOGENEL", "USETHREAD", false));
    EXPECT_EQ(rw.ReadString("GENEL", "STYLE", ""), "Auric");
    // The file was asked for as Veskora.Dat, and the name reported is the one found on disk.
    EXPECT_EQ(settings.FileName(), folder.file("VESKORA.DAT"));
}

TEST(Settings, AppSettingsIsOneObjectInProgramFolder)
{
    TIniReaderWriter* first = AppSettings();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, AppSettings());
    EXPECT_EQ(first->FileName(), findFileNoCase(ExeDir(), "Veskora.Dat"));
}
