#pragma once

#include "pos/dialogs/DialogSupport.h"

#include <QDialog>
#include <functional>
#include <memory>

class QComboBox;
class QDateTimeEdit;
class QLineEdit;
class QPushButton;
class TBaseTable;

namespace db {
class Query;
}

namespace vz {

class TTouchKeyboard;
class TvzUniversalDataMod;

// "Yeni Kasa İşlemi": one cash-box entry (money put into or taken out of a cash desk outside a sale):
// date, cash desk, kind of operation, amount and description, posted through the data module as one
// cash-box record. The two choices sit on one new row of the scratch table KASAISLEM: on Firebird the
// global temporary table made once with the database, whose rows of this connection the window empties;
// on SQL Server the connection's own "#" table, made and dropped by the window.
class TkasaIslemFrm : public QDialog
{
    Q_OBJECT

public:
    explicit TkasaIslemFrm(QWidget* owner = nullptr);
    // Empties (Firebird) or drops (SQL Server) the scratch table; a failure is logged, never raised.
    ~TkasaIslemFrm() override;

    TvzUniversalDataMod* FConn = nullptr;

    // The opener's error box (headline, text); its own task dialog when none is given.
    TErrorBox ErrorBox;

    // "Kaydet": true when the entry was posted; false after telling why not.
    bool Kaydet();

    // The new row of the scratch table.
    int RowKasa() const { return FKasa; }
    int RowIslem() const { return FIslem; }

    QDateTimeEdit* tarih = nullptr;
    QComboBox* kasa = nullptr;
    QComboBox* islem = nullptr;
    QLineEdit* tutar = nullptr;
    QLineEdit* aciklama = nullptr;
    TTouchKeyboard* keyb = nullptr;
    QPushButton* kaydetBtn = nullptr;
    QPushButton* iptalBtn = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void prepare();
    void error(const QString& headline, const QString& text);

    std::unique_ptr<TBaseTable> FTable;
    std::unique_ptr<db::Query> kasaQ, islemQ, mainQ;
    bool FTableCreated = false;
    bool FShown = false;
    int FKasa = 0;
    int FIslem = 0;
    QLineEdit* FLastEntry = nullptr;
};

// Opens the cash-box window over `owner` with the data module `dm`; its errors go to `errorBox`.
void ShowKasaIslem(TvzUniversalDataMod* dm, QWidget* owner = nullptr, const TErrorBox& errorBox = {});

} // namespace vz
