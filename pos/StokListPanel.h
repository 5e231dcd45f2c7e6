#pragma once

#include <QFrame>
#include <functional>

class QLabel;
class QLineEdit;
class QTableView;

namespace vz {

class TStokListModel;
class TTouchKeyboard;
class TvzUniversalDataMod;

// The till's stock search panel: every item unit in a list, a search box that narrows it to the rows
// whose code or name begins with the typed text, and a full keyboard. Enter or a double click on a row
// hands the row's unit and stock cards to OnChoose, empties the box and hides the panel.
class TStokListPanel : public QFrame
{
    Q_OBJECT

public:
    explicit TStokListPanel(QWidget* parent = nullptr);
    ~TStokListPanel() override;

    // Opens the list with every item of the module, whatever its item filter and barcode flag.
    void Open(TvzUniversalDataMod* module);
    // Narrows the list; an empty text shows every row.
    void Search(const QString& text);
    // The current row's item goes to OnChoose (nothing without a current row); then the box is emptied
    // and the panel hidden.
    void Choose();

    // The unit and stock cards of the chosen row.
    std::function<void(int birimKartNo, int stokKartNo)> OnChoose;

    QLabel* searchLabel = nullptr;
    QLineEdit* searchEdit = nullptr;
    QTableView* grid = nullptr;
    TTouchKeyboard* keyb = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TStokListModel* FModel = nullptr;
};

} // namespace vz
