#include "fiscal/INPOS.h"

#include "data/Helpers.h"
#include "data/NumberFormat.h"
#include "fiscal/InposExt.h"
#include "fiscal/SaleRows.h"

#include <QHash>
#include <QStringList>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

namespace fiscal {

using vz::RoundDecimals;

namespace {

constexpr int kMaxNameBytes = 52;
constexpr InposEcrState kStateNeedsReconnect = 2;
const QString kOpenReceipt = QStringLiteral("Fiş tamamlanmadı; yazarkasadaki açık fişi kontrol edin.");

// A value cut to a whole number after rounding away the binary noise of its product.
int64_t wholeHundredths(long double value)
{
    return int64_t(std::trunc(RoundDecimals(value, 4)));
}

// The whole number a device field takes, or nothing when the value is not a number or the
// field cannot hold it (a cast would wrap it into another amount).
std::optional<int64_t> wholeWithin(long double value, long double low, long double high)
{
    if (!std::isfinite(value))
        return std::nullopt;
    const long double whole = std::trunc(RoundDecimals(value, 4));
    if (whole < low || whole > high)
        return std::nullopt;
    return int64_t(whole);
}

// A value in an error text, with the Turkish separators.
QString shown(double value, const char* picture)
{
    return vz::FormatFloat(QLatin1String(picture), value, vz::FormatSettings { QLatin1Char(','), QLatin1Char('.') });
}

QString deviceError(const QString& what, int code, const QString& advice)
{
    return QStringLiteral("Yazarkasa %1 (hata kodu %2). %3").arg(what, QString::number(code), advice);
}

} // namespace

int InposUnitCode(const QString& unitName)
{
    static const QHash<QString, int> codes = {
        { QStringLiteral("ADET"), 0 },
        { QStringLiteral("AD"), 0 },
        { QStringLiteral("ADT"), 0 },
        { QStringLiteral("GRAM"), 1 },
        { QStringLiteral("GR"), 1 },
        { QStringLiteral("KG"), 2 },
        { QStringLiteral("TON"), 3 },
        { QStringLiteral("MILILITRE"), 4 },
        { QStringLiteral("LITRE"), 5 },
        { QStringLiteral("METRE"), 6 },
        { QStringLiteral("MT"), 6 },
        { QStringLiteral("KM"), 7 },
        { QStringLiteral("KILOMETRE"), 7 },
    };
    // Upper-cased the invariant way, so "litre" matches and "ı" does not turn into "I".
    return codes.value(QString::fromLatin1(unitName.toLatin1().toUpper()), 0);
}

QByteArray InposItemName(const QString& name)
{
    QString text = name.left(kMaxNameBytes);
    // A surrogate pair cut in half by the character limit is dropped whole.
    if (!text.isEmpty() && text.back().isHighSurrogate())
        text.chop(1);
    QByteArray bytes = text.toUtf8();
    if (bytes.size() > kMaxNameBytes) {
        int end = kMaxNameBytes;
        // Step back over continuation bytes to the start of the character that does not fit.
        while (end > 0 && (uchar(bytes.at(end)) & 0xC0) == 0x80)
            --end;
        bytes.truncate(end);
    }
    return bytes;
}

TINPOS::TINPOS()
    : FInpos(std::make_unique<TInposExt>())
{
}

TINPOS::TINPOS(const QString& libraryFolder)
    : FInpos(std::make_unique<TInposExt>(libraryFolder))
{
}

TINPOS::~TINPOS()
{
    FInpos.reset();
}

bool TINPOS::Connect()
{
    DisConnect();
    const int result = FInpos->initialize(uint32_t(FAppID), FSeriNo.toUtf8(), FIP.toUtf8(), uint16_t(FPort), TimeoutMs);
    Fconnected = result == 0;
    return Fconnected;
}

bool TINPOS::DisConnect()
{
    FInpos->close();
    Fconnected = false;
    return true;
}

bool TINPOS::FisKes(TSaleRows* Q, double Nakit, double)
{
    if (!Q || !Q->Active() || Q->RecordCount() == 0)
        return false;
    if (!Fconnected)
        Connect();
    InposEcrState state = 0;
    FInpos->EcrState(TimeoutMs, state);
    if (state == kStateNeedsReconnect)
        Connect();
    if (!Fconnected)
        return false;
    FErrorString.clear();

    // Every record is built and checked before the sale starts, so a value the device's fields
    // cannot hold leaves no open receipt behind.
    std::vector<InposEcrSaleItem> items;
    QStringList names;
    {
        TSaleWalk walk(*Q);
        const bool discounted = RoundDecimals(FIndirimYuzdesi, 4) > 0;
        int64_t runningDiscount = 0;
        InposEcrSaleItem item;
        std::memset(&item, 0, sizeof item);
        for (; !Q->Eof(); Q->Next()) {
            const QByteArray name = InposItemName(Q->CINSI());
            std::memset(item.name, 0, sizeof item.name);
            std::memcpy(item.name, name.constData(), std::size_t(name.size()));
            item.munit = InposUnitCode(Q->BIRIMADI());
            item.discountRate = 0;
            int64_t share = 0;
            if (discounted) {
                if (Q->RecNo() == Q->RecordCount()) {
                    share = wholeHundredths(RoundDecimals(FIndirimTutari, 2) * 100) - runningDiscount;
                } else {
                    share = int64_t(std::trunc(
                        RoundDecimals((long double)Q->MIKTARI() * FIndirimYuzdesi * Q->KDVDAHILFIYATI(), 2)));
                    runningDiscount += share;
                }
            }
            item.discountAmount = uint64_t(share);
            item.section = uint8_t(FInpos->KDVBul(Q->KDV()));
            item.unitPrice = uint64_t(wholeHundredths((long double)Q->KDVDAHILFIYATI() * 100));
            const std::optional<int64_t> thousandths
                = wholeWithin((long double)Q->MIKTARI() * 1000, 0, std::numeric_limits<uint32_t>::max());
            if (!thousandths) {
                FErrorString = QStringLiteral("\"%1\" satırının miktarı (%2) yazarkasaya gönderilemez: miktar 0 ile "
                                              "4.294.967,295 arasında olmalı. Satırı düzeltip fişi yeniden yazdırın.")
                                   .arg(Q->CINSI(), shown(Q->MIKTARI(), "0.###"));
                return false;
            }
            item.multiplier = uint32_t(*thousandths);
            items.push_back(item);
            names.append(Q->CINSI());
        }
    }
    // Cash goes in hundredths, like prices and discounts.
    const std::optional<int64_t> cash = wholeWithin(
        (long double)Nakit * 100, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
    if (!cash) {
        FErrorString = QStringLiteral("Nakit tutarı (%1 TL) yazarkasaya gönderilemez: en çok 21.474.836,47 TL "
                                      "olabilir. Tutarı düzeltip fişi yeniden yazdırın.")
                           .arg(shown(Nakit, "#,##0.00"));
        return false;
    }

    // A code the device answers means the receipt is not what the till booked.
    const int started = FInpos->startSale(TimeoutMs);
    if (started != 0) {
        FErrorString = deviceError(QStringLiteral("satışı başlatamadı"), started,
            QStringLiteral("Yazarkasanın açık ve bağlı olduğunu kontrol edip fişi yeniden "
                           "yazdırın."));
        return false;
    }
    for (std::size_t i = 0; i < items.size(); ++i) {
        InposEcrSaleTotals totals;
        std::memset(&totals, 0, sizeof totals);
        const int added = FInpos->addSaleItem(TimeoutMs, items[i], totals);
        if (added != 0) {
            FErrorString = deviceError(
                QStringLiteral("\"%1\" satırını kabul etmedi").arg(names.at(int(i))), added, kOpenReceipt);
            return false;
        }
    }
    const int ended = FInpos->endSale(int32_t(*cash));
    if (ended != 0) {
        FErrorString = deviceError(QStringLiteral("satışı kapatamadı"), ended, kOpenReceipt);
        return false;
    }
    return true;
}

} // namespace fiscal
