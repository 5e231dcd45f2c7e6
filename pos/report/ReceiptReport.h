#pragma once

#include "pos/rules/SaleClosing.h"

#include <functional>

namespace report {
class TReport;
}

namespace vz {

// The receipt through the till's report data module (pos::DM, made after the login). Without the
// module every step raises a Turkish error saying so.
class TDMReceiptReport : public TReceiptReport
{
public:
    bool LoadReport(const QString& design) override;
    // Values are handed to the report as they are: a customer name with "[" prints literally.
    void SetVariable(const QString& name, const QVariant& value) override;
    void Print(const QString& printer, bool preview) override;

    // Where a prepared receipt goes instead of the printer (a PDF file in the tests).
    std::function<void(report::TReport&)> Output;

private:
    report::TReport& report() const;
};

} // namespace vz
