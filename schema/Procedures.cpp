#include "schema/Procedures.h"

namespace schema::procedures {

QString IskontoDus()
{
    // The plain form, rval - rval * iskonto / 100.0000, works at 12 decimals inside a 64-bit integer and
    // overflows from about 9.2 million on. The discount is built from whole parts and ten-thousandths
    // instead, so every intermediate stays within the range of the amounts, and the result is rounded half
    // away from zero at four decimals exactly as the plain form rounds it.
    return QStringLiteral(R"SQL(CREATE OR ALTER PROCEDURE ISKONTODUS (rval DECIMAL(18,4), iskonto DECIMAL(18,4))
RETURNS (res DECIMAL(18,4))
AS
DECLARE VARIABLE sgn INTEGER;
DECLARE VARIABLE ip BIGINT;
DECLARE VARIABLE fr BIGINT;
DECLARE VARIABLE kp BIGINT;
DECLARE VARIABLE kf BIGINT;
DECLARE VARIABLE b BIGINT;
DECLARE VARIABLE rest BIGINT;
DECLARE VARIABLE q BIGINT;
DECLARE VARIABLE e BIGINT;
BEGIN
  res = rval;
  IF (iskonto <> 0.00) THEN
  BEGIN
    sgn = SIGN(rval) * SIGN(iskonto);
    ip = TRUNC(ABS(rval));
    fr = (ABS(rval) - TRUNC(ABS(rval))) * 10000;
    kp = TRUNC(ABS(iskonto));
    kf = (ABS(iskonto) - TRUNC(ABS(iskonto))) * 10000;
    /* |rval * iskonto / 100| in ten-thousandths is q + e / 1000000 */
    b = ip * kf + fr * kp;
    rest = MOD(b, 100) * 10000 + fr * kf;
    q = ip * kp * 100 + b / 100 + rest / 1000000;
    e = MOD(rest, 1000000);
    res = rval - sgn * q * 0.0001;
    IF (e > 500000 OR (e = 500000 AND sgn * res <= 0)) THEN
      res = res - sgn * 0.0001;
  END
  SUSPEND;
END)SQL");
}

QString IskontoTutari()
{
    return QStringLiteral(
        R"SQL(CREATE OR ALTER PROCEDURE ISKONTOTUTARI (tutar DECIMAL(18,4), isk1 DECIMAL(18,4), isk2 DECIMAL(18,4), isk3 DECIMAL(18,4), isk4 DECIMAL(18,4))
RETURNS (res DECIMAL(18,4))
AS
DECLARE VARIABLE t DECIMAL(18,4);
DECLARE VARIABLE t1 DECIMAL(18,4);
DECLARE VARIABLE t2 DECIMAL(18,4);
DECLARE VARIABLE t3 DECIMAL(18,4);
DECLARE VARIABLE t4 DECIMAL(18,4);
BEGIN
  t = tutar;
  t1 = (t * isk1) / 100;
  t = t - t1;
  t2 = (t * isk2) / 100;
  t = t - t2;
  t3 = (t * isk3) / 100;
  t = t - t3;
  t4 = (t * isk4) / 100;
  t = t - t4;
  res = t1 + t2 + t3 + t4;
  SUSPEND;
END)SQL");
}

QString DateToStr()
{
    return QStringLiteral(R"SQL(CREATE OR ALTER PROCEDURE DATETOSTR (trh TIMESTAMP)
RETURNS (res VARCHAR(10))
AS
BEGIN
  res = SUBSTRING(CAST(EXTRACT(DAY FROM trh) + 100 AS VARCHAR(3)) FROM 2 FOR 2) || '.' ||
        SUBSTRING(CAST(EXTRACT(MONTH FROM trh) + 100 AS VARCHAR(3)) FROM 2 FOR 2) || '.' ||
        CAST(EXTRACT(YEAR FROM trh) AS VARCHAR(6));
  SUSPEND;
END)SQL");
}

QString IsNumeric()
{
    return QStringLiteral(R"SQL(CREATE OR ALTER PROCEDURE ISNUMERIC (VAL VARCHAR(30))
RETURNS (RES SMALLINT)
AS
DECLARE VARIABLE DBLVAL DOUBLE PRECISION;
BEGIN
  DBLVAL = CAST(VAL AS DOUBLE PRECISION);
  RES = 1;
  SUSPEND;
  WHEN ANY DO
    RES = 0;
END)SQL");
}

QStringList Utility()
{
    return { IskontoDus(), IskontoTutari(), DateToStr(), IsNumeric() };
}

QString StokToplamHesapla()
{
    QStringList params;
    QStringList keys;
    for (int i = 1; i <= kStokToplamKeys; ++i) {
        params << QStringLiteral("KARTNO%1 INTEGER").arg(i);
        keys << QStringLiteral(":KARTNO%1").arg(i);
    }
    return QStringLiteral("CREATE OR ALTER PROCEDURE STOKTOPLAMHESAPLA(") + params.join(QStringLiteral(", "))
        + QStringLiteral(
            ")\r\nAS\r\nBEGIN\r\n  Update TBLSTOKLAR SET  GIREN = (Select SUM(GIREN) FROM STOKDURUMU WHERE "
            "STOKKARTNO = TBLSTOKLAR.KARTNO),  CIKAN = (Select SUM(CIKAN) FROM STOKDURUMU WHERE "
            "STOKKARTNO = TBLSTOKLAR.KARTNO) WHERE KARTNO IN (")
        + keys.join(QStringLiteral(", ")) + QStringLiteral(");\r\nEND");
}

QString CariToplamHesapla()
{
    return QStringLiteral(R"SQL(CREATE OR ALTER PROCEDURE CARITOPLAMHESAPLA(KARTNO INTEGER)
AS
BEGIN
  UPDATE TBLCARI SET  BAKIYE = (SELECT SUM(CARIBORC - CARIALACAK) FROM CARIDOKUM WHERE CARIID = TBLCARI.KARTNO),  TLBAKIYE = (SELECT SUM(TLBORC - TLALACAK) FROM CARIDOKUM WHERE CARIID = TBLCARI.KARTNO) WHERE KARTNO = :KARTNO;
END)SQL");
}

QString CariBakiyeHesapla()
{
    return QStringLiteral(R"SQL(CREATE OR ALTER PROCEDURE CARIBAKIYEHESAPLA(KARTNO INTEGER)
AS
BEGIN
  UPDATE TBLCARI SET BAKIYE = (Select SUM(CARIBORC) - SUM(CARIALACAK) From CARIDOKUM WHERE CARIID = :KARTNO), TLBAKIYE= (Select SUM(TLBORC) - SUM(TLALACAK) From CARIDOKUM WHERE CARIID = :KARTNO) WHERE KARTNO = :KARTNO;
END)SQL");
}

QStringList Totals()
{
    return { StokToplamHesapla(), CariToplamHesapla(), CariBakiyeHesapla() };
}

QStringList TotalsNames()
{
    return { QStringLiteral("STOKTOPLAMHESAPLA"), QStringLiteral("CARITOPLAMHESAPLA"),
        QStringLiteral("CARIBAKIYEHESAPLA") };
}

QString TotalsCountSQL()
{
    return QStringLiteral("SELECT COUNT(*) AS N FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME IN ('")
        + TotalsNames().join(QStringLiteral("', '")) + QStringLiteral("')");
}

void EnsureTotals(
    const std::function<int(const QString& sql)>& count, const std::function<void(const QString& sql)>& exec)
{
    const QStringList names = TotalsNames();
    // One look at every start; one by one only when some are missing.
    try {
        if (count(TotalsCountSQL()) == names.size())
            return;
    } catch (const std::exception&) {
        return;
    }
    const QStringList texts = Totals();
    for (int i = 0; i < names.size(); ++i) {
        try {
            if (count(QStringLiteral("SELECT COUNT(*) AS N FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME = '")
                    + names.at(i) + QStringLiteral("'"))
                > 0)
                continue;
            exec(texts.at(i));
        } catch (const std::exception&) {
            // Another program made it meanwhile, or the views are missing: postings run the statements.
        }
    }
}

} // namespace schema::procedures
