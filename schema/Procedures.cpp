/*
 * Composes the SQL texts of the stored procedures and, in EnsureTotals, creates the totals
 * procedures a database lacks. The text functions touch no database; EnsureTotals reaches it
 * through its two callbacks alone. Totals() and TotalsNames() are parallel lists that EnsureTotals
 * pairs by position. Their order also matters to the engine, because STOKTOPLAMHESAPLA selects
 * from STOKMIKTARLARI and needs it to exist when it is compiled.
 */
#include "schema/Procedures.h"

namespace schema::procedures {

// Traced for rval 10.0005 and iskonto 10: ip = 10, fr = 5, kp = 10, kf = 0, so b = 50, rest =
// 500000, q = 10000 and e = 500000, a discount of exactly 10000.5 ten-thousandths. Taking off q
// gives 9.0005, which is already 9.00045 rounded away from zero, so the tie takes no further step.
// A tie steps on only where the result is zero or lies on the other side of zero. A NULL iskonto
// fails the IF and returns rval unchanged.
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
    // Each discount applies to what the earlier ones left, so 10 and 10 per cent of 100 give 10 +
    // 9 = 19, not 20. The variables hold four decimals, so every step is brought to that scale
    // before the next one uses it. One NULL percentage makes the whole result NULL; an unused
    // discount has to be passed as 0.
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
    // Adding 100 and taking two characters from the second one pads with a zero: day 7 becomes 107
    // and then "07". A NULL date gives NULL, since concatenation passes it on.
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
    // A failed CAST jumps past RES = 1 and SUSPEND into the handler, which sets 0 without a
    // SUSPEND of its own. A SELECT from the procedure therefore finds no row for 'abc', while
    // EXECUTE PROCEDURE reads RES = 0.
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

namespace {

// The quantity columns of the stock movement view for one item (:K), branch by branch as the view has them:
// the same expressions, joins and conditions, so the union's column types and every row's values are the
// view's own. The view's other columns (prices through the discount procedures, texts, the rate look-up)
// are what made the recompute over it slow, and the totals never read them.
const char* const kStokMiktarlari = R"SQL(SELECT D.KARTNO AS STOKID, -1 AS ISLEMTIPI, -2 AS CARIID,
  CASE WHEN D.DEVIR >= 0 THEN COALESCE(B.CARPAN, 1) * D.DEVIR ELSE 0 END AS GIREN,
  CASE WHEN D.DEVIR < 0 THEN COALESCE(B.CARPAN, 1) * -D.DEVIR ELSE 0 END AS CIKAN,
  1 AS GIRISDEPO, 0 AS CIKISDEPO
FROM TBLDEVIR D
LEFT JOIN TBLSTOKLAR S ON S.KARTNO = D.KARTNO
LEFT JOIN TBLBIRIMLEREX B ON B.KARTNO = D.BIRIMID
WHERE D.MODULID = 2 AND D.KARTNO = :K
UNION ALL
SELECT H.STOKID, 2, M.CARIID, 0, COALESCE(B.CARPAN, 1) * COALESCE(H.MIKTARI, 0), 0, H.DEPOID
FROM TBLSATFATHAREKET H
LEFT JOIN TBLBIRIMLEREX B ON B.KARTNO = H.BIRIMID
LEFT JOIN TBLSATFATBASLIK M ON M.KARTNO = H.FATURAID
WHERE M.DELETED = 0 AND H.STOKID = :K
UNION ALL
SELECT H.STOKID, 3, M.CARIID, COALESCE(B.CARPAN, 1) * COALESCE(H.MIKTARI, 0), 0, H.DEPOID, 0
FROM TBLALFATHAREKET H
LEFT JOIN TBLBIRIMLEREX B ON B.KARTNO = H.BIRIMID
LEFT JOIN TBLALFATBASLIK M ON M.KARTNO = H.FATURAID
WHERE M.DELETED = 0 AND H.STOKID = :K
UNION ALL
SELECT H.STOKID, 4, M.CARIID, COALESCE(B.CARPAN, 1) * COALESCE(H.MIKTARI, 0), 0, H.DEPOID, 0
FROM TBLSATFATIADEHAREKET H
LEFT JOIN TBLBIRIMLEREX B ON B.KARTNO = H.BIRIMID
LEFT JOIN TBLSATFATIADEBASLIK M ON M.KARTNO = H.FATURAID
WHERE M.DELETED = 0 AND H.STOKID = :K
UNION ALL
SELECT H.STOKID, 5, M.CARIID, 0, COALESCE(B.CARPAN, 1) * COALESCE(H.MIKTARI, 0), 0, H.DEPOID
FROM TBLALFATIADEHAREKET H
LEFT JOIN TBLBIRIMLEREX B ON B.KARTNO = H.BIRIMID
LEFT JOIN TBLALFATIADEBASLIK M ON M.KARTNO = H.FATURAID
WHERE M.DELETED = 0 AND H.STOKID = :K
UNION ALL
SELECT H.STOKID, 157, M.CARIID, 0, COALESCE(B.CARPAN, 1) * COALESCE(H.MIKTARI, 0), 0, H.DEPOID
FROM TBLSATIRSHAREKET H
LEFT JOIN TBLBIRIMLEREX B ON B.KARTNO = H.BIRIMID
LEFT JOIN TBLSATIRSBASLIK M ON M.KARTNO = H.FATURAID
WHERE COALESCE(M.DELETED, 0) = 0 AND COALESCE(M.FATURALASTI, 0) = 0 AND H.STOKID = :K
UNION ALL
SELECT H.STOKID, 158, M.CARIID, COALESCE(B.CARPAN, 1) * COALESCE(H.MIKTARI, 0), 0, H.DEPOID, 0
FROM TBLALIRSHAREKET H
LEFT JOIN TBLBIRIMLEREX B ON B.KARTNO = H.BIRIMID
LEFT JOIN TBLALIRSBASLIK M ON M.KARTNO = H.FATURAID
WHERE COALESCE(M.DELETED, 0) = 0 AND COALESCE(M.FATURALASTI, 0) = 0 AND H.STOKID = :K
UNION ALL
SELECT H.STOKID, 242, M.CARIID, COALESCE(B.CARPAN, 1) * COALESCE(H.MIKTARI, 0), 0, H.DEPOID, 0
FROM TBLSATIRSIADEHAREKET H
LEFT JOIN TBLBIRIMLEREX B ON B.KARTNO = H.BIRIMID
LEFT JOIN TBLSATIRSIADEBASLIK M ON M.KARTNO = H.FATURAID
WHERE COALESCE(M.DELETED, 0) = 0 AND COALESCE(M.FATURALASTI, 0) = 0 AND H.STOKID = :K
UNION ALL
SELECT H.STOKID, 243, M.CARIID, 0, COALESCE(B.CARPAN, 1) * COALESCE(H.MIKTARI, 0), 0, H.DEPOID
FROM TBLALIRSIADEHAREKET H
LEFT JOIN TBLBIRIMLEREX B ON B.KARTNO = H.BIRIMID
LEFT JOIN TBLALIRSIADEBASLIK M ON M.KARTNO = H.FATURAID
WHERE COALESCE(M.DELETED, 0) = 0 AND COALESCE(M.FATURALASTI, 0) = 0 AND H.STOKID = :K
UNION ALL
SELECT H.STOKID, 10, M.CARIID, 0, COALESCE(B.CARPAN, 1) * COALESCE(H.MIKTARI, 0), M.GIRDEPOID, M.DEPOID
FROM TBLDEPOHAREKETHAREKET H
LEFT JOIN TBLBIRIMLEREX B ON B.KARTNO = H.BIRIMID
LEFT JOIN TBLDEPOHAREKETBASLIK M ON M.KARTNO = H.FATURAID
WHERE M.DELETED = 0 AND H.STOKID = :K
UNION ALL
SELECT H.STOKID, 10, M.CARIID, COALESCE(B.CARPAN, 1) * COALESCE(H.MIKTARI, 0), 0, M.DEPOID, M.GIRDEPOID
FROM TBLDEPOHAREKETHAREKET H
LEFT JOIN TBLBIRIMLEREX B ON B.KARTNO = H.BIRIMID
LEFT JOIN TBLDEPOHAREKETBASLIK M ON M.KARTNO = H.FATURAID
WHERE M.DELETED = 0 AND H.STOKID = :K
UNION ALL
SELECT B.STOKID, -2, -4,
  CASE WHEN H.MIKTAR > 0 THEN COALESCE(B.CARPAN, 1) * H.MIKTAR ELSE 0 END,
  CASE WHEN H.MIKTAR > 0 THEN 0 ELSE COALESCE(B.CARPAN, 1) * -COALESCE(H.MIKTAR, 0) END,
  H.DEPOID, 0
FROM TBLSAYIM H
LEFT JOIN TBLBIRIMLEREX B ON B.KARTNO = H.BIRIMID
LEFT JOIN TBLSTOKLAR S ON S.KARTNO = B.STOKID
WHERE B.STOKID = :K
UNION ALL
SELECT H.STOKID, 241, T.ID,
  CASE WHEN T.GIRIS = 1 THEN COALESCE(B.CARPAN, 1) * COALESCE(H.MIKTARI, 0) ELSE 0 END, CASE WHEN T.GIRIS = 1 THEN 0 ELSE COALESCE(B.CARPAN, 1) * COALESCE(H.MIKTARI, 0) END, M.DEPOID, -1
FROM TBLSTOKHAREKETHAREKET H
LEFT JOIN TBLBIRIMLEREX B ON B.KARTNO = H.BIRIMID
LEFT JOIN TBLSTOKHAREKETBASLIK M ON M.KARTNO = H.FATURAID
LEFT JOIN TBLSTOKHAREKETTANIMLAR T ON T.ID = M.ISLEMTIPI
WHERE M.DELETED = 0 AND H.STOKID = :K)SQL";

} // namespace

