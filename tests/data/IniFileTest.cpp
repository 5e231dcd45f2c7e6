#include "data/IniFile.h"
#include "data/Error.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <csignal>
#include <functional>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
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

ino_t inodeOf(const QString& path)
{
    struct stat st
    {
    };
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

// Exit code of a child process, or -1 when it did not end within `waitMs` (it is then killed).
int waitForChild(pid_t pid, int waitMs)
{
    QElapsedTimer timer;
    timer.start();
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (timer.elapsed() > waitMs) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return -1;
        }
        QThread::msleep(5);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs `body` where file and folder modes hold (root writes through them): as root in a
// child process that gives up the right to override them, otherwise right here. The result
// is `body`'s answer, or -1 when the child could not run it.
int runBoundByFileModes(const std::function<int()>& body)
{
    if (::geteuid() != 0)
        return body();
    const pid_t pid = ::fork();
    if (pid == 0) {
        __user_cap_header_struct header { _LINUX_CAPABILITY_VERSION_3, 0 };
        __user_cap_data_struct caps[2] {};
        if (::syscall(SYS_capget, &header, caps) != 0)
            ::_exit(100);
        // Also from the permitted set: access() checks root against that one.
        const __u32 overrides = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER);
        caps[0].effective &= ~overrides;
        caps[0].permitted &= ~overrides;
        caps[0].inheritable &= ~overrides;
        if (::syscall(SYS_capset, &header, caps) != 0)
            ::_exit(100);
        int result = 101;
        try {
            result = body();
        } catch (...) {
        }
        ::_exit(result);
    }
    return pid < 0 ? -1 : waitForChild(pid, 30000);
}

// The answer of a write that should fail: 0 when it raised the settings write error.
int failedWrite(const QString& path, const QString& value)
{
    try {
        IniFile(path).writeString("S", "K", value);
        return 1;
    } catch (const vz::Error& e) {
        return e.Message().startsWith("Ayar dosyasına yazılamadı") ? 0 : 2;
    }
}

// No file may grow beyond `bytes` while it lives: a full disk that stops root as well.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_saved);
        m_savedSignal = std::signal(SIGXFSZ, SIG_IGN); // the write fails instead of ending the program
        rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_savedSignal);
    }

private:
    rlimit m_saved {};
    void (*m_savedSignal)(int) = nullptr;
};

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

    // Also in a file that holds a Windows-1254 line further down ("Şube").
    folder.write("b.ini", "\xEF\xBB\xBF[GENEL]\r\nSTYLE=Çarşı\r\nSUBE=\xDEube\r\n");
    IniFile old(folder.file("b.ini"));
    EXPECT_EQ(old.keys("GENEL"), QStringList({ "STYLE", "SUBE" }));
    EXPECT_EQ(old.readString("GENEL", "STYLE", ""), QString("Çarşı"));
    EXPECT_EQ(old.readString("GENEL", "SUBE", ""), QString("Şube"));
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
    const QByteArray original = "[S]\nK=1\n";
    const QString longValue(4000, QLatin1Char('x'));

    // A read-only file in a folder its user may write.
    {
        TempFolder folder;
        const QString path = folder.write("a.ini", original);
        QFile::setPermissions(path, QFileDevice::ReadOwner);
        EXPECT_EQ(runBoundByFileModes([&] { return failedWrite(path, "2"); }), 0);
        EXPECT_EQ(folder.read("a.ini"), original);
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList({ "a.ini" }));
    }
    // A disk that fills up half way through the new text.
    {
        TempFolder folder;
        const QString path = folder.write("a.ini", original);
        {
            FileSizeLimit full(1000);
            EXPECT_EQ(failedWrite(path, longValue), 0);
        }
        EXPECT_EQ(folder.read("a.ini"), original);
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList({ "a.ini" }));
    }
    // No file yet, and no room for it: no empty file is left behind.
    {
        TempFolder folder;
        {
            FileSizeLimit full(1000);
            EXPECT_EQ(failedWrite(folder.file("a.ini"), longValue), 0);
        }
        EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files).isEmpty());
    }
}

