#include "data/IniFile.h"
#include "data/Error.h"
#include "support/TempFolder.h"

#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "support/QtPrint.h"

#include <gtest/gtest.h>

using vz::IniFile;

namespace {

unsigned modeOf(const QString& path)
{
    struct stat st
    {
    };
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 0777 : 0;
}

} // namespace

TEST(IniFile, MissingFileAnswersDefaultsAndFirstWriteCreatesIt)
{
    TempFolder folder;
    IniFile ini(folder.file("VESKORA.DAT"));
    EXPECT_EQ(ini.readString("GENEL", "STYLE", "Auric"), "Auric");
    EXPECT_EQ(ini.readInteger("GENEL", "X", 7), 7);
    EXPECT_TRUE(ini.readBool("GENEL", "Y", true));
    EXPECT_TRUE(ini.keys("GENEL").isEmpty());
    EXPECT_TRUE(ini.sections().isEmpty());
    EXPECT_FALSE(ini.sectionExists("GENEL"));

    ini.writeString("REMOTESERVER", "IP", "10.0.0.5");
    EXPECT_EQ(folder.read("VESKORA.DAT"), QByteArray("[REMOTESERVER]\nIP=10.0.0.5\n"));
    // The file holds passwords: only its owner may read it.
    EXPECT_EQ(modeOf(folder.file("VESKORA.DAT")), 0600u);
}

TEST(IniFile, NamesMatchWithoutRegardToCase)
{
    TempFolder folder;
    folder.write("veskora.dat", "[RemoteServer]\nport=1433\n");
    IniFile ini(folder.file("VESKORA.DAT"));
    EXPECT_EQ(ini.fileName(), folder.file("veskora.dat"));
    EXPECT_EQ(ini.readString("REMOTESERVER", "PORT", ""), "1433");
    EXPECT_TRUE(ini.sectionExists("remoteserver"));
    EXPECT_TRUE(ini.valueExists("REMOTESERVER", "Port"));

    // The existing line is changed in place, keeping its spelling, and no second key appears.
    ini.writeInteger("REMOTESERVER", "PORT", 4288);
    EXPECT_EQ(folder.read("veskora.dat"), QByteArray("[RemoteServer]\nport=4288\n"));
    EXPECT_FALSE(QFile::exists(folder.file("VESKORA.DAT")));
}

TEST(IniFile, WritesChangeOnlyTheirLine)
{
    TempFolder folder;
    const QByteArray original = "; VESKORA settings\r\n"
                                "[GENEL]\r\n"
                                "STYLE=Auric\r\n"
                                "# old entry kept for reference\r\n"
                                "DIL=TR\r\n"
                                "\r\n"
                                "[TERVO]\r\n"
                                "DEPOID=3\r\n";
    folder.write("VESKORA.DAT", original);
    IniFile ini(folder.file("VESKORA.DAT"));

    ini.writeString("GENEL", "STYLE", "Carbon");
    QByteArray expected = original;
    expected.replace("STYLE=Auric", "STYLE=Carbon");
    EXPECT_EQ(folder.read("VESKORA.DAT"), expected);

    // A new key goes after the section's last entry, before the blank line; the file's line
    // ends are kept.
    ini.writeBool("GENEL", "SES", true);
    expected.replace("DIL=TR\r\n", "DIL=TR\r\nSES=1\r\n");
    EXPECT_EQ(folder.read("VESKORA.DAT"), expected);

    ini.writeBool("YENI", "ACIK", false);
    expected += "\r\n[YENI]\r\nACIK=0\r\n";
    EXPECT_EQ(folder.read("VESKORA.DAT"), expected);

    EXPECT_EQ(ini.sections(), QStringList({ "GENEL", "TERVO", "YENI" }));
    EXPECT_EQ(ini.keys("genel"), QStringList({ "STYLE", "DIL", "SES" }));
}

TEST(IniFile, WriteReachesTheFileAtOnce)
{
    TempFolder folder;
    IniFile writer(folder.file("VESKORA.DAT"));
    IniFile reader(folder.file("Veskora.Dat"));
    writer.writeString("TERVO", "KASA", "1");
    EXPECT_EQ(reader.readString("TERVO", "KASA", "-"), "1");
    writer.writeString("TERVO", "KASA", "2");
    EXPECT_EQ(reader.readString("TERVO", "KASA", "-"), "2");
}

TEST(IniFile, IntegerAndBoolReading)
{
    TempFolder folder;
    folder.write("a.ini", "[S]\nN=42\nNEG=-3\nBAD=12a\nEMPTY=\nTWO=2\nYES=yes\nZERO=0\nSP= 5 \n");
    IniFile ini(folder.file("a.ini"));
    struct Case
    {
        const char* key;
        int integer;
        bool boolean;
    };
    // Default 99 / true: a value that is not an integer answers the default.
    const Case cases[] = { { "N", 42, true }, { "NEG", -3, true }, { "BAD", 99, true }, { "EMPTY", 99, true },
        { "TWO", 2, true }, { "YES", 99, true }, { "ZERO", 0, false }, { "SP", 5, true }, { "MISSING", 99, true } };
    for (const Case& c : cases) {
        EXPECT_EQ(ini.readInteger("S", c.key, 99), c.integer) << c.key;
        EXPECT_EQ(ini.readBool("S", c.key, true), c.boolean) << c.key;
    }
    EXPECT_FALSE(ini.readBool("S", "YES", false));
}

