DECLARE @EC INT = 0 BEGIN TRANSACTION
BEGIN TRY
SET NOEXEC OFF
Set DateFormat DMY
Declare @BelgeNo nVarChar(32), @BNS nVarChar(64), @KartNo Int, @Kasa Int, @Aciklama varchar(64),
@Tarih DateTime, @Tutar decimal(18,8), @PersonelID Int, @CariID Integer, @PN Integer,
@PortfoyNo nVarChar(32), @KayitTarihi DateTime, @Banka Integer

SET @BelgeNo = 'B0000001'
Set @KartNo = 1

Set @Aciklama = 'KVR TERVO'
Set @PersonelID = 5
Set @CariID = -1
Set @Tarih = '17.12.2026'
Set @Tutar = 51.5000
Set @Kasa = 3
Set @KayitTarihi = '17.12.2026 10:20:30'
INSERT INTO TBLCARIGIRIS(
  KARTNO, KASA, ACIKLAMA, BELGENO, TARIH, CARIID, PERSONELID, DOVIZID,
  KUR, TUTARI, CARIDOVIZTUTARI, OZELKOD1, OZELKOD2, OZELKOD3,
  OZELKOD4, OZELKOD5, KAYITTARIHI, DELETED, YIL, AY, ENTEGRE)
SELECT 
  @KartNo, @Kasa, @Aciklama, @BelgeNo, @Tarih, @CariID, @PersonelID, 0,
  1, @Tutar, @Tutar, 'KVR TERVO', '', '',
  '', '', @KayitTarihi, 0, YEAR(@Tarih), MONTH(@Tarih), 0

INSERT INTO TBLCARIGIRISDETAY(
  BASLIKID, ISLEM, PORTFOYNO, ACIKLAMA, VADE, TUTAR, DOVIZID, KUR, SIRANO, PRIM)
SELECT 
  @KartNo, 0, '', '', '17.12.2026', 51.5000, 0, 1, 1, 0

UPDATE TBLCARI SET BAKIYE = (Select SUM(CARIBORC) - SUM(CARIALACAK) From CARIDOKUM WHERE CARIID = @CariID), TLBAKIYE= (Select SUM(TLBORC) - SUM(TLALACAK) From CARIDOKUM WHERE CARIID = @CariID)  WHERE KARTNO = @CariID
COMMIT TRAN
END TRY
BEGIN CATCH
ROLLBACK TRAN
DECLARE @Message varchar(MAX) = ERROR_MESSAGE(), @Severity int = ERROR_SEVERITY(), @State smallint = ERROR_STATE()
RAISERROR(@Message, @Severity, @State)
END CATCH