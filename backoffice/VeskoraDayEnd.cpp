// Day end, the X/Z report's base statements and the till's summary and hourly texts of the own back
// office; the small edition inherits them and only changes what Firebird spells differently.
#include "backoffice/PostingSupport.h"
#include "backoffice/VeskoraDataMod.h"

#include "data/Helpers.h"
#include "data/MobileEvents.h"

namespace vz {

using posting::num;

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// A day end's time, or the start of all time when there is none.
QDateTime dayEndOrStart(const QVariant& value)
{
    return value.isNull() || !value.toDateTime().isValid() ? NoDayEnd() : value.toDateTime();
}

// A sale line's net amount as the back office reads a document: its net after its own discount
// (ISKONTOTOPLAMI), then the document's discount percentages of the header B, so the X/Z list's amounts add up
// to the documents' totals, the document discount included. Worked in double precision: Firebird divides
// scaled decimals at their scale and would cut a rate of 5.6373 to 0.0563.
QString lineNetSQL()
{
    return QStringLiteral("CAST(H.MIKTARI * H.FIYATI - COALESCE(H.ISKONTOTOPLAMI, 0) AS DOUBLE PRECISION)"
                          " * (1 - COALESCE(CAST(B.ALTISKONTO1Y AS DOUBLE PRECISION), 0) / 100)"
                          " * (1 - COALESCE(CAST(B.ALTISKONTO2Y AS DOUBLE PRECISION), 0) / 100)");
}

// A line's unit cost; a line without one is counted at its price before discounts, as the profit box counts
// it: it earns nothing and its discounts are lost.
QString lineCostSQL()
{
    return QStringLiteral("CASE WHEN COALESCE(H.MALIYET, 0) = 0 THEN H.FIYATI ELSE H.MALIYET END");
}

// A line's profit: the sales list's KAR column and the profit box sum the same expression.
QString lineProfitSQL()
{
    return lineNetSQL() + QStringLiteral(" - ") + lineCostSQL() + QStringLiteral(" * H.MIKTARI");
}

} // namespace

QDateTime NoDayEnd()
{
    return QDateTime(QDate(1900, 1, 1), QTime(0, 0));
}

QDateTime TvzVeskoraDataMod::XDate()
{
    return dayEndOrStart(FirstValue(QStringLiteral("SELECT MAX(TARIH) AS TARIH FROM TBLGUNSONU"), QVariant()));
}

QDateTime TvzVeskoraDataMod::prevZDate(int I)
{
    return dayEndOrStart(FirstValue(QStringLiteral("SELECT MAX(TARIH) AS TARIH FROM TBLGUNSONU  WHERE TARIH < "
                                                   "(SELECT TARIH FROM TBLGUNSONU WHERE ID = ")
            + num(I) + QLatin1Char(')'),
        QVariant()));
}

QString TvzVeskoraDataMod::concatOperator() const
{
    return DriverName() == QLatin1String("MSSQL") ? QStringLiteral("+") : QStringLiteral("||");
}

void TvzVeskoraDataMod::XZRaporuSQL(
    QString& SatQ, QString& TahsilQ, QString&, QString&, QString&, QString& islemYokQ, QString& FaturaIptalQ)
{
    // Every line with its amount after every discount, the unit price with VAT that makes it, and its profit,
    // the one the profit box sums.
    const QString net = lineNetSQL();
    const QString amount = QStringLiteral("(") + net + QStringLiteral(" + COALESCE(H.KDVTUTARI, 0))");
    const QString cost = lineCostSQL();
    // A line of quantity 0 has no unit price: NULLIF keeps its division from failing the whole list.
    SatQ = QStringList { QStringLiteral("SELECT COALESCE(C.FIRMAADI, 'PEŞİN') AS FIRMA, B.KAYITTARIHI, B.TARIH, "
                                        "CAST(B.KAYITTARIHI AS TIME) AS SAAT, B.BELGENO, S.CINSI, H.MIKTARI, "
                                        "H.FIYATI, H.KDVTUTARI,"),
        QStringLiteral("  ") + cost + QStringLiteral(" AS MALIYET,"),
        QStringLiteral("  ") + net + QStringLiteral(" / NULLIF(H.MIKTARI, 0) AS NETFIYAT,"),
        QStringLiteral("  ") + amount + QStringLiteral(" / NULLIF(H.MIKTARI, 0) AS KDVDAHILFIYAT,"),
        QStringLiteral("  ") + amount + QStringLiteral(" AS TUTARI,"),
        QStringLiteral("  ") + lineProfitSQL() + QStringLiteral(" AS KAR"), QStringLiteral("FROM TBLSATFATHAREKET H"),
        QStringLiteral("LEFT JOIN TBLSATFATBASLIK B ON B.KARTNO = H.FATURAID"),
        QStringLiteral("LEFT JOIN TBLCARI C ON C.KARTNO = B.CARIID"),
        QStringLiteral("LEFT JOIN TBLSTOKLAR S ON S.KARTNO = H.STOKID") }
               .join(kCrLf);
    TahsilQ = QStringList { QStringLiteral("SELECT B.KAYITTARIHI, B.TARIH, CAST(B.KAYITTARIHI AS TIME) AS SAAT, "
                                           "COALESCE(C.FIRMAADI, 'PEŞİN') AS FIRMA, B.BELGENO,"),
        QStringLiteral("  CASE WHEN D.ISLEM = 0 THEN D.TUTAR ELSE NULL END AS NAKIT,"),
        QStringLiteral("  CASE WHEN D.ISLEM = 3 THEN D.TUTAR ELSE NULL END AS VISA"),
        QStringLiteral("FROM TBLCARIGIRISDETAY D"), QStringLiteral("LEFT JOIN TBLCARIGIRIS B ON B.KARTNO = D.BASLIKID"),
        QStringLiteral("LEFT JOIN TBLCARI C ON C.KARTNO = B.CARIID") }
                  .join(kCrLf);
    islemYokQ = QStringLiteral("SELECT DISTINCT(COALESCE(STOKID, 0)) from TBLSATFATHAREKET H") + kCrLf
        + QStringLiteral("LEFT JOIN TBLSATFATBASLIK B ON B.KARTNO = H.FATURAID");
    const QString plus = QLatin1Char(' ') + concatOperator() + QLatin1Char(' ');
    FaturaIptalQ = QStringList { QStringLiteral("SELECT L.TARIH AS KAYITTARIHI, CAST(L.TARIH AS DATE) AS TARIH, "
                                                "CAST(L.TARIH AS TIME) AS SAAT, L.TUTAR,"),
        QStringLiteral("  COALESCE(P.AD, '')") + plus + QStringLiteral("' '") + plus
            + QStringLiteral("COALESCE(P.SOYAD, '') AS PERSONEL, L.TIP,"),
        QStringLiteral("  CASE WHEN L.TIP = 0 THEN 'SATIR İPTAL' ELSE 'BELGE İPTAL' END AS ISLEMTIPI"),
        QStringLiteral("FROM TBLDELETELOG L"), QStringLiteral("LEFT JOIN TBLPERSONEL P ON P.KARTNO = L.PERSONEL") }
                       .join(kCrLf);
}

