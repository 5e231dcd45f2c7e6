#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <memory>

namespace vz {

class TvzUniversalDataMod;
class TLabelTables;

// One column of the bulk stock grid: the work row's field, its caption, the longest text the back
// office's column takes (0 for numbers and the picture).
struct TTopluStokColumn
{
    const char* field;
    const char* caption;
    int maxLength;
    enum Kind
    {
        Text,
        Number,
        Whole,
        Picture
    } kind;
};
const QList<TTopluStokColumn>& TopluStokColumns();
const TTopluStokColumn* TopluStokColumn(const QString& field);
// The unit names the "Birim Adı" column offers.
QStringList TopluStokBirimler();

// The next free number behind `prefix` among `codes`: the highest all-digit remainder + 1, 1 with none.
qint64 NextNumberAfterPrefix(const QStringList& codes, const QString& prefix);
// The highest all-digit barcode of `length` characters beginning with `prefix` (any for an empty
// prefix); empty when there is none. Barcodes with other characters never count.
QString HighestDigitBarcode(const QStringList& barcodes, int length, const QString& prefix);
// The barcode bodies' first number: the highest barcode without its check digit and prefix, + 1.
qint64 NextBarcodeNumber(const QString& highest, int length, const QString& prefix);
// Prefix, zeros and `number` filling length - 1 characters, followed by the EAN check digit.
QString MakeEanBarcode(const QString& prefix, qint64 number, bool ean13);
// A pasted block: tabs count as ";", one entry per line, each line's values split at ";".
QList<QStringList> PasteLines(const QString& clipboard);

// The rows of "Toplu Stok Girişi" and what is done with them: numbering new codes, barcodes, pasting,
// looking up existing stock, saving into TBLSTOKLAR / TBLBIRIMLEREX and the label queue.
class TTopluStok
{
public:
    TTopluStok(TvzUniversalDataMod& dm, bool firebird);
    ~TTopluStok();

    QString StokPrefix = QStringLiteral("STOK");
    QString BarkodPrefix = QStringLiteral("9");
    QString DefaultBarkodPrefix = QStringLiteral("9"); // [GENEL] BARKODONBASLIK
    bool Ean13 = false;
    QString AnaGrup;
    QString OzelKod;
    QString Kdv = QStringLiteral("10");
    bool KdvDahil = false;
    bool StokKoduBarkod = false;

    QList<QVariantMap> Rows;

    qint64 NextStokNo();
    // Appends a new row with the new-row values; answers its index.
    int AppendRow();
    // Sets one value after checking it fits its column (raises vz::Error when it does not); a new stock
    // code or barcode looks the stock up and fills the row from it.
    void SetValue(int row, const QString& field, const QVariant& value);
    // Answers whether a stock with the row's code (byCode) or barcode was found and copied.
    bool FillRowFromStock(int row, bool byCode);

    void GenerateBarcodes();
    void GenerateScaleBarcodes();
    // Takes a pasted block into new rows over `columns` (the visible columns in order); answers the
    // messages of the lines that could not be taken.
    QStringList Paste(const QString& clipboard, const QStringList& columns);

    // Writes every row into the back office; raises vz::Error at the first row that cannot be saved
    // (earlier rows stay saved).
    void SaveRows();
    // The SQL Server batch of one row.
    QString SqlServerRowBatch(const QVariantMap& row, int kdv, int kdvDahil) const;

    // Work tables of the label queue.
    void CreateWorkTables();
    void DropWorkTables();
    // One label row per label count of each row whose unit is found; answers the number of labels.
    int FillLabelTable();

private:
    QStringList readColumn(const QString& sql);
    void checkRow(int index, const QVariantMap& row) const;
    void saveFirebird(int index, const QVariantMap& row, int kdv, int kdvDahil);

    TvzUniversalDataMod& FDM;
    bool FLindova;
    std::unique_ptr<TLabelTables> FLabels;
};

} // namespace vz
