#pragma once

#include "pos/rules/Exchange.h"

#include <QFrame>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace vz {

class TExchangeLinesModel;

// One list of the exchange window: a barcode box, the lines and their gross total. The list's rules
// (scanning, merging, totals, streams) are a TExchangeList; the panel shows them and forwards keys.
class TUrunListPanel : public QFrame
{
    Q_OBJECT

public:
    TUrunListPanel(TvzUniversalDataMod* module, TTillDb& db, int depo, QWidget* parent = nullptr);
    ~TUrunListPanel() override;

    TExchangeList& List() { return FList; }

    // Raised with the gross total after every recalculation.
    std::function<void(TUrunListPanel* sender, long double tutar)> OnTutarChange;
    // The question before a line is deleted; a task dialog with "Evet" and "Hayır" when not set.
    std::function<bool(const QString& headline, const QString& text)> AskFor;

    // Enter in the barcode box.
    void BarkodEnter();
    // "SİL": the current line, after the question.
    void SilClick();
    long double Calculate();

    QLabel* toplamLabel = nullptr;
    QLineEdit* barkod = nullptr;
    QPushButton* silBtn = nullptr;
    QTableView* grid = nullptr;

private:
    void changed(long double gross);

    TExchangeList FList;
    TExchangeLinesModel* FModel = nullptr;
};

} // namespace vz
