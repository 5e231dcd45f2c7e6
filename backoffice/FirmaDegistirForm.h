#pragma once

#include <QDialog>
#include <QString>
#include <exception>

class QListWidget;
class QPushButton;

namespace vz {

class TvzUniversalDataMod;

// The company and period change dialog of the own back office: companies on the left, the
// periods of the selected company on the right; confirming looks up the period's database.
class TfirmaDegistirForm : public QDialog
{
    Q_OBJECT

public:
    explicit TfirmaDegistirForm(QWidget* owner = nullptr);

    QListWidget* firmalar = nullptr;
    QListWidget* donemler = nullptr;
    QPushButton* BitBtn2 = nullptr; // "Firma Değiştir"
    QPushButton* BitBtn1 = nullptr; // "İptal"

    // The chosen company database; empty until a confirmed period has one.
    QString FDatabaseName;
    // The module whose lists are shown; set by the caller.
    TvzUniversalDataMod* FDM = nullptr;

    // An error of a list or look-up query, kept while the window's event loop runs and raised
    // again by ShowFirmaDegistir once the window has closed.
    std::exception_ptr FError;

    void FormShow();
    void FillFirmalar();
    void firmalarClick();
    void BitBtn2Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool canList() const;
    template <class Step> void guarded(Step step, int resultOnError);
};

// Shows the dialog modally, owned by the application's main window; on OK `DatabaseName`
// takes the chosen database. Answers whether the dialog was confirmed.
bool ShowFirmaDegistir(TvzUniversalDataMod* DM, QString& DatabaseName);

} // namespace vz
