#pragma once

#include <QDialog>

class QLineEdit;

namespace vz {

class TTouchKeyboard;
struct TTouchKey;

// The description of a sale put on hold: the hold number, or whatever the cashier types over it.
class TbeklemeyeAlForm : public QDialog
{
    Q_OBJECT

public:
    explicit TbeklemeyeAlForm(QWidget* parent = nullptr);

    int FSiraNo = 0;
    QString FAciklama;

    QLineEdit* sNoEdit = nullptr;
    TTouchKeyboard* keyb = nullptr;

    // A full letter keyboard with digits, Turkish letters, space and back.
    static QVector<TTouchKey> FullKeys();

protected:
    void showEvent(QShowEvent* event) override;
};

// Shows the window with the hold number; true with the description when "Seç" was pressed.
bool ShowBeklemeyeAl(QWidget* owner, int siraNo, QString& aciklama);

} // namespace vz
