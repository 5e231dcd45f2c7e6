#pragma once

#include <QDate>
#include <QDialog>

class QDateEdit;
class QPushButton;

namespace vz {

class TTouchKeyboard;

// A date range: the first date a month back, the second today, typed on a keypad.
class TreadTarihForm : public QDialog
{
    Q_OBJECT

public:
    explicit TreadTarihForm(QWidget* parent = nullptr);
    ~TreadTarihForm() override;

    QDate FTarih1, FTarih2;

    QDateEdit* Tarih1 = nullptr;
    QDateEdit* Tarih2 = nullptr;
    TTouchKeyboard* keyb = nullptr;
    QPushButton* SecBtn = nullptr;
    QPushButton* IptalBtn = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QDateEdit* FLastDate = nullptr; // the entry the keypad types into
    QMetaObject::Connection FFocusWatch;
};

// Opens the date window; on OK answers true and the two dates.
bool ShowReadTarih(QWidget* owner, QDate& tarih1, QDate& tarih2);

} // namespace vz
