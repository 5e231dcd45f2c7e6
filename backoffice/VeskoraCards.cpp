// What the till writes into the own back office's master data besides its postings: a new item with
// its one unit, a new customer, a unit's sale price, the card-price switch of the working table and
// the log of deleted lines and cleared sales.
#include "backoffice/PostingSupport.h"
#include "backoffice/SqlText.h"
#include "backoffice/VeskoraDataMod.h"
#include "data/Error.h"
#include "data/NumberFormat.h"
#include "data/db/Query.h"

#include <QMutexLocker>

namespace vz {

using namespace posting;

using sqltext::quoted;

QStringList TvzVeskoraDataMod::NewStokBatch(const TStokKart& C, bool fromTerminal) const
{
    // A terminal's card is taken as sent: its name as NVARCHAR(50) and no text cut.
    auto cut = [fromTerminal](const QString& text, int length) { return fromTerminal ? text : text.left(length); };
    const QString stok = QStringLiteral("INSERT INTO TBLSTOKLAR(CINSI, STOKKODU, KOD1, KOD2, KOD3, KOD4, KOD5, KDV, "
                                        "KDVDAHIL, ANABIRIM, KARTNO, ALTSEVIYE, USTSEVIYE, GIREN, CIKAN, ISTIHBARAT, "
                                        "KAYITTARIHI, DELETED, RESIM, STOKTIPI, SATF1DTARIH, SATF2DTARIH, SATF3DTARIH, "
                                        "SATF4DTARIH, ETKENMADDE, TEDARIKCI, MALIYET, GRUPADI, ISLEMUYARISI, "
                                        "UYARIACIKLAMA, KDVGRUBU) SELECT CONVERT(NVARCHAR(")
        + (fromTerminal ? QStringLiteral("50") : QStringLiteral("100")) + QStringLiteral("), ")
        + quoted(cut(C.FCinsi, 100)) + QStringLiteral("), ") + quoted(cut(C.FStokKodu, 50)) + QStringLiteral(", ")
        + quoted(cut(C.FKod1, 64)) + QStringLiteral(", ") + quoted(cut(C.FKod2, 64)) + QStringLiteral(", ")
        + quoted(cut(C.FKod3, 64)) + QStringLiteral(", ") + quoted(cut(C.FKod4, 64)) + QStringLiteral(", ")
        + quoted(cut(C.FKod5, 64)) + QStringLiteral(", ") + num(C.FKDV) + QStringLiteral(", ")
        + (C.FKDVDahil ? QStringLiteral("1") : QStringLiteral("0"))
        + QStringLiteral(", @BK, @SK, 0, 0, 0, 0, NULL, GETDATE(), 0, NULL, 0, GETDATE(), GETDATE(), GETDATE(), "
                         "GETDATE(), ")
        + quoted(cut(C.FGrup, 50)) + QStringLiteral(", 0, 0, ") + quoted(cut(C.FAltGrup, 32))
        + QStringLiteral(", '', '', 0");
    const QString birim = QStringLiteral("INSERT INTO TBLBIRIMLEREX(KARTNO, STOKID, KAYITTARIHI, BARKOD, BIRIMADI, "
                                         "CARPAN, EN, BOY, YUKSEKLIK, SATISFIYATI1, SATISFIYATI2, SATISFIYATI3, "
                                         "SATISFIYATIPB1, SATISFIYATIPB2, SATISFIYATIPB3, ALISFIYATI1, ALISFIYATI2, "
                                         "ALISFIYATI3, ALISFIYATI4, ALISFIYATIPB1, ALISFIYATIPB2, ALISFIYATIPB3, "
                                         "ALISFIYATIPB4) SELECT @BK, @SK, GETDATE(), ")
        + quoted(cut(C.FBarkod, 40)) + QStringLiteral(", ") + quoted(cut(C.FBirimAdi, 16))
        + QStringLiteral(", 1, 0, 0, 0, ") + FloatToStr(C.FSatisFiyati, FixedFormat())
        + QStringLiteral(", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0");
    // The keys are read inside the batch that inserts, so item and unit arrive together or not at all.
    return { QStringLiteral("Declare @SK Int, @BK Int"),
        QStringLiteral("Set @SK = COALESCE((Select MAX(KARTNO) FROM TBLSTOKLAR), 0) + 1"),
        QStringLiteral("Set @BK = COALESCE((Select MAX(KARTNO) FROM TBLBIRIMLEREX), 0) + 1"), stok, birim };
}

void TvzVeskoraDataMod::addNewStok(const TStokKart& C)
{
    ExecQuery(NewStokBatch(C, false).join(QStringLiteral("\r\n")), false);
}

QString TvzVeskoraDataMod::NewCariSQL(const TCariKart& C, bool minKartNo, const QString& now) const
{
    // Negative keys mark customers made at the till that the back office has not taken over yet.
    const QString key = minKartNo
        ? QStringLiteral("COALESCE((SELECT MIN(KARTNO) - 1 FROM TBLCARI WHERE KARTNO < 0), -1)")
        : QStringLiteral("COALESCE((SELECT MAX(KARTNO) + 1 FROM TBLCARI), 1)");
    return QStringLiteral("INSERT INTO TBLCARI(KAYITTARIHI, DELETED, BAKIYE, TLBAKIYE, SATISYAPILMASIN, "
                          "KARTNO, DOVIZID, FIRMAKODU, FIRMAADI, FIRMAUNVANI, YETKILI, FIRMATIPI, "
                          "VERGIDAIRESI, VERGINO, KOD1, KOD2, KOD3, KOD4, KOD5, URL, TELEFON1, TELEFON2, "
                          "ADRES, RISKLIMITI, SATISISKONTO, ALISISKONTO, FIYATGRUBU, VADEFARKI, "
                          "OPSIYONGUN, SEHIR, ILCE, GRUPADI) VALUES(")
        + now + QStringLiteral(", 0, 0, 0, 0, ") + key + QStringLiteral(", 0, ") + quoted(C.FFirmaKodu)
        + QStringLiteral(", ") + quoted(C.FFirmaAdi) + QStringLiteral(", ") + quoted(C.FFirmaUnvani)
        + QStringLiteral(", '', 2, ") + quoted(C.FVergiDairesi) + QStringLiteral(", ") + quoted(C.FVergiNosu)
        + QStringLiteral(", ") + quoted(C.FKod1) + QStringLiteral(", ") + quoted(C.FKod2)
        + QStringLiteral(", '', '', '', '', ") + quoted(C.FTelefon) + QStringLiteral(", '', ") + quoted(C.FAdres)
        + QStringLiteral(", 0, '', '', 1, 0, 0, ") + quoted(C.FSehir) + QStringLiteral(", ") + quoted(C.FIlce)
        + QStringLiteral(", '')");
}

void TvzVeskoraDataMod::addNewCari(const TCariKart& C, bool minKartNo)
{
    ExecQuery(NewCariSQL(C, minKartNo, QStringLiteral("GETDATE()")), false);
}

bool TvzVeskoraDataMod::changeBirimFiyat(int BirimID, double Fiyat)
{
    // The group whose price the price check shows (FiyatGorSQL): a module whose group was never set
    // shows group 1, and writing a "SATISFIYATI0" would only fail.
    ExecQuery(QStringLiteral("UPDATE TBLBIRIMLEREX SET SATISFIYATI") + num(clampFiyatGrubu(FFiyatGrubu))
            + QStringLiteral(" = ") + FormatFloat(QStringLiteral("0.0000"), Fiyat, FixedFormat())
            + QStringLiteral(" WHERE KARTNO = ") + num(BirimID),
        false);
    return true;
}

void TvzVeskoraDataMod::VEVIRUZEREruvaDezozoda(const QString& TName, int FG)
{
    const QString t = sqltext::checkedTableName(TName);
    const QString price = QStringLiteral("SATISFIYATI") + num(FG);
    // A line whose unit is gone from the back office keeps the price it was sold at instead of losing it.
    const QString unitExists
        = QStringLiteral(" WHERE EXISTS(SELECT 1 FROM TBLBIRIMLEREX U WHERE U.KARTNO = [%1].BIRIMID)").arg(t);
    const QString sql = QStringLiteral("UPDATE %1 SET FIYATI = ( SELECT ROUND(CASE WHEN COALESCE(S.KDVDAHIL, 0) = 0 "
                                       "THEN B.%2 ELSE B.%2 / ((100 + S.KDV) / 100.000) END, 4) FROM TBLBIRIMLEREX B "
                                       "LEFT JOIN TBLSTOKLAR S ON S.KARTNO = B.STOKID WHERE B.KARTNO = [%1].BIRIMID)")
                            .arg(t, price)
        + unitExists
        + QStringLiteral(" UPDATE %1 SET KDVDAHILFIYATI = ROUND(FIYATI * ((100 + KDV) / 100.000), 4) ").arg(t)
        + unitExists
        + QStringLiteral(" UPDATE %1 SET TUTARI = MIKTARI * FIYATI, KDVDAHILTUTARI = MIKTARI * KDVDAHILFIYATI ").arg(t)
        + unitExists + QStringLiteral(" UPDATE %1 SET KDVTUTARI = KDVDAHILTUTARI - TUTARI").arg(t) + unitExists;
    QMutexLocker lock(&connectionLock());
    std::unique_ptr<db::Query> q = CreateQ();
    q->SetSQL(sql);
    RunStatement(*q, false);
}

void TvzVeskoraDataMod::SaveDeleteLog(int Personel, int Tip, double Tutar)
{
    QMutexLocker lock(&connectionLock());
    std::unique_ptr<db::Query> q = CreateQ();
    q->SetSQL(QStringLiteral("INSERT INTO TBLDELETELOG(TARIH, PERSONEL, TIP, TUTAR) VALUES(GETDATE(), ") + num(Personel)
        + QLatin1Char(',') + num(Tip) + QLatin1Char(',') + FormatFloat(QStringLiteral("0.00"), Tutar, FixedFormat())
        + QLatin1Char(')'));
    RunStatement(*q, false);
}

} // namespace vz
