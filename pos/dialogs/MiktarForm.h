#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace vz {

class TTouchKeyboard;

// A quantity or amount typed on a keypad. "Onayla" always closes with OK: text that is not a
// number with '.' as decimal point gives 0.
class TmiktarForm : public QDialog
{
    Q_OBJECT

public:
    explicit TmiktarForm(QWidget* parent = nullptr);

    long double FValue = 0;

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
bool ShowMiktar(QWidget* owner, const QString& caption, long double& value);

} // namespace vz
