#pragma once

#include "pos/dialogs/DialogSupport.h"

#include <QDate>
#include <QDialog>
#include <QVariant>
#include <memory>

class QAction;
class QLineEdit;
class QPushButton;
class QSortFilterProxyModel;
class QTableView;

namespace db {
class Query;
}

namespace vz {

class TBaseReaderWriter;
class TvzUniversalDataMod;
class TQueryRowsModel;

// Ordinals as the callers pass them: never reorder.
enum TSelectType
{
    slCari,
    slStok,
    slDiger
};

// What the report layer shows for "Hesap Ekstresi": the detailed statement of customer `cariID`
// between two dates. Unset until the report layer registers it.
using TDetayEkstreHandler = std::function<void(
    QWidget* owner, TvzUniversalDataMod* dataMod, int cariID, const QDate& tarih1, const QDate& tarih2)>;
TDetayEkstreHandler& DetayEkstreHandler();

// The pick list: the rows of any statement in a grid with a search entry; answers the chosen row's key.
class TselectFrm : public QDialog
{
    Q_OBJECT

public:
    TselectFrm(TvzUniversalDataMod* dataMod, TBaseReaderWriter& settings, QWidget* parent = nullptr);
    ~TselectFrm() override;

    TSelectType FSelectType = slDiger;
    QString FSQL;
    QString FFields;
    QString FCaptions;
    QString FIndexName;
    QVariant FSelectValue;
    QVariant FSelectValue2;
    TErrorBox FErrorBox;

    // Opens the statement again, keeping the search.
    void RefreshRows();
    // "Seç": the current row's key (and stock number for items).
    void Sec();
    void YeniCariKartClick();
    void YeniStokClick();
    void HesapEkstresiClick();
    void TahsilatClick();

    QTableView* grid = nullptr;
    QLineEdit* searchEdit = nullptr;
    TTouchKeyboard* keyb = nullptr;
    QPushButton* SecBtn = nullptr;
    QPushButton* IptalBtn = nullptr;
    QPushButton* YeniCariBtn = nullptr;
    QPushButton* YeniStokBtn = nullptr;
    QPushButton* EkstreBtn = nullptr;
    QPushButton* TahsilatBtn = nullptr;
    QAction* cmdSec = nullptr;
    std::unique_ptr<db::Query> sQ;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void formShow();
    void guarded(const std::function<void()>& step);
    // The current row's value of `field`; invalid when no row is current.
    QVariant currentValue(const QString& field) const;

    TvzUniversalDataMod* FDM;
    TBaseReaderWriter& FSettings;
    TQueryRowsModel* FModel = nullptr;
    QSortFilterProxyModel* FFilter = nullptr;
};

// Opens the pick list over `sql` on the module's connection. `key` and `second` start as -1; on OK
// `key` is the chosen row's `indexName` and, for items, `second` its STOKKARTNO. Answers OK.
bool ShowSelectForm(QWidget* owner, TvzUniversalDataMod* dataMod, const QString& sql, const QString& caption,
    const QString& fields, const QString& captions, const QString& indexName, QVariant& key, QVariant& second,
    TSelectType type, TBaseReaderWriter* settings = nullptr, const TErrorBox& errorBox = {});

} // namespace vz
