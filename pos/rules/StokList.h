#pragma once

#include <QString>
#include <QVector>

namespace vz {

class TvzUniversalDataMod;

// One unit of an item as the stock search lists it.
struct TStokListRow
{
    QString Kod; // STOKKODU
    QString Cinsi;
    QString Birim; // BIRIMADI
    double Depo = 0;
    double Fiyat = 0;
    int BirimKartNo = 0;
    int StokKartNo = 0;
};

// Every item unit of the back office, read once, and the rows whose code or name begins with a text.
// A shop lists up to a million units: a row keeps only what the list shows and sells, and the rows
// are read one by one, never held twice.
class TStokList
{
public:
    // Every unit of the module's item list, whatever its item filter and "without barcode" choice:
    // the module's all-list flag is on while the text is made.
    void Open(TvzUniversalDataMod* module);
    const QVector<TStokListRow>& Rows() const { return FRows; }
    // The indexes of the rows whose STOKKODU or CINSI begins with `text`, letter case compared by the
    // Turkish alphabet; every row for an empty text.
    QVector<int> Search(const QString& text) const;

private:
    QVector<TStokListRow> FRows;
};

} // namespace vz
