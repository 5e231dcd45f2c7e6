#include "NewStokCheck.h"

#include "data/ColumnText.h"

#include <cmath>

namespace vz {

namespace {

// Where the back office writes each text of a new card, and the most it keeps of it.
struct TTarget
{
    TNewStokCheck::TField Field;
    const char* Caption;
    const char* Table;
    const char* Column;
    int Kept;
    QString TStokKart::*Value;
};

const TTarget kTargets[] = {
    { TNewStokCheck::TField::StokKodu, "Stok Kodu", "TBLSTOKLAR", "STOKKODU", 50, &TStokKart::FStokKodu },
    { TNewStokCheck::TField::Cinsi, "Cinsi", "TBLSTOKLAR", "CINSI", 100, &TStokKart::FCinsi },
    { TNewStokCheck::TField::Barkod, "Barkod", "TBLBIRIMLEREX", "BARKOD", 40, &TStokKart::FBarkod },
    { TNewStokCheck::TField::BirimAdi, "Birim Adı", "TBLBIRIMLEREX", "BIRIMADI", 16, &TStokKart::FBirimAdi },
    { TNewStokCheck::TField::Grup, "Grup Adı", "TBLSTOKLAR", "ETKENMADDE", 50, &TStokKart::FGrup },
    { TNewStokCheck::TField::AltGrup, "Alt Grup Adı", "TBLSTOKLAR", "GRUPADI", 32, &TStokKart::FAltGrup },
    { TNewStokCheck::TField::Kod1, "1. Özel Kod", "TBLSTOKLAR", "KOD1", 64, &TStokKart::FKod1 },
    { TNewStokCheck::TField::Kod2, "2. Özel Kod", "TBLSTOKLAR", "KOD2", 64, &TStokKart::FKod2 },
    { TNewStokCheck::TField::Kod3, "3. Özel Kod", "TBLSTOKLAR", "KOD3", 64, &TStokKart::FKod3 },
    { TNewStokCheck::TField::Kod4, "4. Özel Kod", "TBLSTOKLAR", "KOD4", 64, &TStokKart::FKod4 },
    { TNewStokCheck::TField::Kod5, "5. Özel Kod", "TBLSTOKLAR", "KOD5", 64, &TStokKart::FKod5 },
};

// The largest price a NUMERIC(18,4) column holds: 14 digits before the point.
constexpr long double kLargestPrice = 99999999999999.0L;

} // namespace

TNewStokCheck::TRefusal TNewStokCheck::Check(const TStokKart& card, const TLengths& lengths)
{
    // The texts first, in the order the window shows them: a scanned code that cannot be kept is told
    // before the price the cashier has not typed yet.
    QHash<QString, QHash<QString, int>> declared;
    for (const TTarget& t : kTargets) {
        const QString table = QLatin1String(t.Table);
        if (!declared.contains(table))
            declared.insert(table, lengths ? lengths(table) : QHash<QString, int>());
        const int column = declared.value(table).value(QLatin1String(t.Column), 0);
        // The back office keeps at most `Kept` characters whatever the column holds.
        const int bound = column > 0 ? qMin(column, t.Kept) : t.Kept;
        const QString problem = ColumnTextProblem(QString::fromUtf8(t.Caption), card.*t.Value, bound);
        if (!problem.isEmpty())
            return { t.Field, problem + QStringLiteral(" Düzeltip yeniden kaydedin; kart kaydedilmedi.") };
    }
    if (card.FKDV < 0 || card.FKDV > 100)
        return { TField::KDV,
            QStringLiteral("KDV oranı %1 olamaz; 0 ile 100 arasında bir tam sayı girin (ör. 20).").arg(card.FKDV) };
    if (!std::isfinite(card.FSatisFiyati) || card.FSatisFiyati <= 0)
        return { TField::SatisFiyati,
            QStringLiteral("Satış fiyatı 0'dan büyük olmalıdır. Fiyatı düzeltin; müşteriden geri alınan ürünler "
                           "iade olarak alınır.") };
    if (card.FSatisFiyati > kLargestPrice)
        return { TField::SatisFiyati,
            QStringLiteral("Satış fiyatı çok büyük; en fazla 14 basamaklı bir fiyat girin.") };
    return {};
}

} // namespace vz
