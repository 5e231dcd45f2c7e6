#include "Sale.h"

#include "TillDb.h"
#include "TillMath.h"
#include "data/NumberFormat.h"
#include "data/UniversalDataMod.h"

#include <cmath>

namespace vz {

TSale::TSale(TvzUniversalDataMod* module, TTillDb& db, bool firebird)
    : FModule(module)
    , FDb(db)
    , FTable(db, firebird)
{
}

// One transaction per operation; when a step fails the table is read again, so the lines shown are
// the lines stored.
// A message box runs an event loop, in which a queued batch may use the connection: what the cashier
// must read is shown once the transaction has ended.
// A step whose connection was made anew meanwhile (a refused commit, a lost connection) lost the table's
// rows with it: the lines as they were before the step are written again instead.
template <class F> auto TSale::inTransaction(F&& step)
{
    const bool outer = FTxDepth == 0;
    if (outer)
        FTable.EnsureStored();
    const TSaleLines before = FTable.Lines();
    const quint64 generation = FDb.connectionGeneration();
    FDb.begin();
    ++FTxDepth;
    try {
        auto result = step();
        FDb.commit();
        --FTxDepth;
        showPending();
        return result;
    } catch (...) {
        try {
            FDb.rollback();
        } catch (...) {
        }
        --FTxDepth;
        try {
            if (FDb.connectionGeneration() != generation) {
                FTable.Restore(before);
                if (outer)
                    FTable.EnsureStored();
            } else {
                FTable.Reload();
            }
            // The totals and the screen follow the lines the database kept, not the step that failed.
            FTotals = Calculate(FTable.Lines(), Discounts);
            if (Changed)
                Changed(-1);
        } catch (...) {
        }
        showPending();
        throw;
    }
}

void TSale::message(const QString& instruction, const QString& headline, const QString& text)
{
    if (FTxDepth > 0)
        FPending.append({ instruction, headline, text });
    else if (ShowMessage)
        ShowMessage({ instruction, headline, text });
}

void TSale::showPending()
{
    if (FTxDepth > 0)
        return;
    const QList<TTillMessage> pending = FPending;
    FPending.clear();
    for (const TTillMessage& m : pending)
        message(m.Instruction, m.Headline, m.Text);
}

void TSale::stockMessage()
{
    message(QStringLiteral("Hatalı Giriş"), QStringLiteral("Ürün Miktarı Çok Fazla"),
        QStringLiteral("Seçtiğiniz Depoda Bu Üründen Satış Miktarı Kadar Bulunmuyor\r\r\nSatış Yapılamaz"));
}

int TSale::EnterBarcode(const QString& text)
{
    const TBarcodeEntry entry = ParseBarcodeEntry(text, Settings.ReturnKey);
    if (!entry.Error.isEmpty())
        message(QStringLiteral("Hatalı Giriş"), QStringLiteral("Geçersiz Miktar"), entry.Error);
    if (!entry.Valid)
        return -1;
    // A new card added for an unknown code is looked up once more.
    for (int attempt = 0; attempt < 2; ++attempt) {
        int birim = -1;
        const int result = inTransaction([&] {
            int stokID = 0;
            double quantity = static_cast<double>(entry.Quantity);
            birim = FModule->FindBirimKartNo(entry.Code, stokID, quantity);
            return birim > 0 ? addLine(entry.Code, birim, quantity, stokID) : -1;
        });
        if (birim > 0)
            return result == kWeighFirst ? weighAndAdd() : result;
        // A new card is offered only where the module takes new cards and the till can make one.
        if (!FModule->haveNewStok() || !NewStock) {
            message(QStringLiteral("Hatalı Giriş"), QStringLiteral("Ürün Bulunamadı"),
                QStringLiteral("Seçtiğiniz Stok Sistemde Bulunmuyor\r\r\nSatış Yapılamaz"));
            return -1;
        }
        if (PlayErrorSound)
            PlayErrorSound();
        if (attempt > 0 || !AskFor
            || !AskFor(QStringLiteral("Stok Bulunamadı"), QStringLiteral("Stok Bulunamadı\r\n\r\nYenisi Eklensin mi?")))
            return -1;
        if (!NewStock(entry.Code))
            return -1;
    }
    return -1;
}

int TSale::AddLine(const QString& code, int birimKartNo, long double quantity, int stokID)
{
    const int result = inTransaction([&] { return addLine(code, birimKartNo, quantity, stokID); });
    return result == kWeighFirst ? weighAndAdd() : result;
}

// A scan's look-ups and writes share one transaction; a kilogram item for the weighing window leaves
// it first (the window runs an event loop) and is added after the weighing.
int TSale::addLine(const QString& code, int birimKartNo, long double quantity, int stokID)
{
    if (birimKartNo <= 0)
        return -1;
    const QString sql = FModule->isMuadilBarkod(code) ? FModule->FindTERVOMuadilStokSQL(code, Settings.Depo)
                                                      : FModule->FindTERVOStokSQL(birimKartNo, stokID, Settings.Depo);
    if (sql.trimmed().isEmpty())
        return -1;
    const QList<QVariantMap> rows = FDb.rows(sql);
    if (rows.isEmpty()) {
        message(QStringLiteral("Hatalı Giriş"), QStringLiteral("Ürün Bulunamadı"),
            QStringLiteral("Seçtiğiniz Sistemde Bulunmuyor\r\r\nSatış Yapılamaz"));
        return -1;
    }
    const QString unit = rows.first().value(QStringLiteral("BIRIMADI")).toString().toUpper();
    if (Settings.OtoTarti && Settings.TeraziEkrani && (unit == QLatin1String("KG") || unit == QStringLiteral("KĞ"))
        && Weigh) {
        FWeighing = { rows.first(), birimKartNo, stokID, quantity };
        return kWeighFirst;
    }
    return addRow(rows.first(), birimKartNo, stokID, quantity);
}

int TSale::weighAndAdd()
{
    TWeighing w = FWeighing;
    long double weight = w.Quantity;
    if (Weigh(weight)) {
        // A scale below its tare reads less than 0: that is no quantity to sell.
        if (!ValidQuantity(weight)) {
            message(QStringLiteral("Hatalı Giriş"), QStringLiteral("Geçersiz Ağırlık"),
                QStringLiteral("Tartılan ağırlık (%1) 0'dan büyük ve en çok %2 olmalıdır.\r\nÜrünü terazinin üstüne "
                               "koyup yeniden tartın.")
                    .arg(FormatFloat(QStringLiteral("0.000"), weight))
                    .arg(static_cast<double>(kMaxMiktar), 0, 'f', 0));
            return -1;
        }
        w.Quantity = weight;
    }
    return inTransaction([&] { return addRow(w.Row, w.Birim, w.Stok, w.Quantity); });
}

int TSale::addRow(const QVariantMap& row, int birimKartNo, int stokID, long double q)
{
    auto value = [&row](const char* column) { return row.value(QLatin1String(column)); };
    const QString birimAdi = value("BIRIMADI").toString();
    const long double carpan = value("CARPAN").toDouble();
    const long double depo = value("DEPO").toDouble();
    if (!Settings.EksiSatis && ExceedsStock(q, carpan, depo)) {
        stockMessage();
        return -1;
    }
    {
        const int renkID = row.contains(QStringLiteral("RENKID")) ? value("RENKID").toInt() : -1;
        const int bedenID = row.contains(QStringLiteral("BEDENID")) ? value("BEDENID").toInt() : -1;
        const int kdv = value("KDV").toInt();
        const TLinePrices prices = LinePrices(value("FIYATI").toDouble(), value("KDVDAHIL").toInt() == 1, kdv);
        const int stok = value("STOKKARTNO").toInt();
        const int birim = value("BIRIMKARTNO").toInt();

        int index = Settings.SatirBirlestir ? FTable.FindLine(birimKartNo, stokID, bedenID, renkID) : -1;
        if (index >= 0) {
            TSaleLine& line = FTable.Lines()[index];
            if (!Settings.EksiSatis && ExceedsStock(q + line.MIKTARI, line.CARPAN, line.DEPOADET)) {
                stockMessage();
                return -1;
            }
            // The merged quantity stays as it is: 0.35 kg twice is 0.70 kg.
            SaleLineRules::SetQuantity(line, line.MIKTARI + q);
            Recalculate(index);
        } else {
            TSaleLine line;
            line.STOKID = stok;
            line.BIRIMID = birim;
            line.CINSI = value("CINSI").toString();
            line.BIRIMADI = birimAdi;
            line.MODELI = value("MODELI").toString();
            line.KDV = kdv;
            line.FIYATI = prices.Net;
            line.KDVDAHILFIYATI = prices.Gross;
            line.TUTARI = q * prices.Net;
            line.MIKTARI = q;
            line.KDVTUTARI = q * prices.UnitVAT;
            line.KDVDAHILTUTARI = line.TUTARI + line.KDVTUTARI;
            line.DEPOADET = depo;
            line.CARPAN = carpan;
            line.ISKONTO = Settings.StokKartIndirim ? value("SATISINDIRIM").toDouble() : 0;
            line.RENKID = renkID;
            line.BEDENID = bedenID;
            line.RENK = value("RENK").toString();
            line.BEDEN = value("BEDEN").toString();
            // The sale is recalculated once with the new line, which is then written with its values; the
            // other lines are written only where the recalculation changed them.
            const TSaleLines before = FTable.Lines();
            TSaleLines withLine = before;
            withLine.append(line);
            const TTotals totals = Calculate(withLine, Discounts);
            line.NETFIYATI = withLine.last().NETFIYATI;
            line.KDVTUTARI = withLine.last().KDVTUTARI;
            line.KDVDAHILTUTARI = withLine.last().KDVDAHILTUTARI;
            FTable.Append(line);
            index = FTable.Count() - 1;
            for (int i = 0; i < index; ++i)
                FTable.Lines()[i] = withLine.at(i);
            FTable.PostComputed(before, index);
            FTotals = totals;
            if (Changed)
                Changed(index);
        }
        return index;
    }
}

bool TSale::Minus(int index)
{
    if (index < 0 || index >= FTable.Count() || FTable.Lines().at(index).MIKTARI <= 1)
        return false;
    return inTransaction([&] {
        TSaleLine& line = FTable.Lines()[index];
        SaleLineRules::SetQuantity(line, line.MIKTARI - 1);
        Recalculate(index);
        return true;
    });
}

bool TSale::Plus(int index)
{
    if (index < 0 || index >= FTable.Count())
        return false;
    const TSaleLine& current = FTable.Lines().at(index);
    if (!Settings.EksiSatis && ExceedsStock(current.MIKTARI + 1, current.CARPAN, current.DEPOADET)) {
        stockMessage();
        return false;
    }
    return inTransaction([&] {
        TSaleLine& line = FTable.Lines()[index];
        SaleLineRules::SetQuantity(line, line.MIKTARI + 1);
        Recalculate(index);
        return true;
    });
}

void TSale::TypeQuantity(int index, const QString& text)
{
    if (index < 0 || index >= FTable.Count())
        return;
    inTransaction([&] {
        SaleLineRules::TypeQuantity(FTable.Lines()[index], text);
        Recalculate(index);
        return true;
    });
}

bool TSale::SetQuantity(int index, long double value)
{
    if (index < 0 || index >= FTable.Count() || value <= 0)
        return false;
    if (!ValidQuantity(value)) {
        message(QStringLiteral("Hatalı Giriş"), QStringLiteral("Geçersiz Miktar"),
            QStringLiteral("Miktar en çok %1 olabilir.").arg(static_cast<double>(kMaxMiktar), 0, 'f', 0));
        return false;
    }
    const TSaleLine& current = FTable.Lines().at(index);
    if (!Settings.EksiSatis && ExceedsStock(value, current.CARPAN, current.DEPOADET)) {
        stockMessage();
        return false;
    }
    return inTransaction([&] {
        SaleLineRules::SetQuantity(FTable.Lines()[index], value);
        Recalculate(index);
        return true;
    });
}

bool TSale::SetPrice(int index, long double gross)
{
    if (index < 0 || index >= FTable.Count() || gross <= 0)
        return false;
    return inTransaction([&] {
        SaleLineRules::SetGrossPrice(FTable.Lines()[index], gross, Discounts, GrossSum(FTable.Lines()));
        Recalculate(index);
        return true;
    });
}

bool TSale::DeleteLine(int index, int personelID)
{
    if (index < 0 || index >= FTable.Count())
        return false;
    if (FTable.Count() == 1) {
        // The key that cancels the document is named as the cashier sees it.
        message(QStringLiteral("Hatalı Kullanım"), QStringLiteral("Hatalı Kullanım"),
            Settings.ClearKey.isEmpty()
                ? QStringLiteral("Listedeki Son Satırı Silmek İçin\r\r\nBelge İptal Etmelisiniz")
                : QStringLiteral("Listedeki Son Satırı Silmek İçin\r\r\n\"%1\" Tuşu İle Belgeyi İptal Etmelisiniz")
                      .arg(Settings.ClearKey));
        return false;
    }
    FModule->SaveDeleteLog(personelID, 0, static_cast<double>(FTable.Lines().at(index).KDVDAHILTUTARI));
    return inTransaction([&] {
        FTable.Delete(index);
        Recalculate();
        return true;
    });
}

void TSale::ClearWithLog(int personelID)
{
    if (FTable.Count() == 0)
        return;
    FModule->SaveDeleteLog(personelID, 1, static_cast<double>(FTotals.FaturaTutari + FTotals.KDVTutari));
    ClearSale();
}

void TSale::ClearSale()
{
    ++FGeneration;
    Discounts = TDiscounts {};
    // Emptying the working table leaves no line of this connection: nothing to read back. A closing that
    // has already dropped the stored rows leaves nothing to write.
    if (FTable.StoredEmpty())
        FTable.Clear();
    else
        inTransaction([&] {
            FTable.Clear();
            return true;
        });
    SelectCustomer(Settings.PesinCari);
}

bool TSale::ApplyDocumentDiscount(long double amount)
{
    if (FTable.Count() == 0)
        return false;
    // The discount can take the total to 0 at most: a sale never asks the cashier to pay the customer.
    const TDiscounts before = Discounts;
    TDiscounts tried = before;
    tried.Isk1 = 0;
    tried.Isk2 = 0;
    tried.Isk = amount;
    const long double gross = GrossSum(FTable.Lines());
    if (!std::isfinite(amount) || amount < 0 || amount > gross) {
        message(QStringLiteral("Hatalı Giriş"), QStringLiteral("İndirim Tutarı Geçersiz"),
            QStringLiteral("İndirim tutarı 0 ile satış toplamı (%1 ₺) arasında olmalıdır.\r\nDaha küçük bir tutar "
                           "girin.")
                .arg(FormatFloat(QStringLiteral("#,#0.#0"), gross)));
        return false;
    }
    Discounts = tried;
    inTransaction([&] {
        Recalculate();
        return true;
    });
    return true;
}

void TSale::SetCustomerRates(long double isk1, long double isk2)
{
    Discounts.Isk1 = isk1;
    Discounts.Isk2 = isk2;
    inTransaction([&] {
        Recalculate();
        return true;
    });
}

bool TSale::SelectCustomer(int card)
{
    if (RiskCheck && !RiskCheck(card))
        return false;
    TCustomer customer;
    long double isk1 = 0;
    long double isk2 = 0;
    if (card > 0) {
        const QList<QVariantMap> rows = FDb.rows(FModule->FindCariSQL(card));
        if (!rows.isEmpty()) {
            const QVariantMap& row = rows.first();
            customer.FirmaAdi = row.value(QStringLiteral("FIRMAADI")).toString();
            customer.FirmaKodu = row.value(QStringLiteral("FIRMAKODU")).toString();
            customer.FirmaUnvani = row.value(QStringLiteral("FIRMAUNVANI")).toString();
            customer.HasBakiye = true;
            customer.Bakiye = row.value(QStringLiteral("BAKIYE")).toDouble();
        }
        double d1 = 0, d2 = 0;
        FModule->FindCariIskonto(card, d1, d2);
        isk1 = d1;
        isk2 = d2;
    }
    customer.Card = card;
    FCustomer = customer;
    // The cash customer carries no rates of the customer chosen before it.
    Discounts.Isk1 = isk1;
    Discounts.Isk2 = isk2;
    // An empty sale has no stored line to rewrite.
    if (FTable.Count() == 0) {
        Recalculate();
        return true;
    }
    inTransaction([&] {
        Recalculate();
        return true;
    });
    return true;
}

void TSale::RepriceForCard(bool card, int cardPriceGroup)
{
    FModule->VEVIRUZEREruvaDezozoda(FTable.TableName(), card ? cardPriceGroup : FModule->FFiyatGrubu);
    inTransaction([&] {
        FTable.Reload();
        Recalculate();
        return true;
    });
}

long double TSale::Recalculate(int changed, bool writeChanged)
{
    const TSaleLines before = FTable.Lines();
    FTotals = Calculate(FTable.Lines(), Discounts);
    if (changed >= 0 && writeChanged)
        FTable.Post(changed);
    FTable.PostComputed(before, writeChanged ? changed : -1);
    if (Changed)
        Changed(changed);
    return FTotals.IskT;
}

} // namespace vz