// Wraps the movement union in one aggregate, with K bound as the procedure's parameter in each
// branch. Quantities arrive in base units: a sales invoice line of 3 in a unit with CARPAN 12 adds
// 36 to CIKAN. A depot transfer appears in two branches, once going out and once coming in, so it
// raises both sums and leaves their difference alone. The aggregate has no GROUP BY, so an item
// without movements still returns one row, with both sums NULL.
QString StokMiktarlari()
{
    // SUM(GIREN), SUM(CIKAN) of STOKDURUMU for one item: its casts, and its outer joins, which repeat a row
    // for every customer or depot card of the same number.
    return QStringLiteral("CREATE OR ALTER PROCEDURE STOKMIKTARLARI(K INTEGER)\r\nRETURNS (GIREN NUMERIC(18, 4), "
                          "CIKAN NUMERIC(18, 4))\r\nAS\r\nBEGIN\r\n  SELECT SUM(CAST(U.GIREN AS DECIMAL(18, 4))), "
                          "SUM(CAST(U.CIKAN AS DECIMAL(18, 4)))\r\n  FROM (\r\n")
        + QString::fromUtf8(kStokMiktarlari)
        + QStringLiteral(
            ") U\r\n  LEFT OUTER JOIN TBLCARI C ON C.KARTNO = U.CARIID\r\n  LEFT OUTER JOIN TBLDEPOLAR D ON "
            "D.KARTNO = CASE WHEN U.ISLEMTIPI IN (2, 5, 53, 55, 10, 145, 157, 172, 174, 237, 238, 239, 240) "
            "THEN U.CIKISDEPO ELSE U.GIRISDEPO END\r\n  INTO :GIREN, :CIKAN;\r\n  SUSPEND;\r\nEND");
}

