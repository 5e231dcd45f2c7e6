#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace vz {

class TTouchKeyboard;

// The description of a sale put on hold: the window shows the hold number and answers what the
// cashier typed in its place (a description or a customer's name).
class TbeklemeyeAlForm : public QDialog
{
    Q_OBJECT

public:
    explicit TbeklemeyeAlForm(QWidget* parent = nullptr);

    int FSiraNo = 0;
    QString FAciklama;

    QLabel* Label1 = nullptr;
    QLineEdit* sNoEdit = nullptr;
    TTouchKeyboard* keyb = nullptr;
    QPushButton* SecBtn = nullptr;
    QPushButton* IptalBtn = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
};

// Opens the hold window for hold number `siraNo`; on OK answers true and the description.
bool ShowBeklemeyeAl(QWidget* owner, int siraNo, QString& aciklama);

} // namespace vz
