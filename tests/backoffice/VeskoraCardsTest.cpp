/*
 * Checks the texts that create item and customer cards, change prices, log deletions and reprice a
 * sale table. Each test builds its own fixture, calls the data module and compares what the
 * recorder saw as executed, so no state passes between tests. The recorder can also be told to
 * fail on part of a statement, which shows that database errors come out as vz::Error.
 */
#include "VeskoraTestSupport.h"

#include "data/Error.h"

#include <gtest/gtest.h>

namespace {

// Card inserts and price updates are expected inside the batch wrapper; the deletion log and the
// repricing text are compared bare.
QString wrapped(const QString& sql)
{
    return vz::WrapMSSQLBatch(sql);
}

// A card with quotes and Turkish letters in its name. FKod2 to FKod4 stay unset, so the insert has
// to show them as empty texts between K1 and K5.
vz::TStokKart sampleStok()
{
    vz::TStokKart c;
    c.FStokKodu = "ST-1";
    c.FCinsi = "Çay 'Rize'";
    c.FBirimAdi = "ADET";
    c.FBarkod = "8690000000017";
    c.FGrup = "TERVO";
    c.FAltGrup = "İÇECEK";
    c.FKod1 = "K1";
    c.FKod5 = "K5";
    c.FSatisFiyati = 12.5;
    c.FKDV = 18;
    c.FKDVDahil = true;
    return c;
}

} // namespace

TEST(VeskoraCards, NewItemIsOneBatchWithItsUnit)
{
    VeskoraFixture f;
    f.dm->addNewStok(sampleStok());
    // Both key numbers are drawn before the inserts because the rows point at each other: the item
    // stores @BK as ANABIRIM and the unit stores @SK as STOKID. The variables live only within one
    // batch, so splitting it would break the link. FGrup lands in ETKENMADDE and FAltGrup in
    // GRUPADI.
    const QString expected
        = "Declare @SK Int, @BK Int\r\n"
          "Set @SK = COALESCE((Select MAX(KARTNO) FROM TBLSTOKLAR), 0) + 1\r\n"
          "Set @BK = COALESCE((Select MAX(KARTNO) FROM TBLBIRIMLEREX), 0) + 1\r\n"
          "INSERT INTO TBLSTOKLAR(CINSI, STOKKODU, KOD1, KOD2, KOD3, KOD4, KOD5, KDV, KDVDAHIL, ANABIRIM, KARTNO, "
          "ALTSEVIYE, USTSEVIYE, GIREN, CIKAN, ISTIHBARAT, KAYITTARIHI, DELETED, RESIM, STOKTIPI, SATF1DTARIH, "
          "SATF2DTARIH, SATF3DTARIH, SATF4DTARIH, ETKENMADDE, TEDARIKCI, MALIYET, GRUPADI, ISLEMUYARISI, "
          "UYARIACIKLAMA, KDVGRUBU) SELECT CONVERT(NVARCHAR(100), 'Çay ''Rize'''), 'ST-1', 'K1', '', '', '', 'K5', 18, "
          "1, @BK, @SK, 0, 0, 0, 0, NULL, GETDATE(), 0, NULL, 0, GETDATE(), GETDATE(), GETDATE(), GETDATE(), 'TERVO', "
          "0, 0, 'İÇECEK', '', '', 0\r\n"
          "INSERT INTO TBLBIRIMLEREX(KARTNO, STOKID, KAYITTARIHI, BARKOD, BIRIMADI, CARPAN, EN, BOY, YUKSEKLIK, "
          "SATISFIYATI1, SATISFIYATI2, SATISFIYATI3, SATISFIYATIPB1, SATISFIYATIPB2, SATISFIYATIPB3, ALISFIYATI1, "
          "ALISFIYATI2, ALISFIYATI3, ALISFIYATI4, ALISFIYATIPB1, ALISFIYATIPB2, ALISFIYATIPB3, ALISFIYATIPB4) SELECT "
          "@BK, @SK, GETDATE(), '8690000000017', 'ADET', 1, 0, 0, 0, 12.5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0";
    EXPECT_EQ(f.rec->executed(), QStringList({ wrapped(expected) }));
}