TEST(IniFile, FileInAFolderThatCannotBeWrittenIsRewrittenInPlace)
{
    TempFolder folder;
    const QString path = folder.write("prog/VESKORA.DAT", "[TERVO]\nKASA=1\n");
    const QString prog = QFileInfo(path).absolutePath();
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QFile::setPermissions(prog, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const ino_t before = inodeOf(path);

    const int result = runBoundByFileModes([&] {
        try {
            IniFile ini(path);
            ini.writeString("TERVO", "KASA", "2");
            ini.writeString("TERVO", "DEPO", "Şube");
            return ini.readString("TERVO", "KASA", "") == "2" ? 0 : 3;
        } catch (const vz::Error&) {
            return 1;
        }
    });
    QFile::setPermissions(prog, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(folder.read("prog/VESKORA.DAT"), QString("[TERVO]\nKASA=2\nDEPO=Şube\n").toUtf8());
    EXPECT_EQ(inodeOf(path), before);
    EXPECT_EQ(QDir(prog).entryList(QDir::Files), QStringList({ "VESKORA.DAT" }));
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

TEST(IniFile, WritersInTwoProcessesLoseNothing)
{
    // The till, the update program and the wizard are separate programs writing one file.
    TempFolder folder;
    const QString path = folder.file("VESKORA.DAT");
    constexpr int kKeys = 100;
    int start[2];
    ASSERT_EQ(::pipe(start), 0);
    pid_t writers[2];
    for (int w = 0; w < 2; ++w) {
        writers[w] = ::fork();
        ASSERT_GE(writers[w], 0);
        if (writers[w] == 0) {
            ::close(start[1]);
            char go;
            (void)::read(start[0], &go, 1); // both begin when the pipe closes
            int result = 0;
            try {
                IniFile ini(path);
                const QString prefix = w == 0 ? QStringLiteral("A") : QStringLiteral("B");
                for (int i = 0; i < kKeys; ++i)
                    ini.writeInteger("TERVO", prefix + QString::number(i), i);
            } catch (...) {
                result = 1;
            }
            ::_exit(result);
        }
    }
    ::close(start[0]);
    ::close(start[1]);
    EXPECT_EQ(waitForChild(writers[0], 60000), 0);
    EXPECT_EQ(waitForChild(writers[1], 60000), 0);

    IniFile ini(path);
    EXPECT_EQ(ini.keys("TERVO").size(), 2 * kKeys);
    for (int i = 0; i < kKeys; ++i) {
        EXPECT_EQ(ini.readInteger("TERVO", "A" + QString::number(i), -1), i);
        EXPECT_EQ(ini.readInteger("TERVO", "B" + QString::number(i), -1), i);
    }
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList({ "VESKORA.DAT" }));
}

TEST(IniFile, EachLineIsDecodedOnItsOwn)
{
    TempFolder folder;
    // One value typed by an older editor in Windows-1254 ("İşçi") among UTF-8 lines.
    const QByteArray mixed
        = QByteArray("[RAPOR]\nBASLIK=Müşteri Göstergesi\nESKI=\xDD\xFE\xE7i\n[GENEL]\n") + QByteArray("STYLE=Çarşı\n");
    folder.write("VESKORA.DAT", mixed);
    IniFile ini(folder.file("VESKORA.DAT"));
    EXPECT_EQ(ini.readString("RAPOR", "BASLIK", ""), QString("Müşteri Göstergesi"));
    EXPECT_EQ(ini.readString("RAPOR", "ESKI", ""), QString("İşçi"));
    EXPECT_EQ(ini.readString("GENEL", "STYLE", ""), QString("Çarşı"));

    // The next write stores every line as UTF-8, none of them twice encoded.
    ini.writeString("GENEL", "DIL", "Türkçe");
    const QByteArray utf8
        = QString("[RAPOR]\nBASLIK=Müşteri Göstergesi\nESKI=İşçi\n[GENEL]\nSTYLE=Çarşı\nDIL=Türkçe\n").toUtf8();
    EXPECT_EQ(folder.read("VESKORA.DAT"), utf8);
    ini.writeString("GENEL", "DIL", "TR");
    EXPECT_EQ(ini.readString("RAPOR", "BASLIK", ""), QString("Müşteri Göstergesi"));
    EXPECT_EQ(ini.readString("RAPOR", "ESKI", ""), QString("İşçi"));
}

TEST(IniFile, HandWrittenValues)
{
    TempFolder folder;
    folder.write("a.ini",
        "[S]\nEMPTY=\"\"\nSINGLE=''\nSPACED =  \"a b\"  \nONE=\"\nMIXED=\"a'\nINNER=a\"b\"c\nBLANK=   \nEQ=a=b\n");
    IniFile ini(folder.file("a.ini"));
    const std::pair<const char*, const char*> cases[] = { { "EMPTY", "" }, { "SINGLE", "" }, { "SPACED", "a b" },
        { "ONE", "\"" }, { "MIXED", "\"a'" }, { "INNER", "a\"b\"c" }, { "BLANK", "" }, { "EQ", "a=b" } };
    for (const auto& [key, value] : cases)
        EXPECT_EQ(ini.readString("S", key, "def"), QString(value)) << key;
}