QString StokToplamHesapla()
{
    // The parameter list and the IN list come from the same loop, so they cannot drift apart when
    // kStokToplamKeys changes. A call has to supply all the parameters, with NULL for the unused
    // ones: KARTNO IN (5, NULL) selects item 5 alone. DISTINCT has each item summed once however
    // often its number is given. For an item without movements the UPDATE stores NULL in GIREN and
    // CIKAN.
    QStringList params;
    QStringList keys;
    for (int i = 1; i <= kStokToplamKeys; ++i) {
        params << QStringLiteral("KARTNO%1 INTEGER").arg(i);
        keys << QStringLiteral(":KARTNO%1").arg(i);
    }
    return QStringLiteral("CREATE OR ALTER PROCEDURE STOKTOPLAMHESAPLA(") + params.join(QStringLiteral(", "))
        + QStringLiteral(")\r\nAS\r\nDECLARE VARIABLE K INTEGER;\r\nDECLARE VARIABLE G NUMERIC(18, 4);\r\n"
                         "DECLARE VARIABLE C NUMERIC(18, 4);\r\nBEGIN\r\n  FOR SELECT DISTINCT KARTNO FROM TBLSTOKLAR "
                         "WHERE KARTNO IN (")
        + keys.join(QStringLiteral(", "))
        + QStringLiteral(") INTO :K DO\r\n  BEGIN\r\n    SELECT GIREN, CIKAN FROM STOKMIKTARLARI(:K) INTO :G, :C;\r\n"
                         "    UPDATE TBLSTOKLAR SET GIREN = :G, CIKAN = :C WHERE KARTNO = :K;\r\n  END\r\nEND");
}

