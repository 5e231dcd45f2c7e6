/*
 * Supplies the text of a Firebird procedure that returns one row of sales, profit and cash-desk
 * totals for a depot, a member of staff, a cash desk and a period. Repeated SQL pieces are kept as
 * strings and put into the numbered places of one template; executing the statement is left to the
 * caller.
 */
#include "setup/StoredProcedures.h"

namespace setup {

// The price subquery refers to H.STOKID, so it works only inside a query where H is the sold line.
// It takes the newest purchase not marked deleted, without regard to the report period, and gives
// 0 when there is none.
QString faaliyetProcedure()
{
    // The last purchase price of a sold item, used where a line carries no cost of its own.
    const QString lastPurchasePrice
        = QStringLiteral("COALESCE((SELECT FIRST 1 AFH.FIYATI FROM TBLALFATHAREKET AFH\n"
                         "      LEFT JOIN TBLALFATBASLIK AFB ON AFB.KARTNO = AFH.FATURAID\n"
                         "      WHERE COALESCE(AFB.DELETED, 0) = 0 AND AFH.STOKID = H.STOKID\n"
                         "      ORDER BY AFB.TARIH DESC), 0)");
    // Kept apart from the WHERE piece so that the ALISKAR query can put its join on TBLBIRIMLEREX
    // between the two.
    const QString soldLines = QStringLiteral("  FROM TBLSATFATHAREKET H\n"
                                             "  LEFT JOIN TBLSATFATBASLIK B ON B.KARTNO = H.FATURAID\n"
                                             "  LEFT JOIN TBLSTOKLAR S ON S.KARTNO = H.STOKID\n");
    // BETWEEN includes both TARIH1 and TARIH2. The depot and staff conditions also drop lines
    // without a header.
    const QString soldLinesWhere
        = QStringLiteral("  WHERE COALESCE(B.DELETED, 0) = 0 AND B.DEPOID = :DEPOID AND B.PERSONELID = :PERSONELID\n"
                         "    AND B.TARIH BETWEEN :TARIH1 AND :TARIH2\n");

    // A cash-desk entry signed as money into the desk: an entry of an expense kind (TIP 1) takes its
    // amount out; an entry without a kind, as a shop without kinds wrote them, goes by its sign.
    const QString kasaHareketi = QStringLiteral("(CASE WHEN I.TIP = 1 THEN -H.TUTAR ELSE H.TUTAR END)");

    // All four pieces go in with a single arg call, which fills repeated places and does not
    // search the inserted text again. For KAR, 3 pieces sold at 10 with no MALIYET and a last
    // purchase price of 7 give 3 * (10 - 7) = 9. For HARCAMA, a TIP 1 entry of 50 is signed -50
    // and adds 50, while an entry without a kind counts only if negative. A sum without matching
    // rows is NULL, not 0. SUSPEND hands out the single row.
    return QStringLiteral(
        "CREATE OR ALTER PROCEDURE FAALIYET (\n"
        "  TARIH1 TIMESTAMP, TARIH2 TIMESTAMP, DEPOID INTEGER, PERSONELID INTEGER, KASAID INTEGER)\n"
        "RETURNS (\n"
        "  DEPO VARCHAR(64), PERSONEL VARCHAR(64), KASA VARCHAR(64),\n"
        "  PESINSATIS DECIMAL(18, 4), CARISATIS DECIMAL(18, 4), IADE DECIMAL(18, 4),\n"
        "  NAKIT DECIMAL(18, 4), VISA DECIMAL(18, 4), KAR DECIMAL(18, 4),\n"
        "  ALISKAR DECIMAL(18, 4), HARCAMA DECIMAL(18, 4))\n"
        "AS\n"
        "BEGIN\n"
        "  SELECT ACIKLAMA FROM TBLDEPOLAR WHERE KARTNO = :DEPOID INTO :DEPO;\n"
        "  SELECT ACIKLAMA FROM TBLKASALAR WHERE ID = :KASAID INTO :KASA;\n"
        "  SELECT AD || ' ' || SOYAD FROM TBLPERSONEL WHERE KARTNO = :PERSONELID INTO :PERSONEL;\n"
        "  SELECT SUM(TUTARI) FROM TBLSATFATBASLIK\n"
        "    WHERE COALESCE(DELETED, 0) = 0 AND CARIID < 1 AND DEPOID = :DEPOID AND PERSONELID = :PERSONELID\n"
        "      AND TARIH BETWEEN :TARIH1 AND :TARIH2\n"
        "    INTO :PESINSATIS;\n"
        "  SELECT SUM(TUTARI) FROM TBLSATFATBASLIK\n"
        "    WHERE COALESCE(DELETED, 0) = 0 AND CARIID > 0 AND DEPOID = :DEPOID AND PERSONELID = :PERSONELID\n"
        "      AND TARIH BETWEEN :TARIH1 AND :TARIH2\n"
        "    INTO :CARISATIS;\n"
        "  SELECT SUM(H.MIKTARI * (H.FIYATI - IIF(COALESCE(H.MALIYET, 0) <> 0, H.MALIYET, %1)))\n"
        "%2%3"
        "    INTO :KAR;\n"
        "  SELECT SUM(H.MIKTARI * (H.FIYATI - IIF(COALESCE(BX.ALISFIYATI1, 0) <> 0, BX.ALISFIYATI1, %1)))\n"
        "%2"
        "  LEFT JOIN TBLBIRIMLEREX BX ON BX.KARTNO = H.BIRIMID\n"
        "%3"
        "    INTO :ALISKAR;\n"
        "  SELECT SUM(TUTARI) FROM TBLSATFATIADEBASLIK\n"
        "    WHERE COALESCE(DELETED, 0) = 0 AND CARIID < 1 AND DEPOID = :DEPOID AND PERSONELID = :PERSONELID\n"
        "      AND TARIH BETWEEN :TARIH1 AND :TARIH2\n"
        "    INTO :IADE;\n"
        "  SELECT SUM(D.TUTAR) FROM TBLCARIGIRISDETAY D\n"
        "    LEFT JOIN TBLCARIGIRIS B ON D.BASLIKID = B.KARTNO\n"
        "    WHERE B.KASA = :KASAID AND B.PERSONELID = :PERSONELID AND COALESCE(B.DELETED, 0) = 0\n"
        "      AND D.ISLEM = 0 AND B.TARIH BETWEEN :TARIH1 AND :TARIH2\n"
        "    INTO :NAKIT;\n"
        "  SELECT SUM(D.TUTAR) FROM TBLCARIGIRISDETAY D\n"
        "    LEFT JOIN TBLCARIGIRIS B ON D.BASLIKID = B.KARTNO\n"
        "    WHERE B.KASA = :KASAID AND B.PERSONELID = :PERSONELID AND COALESCE(B.DELETED, 0) = 0\n"
        "      AND D.ISLEM = 3 AND B.TARIH BETWEEN :TARIH1 AND :TARIH2\n"
        "    INTO :VISA;\n"
        "  SELECT SUM(-%4) FROM TBLKASAHAREKET H\n"
        "    LEFT JOIN TBLKASAISLEMLER I ON H.ISLEM = I.ID\n"
        "    WHERE H.KASA = :KASAID AND %4 < 0 AND H.TARIH BETWEEN :TARIH1 AND :TARIH2\n"
        "    INTO :HARCAMA;\n"
        "  SUSPEND;\n"
        "END")
        .arg(lastPurchasePrice, soldLines, soldLinesWhere, kasaHareketi);
}

} // namespace setup
