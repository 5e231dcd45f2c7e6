// What a text column of the suite's Firebird databases holds, checked against the engine itself.
#include "data/ColumnText.h"
#include "data/Error.h"
#include "data/Win1254.h"
#include "data/db/Query.h"

#include "support/FirebirdDb.h"
#include "support/QtPrint.h"

#include <gtest/gtest.h>

using namespace vz;

namespace {

bool engineStores(db::Connection& conn, const QString& text)
{
    try {
        conn.ExecSQL(QStringLiteral("DELETE FROM T"));
        conn.ExecSQL(QStringLiteral("INSERT INTO T (ID, AD) VALUES (1, :AD)"), { { QStringLiteral("AD"), text } });
    } catch (const Error&) {
        return false;
    }
    db::Query q(&conn);
    q.Open(QStringLiteral("SELECT AD FROM T"));
    EXPECT_EQ(q.Fields(0).AsString(), text) << "read back differently";
    return true;
}

} // namespace

TEST(ColumnText, LengthsComeFromTheDatabase)
{
    FirebirdDb fb;
    fb.conn().ExecSQL(QStringLiteral("CREATE TABLE T (ID INTEGER NOT NULL, AD VARCHAR(32), KOD CHAR(5), "
                                     "ACIKLAMA VARCHAR(64), NOTU BLOB SUB_TYPE TEXT, TUTAR DOUBLE PRECISION)"));
    db::Query q(&fb.conn());
    // No row: the statement's description alone tells the lengths.
    q.Open(QStringLiteral("SELECT * FROM T"));
    const QHash<QString, int> lengths = TextColumnLengths(q);
    EXPECT_EQ(lengths.value("AD"), 32);
    EXPECT_EQ(lengths.value("KOD"), 5);
    EXPECT_EQ(lengths.value("ACIKLAMA"), 64);
    // A text blob and a number have no length to keep to.
    EXPECT_FALSE(lengths.contains("NOTU"));
    EXPECT_FALSE(lengths.contains("TUTAR"));
    EXPECT_FALSE(lengths.contains("ID"));
    // An expression is no column of a table: its length is none of the database's declaring.
    q.Open(QStringLiteral("SELECT AD, AD || 'x' AS EXPR FROM T"));
    EXPECT_EQ(TextColumnLengths(q), (QHash<QString, int> { { "AD", 32 } }));

    // The engine agrees: 32 Turkish letters fit, 33 do not.
    const QString full(32, QChar(0x0130));
    EXPECT_TRUE(engineStores(fb.conn(), full));
    EXPECT_TRUE(ColumnTextProblem("Adı", full, 32).isEmpty());
    EXPECT_FALSE(engineStores(fb.conn(), full + 'A'));
    EXPECT_EQ(ColumnTextProblem("Adı", full + 'A', 32), "Adı en fazla 32 karakter olabilir; girilen 33 karakter.");
}

TEST(ColumnText, CharactersTheDatabaseCannotHold)
{
    FirebirdDb fb;
    fb.conn().ExecSQL(QStringLiteral("CREATE TABLE T (ID INTEGER NOT NULL, AD VARCHAR(8))"));
    // Every character of the code page is stored and read back as typed.
    for (int b = 0x20; b <= 0xFF; ++b) {
        const QString text = decodeWindows1254(QByteArray(1, char(b)));
        if (FirstOutsideWindows1254(text) >= 0)
            continue;
        EXPECT_TRUE(engineStores(fb.conn(), text)) << b;
    }
    struct Case
    {
        const char* what;
        QString text;
        int at;
    };
    const Case cases[] = {
        { "emoji", QString::fromUtf8("AB\xF0\x9F\x98\x80"), 2 },
        { "Cyrillic", QString::fromUtf8("Ж"), 0 },
        { "Greek", QString::fromUtf8("xΩ"), 1 },
        { "Latin-1 letter the page replaced by Ğ", QString::fromUtf8("Ð"), 0 },
        { "check mark", QString::fromUtf8("ok✓"), 2 },
        { "undefined byte's control code", QString(QChar(0x81)), 0 },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FirstOutsideWindows1254(c.text), c.at) << c.what;
        EXPECT_FALSE(engineStores(fb.conn(), c.text)) << c.what;
        EXPECT_FALSE(ColumnTextProblem("Adı", c.text, 0).isEmpty()) << c.what;
    }
    // The whole emoji is named, not half of it; the length is not the problem there.
    EXPECT_EQ(ColumnTextProblem("Adı", QString::fromUtf8("AB\xF0\x9F\x98\x80"), 8),
        QString::fromUtf8("Adı içindeki \"\xF0\x9F\x98\x80\" karakteri veritabanına yazılamaz; bu karakteri silip "
                          "yeniden yazın."));
    EXPECT_THROW(CheckColumnText("Adı", QString(9, 'A'), 8), Error);
    EXPECT_NO_THROW(CheckColumnText("Adı", QString::fromUtf8("ÇÖÜĞİŞ€a"), 8));
}