TEST(VeskoraCards, NewItemTextsAreCutToTheirColumns)
{
    VeskoraFixture f;
    vz::TStokKart c = sampleStok();
    // Each text is longer than its limit: name 100, barcode 40, item code 50, unit 16, group 50,
    // subgroup 32 and code fields 64 characters.
    c.FCinsi = QString(150, 'A');
    c.FBarkod = QString(50, '1');
    c.FStokKodu = QString(60, 'S');
    c.FBirimAdi = QString(20, 'B');
    c.FGrup = QString(60, 'G');
    c.FAltGrup = QString(40, 'H');
    c.FKod3 = QString(70, 'K');
    // A large price with three decimals must arrive digit for digit, neither rounded nor in
    // exponent form.
    c.FSatisFiyati = 1234567.125;
    c.FKDVDahil = false;
    f.dm->addNewStok(c);
    // value(0) gives an empty text when nothing was executed, so the checks below fail instead of
    // reading past the list.
    const QString sent = f.rec->executed().value(0);
    EXPECT_TRUE(sent.contains("CONVERT(NVARCHAR(100), '" + QString(100, 'A') + "')"));
    EXPECT_TRUE(sent.contains("'" + QString(50, 'S') + "'"));
    // Together with the line above, this shows the cut falls at exactly 50 characters.
    EXPECT_FALSE(sent.contains(QString(51, 'S')));
    EXPECT_TRUE(sent.contains("'" + QString(40, '1') + "', '" + QString(16, 'B') + "', 1, 0, 0, 0, 1234567.125, "));
    EXPECT_TRUE(sent.contains("'" + QString(64, 'K') + "'"));
    EXPECT_FALSE(sent.contains(QString(65, 'K')));
    EXPECT_TRUE(sent.contains("GETDATE(), '" + QString(50, 'G') + "', 0, 0, '" + QString(32, 'H') + "', '', '', 0"));
    // The 0 after the rate 18 is FKDVDahil set to false; the keys follow it directly.
    EXPECT_TRUE(sent.contains(", 18, 0, @BK, @SK,"));
}

TEST(VeskoraCards, NewCustomerKeyAndColumns)
{
    VeskoraFixture f;
    vz::TCariKart c;
    c.FFirmaKodu = "M-1";
    c.FFirmaAdi = "Ayşe O'Neil";
    c.FFirmaUnvani = QString(300, 'U'); // customer texts are not cut
    c.FVergiDairesi = "Kadıköy";
    c.FVergiNosu = "123";
    c.FTelefon = "0216";
    // The line break belongs to the address and must stay inside the SQL literal unchanged.
    c.FAdres = "Adres\r\nSatır 2";
    c.FIlce = "Moda";
    c.FSehir = "İstanbul";
    c.FKod1 = "A";
    c.FKod2 = "B";
    // The flag only chooses how the key is drawn. Without it the key counts up from the highest;
    // with it the key counts down below zero, so a lowest key of -3 gives -4 and no negative key
    // gives -1.
    f.dm->addNewCari(c, false);
    f.dm->addNewCari(c, true);
    // The text stops just before the KARTNO value, the one place where the two inserts differ.
    const QString head
        = "INSERT INTO TBLCARI(KAYITTARIHI, DELETED, BAKIYE, TLBAKIYE, SATISYAPILMASIN, KARTNO, DOVIZID, "
          "FIRMAKODU, FIRMAADI, FIRMAUNVANI, YETKILI, FIRMATIPI, VERGIDAIRESI, VERGINO, KOD1, KOD2, "
          "KOD3, KOD4, KOD5, URL, TELEFON1, TELEFON2, ADRES, RISKLIMITI, SATISISKONTO, ALISISKONTO, "
          "FIYATGRUBU, VADEFARKI, OPSIYONGUN, SEHIR, ILCE, GRUPADI) VALUES(GETDATE(), 0, 0, 0, 0, ";
    // Fields the card leaves unset are written as empty texts, while FIRMATIPI 2 and FIYATGRUBU 1
    // are fixed values of the insert.
    const QString tail = ", 0, 'M-1', 'Ayşe O''Neil', '" + QString(300, 'U')
        + "', '', 2, 'Kadıköy', '123', 'A', 'B', '', '', '', '', '0216', '', 'Adres\r\nSatır 2', 0, '', '', 1, 0, 0, "
          "'İstanbul', 'Moda', '')";
    EXPECT_EQ(f.rec->executed(),
        QStringList({ wrapped(head + "COALESCE((SELECT MAX(KARTNO) + 1 FROM TBLCARI), 1)" + tail),
            wrapped(head + "COALESCE((SELECT MIN(KARTNO) - 1 FROM TBLCARI WHERE KARTNO < 0), -1)" + tail) }));
}

