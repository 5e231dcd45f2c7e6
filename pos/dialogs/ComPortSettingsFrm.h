#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;
class QTabWidget;

namespace vz {

class TBaseReaderWriter;
class TPanelEx;

// The serial receipt printer's port and its five header and five footer lines ([COMPORT]).
class TcomPortSettingsFrm : public QDialog
{
    Q_OBJECT

public:
    // `settings`: the program's own when none are given.
    explicit TcomPortSettingsFrm(TBaseReaderWriter* settings = nullptr, QWidget* parent = nullptr);

    // The fourteen keys of [COMPORT] in the window's order, with what the window shows when one is missing.
    static const QVector<QPair<QString, QString>>& Keys();
    // The box of one key.
    QLineEdit* Box(const QString& key) const;

    TPanelEx* panel = nullptr;
    QTabWidget* pages = nullptr;
    QPushButton* TamamBtn = nullptr;
    QPushButton* IptalBtn = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void load();
    void save();

    TBaseReaderWriter& FSettings;
    QVector<QLineEdit*> FBoxes;
};

} // namespace vz
