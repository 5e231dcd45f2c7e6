/*
 * Checks the SQL trail: file names built from folder, date and time, the bytes written to those
 * files, and the log lines. trailFileName only gives a name without extension, and the caller adds
 * one and saves through saveTrailText. The naming test is a chain in which each call depends on
 * the files and names left by the calls before it.
 */
#include "data/SqlTrail.h"
#include "data/Error.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// A fixed moment with one-digit parts shows the zero padding: 9 March 2026, 09:05:07 becomes
// folder 20260309 and time 090507.
const QDateTime kMoment(QDate(2026, 3, 9), QTime(9, 5, 7));

} // namespace

TEST(SqlTrail, NamesFilesByFolderDateAndTime)
{
    TempFolder folder;
    const QString exeDir = folder.path() + '/';
    EXPECT_EQ(vz::trailFileName(exeDir, "EXEC", false, kMoment), exeDir + "SQL/RUN/20260309/EXEC_090507");
    // Asking for the name already creates the day's folder, so that a save can follow at once.
    EXPECT_TRUE(QDir(exeDir + "SQL/RUN/20260309").exists());
    EXPECT_EQ(vz::trailFileName(exeDir, "12", true, kMoment), exeDir + "SQL/HATA/20260309/12_090507");
}

TEST(SqlTrail, SecondFileInTheSameSecondGetsASuffix)
{
    TempFolder folder;
    const QString exeDir = folder.path() + '/';
    const QString first = vz::trailFileName(exeDir, "7", false, kMoment);
    vz::saveTrailText(first + ".SQL", "SELECT 1");
    const QString second = vz::trailFileName(exeDir, "7", false, kMoment);
    EXPECT_EQ(second, first + "_1");
    // A longer ending also takes the name: 7_090507_1_TALEP.SQL blocks _1, so the next free one is
    // _2.
    vz::saveTrailText(second + "_TALEP.SQL", "SELECT 2");
    EXPECT_EQ(vz::trailFileName(exeDir, "7", false, kMoment), first + "_2");
    // Another prefix or another second is not affected.
    EXPECT_EQ(vz::trailFileName(exeDir, "8", false, kMoment), exeDir + "SQL/RUN/20260309/8_090507");
    EXPECT_EQ(vz::trailFileName(exeDir, "7", false, kMoment.addSecs(1)), exeDir + "SQL/RUN/20260309/7_090508");
    // Another program's file of the name takes it too, also in other letter case.
    vz::saveTrailText(exeDir + "SQL/RUN/20260309/7_090509.SQL", "SELECT 4");
    EXPECT_EQ(vz::trailFileName(exeDir, "7", false, kMoment.addSecs(2)), exeDir + "SQL/RUN/20260309/7_090509_1");
    vz::saveTrailText(exeDir + "SQL/RUN/20260309/x_090507.sql", "SELECT 3");
    EXPECT_EQ(vz::trailFileName(exeDir, "X", false, kMoment), exeDir + "SQL/RUN/20260309/X_090507_1");
    // Two callers asking before either has written still get different names.
    const QString unwritten = vz::trailFileName(exeDir, "9", true, kMoment);
    // Handing out a name reserves it even though no file exists yet.
    EXPECT_EQ(vz::trailFileName(exeDir, "9", true, kMoment), unwritten + "_1");
    QFile f(first + ".SQL");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The first file kept its text, so no later save landed on it.
    EXPECT_EQ(f.readAll(), QByteArray("SELECT 1\r\n"));
}

TEST(SqlTrail, TextIsSavedAsUtf8LinesWithCrLf)
{
    TempFolder folder;
    const QString path = folder.file("HATALI.SQL");
    // The input mixes a bare LF with a CRLF, and both must come out as one CRLF, without an extra
    // empty line at the end.
    vz::saveTrailText(path, QString::fromUtf8("INSERT INTO TBLCARI(ADI) VALUES('Şükrü Ağa')\nSELECT 1\r\n"));
    EXPECT_EQ(folder.read("HATALI.SQL"),
        QByteArray("INSERT INTO TBLCARI(ADI) VALUES('\xC5\x9E\xC3\xBC"
                   "kr\xC3\xBC A\xC4\x9F"
                   "a')\r\nSELECT 1\r\n"));
    // Saving again replaces the older file.
    vz::saveTrailText(path, "SELECT 2");
    EXPECT_EQ(folder.read("HATALI.SQL"), QByteArray("SELECT 2\r\n"));
    // Unlike trailFileName, saving does not create missing folders.
    EXPECT_THROW(vz::saveTrailText(folder.file("yok/klasor/X.SQL"), "SELECT 1"), vz::Error);
}

TEST(SqlTrail, FailedBatchCarriesDateAndEveryMessageLineAsComments)
{
    const QString text = vz::failedBatchText("INSERT INTO X VALUES(1)", "Dynamic SQL Error\nTable unknown", kMoment);
    EXPECT_EQ(vz::trailBytes(text),
        QByteArray(
            "-- Tarih: 09.03.2026 09:05\r\n-- Dynamic SQL Error\r\n-- Table unknown\r\nINSERT INTO X VALUES(1)\r\n"));
}

TEST(SqlTrail, LogLinesEndWithCarriageReturnOnly)
{
    TempFolder folder;
    const QString path = vz::logFilePath(folder.path());
    EXPECT_TRUE(path.startsWith(folder.path() + '/'));
    EXPECT_TRUE(path.endsWith(".log"));
    vz::appendLogLine(path, QString::fromUtf8("Tablo bulunamadı"), kMoment);
    vz::appendLogLine(path, "ikinci", kMoment.addSecs(30));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The byte order mark is written once, at the start of the file. Times are cut to the minute,
    // so 09:05:37 also shows as 09:05.
    EXPECT_EQ(f.readAll(),
        QByteArray("\xEF\xBB\xBF"
                   "09.03.2026 09:05 > Tablo bulunamad\xC4\xB1\r"
                   "09.03.2026 09:05 > ikinci\r"));
    EXPECT_THROW(vz::appendLogLine(folder.file("yok/x.log"), "x", kMoment), vz::Error);
}
