#include "data/ProgramFolder.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

TEST(ProgramFolder, FindsFilesWhateverTheirLetterCase)
{
    TempFolder folder;
    folder.write("veskora.dat", "[GENEL]\n");
    folder.write("Rapor/Fatura.fr3", "x");

    EXPECT_EQ(vz::findFileNoCase(folder.path(), "VESKORA.DAT"), folder.file("veskora.dat"));
    EXPECT_EQ(vz::findFileNoCase(folder.path() + "/", "RAPOR\\fatura.FR3"), folder.file("Rapor/Fatura.fr3"));
    // A missing file keeps the name it was asked for, so it can be created there.
    EXPECT_EQ(vz::findFileNoCase(folder.path(), "Yeni.txt"), folder.file("Yeni.txt"));
}

TEST(ProgramFolder, ExeDirEndsWithDelimiter)
{
    EXPECT_TRUE(vz::ExeDir().endsWith('/'));
}