QString ReportRangeSQL(const QString& format, const QString& column, const QDateTime& T1, const QDateTime& T2)
{
    // Start after the earlier day end, end at this one: a sale at a day end's moment is in one report only,
    // and the boxes, the charts and the lists all count by the moment the document was saved.
    return column + QStringLiteral(" > ") + QuotedStr(FormatDateTimePattern(format, T1)) + QStringLiteral(" AND ")
        + column + QStringLiteral(" <= ") + QuotedStr(FormatDateTimePattern(format, T2));
}

QString TvzVeskoraDataMod::reportRangeSQL(const QString& column, const QDateTime& T1, const QDateTime& T2)
{
    return ReportRangeSQL(formatDateTimeStr(true), column, T1, T2);
}

QString TvzVeskoraDataMod::hourSQL(const QString& column)
{
    return QStringLiteral("DATEPART(Hour, ") + column + QLatin1Char(')');
}

QString TvzVeskoraDataMod::TERVOOzetSQL(const QDateTime& T1, const QDateTime& T2)
{
    // The profit box sums the sales list's profit column (the same line expressions) over the same documents.
    const QString head = reportRangeSQL(QStringLiteral("KAYITTARIHI"), T1, T2);
    QString sql;
    if (DriverName() == QLatin1String("MSSQL"))
        sql = QStringLiteral("SET DATEFORMAT DMY") + kCrLf;
    sql += QStringLiteral("SELECT (SELECT SUM(TUTARI) FROM TBLSATFATBASLIK WHERE ") + head
        + QStringLiteral(") AS SATIS,") + kCrLf + QStringLiteral(" (SELECT SUM(") + lineProfitSQL()
        + QStringLiteral(") FROM TBLSATFATHAREKET H JOIN TBLSATFATBASLIK B ON B.KARTNO = H.FATURAID WHERE ")
        + reportRangeSQL(QStringLiteral("B.KAYITTARIHI"), T1, T2) + QStringLiteral(") AS KAR,") + kCrLf
        + QStringLiteral(" (SELECT SUM(D.TUTAR) FROM TBLCARIGIRISDETAY D WHERE D.ISLEM = 0 AND D.BASLIKID IN "
                         "(SELECT KARTNO FROM TBLCARIGIRIS WHERE ")
        + head + QStringLiteral(")) AS NAKIT,") + kCrLf
        + QStringLiteral(" (SELECT SUM(D.TUTAR) FROM TBLCARIGIRISDETAY D WHERE D.ISLEM = 3 AND D.BASLIKID IN "
                         "(SELECT KARTNO FROM TBLCARIGIRIS WHERE ")
        + head + QStringLiteral(")) AS VISA");
    return sql;
}

QString TvzVeskoraDataMod::hourlySQL(const QString& table, const QDateTime& T1, const QDateTime& T2)
{
    const QString hour = hourSQL(QStringLiteral("KAYITTARIHI"));
    return QStringLiteral("SELECT ") + hour + QStringLiteral(" AS SAAT, SUM(TUTARI) AS TUTAR FROM ") + table
        + QStringLiteral(" WHERE ") + reportRangeSQL(QStringLiteral("KAYITTARIHI"), T1, T2)
        + QStringLiteral(" GROUP BY ") + hour;
}

QString TvzVeskoraDataMod::TERVOSatisChartSQL(const QDateTime& T1, const QDateTime& T2)
{
    return hourlySQL(QStringLiteral("TBLSATFATBASLIK"), T1, T2);
}

QString TvzVeskoraDataMod::TERVOTahsilatChartSQL(const QDateTime& T1, const QDateTime& T2)
{
    return hourlySQL(QStringLiteral("TBLCARIGIRIS"), T1, T2);
}

} // namespace vz
