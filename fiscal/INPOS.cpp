#include "fiscal/INPOS.h"

#include "data/Helpers.h"
#include "fiscal/InposExt.h"
#include "fiscal/SaleRows.h"

#include <QHash>
#include <cmath>
#include <cstring>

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

    // A code the device answers means the receipt is not what the till booked.
    const int started = FInpos->startSale(TimeoutMs);
    if (started != 0) {
        FErrorString = deviceError(QStringLiteral("satışı başlatamadı"), started,
            QStringLiteral("Yazarkasanın açık ve bağlı olduğunu kontrol edip fişi yeniden "
                           "yazdırın."));
        return false;
    }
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
            item.multiplier = uint32_t(wholeHundredths((long double)Q->MIKTARI() * 1000));
            InposEcrSaleTotals totals;
            std::memset(&totals, 0, sizeof totals);
            const int added = FInpos->addSaleItem(TimeoutMs, item, totals);
            if (added != 0) {
                FErrorString
                    = deviceError(QStringLiteral("\"%1\" satırını kabul etmedi").arg(Q->CINSI()), added, kOpenReceipt);
                return false;
            }
        }
    }
    // Cash goes in hundredths, like prices and discounts.
    const int ended = FInpos->endSale(int32_t(wholeHundredths((long double)Nakit * 100)));
    if (ended != 0) {
        FErrorString = deviceError(QStringLiteral("satışı kapatamadı"), ended, kOpenReceipt);
        return false;
    }
    return true;
}

} // namespace fiscal
