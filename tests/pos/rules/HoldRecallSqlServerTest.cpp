// Hold and recall against the own back office (kinds 4 and 7): SQL Server is not here, so the exact
// texts the till sends are checked, answered by a recorder.
#include "pos/rules/HoldRecall.h"
#include "pos/rules/Sale.h"
#include "pos/rules/TillDb.h"

#include <gtest/gtest.h>
#include <stdexcept>

using namespace vz;

namespace {

// Stands in for the database: statements, scripts and transaction marks go into one list, so a
// test can compare their order as well as their text. A query is answered only when its text
// matches a key in answers exactly; otherwise it gets no rows. Parameters are ignored.
class Recorder : public TTillDb
{
public:
    QList<QVariantMap> rows(const QString& sql, const QVariantMap&) override
    {
        sent << sql;
        return answers.value(sql);
    }
    void exec(const QString& sql, const QVariantMap&) override { sent << sql; }
    void execScript(const QString& text) override
    {
        sent << QStringLiteral("script: ") + text;
        // The text is recorded before this check, so a script that fails still counts among those
        // sent.
        if (text.contains(QLatin1String(failOn)))
            throw std::runtime_error("ALTER TABLE permission denied");
    }
    // A control character the scripts here don't contain, so no script fails unless a test sets
    // another text.
    const char* failOn = "\x01";
    void begin() override { sent << QStringLiteral("begin"); }
    void commit() override { sent << QStringLiteral("commit"); }
    void rollback() override { sent << QStringLiteral("rollback"); }

    QStringList sent;
    QMap<QString, QList<QVariantMap>> answers;
};

// Each column has its own test, since COL_LENGTH gives NULL for a missing column; a table that
// already has some of the six gets just the others.
const QString kEnsure = QStringLiteral(
    "script: IF COL_LENGTH('TBLKVRTERVODETAY', 'ISKONTO') IS NULL ALTER TABLE TBLKVRTERVODETAY ADD ISKONTO FLOAT "
    "NULL\r\nIF COL_LENGTH('TBLKVRTERVODETAY', 'MODELI') IS NULL ALTER TABLE TBLKVRTERVODETAY ADD MODELI VARCHAR(40) "
    "NULL\r\nIF COL_LENGTH('TBLKVRTERVODETAY', 'RENKID') IS NULL ALTER TABLE TBLKVRTERVODETAY ADD RENKID INT "
    "NULL\r\nIF COL_LENGTH('TBLKVRTERVODETAY', 'RENK') IS NULL ALTER TABLE TBLKVRTERVODETAY ADD RENK VARCHAR(64) "
    "NULL\r\nIF COL_LENGTH('TBLKVRTERVODETAY', 'BEDENID') IS NULL ALTER TABLE TBLKVRTERVODETAY ADD BEDENID INT "
    "NULL\r\nIF COL_LENGTH('TBLKVRTERVODETAY', 'BEDEN') IS NULL ALTER TABLE TBLKVRTERVODETAY ADD BEDEN VARCHAR(64) "
    "NULL\r\n");

} // namespace

TEST(HoldOnSqlServer, HoldIsOneBatchKeyedByScopeIdentity)
{
    Recorder db;
    // False selects the SQL Server texts; the Firebird tests pass true. No data module is needed
    // because everything goes through the recorder.
    TSale sale(nullptr, db, false);
    THoldRecall hold(sale, db, false);
    THoldHeader h;
    // The apostrophe is deliberate: it must arrive doubled, as 'Ali''nin masası', or it would end
    // the SQL literal early.
    h.Aciklama = QStringLiteral("Ali'nin masası");
    h.FirmaAdi = QStringLiteral("C4 - Şirin Gıda");
    h.CariID = 4;
    h.SiraNo = 12;
    h.Tutari = 1234.5;
    h.Indirim = 0;
    h.Isk1 = 10;
    h.Isk2 = 2.5;
    // The new key lives only in @BASLIKID inside the script, and execScript returns nothing, so
    // the result is 0 here, while a hold on Firebird returns the header's ID.
    EXPECT_EQ(hold.Hold(h), 0);
    ASSERT_EQ(db.sent.size(), 2);
    EXPECT_EQ(db.sent.at(0), kEnsure);
    // Header and lines must travel in one text, because a declared variable lasts only for its
    // batch. SCOPE_IDENTITY() keeps to the key made in this scope, so another till's insert can't
    // receive these lines. Amounts are written with four decimals and a point: 1234.5 becomes
    // 1234.5000.
    EXPECT_EQ(db.sent.at(1),
        QStringLiteral(
            "script: SET DATEFORMAT DMY\r\nDECLARE @BASLIKID INT\r\nINSERT INTO TBLKVRTERVOBASLIK (ACIKLAMA, TARIH, "
            "FIRMAADI, CARIID, SIRANO, TUTARI, INDIRIM, ISK1, ISK2) VALUES ('Ali''nin masası', GETDATE(), 'C4 - Şirin "
            "Gıda', 4, 12, 1234.5000, 0.0000, 10.0000, 2.5000)\r\nSET @BASLIKID = SCOPE_IDENTITY()\r\nINSERT INTO "
            "TBLKVRTERVODETAY (BASLIKID, STOKID, BIRIMID, MIKTARI, CINSI, BIRIMADI, KDV, KDVTUTARI, FIYATI, "
            "KDVDAHILFIYATI, NETFIYATI, TUTARI, KDVDAHILTUTARI, DEPOADET, CARPAN, ISKONTO, MODELI, RENKID, RENK, "
            "BEDENID, BEDEN) SELECT @BASLIKID, STOKID, BIRIMID, MIKTARI, CINSI, BIRIMADI, KDV, KDVTUTARI, FIYATI, "
            "KDVDAHILFIYATI, NETFIYATI, TUTARI, KDVDAHILTUTARI, DEPOADET, CARPAN, ISKONTO, MODELI, RENKID, RENK, "
            "BEDENID, BEDEN FROM #TERVOTABLE ORDER BY ID\r\n"));
    // The columns are checked once per till.
    hold.Hold(h);
    // Two texts from the first hold plus one from the second: the column check is not sent again.
    EXPECT_EQ(db.sent.size(), 3);
}