TEST(VeskoraCards, PriceChangeAndDeletionLog)
{
    VeskoraFixture f;
    // The price group picks the column to update: group 2 writes SATISFIYATI2 and leaves the other
    // prices alone.
    f.dm->FFiyatGrubu = 2;
    EXPECT_TRUE(f.dm->changeBirimFiyat(77, 12.5));
    // The group the price check shows: 0 (never set) is group 1, beyond 4 is group 4.
    f.dm->FFiyatGrubu = 0;
    EXPECT_TRUE(f.dm->changeBirimFiyat(79, 1));
    f.dm->FFiyatGrubu = 7;
    // Prices are sent with exactly four decimals, so 1234.56789 becomes 1234.5679 and 12.5 becomes
    // 12.5000.
    EXPECT_TRUE(f.dm->changeBirimFiyat(78, 1234.56789));
    f.dm->SaveDeleteLog(3, 1, 1234.5);
    // Logged amounts have two decimals. 0.125 is exact in binary, so the expected 0.13 fixes that
    // a half rounds up and not to the even digit.
    f.dm->SaveDeleteLog(4, 0, 0.125);
    EXPECT_EQ(f.rec->executed(),
        QStringList({ wrapped("UPDATE TBLBIRIMLEREX SET SATISFIYATI2 = 12.5000 WHERE KARTNO = 77"),
            wrapped("UPDATE TBLBIRIMLEREX SET SATISFIYATI1 = 1.0000 WHERE KARTNO = 79"),
            wrapped("UPDATE TBLBIRIMLEREX SET SATISFIYATI4 = 1234.5679 WHERE KARTNO = 78"),
            "INSERT INTO TBLDELETELOG(TARIH, PERSONEL, TIP, TUTAR) VALUES(GETDATE(), 3,1,1234.50)",
            "INSERT INTO TBLDELETELOG(TARIH, PERSONEL, TIP, TUTAR) VALUES(GETDATE(), 4,0,0.13)" }));
}

TEST(VeskoraCards, ErrorsReachTheCaller)
{
    VeskoraFixture f;
    // failExec holds a piece of text, and a write containing it fails. It is set again before each
    // call to aim at that call's table.
    f.rec->failExec = "TBLSTOKLAR";
    EXPECT_THROW(f.dm->addNewStok(sampleStok()), vz::Error);
    f.rec->failExec = "TBLDELETELOG";
    EXPECT_THROW(f.dm->SaveDeleteLog(1, 0, 1), vz::Error);
    f.rec->failExec = "#TERVOTABLE";
    EXPECT_THROW(f.dm->VEVIRUZEREruvaDezozoda("#TERVOTABLE", 2), vz::Error);
}

TEST(VeskoraCards, CardPriceSwitchRepricesLinesWhoseUnitExists)
{
    VeskoraFixture f;
    f.dm->VEVIRUZEREruvaDezozoda("#TERVOTABLE", 3);
    // Without this condition a line whose unit is gone would get NULL as its price from the
    // subselect; with it the line keeps its old values.
    const QString exists = " WHERE EXISTS(SELECT 1 FROM TBLBIRIMLEREX U WHERE U.KARTNO = [#TERVOTABLE].BIRIMID)";
    // The order matters, since each update reads columns set by the one before: net price, gross
    // price, line totals, tax. With 18 percent on both item and line, a tax-inclusive 12.5 becomes
    // 10.5932 net and 12.5000 gross; quantity 2 gives 21.1864, 25.0000 and a tax of 3.8136. The
    // divisor 100.000 keeps the division decimal.
    EXPECT_EQ(f.rec->executed(),
        QStringList({ "UPDATE #TERVOTABLE SET FIYATI = ( SELECT ROUND(CASE WHEN COALESCE(S.KDVDAHIL, 0) = 0 THEN "
                      "B.SATISFIYATI3 ELSE B.SATISFIYATI3 / ((100 + S.KDV) / 100.000) END, 4) FROM TBLBIRIMLEREX B "
                      "LEFT JOIN TBLSTOKLAR S ON S.KARTNO = B.STOKID WHERE B.KARTNO = [#TERVOTABLE].BIRIMID)"
            + exists + " UPDATE #TERVOTABLE SET KDVDAHILFIYATI = ROUND(FIYATI * ((100 + KDV) / 100.000), 4) " + exists
            + " UPDATE #TERVOTABLE SET TUTARI = MIKTARI * FIYATI, KDVDAHILTUTARI = MIKTARI * KDVDAHILFIYATI " + exists
            + " UPDATE #TERVOTABLE SET KDVTUTARI = KDVDAHILTUTARI - TUTARI" + exists }));

    // The table name is put into the text unquoted, so blanks, semicolons, three leading signs, an
    // empty name and a lone # are refused.
    for (const char* bad : { "#TERVO TABLE", "#TERVOTABLE;DROP TABLE TBLCARI", "###X", "", "#" })
        EXPECT_THROW(f.dm->VEVIRUZEREruvaDezozoda(bad, 1), vz::Error) << bad;
    // The count is still the one update from the first call, so the refused names sent nothing.
    EXPECT_EQ(f.rec->executed().size(), 1);
}
