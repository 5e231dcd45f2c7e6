#pragma once

#include "pos/dialogs/DialogSupport.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace vz {

class TTouchKeyboard;

// A quantity or amount typed on a keypad. "Onayla" closes with OK on a number ("," or "." as decimal
// point); anything else is refused with a message and the window stays open to correct it.
class TmiktarForm : public QDialog
{
    Q_OBJECT

public:
    explicit TmiktarForm(QWidget* parent = nullptr);

    long double FValue = 0;
    // Where a refused entry is told; the own task dialog when unset.
    TErrorBox FErrorBox;

    QLineEdit* miktarEdit = nullptr;
    TTouchKeyboard* keyb = nullptr;
    QPushButton* OnaylaBtn = nullptr;
    QPushButton* IptalBtn = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void onayla();
};

// Opens the quantity window with `caption`; on OK answers true and the value in `value`.
bool ShowMiktar(QWidget* owner, const QString& caption, long double& value, const TErrorBox& errorBox = {});

} // namespace vz
