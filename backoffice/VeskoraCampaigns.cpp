// Store campaigns of the own back office: the campaigns a branch runs today, discount and gift vouchers
// issued to customers and used, loyalty points earned and spent, and what a sale used of them.
#include "backoffice/PostingSupport.h"
#include "backoffice/SqlText.h"
#include "backoffice/VeskoraDataMod.h"
#include "data/Helpers.h"
#include "data/NumberFormat.h"

#include <cmath>

namespace vz {

using namespace posting;

using sqltext::quoted;

namespace {

// Issued rows carry ISLEM = 0 and used rows ISLEM = 1 in this one table, so what is left of a
// voucher is the sum of the first less the sum of the second.
const QString kMovements = QStringLiteral("TBLMAGAZAUYGULAMAHAREKET");
// Style 104 gives the server's date as dd.mm.yyyy text without a time. A batch that compares it
// with a date sets DATEFORMAT DMY first, since 03.04 could otherwise be read as the fourth of
// March.
const QString kToday = QStringLiteral("CONVERT(VARCHAR, GETDATE(), 104)");

// An amount in its shortest form that keeps its value; a value that is no number is refused.
QString amount(double value)
{
    return std::isfinite(value) ? FloatToStr(value, FixedFormat()) : FloatToSQL(value);
}

// Rows that have not expired: no expiry counts as today.
QString notExpired()
{
    return QStringLiteral("COALESCE(SONKULLANMA, %1) >= %1").arg(kToday);
}

} // namespace

// A campaign linked to no branch drops out, because the test on S.SUBE rejects the NULL that the
// left join leaves. Rows come with the lowest ONCELIK first.
QString TvzVeskoraDataMod::uygulamaQuery(int Sube)
{
    return QStringLiteral("SET DATEFORMAT DMY\r\nSELECT U.ID, U.MINSATISTUTARI, TIP, UYGULAMATIPI, ONCELIK, "
                          "MINIMUMTUTAR, DEGER, UYGULAMATLDEGERI, BASLAMA, BITIS FROM TBLMAGAZAUYGULAMA U LEFT JOIN "
                          "TBLMAGAZAUYGULAMASUBE S ON S.BASLIKID = U.ID WHERE S.SUBE = %1 AND %2 BETWEEN U.BASLAMA "
                          "AND U.BITIS ORDER BY ONCELIK")
        .arg(num(Sube), kToday);
}

QString TvzVeskoraDataMod::saveuygulama(
    int Tip, int CariID, int Adet, const QString& BArkod, double FTutar, const QDateTime& FSonKullanma)
{
    // The negated test turns away NaN as well as zero and negative amounts. Nothing is inserted
    // then, and the caller gets an empty text instead of a number.
    if (!(FTutar > 0))
        return QString();
    // Numbers run separately for each TIP: with 41 as the highest one of this TIP the new row gets
    // 42, and the first row of a TIP gets 1.
    const qint64 N = FirstValue(
        QStringLiteral("SELECT COALESCE(MAX(UYGULAMABELGENO), 0) + 1 FROM %1 WHERE TIP = %2").arg(kMovements, num(Tip)),
        1)
                         .toLongLong();
    ExecQuery(QStringLiteral("SET DATEFORMAT DMY\r\nINSERT INTO %1(ISLEM, CARIID, TIP, ADET, BARKOD, SONKULLANMA, "
                             "TUTAR, UYGULAMABELGENO, TARIH) VALUES(0, %2, %3, %4, %5, %6, %7, %8, GETDATE())")
                  .arg(kMovements, num(CariID), num(Tip), num(Adet), quoted(BArkod),
                      DmyDateLiteral(false, FSonKullanma), amount(FTutar), num(N)),
        false);
    return num(N);
}

void TvzVeskoraDataMod::saveuygulamaLink(int Sube, int Personel, int CariID, double KampanyaIndirim, int PuanAdet,
    double PuanTutar, int IndirimCekiAdet, double IndirimCekiTutar, int HediyeCekiAdet)
{
    ExecQuery(QStringLiteral("INSERT INTO TBLMAGAZAUYGULAMALINK(TARIH, SUBE, PERSONEL, CARIID, KAMPANYAINDIRIM, "
                             "PUANADET, PUANTUTAR, INDIRIMCEKIADET, INDIRIMCEKITUTAR, HEDIYECEKIADET) "
                             "VALUES(GETDATE(), %1, %2, %3, %4, %5, %6, %7, %8, %9)")
                  .arg(num(Sube), num(Personel), num(CariID), amount(KampanyaIndirim), num(PuanAdet), amount(PuanTutar),
                      num(IndirimCekiAdet), amount(IndirimCekiTutar), num(HediyeCekiAdet)),
        false);
}

// Builds the text only; the caller runs it. The sums rely on used rows repeating the number,
// barcode and expiry of the issued row, as uygulmaKullan writes them, so that both fall into one
// group.
QString TvzVeskoraDataMod::uygulamaKalanSQL(int cariID, int Tip, const QString& W, bool isToplam, double ExtraToplam)
{
    QString inner = QStringLiteral("SELECT UYGULAMABELGENO, BARKOD, SONKULLANMA, CASE WHEN ISLEM = 0 THEN TUTAR ELSE "
                                   "0.00 END AS GIREN, CASE WHEN ISLEM = 1 THEN TUTAR ELSE 0 END AS CIKAN FROM %1 "
                                   "WHERE TIP = %2 AND CARIID = %3 AND %4")
                        .arg(kMovements, num(Tip), num(cariID), notExpired());
    // The caller's condition names the columns of these rows.
    if (!W.trimmed().isEmpty())
        inner = QStringLiteral("SELECT * FROM (%1) AS H WHERE %2").arg(inner, W);
    // An aggregate without GROUP BY would give a NULL row for a customer without movements; HAVING
    // removes it, so no row means nothing left. ExtraToplam lowers the answer but is not part of
    // that test: 100 issued, 60 used and 50 extra give a row with -10.
    if (isToplam)
        return QStringLiteral("Set DateFormat DMY\r\nSELECT SUM(GIREN) - SUM(CIKAN) - %1 AS KALAN FROM (%2) AS K "
                              "HAVING SUM(GIREN) - SUM(CIKAN) > 0")
            .arg(amount(ExtraToplam), inner);
    return QStringLiteral("Set DateFormat DMY\r\nSELECT UYGULAMABELGENO, BARKOD, SONKULLANMA, SUM(GIREN) - SUM(CIKAN) "
                          "AS KALAN FROM (%1) AS K GROUP BY UYGULAMABELGENO, BARKOD, SONKULLANMA HAVING SUM(GIREN) - "
                          "SUM(CIKAN) > 0")
        .arg(inner);
}

// Adds up issued amounts whether or not they were used or have expired. The condition is joined
// with AND as it stands, so one that contains OR must bring its own brackets.
double TvzVeskoraDataMod::uygulamaTutar(const QString& W)
{
    QString sql = QStringLiteral("SELECT COALESCE(SUM(TUTAR), 0) FROM %1 WHERE ISLEM = 0").arg(kMovements);
    if (!W.isEmpty())
        sql += QStringLiteral(" AND ") + W;
    return FirstValue(sql, 0).toDouble();
}

// Gives the IDs as one list such as 12,15, the form uygulmaKullan takes. No match gives an empty
// text, which uygulmaKullan ignores; an empty condition lists every movement.
QString TvzVeskoraDataMod::readUygulamaID(int T, const QString& W)
{
    Q_UNUSED(T);
    QString sql = QStringLiteral("SELECT ID FROM ") + kMovements;
    if (!W.trimmed().isEmpty())
        sql += QStringLiteral(" WHERE ") + W;
    const TSqlRows rows = OpenRows(sql);
    QStringList ids;
    for (const QVariantList& row : rows.Rows)
        ids << row.value(0).toString();
    return ids.join(QLatin1Char(','));
}

// Uses vouchers by copying their rows with ISLEM = 1. The copy takes the full amount, so a voucher
// of 50 nets to 0 in uygulamaKalanSQL and leaves the list there.
void TvzVeskoraDataMod::uygulmaKullan(const QString& W)
{
    if (W.trimmed().isEmpty())
        return;
    ExecQuery(QStringLiteral("INSERT INTO %1(ISLEM, CARIID, TIP, SONKULLANMA, TUTAR, UYGULAMABELGENO, TARIH, BARKOD, "
                             "ADET) SELECT 1, CARIID, TIP, SONKULLANMA, TUTAR, UYGULAMABELGENO, TARIH, BARKOD, ADET "
                             "FROM %1 WHERE ID IN (%2)")
                  .arg(kMovements, sqltext::checkedIdList(W)),
        false);
}

void TvzVeskoraDataMod::uygulmaPuanKullan(int CariID, double PuanTutari, int PuanAdet)
{
    // No row is written for an amount that is zero, negative or NaN, even when PuanAdet is above
    // zero.
    if (!(PuanTutari > 0))
        return;
    ExecQuery(QStringLiteral("INSERT INTO %1(CARIID, TIP, SONKULLANMA, TUTAR, UYGULAMABELGENO, TARIH, BARKOD, ADET, "
                             "ISLEM) VALUES(%2, 1, NULL, %3, NULL, GETDATE(), NULL, %4, 1)")
                  .arg(kMovements, num(CariID), amount(PuanTutari), num(PuanAdet)),
        false);
}

void TvzVeskoraDataMod::uygulamaKalanPuan(int cariID, int& puanToplam, double& TutarToplam)
{
    puanToplam = 0;
    TutarToplam = 0;
    // Earned points count while they last; a spent row is subtracted once, in the second group, whatever
    // its expiry, so points spent from a voucher that has not expired yet are not taken twice.
    const QString customer = QStringLiteral("FROM %1 WHERE TIP = 1 AND CARIID = %2").arg(kMovements, num(cariID));
    // Example: 100 earned and valid, 40 earned but expired and 30 spent leave 100 - 30 = 70. The
    // HAVING test looks at the amount, so with no amount left both results stay 0, whatever the
    // point count is.
    const TSqlRows rows = OpenRows(
        QStringLiteral("Set DateFormat DMY\r\nSELECT SUM(TUTAR) AS KALANTUTAR, SUM(ADET) AS KALANADET FROM (SELECT "
                       "COALESCE(TUTAR, 0) AS TUTAR, COALESCE(ADET, 0) AS ADET %1 AND ISLEM = 0 AND %2 UNION ALL "
                       "SELECT -COALESCE(TUTAR, 0), -COALESCE(ADET, 0) %1 AND ISLEM = 1) AS P HAVING SUM(TUTAR) > 0")
            .arg(customer, notExpired()));
    if (rows.isEmpty())
        return;
    puanToplam = rows.value(0, QStringLiteral("KALANADET")).toInt();
    TutarToplam = rows.value(0, QStringLiteral("KALANTUTAR")).toDouble();
}

} // namespace vz
