#include "pos/rules/TeraziParser.h"

#include "data/NumberFormat.h"

#include <QVariant>
#include <gtest/gtest.h>

using pos::TTeraziParser;
using pos::TTeraziReading;

namespace {

// What the scale sent, arrival by arrival, and what the parser must make of it.
struct ParserCase
{
    const char* name;
    QStringList arrivals;
    QVector<QVariant> readings; // a number per good line, a null QVariant per unreadable line
    QString buffer; // left over after the last arrival
};

void PrintTo(const ParserCase& c, std::ostream* os)
{
    *os << c.name;
}

class TeraziParserTest : public ::testing::TestWithParam<ParserCase>
{
protected:
    void SetUp() override
    {
        saved = vz::NumberFormat::current();
        vz::NumberFormat::set(vz::FixedFormat());
    }
    void TearDown() override { vz::NumberFormat::set(saved); }

    vz::FormatSettings saved;
};

const ParserCase kCases[] = {
    { "BlanksCommaAndKg", { "  1,235 kg" }, { 1.235 }, "" },
    { "PointAsDecimalMark", { "0.150kg" }, { 0.15 }, "" },
    { "EveryDigit", { "  1,290 kg\r\n98765,4321kg" }, { 1.29, 98765.4321 }, "" },
    { "LineCollectedOverArrivals", { "  1,2", "35 ", "kg" }, { 1.235 }, "" },
    { "NoKgNoReading", { "  1,235 " }, {}, "  1,235 " },
    { "StatusPrefixWithCommasIsUnreadable", { "ST,GS,  1.235kg" }, { QVariant() }, "" },
    { "TwoDecimalMarksAreUnreadable", { "1.2.3 kg" }, { QVariant() }, "" },
    { "EmptyNumberIsUnreadable", { "kg" }, { QVariant() }, "" },
    // A bad line is dropped, so the next line reads on its own.
    { "RecoversAfterUnreadableLine", { "1.2.3 kg\r\n", "  0,500 kg\r\n" }, { QVariant(), 0.5 }, "\r\n" },
    { "NegativeWeightKeepsSign", { "  -1,235 kg" }, { -1.235 }, "" },
    { "SignAfterDigitsIsIgnored", { "  1,235- kg" }, { 1.235 }, "" },
    // A continuous scale: several lines in one arrival, the last one cut.
    { "ContinuousFrames", { "  1,230 kg\r\n  1,235 kg\r\n  1,2" }, { 1.23, 1.235 }, "\r\n  1,2" },
};

TEST_P(TeraziParserTest, ReadsEveryCompletedLine)
{
    const ParserCase& c = GetParam();
    TTeraziParser parser;
    QVector<TTeraziReading> readings;
    for (const QString& arrival : c.arrivals)
        readings += parser.Receive(arrival);
    ASSERT_EQ(readings.size(), c.readings.size());
    for (int i = 0; i < readings.size(); ++i) {
        if (c.readings[i].isNull()) {
            EXPECT_FALSE(readings[i].Ok) << "line " << i;
            EXPECT_TRUE(readings[i].Error.contains(QStringLiteral("geçerli bir sayı değil"))) << "line " << i;
        } else {
            EXPECT_TRUE(readings[i].Ok) << "line " << i;
            EXPECT_NEAR(double(readings[i].Value), c.readings[i].toDouble(), 1e-9) << "line " << i;
        }
    }
    EXPECT_EQ(parser.Buffer(), c.buffer);
}

INSTANTIATE_TEST_SUITE_P(Lines, TeraziParserTest, ::testing::ValuesIn(kCases),
    [](const ::testing::TestParamInfo<ParserCase>& info) { return std::string(info.param.name); });

TEST(TeraziParser, AScaleThatNeverEndsItsLinesKeepsOnlyABoundedTail)
{
    TTeraziParser parser;
    const QString noise(4096, QLatin1Char('7'));
    for (int i = 0; i < 1000; ++i)
        EXPECT_TRUE(parser.Receive(noise).isEmpty());
    EXPECT_LE(parser.Buffer().size(), 256);
    // The line it finally ends is read from what was kept, and the next one is whole.
    EXPECT_EQ(parser.Receive(QStringLiteral("kg")).size(), 1);
    const QVector<TTeraziReading> next = parser.Receive(QStringLiteral(" 1,250 kg"));
    ASSERT_EQ(next.size(), 1);
    EXPECT_NEAR(double(next.first().Value), 1.25, 1e-9);
}

TEST(TeraziParser, ReadsWithEitherDecimalSeparator)
{
    const vz::FormatSettings saved = vz::NumberFormat::current();
    for (const QChar decimal : { QLatin1Char(','), QLatin1Char('.') }) {
        vz::NumberFormat::set({ decimal, QChar() });
        const TTeraziReading reading = TTeraziParser::ReadLine(QStringLiteral("  12.345 kg"));
        EXPECT_TRUE(reading.Ok);
        EXPECT_NEAR(double(reading.Value), 12.345, 1e-9);
    }
    vz::NumberFormat::set(saved);
}

} // namespace