TEST(IniFile, ValuesReadBackAsWritten)
{
    TempFolder folder;
    IniFile ini(folder.file("a.ini"));
    const QString values[] = { "Fiş Dizaynı İçin Şablon", " padded ", "'quoted'", "\"dq\"", "a=b;c", "" };
    for (const QString& v : values) {
        ini.writeString("S", "K", v);
        EXPECT_EQ(ini.readString("S", "K", "def"), v) << v.toStdString();
    }
    // A line break would start a new entry: it is stored as a blank.
    ini.writeString("S", "K", "x\nINJECTED=1");
    EXPECT_EQ(ini.readString("S", "K", ""), "x INJECTED=1");
    EXPECT_EQ(ini.keys("S"), QStringList({ "K" }));
    ini.writeString("S\n[X]", "K2\r\nY", "v");
    EXPECT_EQ(ini.sections(), QStringList({ "S", "S [X]" }));
    EXPECT_EQ(ini.keys("S [X]"), QStringList({ "K2 Y" }));
    // Written as UTF-8 without signature bytes.
    ini.writeString("S", "K", "Ğ");
    EXPECT_EQ(folder.read("a.ini"), QByteArray("[S]\nK=\xC4\x9E\n\n[S [X]]\nK2 Y=v\n"));
}

TEST(IniFile, ReadsWindows1254File)
{
    TempFolder folder;
    // "Müşteri Göstergesi" and "İĞŞı" in the Turkish Windows code page.
    folder.write("old.dat", "[RAPOR]\r\nBASLIK=M\xFC\xFEteri G\xF6stergesi\r\nK=\xDD\xD0\xDE\xFD\r\n");
    IniFile ini(folder.file("old.dat"));
    EXPECT_EQ(ini.readString("RAPOR", "BASLIK", ""), QString("Müşteri Göstergesi"));
    EXPECT_EQ(ini.readString("RAPOR", "K", ""), QString("İĞŞı"));

    // The first write turns the whole file into UTF-8.
    ini.writeString("RAPOR", "YENI", "ç");
    EXPECT_EQ(folder.read("old.dat"), QString("[RAPOR]\r\nBASLIK=Müşteri Göstergesi\r\nK=İĞŞı\r\nYENI=ç\r\n").toUtf8());
}

TEST(IniFile, Utf8SignatureIsReadAndDropped)
{
    TempFolder folder;
    folder.write("a.ini", "\xEF\xBB\xBF[GENEL]\nSTYLE=Auric\n");
    IniFile ini(folder.file("a.ini"));
    EXPECT_EQ(ini.readString("GENEL", "STYLE", ""), "Auric");
    ini.writeString("GENEL", "STYLE", "X");
    EXPECT_EQ(folder.read("a.ini"), QByteArray("[GENEL]\nSTYLE=X\n"));
}

TEST(IniFile, ExistingFileKeepsItsMode)
{
    TempFolder folder;
    const QString path = folder.write("a.ini", "[S]\nK=1\n");
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0644), 0);
    IniFile(path).writeString("S", "K", "2");
    EXPECT_EQ(modeOf(path), 0644u);
}

TEST(IniFile, FailedWriteRaisesAndLeavesFile)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes through read-only modes";
    TempFolder folder;
    const QString path = folder.write("a.ini", "[S]\nK=1\n");
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadUser);
    IniFile ini(path);
    EXPECT_THROW(ini.writeString("S", "K", "2"), vz::Error);
    EXPECT_EQ(folder.read("a.ini"), QByteArray("[S]\nK=1\n"));
}

TEST(IniFile, WriteIntoMissingFolderRaises)
{
    TempFolder folder;
    IniFile ini(folder.file("yok/a.ini"));
    try {
        ini.writeString("S", "K", "1");
        FAIL() << "no error";
    } catch (const vz::Error& e) {
        EXPECT_TRUE(e.Message().startsWith("Ayar dosyasına yazılamadı"));
    }
}

TEST(IniFile, WritersInTwoThreadsLoseNothing)
{
    TempFolder folder;
    const QString path = folder.file("VESKORA.DAT");
    const auto writeKeys = [path](const QString& prefix) {
        IniFile ini(path);
        for (int i = 0; i < 30; ++i)
            ini.writeInteger("TERVO", prefix + QString::number(i), i);
    };
    std::thread first(writeKeys, QStringLiteral("A"));
    std::thread second(writeKeys, QStringLiteral("B"));
    first.join();
    second.join();
    EXPECT_EQ(IniFile(path).keys("TERVO").size(), 60);
}
