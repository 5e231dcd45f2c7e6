#pragma once

#include "data/UniversalDataMod.h"
#include "support/FirebirdDb.h"
#include "support/TempFolder.h"

#include <QStringList>

// A back-office module whose look-ups speak Firebird over a small item schema: a unit table with
// barcodes and prices, an item table with VAT and depot stock, and alternative barcodes.
class FbItemsModule : public vz::TvzUniversalDataMod
{
public:
    int FindBirimKartNo(const QString& Barkod, int& stokID, double& Miktar) override;
    bool isMuadilBarkod(const QString& B) override;
    QString FindTERVOStokSQL(int BirimKNo, int StokId, int DepoNo) override;
    QString FindTERVOMuadilStokSQL(const QString& B, int DepoNo) override;
    void SaveDeleteLog(int Personel, int Tip, double Tutar) override;
    QString FindCariSQL(const QVariant& K) override;
    void FindCariIskonto(int KNo, double& Isk1, double& Isk2) override;
    void VEVIRUZEREruvaDezozoda(const QString& TName, int FG) override;

    QStringList deleteLog; // "personel/kind/amount"

protected:
    explicit FbItemsModule(QObject* owner)
        : vz::TvzUniversalDataMod(owner)
    {
    }
    friend class vz::TvzUniversalDataMod;
};

// A program folder, an embedded database with the item schema and a connected module on it.
struct FbTill
{
    FbTill();
    ~FbTill();

    // Adds an item with one unit: price as stored (with VAT when kdvDahil), depot stock.
    void addItem(int kartNo, const QString& barcode, const QString& name, const QString& unit, double price, int kdv,
        bool kdvDahil, double depo, double carpan = 1, double satisIndirim = 0);
    // The rows of the working table as the database holds them.
    QList<QVariantMap> storedLines();
    QString logText() const;

    FirebirdDb fb;
    TempFolder folder;
    FbItemsModule* dm = nullptr; // freed by the fixture unless taken
};