TEST(HoldOnSqlServer, RecallClaimsTheHeaderInOneTransaction)
{
    Recorder db;
    TSale sale(nullptr, db, false);
    THoldRecall hold(sale, db, false);
    const QString header = QStringLiteral("Select * from TBLKVRTERVOBASLIK WHERE ID = 9");
    const QString claim = QStringLiteral("DELETE FROM TBLKVRTERVOBASLIK OUTPUT DELETED.ID WHERE ID = 9");
    db.answers[header] = { { { "ID", 9 }, { "CARIID", -1 }, { "ISK1", 0 }, { "ISK2", 0 }, { "INDIRIM", 1.5 } } };
    // OUTPUT DELETED.ID returns a row only if the delete removed the header, so this answer means
    // the claim was won.
    db.answers[claim] = { { { "ID", 9 } } };
    ASSERT_TRUE(hold.Recall(9));
    // The order matters: the claim comes before the working table is emptied, so a lost claim
    // can't cost the till its open sale, and the parked lines are deleted only after they have
    // been copied. The column check stays outside the transaction.
    const QStringList expected = { kEnsure, QStringLiteral("begin"), header, claim,
        QStringLiteral("DELETE FROM #TERVOTABLE"),
        QStringLiteral("INSERT INTO #TERVOTABLE (STOKID, BIRIMID, MIKTARI, CINSI, BIRIMADI, KDV, KDVTUTARI, FIYATI, "
                       "KDVDAHILFIYATI, NETFIYATI, TUTARI, KDVDAHILTUTARI, DEPOADET, CARPAN, ISKONTO, MODELI, RENKID, "
                       "RENK, BEDENID, BEDEN) SELECT STOKID, BIRIMID, MIKTARI, CINSI, BIRIMADI, KDV, KDVTUTARI, "
                       "FIYATI, KDVDAHILFIYATI, NETFIYATI, TUTARI, KDVDAHILTUTARI, DEPOADET, CARPAN, ISKONTO, MODELI, "
                       "COALESCE(RENKID, -1), RENK, COALESCE(BEDENID, -1), BEDEN FROM TBLKVRTERVODETAY WHERE BASLIKID "
                       "= 9 ORDER BY ID"),
        QStringLiteral("DELETE FROM TBLKVRTERVODETAY WHERE BASLIKID = 9"), QStringLiteral("commit") };
    ASSERT_GE(db.sent.size(), expected.size());
    // Only the leading statements are compared, so whatever Recall sends after the commit is left
    // open.
    EXPECT_EQ(db.sent.mid(0, expected.size()), expected);
    EXPECT_DOUBLE_EQ(static_cast<double>(sale.Discounts.Isk), 1.5);

    // Another till took it first: the delete gives nothing back and the open sale is left alone.
    db.sent.clear();
    db.answers.remove(claim);
    EXPECT_FALSE(hold.Recall(9));
    // No column check this time, as the same THoldRecall has already made it, and no delete from
    // #TERVOTABLE before the rollback.
    EXPECT_EQ(db.sent, (QStringList { QStringLiteral("begin"), header, claim, QStringLiteral("rollback") }));
}

// A login without the right to change the table: the hold parks the basic columns, as it always did.
TEST(HoldOnSqlServer, WithoutTheRightToAddColumnsTheBasicLinesAreParked)
{
    Recorder db;
    // The column script contains this text and the hold script doesn't, so just the first of the
    // two is refused.
    db.failOn = "ALTER TABLE";
    TSale sale(nullptr, db, false);
    THoldRecall hold(sale, db, false);
    hold.Hold(THoldHeader {});
    EXPECT_FALSE(hold.KeepsLineDetails());
    // The refused column script and the hold itself; the exception does not leave Hold.
    ASSERT_EQ(db.sent.size(), 2);
    EXPECT_TRUE(db.sent.at(1).contains(QStringLiteral("CARPAN) SELECT @BASLIKID, STOKID, BIRIMID, MIKTARI, CINSI, "
                                                      "BIRIMADI, KDV, KDVTUTARI, FIYATI, KDVDAHILFIYATI, NETFIYATI, "
                                                      "TUTARI, KDVDAHILTUTARI, DEPOADET, CARPAN FROM #TERVOTABLE")))
        << qPrintable(db.sent.at(1));
}
