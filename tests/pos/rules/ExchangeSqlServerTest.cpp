// The exchange on the own back office (SQL Server, not here): what reaches the server, in which order,
// inside which transaction.
#include "backoffice/VeskoraTestSupport.h"

#include "data/Error.h"
#include "pos/rules/Exchange.h"
#include "pos/rules/TillDb.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace vz;

namespace {

// Answers every item look-up with one item (net 10, 20 % VAT) and records the transaction's steps.
class ItemsStandIn : public TTillDb
{
public:
    QList<QVariantMap> rows(const QString&, const QVariantMap&) override
    {
        return { { { "STOKKARTNO", 8 }, { "BIRIMKARTNO", 1008 }, { "CINSI", "Gömlek" }, { "BIRIMADI", "ADET" },
            { "KDV", 20 }, { "KDVDAHIL", 0 }, { "FIYATI", 10.0 }, { "DEPO", 4.0 }, { "CARPAN", 1.0 } } };
    }
    void exec(const QString&, const QVariantMap&) override { }
    void execScript(const QString&) override { }
    void begin() override { steps << "begin"; }
    void commit() override { steps << "commit"; }
    void rollback() override { steps << "rollback"; }
    QStringList steps;
};

struct ExchangeOnServer
{
    ExchangeOnServer()
        : iade(f.dm, db, 2)
        , satis(f.dm, db, 2)
        , exchange(f.dm, db, iade, satis)
    {
        f.dm->FCheckBelge = false;
        iade.AddLine(1008, 8, 1);
        satis.AddLine(1008, 8, 3);
        exchange.FCariID = -1;
        exchange.FPesinCari = -1;
        exchange.FKasa = 6;
        exchange.FBanka = 9;
        exchange.Error = [](const QString& h, const QString& t) { ADD_FAILURE() << qPrintable(h + ": " + t); };
        exchange.ShowPayment = [](long double, bool, TOdeme& o) {
            o.Nakit = 20;
            o.VISA = 4;
            return true;
        };
    }
    VeskoraFixture f;
    ItemsStandIn db;
    TExchangeList iade, satis;
    TExchange exchange;
};

int indexOf(const QStringList& texts, const QString& part)
{
    for (int i = 0; i < texts.size(); ++i)
        if (texts.at(i).contains(part))
            return i;
    return -1;
}

} // namespace

TEST(ExchangeOnSqlServer, ReturnThenSaleThenCollectionInOneTransaction)
{
    ExchangeOnServer r;
    bool queued = false;
    r.f.dm->setOnExecuteSQL([&queued](QObject*, const QStringList&) { queued = true; });
    ASSERT_TRUE(r.exchange.Save());
    EXPECT_EQ(r.db.steps, QStringList({ "begin", "commit" }));
    EXPECT_FALSE(queued); // nothing left in the queue to land outside the transaction
    EXPECT_TRUE(r.f.dm->OnExecuteSQL()); // the till's queue is back for its own sales

    const QStringList texts = r.f.rec->executed();
    const int iade = indexOf(texts, QStringLiteral("INSERT INTO TBLSATFATIADEBASLIK"));
    const int satis = indexOf(texts, QStringLiteral("INSERT INTO TBLSATFATBASLIK"));
    const int tahsilat = indexOf(texts, QStringLiteral("INSERT INTO TBLCARIGIRIS"));
    ASSERT_GE(iade, 0) << qPrintable(texts.join("\n=====\n"));
    EXPECT_LT(iade, satis);
    EXPECT_LT(satis, tahsilat);
    // Two numbers: the return takes the next sale number, the sale the one after it.
    EXPECT_TRUE(texts.at(iade).contains(QStringLiteral("'B0000001'")));
    EXPECT_TRUE(texts.at(satis).contains(QStringLiteral("'B0000002'")));
    EXPECT_FALSE(texts.at(satis).contains(QStringLiteral("'B0000001'")));
    EXPECT_EQ(r.exchange.IadeBelgeNo, QStringLiteral("B0000001"));
    EXPECT_EQ(r.exchange.SatisBelgeNo, QStringLiteral("B0000002"));
}

TEST(ExchangeOnSqlServer, FailedPostingIsRolledBackAndRaised)
{
    for (const char* failing : { "INSERT INTO TBLSATFATBASLIK", "INSERT INTO TBLCARIGIRIS" }) {
        ExchangeOnServer r;
        r.f.rec->failExec = QString::fromLatin1(failing);
        EXPECT_THROW(r.exchange.Save(), vz::Error) << failing;
        EXPECT_EQ(r.db.steps, QStringList({ "begin", "rollback" })) << failing;
    }
}