QString CariToplamHesapla()
{
    // The parameter shares its name with the column, so the colon decides which is meant: in
    // KARTNO = :KARTNO the left side is the column and the right side the argument. Without it the
    // condition would compare the column with itself and match every customer that has a number. A
    // customer with no rows in CARIDOKUM gets NULL balances, since SUM over nothing is NULL.
    return QStringLiteral(R"SQL(CREATE OR ALTER PROCEDURE CARITOPLAMHESAPLA(KARTNO INTEGER)
AS
BEGIN
  UPDATE TBLCARI SET  BAKIYE = (SELECT SUM(CARIBORC - CARIALACAK) FROM CARIDOKUM WHERE CARIID = TBLCARI.KARTNO),  TLBAKIYE = (SELECT SUM(TLBORC - TLALACAK) FROM CARIDOKUM WHERE CARIID = TBLCARI.KARTNO) WHERE KARTNO = :KARTNO;
END)SQL");
}

QString CariBakiyeHesapla()
{
    // Subtracts two separate sums, where CARITOPLAMHESAPLA sums the differences row by row. The
    // two agree as long as neither side of a row is NULL. For rows (100, NULL) and (50, 20) this
    // form gives 150 - 20 = 130, the other 30, because a NULL difference drops the whole row.
    return QStringLiteral(R"SQL(CREATE OR ALTER PROCEDURE CARIBAKIYEHESAPLA(KARTNO INTEGER)
AS
BEGIN
  UPDATE TBLCARI SET BAKIYE = (Select SUM(CARIBORC) - SUM(CARIALACAK) From CARIDOKUM WHERE CARIID = :KARTNO), TLBAKIYE= (Select SUM(TLBORC) - SUM(TLALACAK) From CARIDOKUM WHERE CARIID = :KARTNO) WHERE KARTNO = :KARTNO;
END)SQL");
}

QStringList Totals()
{
    return { StokMiktarlari(), StokToplamHesapla(), CariToplamHesapla(), CariBakiyeHesapla() };
}

QStringList TotalsNames()
{
    // Entry i has to name the procedure that entry i of Totals() creates; otherwise EnsureTotals
    // would test for one procedure and create another. Upper case is needed because the engine
    // stores unquoted names that way and the comparison is case-sensitive.
    return { QStringLiteral("STOKMIKTARLARI"), QStringLiteral("STOKTOPLAMHESAPLA"), QStringLiteral("CARITOPLAMHESAPLA"),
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
        // All names found means no further query. Existing procedures are not compared with the
        // texts here, so a changed definition does not reach a database that already has the
        // procedure by this route.
        if (count(TotalsCountSQL()) == names.size())
            return;
    } catch (const std::exception&) {
        // When even the count fails, creating would hardly fare better, so the start goes on
        // without the procedures.
        return;
    }
    const QStringList texts = Totals();
    for (int i = 0; i < names.size(); ++i) {
        // Guarded per procedure, so one that cannot be created does not keep the later ones from
        // being tried. Only std::exception is caught; anything else a callback throws leaves the
        // function.
        try {
            // Asked again for each name because CREATE OR ALTER would replace a procedure that is
            // already there.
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
