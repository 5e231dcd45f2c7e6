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

} // namespace schema::procedures
