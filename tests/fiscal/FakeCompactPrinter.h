/*
 * Stands in for the device behind the driver: calls are logged as text and answered from values
 * the test prepares. Most operations go through answer(), which logs, then raises an error if the
 * call is the failing one, and otherwise looks up the reply. Connecting and reading VAT rates or
 * departments have replies of their own and ignore the failing name. What a test inspects lives in
 * Shared, outside the fake.
 */
#pragma once

#include "data/Error.h"
#include "fiscal/CompactPrinter.h"

#include <QIODevice>
#include <QMap>
#include <QStringList>

// A software compact printer: records every call it receives and answers the way the
// device does ("0..." on success), from replies the test sets.
class FakeCompactPrinter : public fiscal::CompactPrinter
{
public:
    // The driver owns the fake and may delete it, so the records are kept here. The object must
    // outlive the fake, whose destructor still writes to it.
    struct Shared
    {
        QStringList calls;
        QString json;
        QIODevice* channel = nullptr;
        int readTimeout = 0;
        fiscal::DeviceInfo info;
        bool destroyed = false;
    };

    explicit FakeCompactPrinter(Shared& shared)
        : m(shared)
    {
    }
    ~FakeCompactPrinter() override { m.destroyed = true; }

    bool connectAnswer = true;
    QMap<int, QString> vatRates; // index → reply
    QMap<int, QString> departments; // department → reply
    QMap<QString, QString> replies; // call name → reply (default "0000")
    // Holds a single name, so setting another one makes the earlier call work again.
    QString failing; // call name that raises an error

    void SetFiscalRegisterNo(const QString& registerNo) override { log("SetFiscalRegisterNo", registerNo); }
    void SetLogDirectory(const QString& path) override { log("SetLogDirectory", path); }
    bool Connect(QIODevice* commObj, int readTimeoutMs, const fiscal::DeviceInfo& aSInfo) override
    {
        log("Connect", QString::number(readTimeoutMs));
        // The channel is recorded even when connectAnswer is false. It is a borrowed pointer that
        // the fake never deletes.
        m.channel = commObj;
        m.readTimeout = readTimeoutMs;
        m.info = aSInfo;
        return connectAnswer;
    }
    QString GetVATRate(int aIndex) override
    {
        log("GetVATRate", QString::number(aIndex));
        // A slot without a prepared reply answers a code other than "0000", which the driver takes
        // as an unused slot.
        return vatRates.value(aIndex, QStringLiteral("1001"));
    }
    QString GetDepartment(int aDeptId) override
    {
        log("GetDepartment", QString::number(aDeptId));
        // The default has three fields, too few for the driver to assign a department to a VAT
        // slot.
        return departments.value(aDeptId, QStringLiteral("0|0|x"));
    }
    QString SetDepartment(int aId, const QString& aName, int aVatId, double aPrice, int aWeighable) override
    {
        return answer("SetDepartment",
            QStringLiteral("%1,%2,%3,%4,%5").arg(aId).arg(aName).arg(aVatId).arg(aPrice).arg(aWeighable));
    }
    QString SaveProduct(int aProductId, const QString& aProductName, int aDeptId, double aPrice, int aWeighable,
        const QString& aBarcode, int aSubCatId) override
    {
        return answer("SaveProduct",
            QStringLiteral("%1,%2,%3,%4,%5,%6,%7")
                .arg(aProductId)
                .arg(aProductName)
                .arg(aDeptId)
                .arg(aPrice)
                .arg(aWeighable)
                .arg(aBarcode)
                .arg(aSubCatId));
    }
    QString GetLogo(int aIndex) override { return answer("GetLogo", QString::number(aIndex)); }
    QString SetLogo(int aIndex, const QString& aLine) override
    {
        return answer("SetLogo", QString::number(aIndex) + "," + aLine);
    }
    QString OpenDrawer() override { return answer("OpenDrawer", {}); }
    QString PrintDocumentHeader() override { return answer("PrintDocumentHeader", {}); }
    QString PrintJSONDocument(const QString& aJsonStr) override
    {
        // The document is kept apart from the log, so call lists show just the name.
        m.json = aJsonStr;
        return answer("PrintJSONDocument", {});
    }
    QString GetEFTAuthorisation(double aAmount, int aInstallment, const QString& aCardNumber) override
    {
        // Two fixed decimals make 25 appear as "25.00"; the prices above use the default format,
        // where 1 stays "1".
        return answer("GetEFTAuthorisation",
            QStringLiteral("%1,%2,%3").arg(QString::number(aAmount, 'f', 2)).arg(aInstallment).arg(aCardNumber));
    }
    QString CloseReceipt(bool aCopy) override { return answer("CloseReceipt", aCopy ? "true" : "false"); }
    QString VoidReceipt() override { return answer("VoidReceipt", {}); }
    QString PrintXReport(int aCopy) override { return answer("PrintXReport", QString::number(aCopy)); }
    QString PrintZReport() override { return answer("PrintZReport", {}); }

private:
    void log(const char* name, const QString& args)
    {
        // Without arguments the bare name is logged, as in "OpenDrawer"; otherwise it reads like
        // "GetLogo(1)".
        m.calls << (args.isEmpty() ? QString::fromLatin1(name) : QString::fromLatin1(name) + "(" + args + ")");
    }
    QString answer(const char* name, const QString& args)
    {
        // Logging comes before the error, so a failed call still shows up in the list.
        log(name, args);
        if (failing == QLatin1String(name))
            throw vz::Error(QStringLiteral("Cihaz yanıt vermedi"));
        return replies.value(QString::fromLatin1(name), QStringLiteral("0000"));
    }

    Shared& m;
};
