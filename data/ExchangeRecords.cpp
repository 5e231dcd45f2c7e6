/*
 * Binary records of fixed size are described by column tables, filled from query rows and moved
 * through streams. Each layout pairs a table of offset, kind and column name with a total size,
 * and a static_assert checks the two at build time. A TRecord owns a zeroed or copied block of
 * bytes and finds a column by its name, so getters, setters and FillRecord rely on the same table.
 * The name is also the one asked of the query, which lets one loop serve different layouts. The
 * stream functions at the end move raw bytes and raise an error on a short write or a failed read.
 */
#include "data/ExchangeRecords.h"

#include "data/Error.h"
#include "data/Helpers.h"
#include "data/NumberFormat.h"
#include "data/db/Query.h"

#include <QBuffer>
#include <QFileDevice>
#include <QIODevice>

#include <cmath>
#include <cstring>
#include <iterator>

namespace vz::stream {

// ---- layouts ------------------------------------------------------------------------------------------

constexpr ColumnField kCariSubeFields[] = {
    { 0, ColumnKind::I32, "CARIID" },
    { 4, ColumnKind::I32, "ID" },
    { 8, ColumnKind::Text65, "SUBEADI" },
    { 138, ColumnKind::Text256, "ADRESI" },
};
// Offsets are in bytes and a text unit takes two: SUBEADI needs 65 * 2 = 130 bytes, from 8 to 138,
// and ADRESI 256 * 2 = 512, from 138 to 650. Two more bytes bring the size to 652, a multiple of
// four.
static_assert(columnsFit(kCariSubeFields, 652));
const RecordDef kCariSube { "TCariSubeRecord", 652, kCariSubeFields, std::size(kCariSubeFields) };

// The text begins right after the four-byte KOD and ends at 4 + 512 = 516, so this record has
// neither a gap nor a tail.
constexpr ColumnField kBayrakKodFields[] = {
    { 0, ColumnKind::I32, "KOD" },
    { 4, ColumnKind::Text256, "BIRIMADI" },
};
static_assert(columnsFit(kBayrakKodFields, 516));
const RecordDef kBayrakKod { "TBayrakKodRecord", 516, kBayrakKodFields, std::size(kBayrakKodFields) };

// Eight-byte columns sit on multiples of eight: STOKID ends at 4 but KAYITTARIHI begins at 8, and
// BIRIMADI ends at 276 but SATISFIYATI1 begins at 280. Closing such a gap would shift the columns
// behind it away from where the other side of the exchange has them.
constexpr ColumnField kBirimFields[] = {
    { 0, ColumnKind::I32, "STOKID" },
    { 8, ColumnKind::Date, "KAYITTARIHI" },
    { 16, ColumnKind::Text65, "BARKOD" },
    { 146, ColumnKind::Text65, "BIRIMADI" },
    { 280, ColumnKind::F64, "SATISFIYATI1" },
    { 288, ColumnKind::F64, "SATISFIYATI2" },
    { 296, ColumnKind::F64, "SATISFIYATI3" },
    { 304, ColumnKind::F64, "SATISFIYATI4" },
    { 312, ColumnKind::I32, "SATISFIYATIPB1" },
    { 316, ColumnKind::I32, "SATISFIYATIPB2" },
    { 320, ColumnKind::I32, "SATISFIYATIPB3" },
    { 324, ColumnKind::I32, "SATISFIYATIPB4" },
    { 328, ColumnKind::F64, "ALISFIYATI1" },
    { 336, ColumnKind::F64, "ALISFIYATI2" },
    { 344, ColumnKind::F64, "ALISFIYATI3" },
    { 352, ColumnKind::F64, "ALISFIYATI4" },
    { 360, ColumnKind::I32, "ALISFIYATIPB1" },
    { 364, ColumnKind::I32, "ALISFIYATIPB2" },
    { 368, ColumnKind::I32, "ALISFIYATIPB3" },
    { 372, ColumnKind::I32, "ALISFIYATIPB4" },
    { 376, ColumnKind::F64, "CARPAN" },
    { 384, ColumnKind::I32, "KARTNO" },
    { 392, ColumnKind::F64, "EN" },
    { 400, ColumnKind::F64, "BOY" },
    { 408, ColumnKind::F64, "YUKSEKLIK" },
    { 416, ColumnKind::I32, "PLUNO" },
    { 424, ColumnKind::F64, "MINUMUMFIYAT" },
    { 432, ColumnKind::I32, "MINUMUMFIYATPB" },
    { 440, ColumnKind::F64, "MAXIMUMFIYAT" },
    { 448, ColumnKind::I32, "MAXIMUMFIYATPB" },
    { 452, ColumnKind::I32, "EXTERNALDBIND" },
    { 456, ColumnKind::F64, "SATISINDIRIM" },
};
static_assert(columnsFit(kBirimFields, 464));
// The spellings MINUMUMFIYAT and MINUMUMFIYATPB are lookup keys, not just labels. FillRecord asks
// the query for exactly these names, so changing them here alone makes the fill end in
// columnNotFound.
const RecordDef kBirim { "TBirimRecord", 464, kBirimFields, std::size(kBirimFields) };

// Gaps vary with the place where a text ends: FAKS ends at 3002 and RISKLIMITI waits until 3008,
// while SATISISKONTO ends at 3150 and TLBAKIYE follows at 3152. SATISISKONTO and ALISISKONTO are
// texts in this layout, so they are read with text() and not with f64().
constexpr ColumnField kCariFields[] = {
    { 0, ColumnKind::Text65, "FIRMAKODU" },
    { 130, ColumnKind::Text256, "FIRMAADI" },
    { 642, ColumnKind::Text256, "FIRMAUNVANI" },
    { 1154, ColumnKind::Text65, "YETKILI" },
    { 1284, ColumnKind::I32, "FIRMATIPI" },
    { 1288, ColumnKind::Date, "KAYITTARIHI" },
    { 1296, ColumnKind::I32, "DELETED" },
    { 1304, ColumnKind::F64, "BAKIYE" },
    { 1312, ColumnKind::Text65, "VERGIDAIRESI" },
    { 1442, ColumnKind::Text65, "VERGINO" },
    { 1572, ColumnKind::Text65, "KOD1" },
    { 1702, ColumnKind::Text65, "KOD2" },
    { 1832, ColumnKind::Text65, "KOD3" },
    { 1962, ColumnKind::Text65, "KOD4" },
    { 2092, ColumnKind::Text65, "KOD5" },
    { 2222, ColumnKind::Text65, "EMAIL" },
    { 2352, ColumnKind::Text65, "URL" },
    { 2482, ColumnKind::Text65, "TELEFON1" },
    { 2612, ColumnKind::Text65, "TELEFON2" },
    { 2742, ColumnKind::Text65, "TELEFON3" },
    { 2872, ColumnKind::Text65, "FAKS" },
    { 3008, ColumnKind::F64, "RISKLIMITI" },
    { 3016, ColumnKind::I32, "DOVIZID" },
    { 3020, ColumnKind::Text65, "SATISISKONTO" },
    { 3152, ColumnKind::F64, "TLBAKIYE" },
    { 3160, ColumnKind::F64, "VADEFARKI" },
    { 3168, ColumnKind::I32, "SATISYAPILMASIN" },
    { 3172, ColumnKind::I32, "KARTNO" },
    { 3176, ColumnKind::I32, "OPSIYONGUN" },
    { 3180, ColumnKind::Text65, "SEHIR" },
    { 3310, ColumnKind::Text65, "GRUPADI" },
    { 3440, ColumnKind::Text65, "ILCE" },
    { 3572, ColumnKind::I32, "ANAHESAP" },
    { 3576, ColumnKind::Text65, "BARKOD" },
    { 3708, ColumnKind::I32, "FIYATGRUBU" },
    { 3712, ColumnKind::Text65, "ALISISKONTO" },
    { 3842, ColumnKind::Text65, "ULKE" },
    { 3972, ColumnKind::Text65, "POSTAKODU" },
    { 4102, ColumnKind::Text65, "ADRES" },
    { 4232, ColumnKind::I32, "EFATURACARI" },
};
// EFATURACARI ends at 4236. The four bytes up to 4240 make the size a multiple of eight, which
// keeps the doubles aligned when records lie one behind the other.
static_assert(columnsFit(kCariFields, 4240));
const RecordDef kCari { "TCariRecord", 4240, kCariFields, std::size(kCariFields) };

// DELETED ends at 1028 before the date at 1032, and KARTNO ends at 1044 before the record's end at
// 1048. No column covers these two stretches, so FillRecord leaves them as the constructor set
// them.
constexpr ColumnField kDepoFields[] = {
    { 0, ColumnKind::Text256, "KOD" },
    { 512, ColumnKind::Text256, "ACIKLAMA" },
    { 1024, ColumnKind::I32, "DELETED" },
    { 1032, ColumnKind::Date, "KAYITTARIHI" },
    { 1040, ColumnKind::I32, "KARTNO" },
};
static_assert(columnsFit(kDepoFields, 1048));
const RecordDef kDepo { "TDepoRecord", 1048, kDepoFields, std::size(kDepoFields) };

// A 512-byte text keeps the alignment it started with, so an integer between two texts costs no
// gap: DOVIZID fills 4096 to 4100 and KOD1 starts right there. Between columns only DELETED,
// ending at 7692, leaves four spare bytes, before the date at 7696.
constexpr ColumnField kBankaFields[] = {
    { 0, ColumnKind::Text256, "BANKAKODU" },
    { 512, ColumnKind::Text256, "BANKAADI" },
    { 1024, ColumnKind::Text256, "MUDUR" },
    { 1536, ColumnKind::Text256, "MUDURCEPTEL" },
    { 2048, ColumnKind::Text256, "YETKILI" },
    { 2560, ColumnKind::Text256, "TELEFON" },
    { 3072, ColumnKind::Text256, "FAX" },
    { 3584, ColumnKind::Text256, "HESAPNO" },
    { 4096, ColumnKind::I32, "DOVIZID" },
    { 4100, ColumnKind::Text256, "KOD1" },
    { 4612, ColumnKind::Text256, "KOD2" },
    { 5124, ColumnKind::Text256, "KOD3" },
    { 5636, ColumnKind::Text256, "KOD4" },
    { 6148, ColumnKind::Text256, "KOD5" },
    { 6660, ColumnKind::I32, "KOMISYON" },
    { 6664, ColumnKind::Text256, "ADRES" },
    { 7176, ColumnKind::Text256, "SUBE" },
    { 7688, ColumnKind::I32, "DELETED" },
    { 7696, ColumnKind::Date, "KAYITTARIHI" },
    { 7704, ColumnKind::I32, "KARTNO" },
    { 7708, ColumnKind::Text256, "ISLEMUYARISI" },
    { 8220, ColumnKind::Text256, "UYARIACIKLAMA" },
    { 8732, ColumnKind::Text256, "IBANNO" },
};
static_assert(columnsFit(kBankaFields, 9248));
const RecordDef kBanka { "TBankaRecord", 9248, kBankaFields, std::size(kBankaFields) };

// STOKKODU ends at 642, six bytes short of GIREN at 648. KOD5 ends at 1326, and ANABIRIM, which
// needs only a multiple of four, already starts at 1328.
constexpr ColumnField kStokFields[] = {
    { 0, ColumnKind::Text256, "CINSI" },
    { 512, ColumnKind::Text65, "STOKKODU" },
    { 648, ColumnKind::F64, "GIREN" },
    { 656, ColumnKind::F64, "CIKAN" },
    { 664, ColumnKind::Date, "KAYITTARIHI" },
    { 672, ColumnKind::I32, "DELETED" },
    { 676, ColumnKind::Text65, "KOD1" },
    { 806, ColumnKind::Text65, "KOD2" },
    { 936, ColumnKind::Text65, "KOD3" },
    { 1066, ColumnKind::Text65, "KOD4" },
    { 1196, ColumnKind::Text65, "KOD5" },
    { 1328, ColumnKind::I32, "ANABIRIM" },
    { 1332, ColumnKind::I32, "KDV" },
    { 1336, ColumnKind::I32, "KDVDAHIL" },
    { 1340, ColumnKind::I32, "STOKTIPI" },
    { 1344, ColumnKind::I32, "KARTNO" },
    { 1352, ColumnKind::Date, "SATF1DTARIH" },
    { 1360, ColumnKind::Date, "SATF2DTARIH" },
    { 1368, ColumnKind::Date, "SATF3DTARIH" },
    { 1376, ColumnKind::Date, "SATF4DTARIH" },
    { 1384, ColumnKind::Text65, "ETKENMADDE" },
    { 1514, ColumnKind::Text65, "GRUPADI" },
    { 1644, ColumnKind::I32, "IKRAM" },
    { 1648, ColumnKind::F64, "OTVYUZDE" },
    { 1656, ColumnKind::F64, "MALIYET" },
};
static_assert(columnsFit(kStokFields, 1664));
const RecordDef kStok { "TStokRecord", 1664, kStokFields, std::size(kStokFields) };

// EARSIVBELGEBASLIK and EARSIVFATURANO are the columns ReadPersonelRecord can fill from
// BELGEBASLIK and FATURANO. Those two stand earlier in the table, and the fill runs in table
// order, so a query lacking them fails on their own names first.
constexpr ColumnField kPersonelFields[] = {
    { 0, ColumnKind::Text256, "AD" },
    { 512, ColumnKind::Text256, "SOYAD" },
    { 1024, ColumnKind::Text256, "ADRES" },
    { 1536, ColumnKind::Text256, "TELEFON1" },
    { 2048, ColumnKind::Text256, "TELEFON2" },
    { 2560, ColumnKind::Text256, "SICILNO" },
    { 3072, ColumnKind::Text256, "KIMLIKNO" },
    { 3584, ColumnKind::Text256, "UYRUGU" },
    { 4096, ColumnKind::Text256, "KANGRUBU" },
    { 4608, ColumnKind::Text256, "MESLEGI" },
    { 5120, ColumnKind::Text256, "TAHSILI" },
    { 5632, ColumnKind::Text256, "EHLIYETSINIFI" },
    { 6144, ColumnKind::Text256, "EHLIYETNO" },
    { 6656, ColumnKind::Text256, "BANKA" },
    { 7168, ColumnKind::Text256, "BANKASUBE" },
    { 7680, ColumnKind::Text256, "BANKAHESAPNO" },
    { 8192, ColumnKind::Date, "ISEGIRISTARIHI" },
    { 8200, ColumnKind::Text256, "GOREVI" },
    { 8712, ColumnKind::Text256, "SSKSICILNO" },
    { 9224, ColumnKind::Text256, "CINSIYET" },
    { 9736, ColumnKind::Text256, "MEDENIHAL" },
    { 10248, ColumnKind::I32, "COCUKSAYISI" },
    { 10256, ColumnKind::Date, "ISTENCIKISTARIHI" },
    { 10264, ColumnKind::Text256, "CIKISNEDENI" },
    { 10776, ColumnKind::Text256, "BABAADI" },
    { 11288, ColumnKind::Text256, "ANAADI" },
    { 11800, ColumnKind::Date, "DOGUMTARIHI" },
    { 11808, ColumnKind::Text256, "DOGUMYERI" },
    { 12320, ColumnKind::Text256, "NUFUSSERINO" },
    { 12832, ColumnKind::Text256, "NUFUSIL" },
    { 13344, ColumnKind::Text256, "NUFUSILCE" },
    { 13856, ColumnKind::Text256, "NUFUSMAHKOY" },
    { 14368, ColumnKind::Text256, "NUFUSCILTNO" },
    { 14880, ColumnKind::Text256, "NUFUSAILESIRANO" },
    { 15392, ColumnKind::Text256, "NUFUSSIRANO" },
    { 15904, ColumnKind::Text256, "DINI" },
    { 16416, ColumnKind::Text256, "VERYER" },
    { 16928, ColumnKind::Date, "VERTARIH" },
    { 16936, ColumnKind::Text256, "EMAIL" },
    { 17448, ColumnKind::Text256, "WEB" },
    { 17960, ColumnKind::I32, "ASKERLIKYAPTI" },
    { 17964, ColumnKind::Text256, "ILKSOYADI" },
    { 18476, ColumnKind::Text256, "ONISUNVANI" },
    { 18988, ColumnKind::Text256, "ONISADRESI" },
    { 19500, ColumnKind::Text256, "ONISTEL" },
    { 20012, ColumnKind::I32, "BOY" },
    { 20016, ColumnKind::I32, "KILO" },
    { 20024, ColumnKind::Date, "KAYITTARIHI" },
    { 20032, ColumnKind::I32, "DELETED" },
    { 20036, ColumnKind::I32, "AKTIF" },
    { 20040, ColumnKind::Text256, "KOD1" },
    { 20552, ColumnKind::Text256, "KOD2" },
    { 21064, ColumnKind::Text256, "KOD3" },
    { 21576, ColumnKind::Text256, "KOD4" },
    { 22088, ColumnKind::Text256, "KOD5" },
    { 22600, ColumnKind::Text256, "DEPARTMAN" },
    { 23112, ColumnKind::I32, "KARTNO" },
    { 23116, ColumnKind::I32, "PERSONELTIP" },
    { 23120, ColumnKind::I32, "DEPOKARTNO" },
    { 23124, ColumnKind::I32, "FIATGRUBU" },
    { 23128, ColumnKind::I32, "SILME" },
    { 23132, ColumnKind::I32, "PRINTER" },
    { 23136, ColumnKind::I32, "TURKCEPRINTER" },
    { 23140, ColumnKind::I32, "BAUDRATE" },
    { 23144, ColumnKind::Text256, "TERMINALDIZINI" },
    { 23656, ColumnKind::I32, "ISKONTOYAPAR" },
    { 23660, ColumnKind::I32, "FIATDEGISTIRIR" },
    { 23664, ColumnKind::I32, "EKSISATISYAPAR" },
    { 23668, ColumnKind::I32, "OPSIYONDEGISTIRIR" },
    { 23672, ColumnKind::I32, "ROOTAUY" },
    { 23676, ColumnKind::I32, "ROOTDISITAHSILAT" },
    { 23680, ColumnKind::I32, "ROOTDISISIPARIS" },
    { 23684, ColumnKind::I32, "RAFKONTROL" },
    { 23688, ColumnKind::Text256, "COMPORT" },
    { 24200, ColumnKind::Text256, "MUSTERISIRALAMA" },
    { 24712, ColumnKind::I32, "MUSTERIDOLDUR" },
    { 24716, ColumnKind::I32, "STOKDOLDUR" },
    { 24720, ColumnKind::I32, "ILKFATURANO" },
    { 24724, ColumnKind::I32, "ILKIRSALIYENO" },
    { 24728, ColumnKind::Text256, "UYARIACIKLAMA" },
    { 25240, ColumnKind::Text256, "ISLEMUYARISI" },
    { 25752, ColumnKind::F64, "MAAS" },
    { 25760, ColumnKind::I32, "MAASTIPI" },
    { 25764, ColumnKind::Text256, "KULLANICIADI" },
    { 26276, ColumnKind::Text256, "PASSWORD" },
    { 26788, ColumnKind::I32, "PRIMORANI" },
    { 26792, ColumnKind::I32, "KASAKARTNO" },
    { 26796, ColumnKind::I32, "IADEDEPOKARTNO" },
    { 26800, ColumnKind::I32, "DEPO" },
    { 26804, ColumnKind::I32, "ENTEGRE" },
    { 26808, ColumnKind::F64, "AILEGECIMINDIRIMI" },
    { 26816, ColumnKind::F64, "MAXISKONTO" },
    { 26824, ColumnKind::F64, "KAPASITE" },
    { 26832, ColumnKind::Text65, "BELGEBASLIK" },
    { 26962, ColumnKind::Text65, "EARSIVBELGEBASLIK" },
    { 27092, ColumnKind::I32, "FATURANO" },
    { 27096, ColumnKind::I32, "EARSIVFATURANO" },
    { 27100, ColumnKind::I32, "THSILATNO" },
    { 27104, ColumnKind::F64, "SATISLIMITI" },
    { 27112, ColumnKind::I32, "FIYATAKKKOMISYONEKLE" },
    { 27116, ColumnKind::I32, "KKKOMISYONKULLAN" },
};
// There are two gaps in this long layout: COCUKSAYISI ends at 10252 before the date at 10256, and
// KILO ends at 20020 before the date at 20024. The last integer runs from 27116 to 27120, so no
// tail is needed.
static_assert(columnsFit(kPersonelFields, 27120));
const RecordDef kPersonel { "TPersonelRecord", 27120, kPersonelFields, std::size(kPersonelFields) };

// FILTREDEGERI runs from 4 to 134, two bytes short of the multiple of eight where MAXIMUMMIKTAR
// begins.
constexpr ColumnField kUrunKisitlamaFields[] = {
    { 0, ColumnKind::I32, "FILTREALANI" },
    { 4, ColumnKind::Text65, "FILTREDEGERI" },
    { 136, ColumnKind::F64, "MAXIMUMMIKTAR" },
};
static_assert(columnsFit(kUrunKisitlamaFields, 144));
const RecordDef kUrunKisitlama { "TUrunKisitlamaRecord", 144, kUrunKisitlamaFields, std::size(kUrunKisitlamaFields) };

// ADI is the one column reachable by name. Bytes 0 to 1032 and 1544 to 1560 have none: they stay
// zero in a record filled from a query and keep the received content in one built from data. They
// still count in the size, or a reader stepping from record to record would land in the wrong
// place.
constexpr ColumnField kVisaKartFields[] = {
    { 1032, ColumnKind::Text256, "ADI" },
};
static_assert(columnsFit(kVisaKartFields, 1560));
const RecordDef kVisaKart { "TVisaKartRecord", 1560, kVisaKartFields, std::size(kVisaKartFields) };

// The first eight bytes have no column name, which puts STOKKODU at 8 and MIKTAR at 8 + 512 = 520.
constexpr ColumnField kSayimFields[] = {
    { 8, ColumnKind::Text256, "STOKKODU" },
    { 520, ColumnKind::F64, "MIKTAR" },
};
static_assert(columnsFit(kSayimFields, 528));
const RecordDef kSayim { "TSayimRecord", 528, kSayimFields, std::size(kSayimFields) };

constexpr ColumnField kTalepBaslikFields[] = {
    { 0, ColumnKind::Date, "TARIH" },
    { 8, ColumnKind::I32, "PLASIYER" },
};
// PLASIYER ends at 12, yet the size is 16, so that the date of a following record falls on a
// multiple of eight again.
static_assert(columnsFit(kTalepBaslikFields, 16));
const RecordDef kTalepBaslik { "TTalepBaslikRecord", 16, kTalepBaslikFields, std::size(kTalepBaslikFields) };

constexpr ColumnField kTalepDetayFields[] = {
    { 0, ColumnKind::I32, "STOKID" },
    { 4, ColumnKind::I32, "BIRIMID" },
    { 8, ColumnKind::F64, "MIKTAR" },
};
static_assert(columnsFit(kTalepDetayFields, 16));
const RecordDef kTalepDetay { "TTalepDetayRecord", 16, kTalepDetayFields, std::size(kTalepDetayFields) };

constexpr ColumnField kZiyaretFields[] = {
    { 0, ColumnKind::I32, "PERSONEL" },
    { 4, ColumnKind::I32, "CARIID" },
    { 8, ColumnKind::Date, "TARIH" },
    { 16, ColumnKind::Text256, "ACIKLAMA" },
};
static_assert(columnsFit(kZiyaretFields, 528));
const RecordDef kZiyaret { "TZiyaretRecord", 528, kZiyaretFields, std::size(kZiyaretFields) };

// PLASIYER and CARIID together fill the eight bytes from 8 to 16, so LONGITUDE follows without a
// gap. ADRES takes the rest, from 32 to 544.
constexpr ColumnField kGPSDataFields[] = {
    { 0, ColumnKind::Date, "TARIH" },
    { 8, ColumnKind::I32, "PLASIYER" },
    { 12, ColumnKind::I32, "CARIID" },
    { 16, ColumnKind::F64, "LONGITUDE" },
    { 24, ColumnKind::F64, "LATITUDE" },
    { 32, ColumnKind::Text256, "ADRES" },
};
static_assert(columnsFit(kGPSDataFields, 544));
const RecordDef kGPSData { "TGPSDataRecord", 544, kGPSDataFields, std::size(kGPSDataFields) };

// Four integers fill the bytes from 8 to 24. With one more or one fewer, ISLEMTUTARI would need a
// four-byte gap in front of it to stay on a multiple of eight.
constexpr ColumnField kLOGFields[] = {
    { 0, ColumnKind::Date, "TARIH" },
    { 8, ColumnKind::I32, "ISLEM" },
    { 12, ColumnKind::I32, "MODUL" },
    { 16, ColumnKind::I32, "PLASIYER" },
    { 20, ColumnKind::I32, "CARIID" },
    { 24, ColumnKind::F64, "ISLEMTUTARI" },
    { 32, ColumnKind::F64, "LONGITUDE" },
    { 40, ColumnKind::F64, "LATITUDE" },
    { 48, ColumnKind::F64, "TOPLAMMIKTAR" },
};
static_assert(columnsFit(kLOGFields, 56));
const RecordDef kLOG { "TLOGRecord", 56, kLOGFields, std::size(kLOGFields) };

// CEPTEL ends at 1154; the next multiple of eight is 1160, where CIKISTARIHI begins.
constexpr ColumnField kAracYuklemeBaslikFields[] = {
    { 0, ColumnKind::Text256, "SOFOR" },
    { 512, ColumnKind::Text256, "PLAKA" },
    { 1024, ColumnKind::Text65, "CEPTEL" },
    { 1160, ColumnKind::Date, "CIKISTARIHI" },
};
static_assert(columnsFit(kAracYuklemeBaslikFields, 1168));
const RecordDef kAracYuklemeBaslik { "TAracYuklemeBaslikRecord", 1168, kAracYuklemeBaslikFields,
    std::size(kAracYuklemeBaslikFields) };

constexpr ColumnField kAracYuklemeDetayFields[] = {
    { 0, ColumnKind::I32, "EXTERNALID" },
    { 8, ColumnKind::F64, "MIKTAR" },
};
static_assert(columnsFit(kAracYuklemeDetayFields, 16));
const RecordDef kAracYuklemeDetay { "TAracYuklemeDetayRecord", 16, kAracYuklemeDetayFields,
    std::size(kAracYuklemeDetayFields) };

// CARIID ends at 8, which is aligned already, and still TUTAR begins at 16. The eight bytes
// between them are part of the record rather than padding, so TUTAR must not be moved up.
constexpr ColumnField kGunSonuFields[] = {
    { 0, ColumnKind::I32, "BELGETIPI" },
    { 4, ColumnKind::I32, "CARIID" },
    { 16, ColumnKind::F64, "TUTAR" },
    { 24, ColumnKind::Date, "TARIH" },
};
static_assert(columnsFit(kGunSonuFields, 32));
const RecordDef kGunSonu { "TGunSonuRecord", 32, kGunSonuFields, std::size(kGunSonuFields) };

// From 4120 to 4424 the doubles come in pairs, a name and the same name with FIYAT: 19 pairs * 16
// bytes = 304. After that four-byte integers and 512-byte texts alternate without a gap up to
// 10248, so widening one column shifts those behind it.
constexpr ColumnField kMendilSiparisFields[] = {
    { 0, ColumnKind::I32, "ID" },
    { 8, ColumnKind::Date, "TARIH" },
    { 16, ColumnKind::Text256, "ISINADI" },
    { 528, ColumnKind::Date, "BASKITARIHI" },
    { 536, ColumnKind::Text256, "FIRMAADI" },
    { 1048, ColumnKind::Text256, "SIPARISDIZINI" },
    { 1560, ColumnKind::Text256, "TELEFON" },
    { 2072, ColumnKind::Text256, "GSM" },
    { 2584, ColumnKind::Text256, "GORUSULENKISI" },
    { 3096, ColumnKind::Text256, "SEVKADRESI" },
    { 3608, ColumnKind::Text256, "ODEME" },
    { 4120, ColumnKind::F64, "HIJYENIKMENDIL" },
    { 4128, ColumnKind::F64, "HIJYENIKMENDILFIYAT" },
    { 4136, ColumnKind::F64, "BEYAZSEKER" },
    { 4144, ColumnKind::F64, "BEYAZSEKERFIYAT" },
    { 4152, ColumnKind::F64, "ESMERSEKER" },
    { 4160, ColumnKind::F64, "ESMERSEKERFIYAT" },
    { 4168, ColumnKind::F64, "TATLANDIRICI" },
    { 4176, ColumnKind::F64, "TATLANDIRICIFIYAT" },
    { 4184, ColumnKind::F64, "TUZ" },
    { 4192, ColumnKind::F64, "TUZFIYAT" },
    { 4200, ColumnKind::F64, "KARABIBER" },
    { 4208, ColumnKind::F64, "KARABIBERFIYAT" },
    { 4216, ColumnKind::F64, "KURDAN" },
    { 4224, ColumnKind::F64, "KURDANFIYAT" },
    { 4232, ColumnKind::F64, "SET1" },
    { 4240, ColumnKind::F64, "SET1FIYAT" },
    { 4248, ColumnKind::F64, "SET2" },
    { 4256, ColumnKind::F64, "SET2FIYAT" },
    { 4264, ColumnKind::F64, "KIBRIT" },
    { 4272, ColumnKind::F64, "KIBRITFIYAT" },
    { 4280, ColumnKind::F64, "BALONCUBUK" },
    { 4288, ColumnKind::F64, "BALONCUBUKFIYAT" },
    { 4296, ColumnKind::F64, "KASIKKILIFI" },
    { 4304, ColumnKind::F64, "KASIKKILIFIFIYAT" },
    { 4312, ColumnKind::F64, "AMBALAJKAGIDI" },
    { 4320, ColumnKind::F64, "AMBALAJKAGIDIFIYAT" },
    { 4328, ColumnKind::F64, "KORUKLUTORBA" },
    { 4336, ColumnKind::F64, "KORUKLUTORBAFIYAT" },
    { 4344, ColumnKind::F64, "NAYLONTORBA" },
    { 4352, ColumnKind::F64, "NAYLONTORBAFIYAT" },
    { 4360, ColumnKind::F64, "AMERIKANSERVIS" },
    { 4368, ColumnKind::F64, "AMERIKANSERVISFIYAT" },
    { 4376, ColumnKind::F64, "MAGNET" },
    { 4384, ColumnKind::F64, "MAGNETFIYAT" },
    { 4392, ColumnKind::F64, "OTOKOKUSU" },
    { 4400, ColumnKind::F64, "OTOKOKUSUFIYAT" },
    { 4408, ColumnKind::F64, "KLISE" },
    { 4416, ColumnKind::F64, "KLISEFIYAT" },
    { 4424, ColumnKind::I32, "BASKI6X8" },
    { 4428, ColumnKind::I32, "BASKI6X10" },
    { 4432, ColumnKind::I32, "BASKI6X12" },
    { 4436, ColumnKind::I32, "BASKI5X10" },
    { 4440, ColumnKind::I32, "BASKI5X12" },
    { 4444, ColumnKind::I32, "BASKI65X10" },
    { 4448, ColumnKind::I32, "BASKI65X12" },
    { 4452, ColumnKind::I32, "BASKIXX14" },
    { 4456, ColumnKind::Text256, "BASKIXX14VALUE" },
    { 4968, ColumnKind::I32, "DISMENDILKUSE" },
    { 4972, ColumnKind::I32, "DISMENDILKRAFT" },
    { 4976, ColumnKind::I32, "DISMENDILALUMINYUM" },
    { 4980, ColumnKind::I32, "DISMENDILLUXTRIPLEX" },
    { 4984, ColumnKind::I32, "DISMENDIL" },
    { 4988, ColumnKind::Text256, "DISMENDILKAGIT" },
    { 5500, ColumnKind::I32, "STICKSEKER35" },
    { 5504, ColumnKind::I32, "STICKSEKER30BEYAZ" },
    { 5508, ColumnKind::I32, "STICKSEKER30ESMER" },
    { 5512, ColumnKind::I32, "STICKTATLANDIRICI" },
    { 5516, ColumnKind::I32, "POSETSEKER" },
    { 5520, ColumnKind::Text256, "POSETSEKERXX" },
    { 6032, ColumnKind::I32, "KARABIBER0X5" },
    { 6036, ColumnKind::I32, "TUZ1X5" },
    { 6040, ColumnKind::I32, "TOZDOLUMKUSE" },
    { 6044, ColumnKind::Text256, "TOZDOLUMKUSEXX" },
    { 6556, ColumnKind::I32, "TOZDOLUMKRAFT" },
    { 6560, ColumnKind::Text256, "TOZDOLUMKRAFTXX" },
    { 7072, ColumnKind::I32, "CATAL" },
    { 7076, ColumnKind::I32, "BICAK" },
    { 7080, ColumnKind::I32, "CATALLUX" },
    { 7084, ColumnKind::I32, "BICAKLUX" },
    { 7088, ColumnKind::I32, "PECETE" },
    { 7092, ColumnKind::I32, "TUZDIGER" },
    { 7096, ColumnKind::I32, "KURDANDIGER" },
    { 7100, ColumnKind::I32, "OPP" },
    { 7104, ColumnKind::I32, "MENDIL" },
    { 7108, ColumnKind::I32, "KBIBER" },
    { 7112, ColumnKind::I32, "KASIKB" },
    { 7116, ColumnKind::I32, "KASIKK" },
    { 7120, ColumnKind::I32, "KASIKLUX" },
    { 7124, ColumnKind::I32, "YUZ1" },
    { 7128, ColumnKind::Text256, "YUZ1DEGER" },
    { 7640, ColumnKind::Text256, "YUZ1RENK" },
    { 8152, ColumnKind::I32, "YUZ2" },
    { 8156, ColumnKind::Text256, "YUZ2DEGER" },
    { 8668, ColumnKind::Text256, "YUZ2RENK" },
    { 9180, ColumnKind::I32, "YUZ1RENK2" },
    { 9184, ColumnKind::I32, "YUZ2RENK2" },
    { 9188, ColumnKind::I32, "LAK" },
    { 9192, ColumnKind::I32, "ZEMINSIZ" },
    { 9196, ColumnKind::I32, "YARIZEMIN" },
    { 9200, ColumnKind::I32, "FULLZEMIN" },
    { 9204, ColumnKind::I32, "TELA" },
    { 9208, ColumnKind::I32, "HAVLU" },
    { 9212, ColumnKind::Text256, "HAVLUXX" },
    { 9724, ColumnKind::I32, "KOLONYA" },
    { 9728, ColumnKind::I32, "PARFUM" },
    { 9732, ColumnKind::Text256, "PARFUMXX" },
    { 10244, ColumnKind::I32, "SENDSERVER" },
};
static_assert(columnsFit(kMendilSiparisFields, 10248));
// TUZ, TUZ1X5 and TUZDIGER are three separate columns, the first a double and the others integers.
// The lookup compares whole names, so a shared beginning does not mix them up.
const RecordDef kMendilSiparis { "TMendilSiparisRecord", 10248, kMendilSiparisFields, std::size(kMendilSiparisFields) };

// With no eight-byte column in the record, four-byte alignment is enough: ACIKLAMA ends at 134,
// GIRIS starts at 136, and the size of 140 is no multiple of eight.
constexpr ColumnField kStokHareketTanimFields[] = {
    { 0, ColumnKind::I32, "ID" },
    { 4, ColumnKind::Text65, "ACIKLAMA" },
    { 136, ColumnKind::I32, "GIRIS" },
};
static_assert(columnsFit(kStokHareketTanimFields, 140));
const RecordDef kStokHareketTanim { "TStokHareketTanimRecord", 140, kStokHareketTanimFields,
    std::size(kStokHareketTanimFields) };

constexpr ColumnField kMuadilKodFields[] = {
    { 0, ColumnKind::I32, "RENK" },
    { 4, ColumnKind::I32, "DESEN" },
    { 8, ColumnKind::I32, "BEDEN" },
    { 12, ColumnKind::I32, "BIRIMKARTNO" },
    { 16, ColumnKind::Text65, "BARKOD" },
};
// BARKOD ends at 16 + 130 = 146, and two bytes round the record up to 148.
static_assert(columnsFit(kMuadilKodFields, 148));
const RecordDef kMuadilKod { "TMuadilKodRecord", 148, kMuadilKodFields, std::size(kMuadilKodFields) };

// Two 130-byte texts make 260, a multiple of four, so the record closes at 4 + 260 = 264 without
// padding.
constexpr ColumnField kKodFields[] = {
    { 0, ColumnKind::I32, "ID" },
    { 4, ColumnKind::Text65, "KOD" },
    { 134, ColumnKind::Text65, "ACIKLAMA" },
};
static_assert(columnsFit(kKodFields, 264));
const RecordDef kKod { "TKodRecord", 264, kKodFields, std::size(kKodFields) };

// The first 264 bytes are divided as in kKodFields, with SEMBOL in place of KOD. Since 264 is 33 *
// 8, the two doubles can follow at once.
constexpr ColumnField kDovizFields[] = {
    { 0, ColumnKind::I32, "ID" },
    { 4, ColumnKind::Text65, "SEMBOL" },
    { 134, ColumnKind::Text65, "ACIKLAMA" },
    { 264, ColumnKind::F64, "ALISKURU" },
    { 272, ColumnKind::F64, "SATISKURU" },
};
static_assert(columnsFit(kDovizFields, 280));
const RecordDef kDoviz { "TDovizRecord", 280, kDovizFields, std::size(kDovizFields) };

// DELETED fills 1028 to 1032 and thereby brings the date onto a multiple of eight. Taking it out
// would leave a gap of the same size.
constexpr ColumnField kKasaFields[] = {
    { 0, ColumnKind::I32, "ID" },
    { 4, ColumnKind::Text256, "KASAADI" },
    { 516, ColumnKind::Text256, "ACIKLAMA" },
    { 1028, ColumnKind::I32, "DELETED" },
    { 1032, ColumnKind::Date, "KAYITTARIHI" },
};
static_assert(columnsFit(kKasaFields, 1040));
const RecordDef kKasa { "TKasaRecord", 1040, kKasaFields, std::size(kKasaFields) };

constexpr ColumnField kEnvanterFields[] = {
    { 0, ColumnKind::I32, "DEPOID" },
    { 4, ColumnKind::I32, "STOKID" },
    { 8, ColumnKind::F64, "DEPO" },
};
static_assert(columnsFit(kEnvanterFields, 16));
const RecordDef kEnvanter { "TEnvanterRecord", 16, kEnvanterFields, std::size(kEnvanterFields) };

// KARTNO ends at 4 and the date begins at 8; the four bytes between belong to no column.
constexpr ColumnField kBorcVadesiFields[] = {
    { 0, ColumnKind::I32, "KARTNO" },
    { 8, ColumnKind::Date, "ORTALAMAVADE" },
    { 16, ColumnKind::F64, "BAKIYE" },
};
static_assert(columnsFit(kBorcVadesiFields, 24));
const RecordDef kBorcVadesi { "TBorcVadesiRecord", 24, kBorcVadesiFields, std::size(kBorcVadesiFields) };

// BORC and ALACAK are four-byte floats here, while kDetayEkstreFields has doubles under the same
// names. A float keeps about seven digits: 1234567.89 is stored as 1234567.875.
constexpr ColumnField kEkstreFields[] = {
    { 0, ColumnKind::Date, "TARIH" },
    { 8, ColumnKind::I32, "ISLEMTIPI" },
    { 12, ColumnKind::I32, "KARTNO" },
    { 16, ColumnKind::F32, "BORC" },
    { 20, ColumnKind::F32, "ALACAK" },
    { 24, ColumnKind::Text256, "ISLEM" },
};
static_assert(columnsFit(kEkstreFields, 536));
const RecordDef kEkstre { "TEkstreRecord", 536, kEkstreFields, std::size(kEkstreFields) };

// The four short texts after the date end at 8 + 4 * 130 = 528, so the long ones follow directly.
// ALACAK stands before BORC, the reverse of kEkstreFields, which does not matter to code that goes
// by name.
constexpr ColumnField kDetayEkstreFields[] = {
    { 0, ColumnKind::Date, "TARIH" },
    { 8, ColumnKind::Text65, "ISLEM" },
    { 138, ColumnKind::Text65, "ISLEMADI" },
    { 268, ColumnKind::Text65, "BELGENO" },
    { 398, ColumnKind::Text65, "BIRIMADI" },
    { 528, ColumnKind::Text256, "MALINCINSI" },
    { 1040, ColumnKind::Text256, "STOKKODU" },
    { 1552, ColumnKind::F64, "ALACAK" },
    { 1560, ColumnKind::F64, "BORC" },
    { 1568, ColumnKind::F64, "MIKTAR" },
    { 1576, ColumnKind::F64, "BIRIMFIYATI" },
};
static_assert(columnsFit(kDetayEkstreFields, 1584));
const RecordDef kDetayEkstre { "TDetayEkstreRecord", 1584, kDetayEkstreFields, std::size(kDetayEkstreFields) };

// Bytes 0 to 512 have no column name, so the first reachable column is STOKKODU at 512. BIRIMADI
// ends at 1666 and the doubles begin at 1672.
constexpr ColumnField kFaturaDetayFields[] = {
    { 512, ColumnKind::Text256, "STOKKODU" },
    { 1024, ColumnKind::Text256, "CINSI" },
    { 1536, ColumnKind::Text65, "BIRIMADI" },
    { 1672, ColumnKind::F64, "ISKONTO1" },
    { 1680, ColumnKind::F64, "ISKONTO2" },
    { 1688, ColumnKind::F64, "ISKONTO3" },
    { 1696, ColumnKind::F64, "ISKONTO4" },
    { 1704, ColumnKind::F64, "FIYATI" },
    { 1712, ColumnKind::F64, "TUTARI" },
    { 1720, ColumnKind::F64, "MIKTARI" },
};
static_assert(columnsFit(kFaturaDetayFields, 1728));
const RecordDef kFaturaDetay { "TFaturaDetayRecord", 1728, kFaturaDetayFields, std::size(kFaturaDetayFields) };

// GUN ends at 268, and four unused bytes put TUTARI at 272. From there on five eight-byte columns
// fill the record exactly to 312.
constexpr ColumnField kVadesiGecenFaturaFields[] = {
    { 0, ColumnKind::Text65, "BELGENO" },
    { 130, ColumnKind::Text65, "ACIKLAMA" },
    { 260, ColumnKind::I32, "KARTNO" },
    { 264, ColumnKind::I32, "GUN" },
    { 272, ColumnKind::F64, "TUTARI" },
    { 280, ColumnKind::F64, "ODENEN" },
    { 288, ColumnKind::F64, "KALAN" },
    { 296, ColumnKind::Date, "TARIH" },
    { 304, ColumnKind::Date, "VADE" },
};
static_assert(columnsFit(kVadesiGecenFaturaFields, 312));
const RecordDef kVadesiGecenFatura { "TVadesiGecenFaturaRecord", 312, kVadesiGecenFaturaFields,
    std::size(kVadesiGecenFaturaFields) };

// BELGENO ends at 138, so six bytes stay unused before MIKTARI at 144.
constexpr ColumnField kStokSatisFiyatiFields[] = {
    { 0, ColumnKind::Date, "TARIH" },
    { 8, ColumnKind::Text65, "BELGENO" },
    { 144, ColumnKind::F64, "MIKTARI" },
    { 152, ColumnKind::F64, "FIYATI" },
};
static_assert(columnsFit(kStokSatisFiyatiFields, 160));
const RecordDef kStokSatisFiyati { "TStokSatisFiyatiRecord", 160, kStokSatisFiyatiFields,
    std::size(kStokSatisFiyatiFields) };

// The eleven texts end at 11 * 130 = 1430, but the record is 1820 bytes long. The remaining 390
// bytes have no name and must stay in the size, because a whole record is copied and written with
// them.
constexpr ColumnField kYeniCariFields[] = {
    { 0, ColumnKind::Text65, "FIRMAKODU" },
    { 130, ColumnKind::Text65, "FIRMAADI" },
    { 260, ColumnKind::Text65, "FIRMAUNVANI" },
    { 390, ColumnKind::Text65, "VERGIDAIRESI" },
    { 520, ColumnKind::Text65, "VERGINO" },
    { 650, ColumnKind::Text65, "SEHIR" },
    { 780, ColumnKind::Text65, "ILCE" },
    { 910, ColumnKind::Text65, "TELEFON1" },
    { 1040, ColumnKind::Text65, "ADRES" },
    { 1170, ColumnKind::Text65, "KOD1" },
    { 1300, ColumnKind::Text65, "KOD2" },
};
static_assert(columnsFit(kYeniCariFields, 1820));
const RecordDef kYeniCari { "TYeniCariRecord", 1820, kYeniCariFields, std::size(kYeniCariFields) };

// KDVDAHIL is a single byte here, unlike the I32 column of that name in kStokFields. Three bytes
// of padding follow it up to 1448; reading four bytes at 1444 would mix them into the value, so
// i32() looks at the kind first.
constexpr ColumnField kYeniStokFields[] = {
    { 0, ColumnKind::Text65, "STOKKODU" },
    { 130, ColumnKind::Text65, "CINSI" },
    { 260, ColumnKind::Text65, "BIRIMADI" },
    { 390, ColumnKind::Text65, "BARKOD" },
    { 520, ColumnKind::Text65, "GRUP" },
    { 650, ColumnKind::Text65, "ALTGRUP" },
    { 780, ColumnKind::Text65, "KOD1" },
    { 910, ColumnKind::Text65, "KOD2" },
    { 1040, ColumnKind::Text65, "KOD3" },
    { 1170, ColumnKind::Text65, "KOD4" },
    { 1300, ColumnKind::Text65, "KOD5" },
    { 1432, ColumnKind::F64, "SATISFIYATI1" },
    { 1440, ColumnKind::I32, "KDV" },
    { 1444, ColumnKind::U8, "KDVDAHIL" },
};
static_assert(columnsFit(kYeniStokFields, 1448));
const RecordDef kYeniStok { "TYeniStokRecord", 1448, kYeniStokFields, std::size(kYeniStokFields) };

// The numbers come first in this layout, so the texts run on from 24 without gaps and end at 934,
// two bytes before the record's end. The offsets of kYeniStokFields do not apply to it, although
// many names are the same.
constexpr ColumnField kYeniStokLocalFields[] = {
    { 0, ColumnKind::I32, "KDV" },
    { 8, ColumnKind::F64, "ALISFIYATI1" },
    { 16, ColumnKind::F64, "SATISFIYATI1" },
    { 24, ColumnKind::Text65, "CINSI" },
    { 154, ColumnKind::Text65, "STOKKODU" },
    { 284, ColumnKind::Text65, "BARKOD" },
    { 414, ColumnKind::Text65, "BIRIMADI" },
    { 544, ColumnKind::Text65, "GRUP" },
    { 674, ColumnKind::Text65, "ALTGRUP" },
    { 804, ColumnKind::Text65, "KOD1" },
};
static_assert(columnsFit(kYeniStokLocalFields, 936));
const RecordDef kYeniStokLocal { "TYeniStokLocalRecord", 936, kYeniStokLocalFields, std::size(kYeniStokLocalFields) };

// The four doubles end at 32, half of the record's 64 bytes. The second half is carried along
// without a name.
constexpr ColumnField kStokFiyatFields[] = {
    { 0, ColumnKind::F64, "SATISFIYATI1" },
    { 8, ColumnKind::F64, "SATISFIYATI2" },
    { 16, ColumnKind::F64, "SATISFIYATI3" },
    { 24, ColumnKind::F64, "SATISFIYATI4" },
};
static_assert(columnsFit(kStokFiyatFields, 64));
const RecordDef kStokFiyat { "TStokFiyatRecord", 64, kStokFiyatFields, std::size(kStokFiyatFields) };

// Names, kinds and offsets equal those of kTalepDetayFields. The record name differs, and it is
// what an error message about a field shows.
constexpr ColumnField kSatisMiktarFields[] = {
    { 0, ColumnKind::I32, "STOKID" },
    { 4, ColumnKind::I32, "BIRIMID" },
    { 8, ColumnKind::F64, "MIKTAR" },
};
static_assert(columnsFit(kSatisMiktarFields, 16));
const RecordDef kSatisMiktar { "TSatisMiktarRecord", 16, kSatisMiktarFields, std::size(kSatisMiktarFields) };
// ---- records ------------------------------------------------------------------------------------------

const ColumnField& RecordDef::field(const char* column) const
{
    // The names are compared in order, by exact case: "barkod" does not find BARKOD. The cost
    // grows with the table, so the late columns of kPersonelFields take over a hundred comparisons
    // per access.
    for (const ColumnField& f : *this) {
        if (std::strcmp(f.name, column) == 0)
            return f;
    }
    // An unknown name has to stop here. A default entry with offset 0 would let a getter read, or
    // a setter overwrite, the record's first column.
    throw Error(QStringLiteral("%1 kaydında %2 alanı yok.").arg(QLatin1String(name), QLatin1String(column)));
}

// Zero bytes give padding and unnamed stretches a fixed content, even after each column has been
// set. The definition is kept by pointer and must outlive the record, as the constants above do.
TRecord::TRecord(const RecordDef& def)
    : m_def(&def)
    , m_bytes(def.size, '\0')
{
}

// Takes exactly def.size bytes, 264 for kKod, and gets no length to check against, so the caller
// must make sure that many are there. The bytes are copied, and the source buffer may go away
// afterwards.
TRecord::TRecord(const RecordDef& def, const char* data)
    : m_def(&def)
    , m_bytes(data, def.size)
{
}

qint32 TRecord::i32(const char* name) const
{
    const ColumnField& f = m_def->field(name);
    const char* at = m_bytes.constData() + f.offset;
    // The byte is read as unsigned: 200 comes back as 200 and not as -56, which a signed char
    // would give.
    if (f.kind == ColumnKind::U8)
        return static_cast<unsigned char>(*at);
    // Four bytes are read whatever other kind the column has, so the caller must name an I32
    // column; on a double it would get half of the value.
    return readI32(at);
}

double TRecord::f64(const char* name) const
{
    const ColumnField& f = m_def->field(name);
    const char* at = m_bytes.constData() + f.offset;
    // A float takes only four bytes, and reading eight would draw in the neighbouring column: BORC
    // of kEkstre at 16 would swallow ALACAK at 20.
    if (f.kind == ColumnKind::F32)
        return readF32(at);
    return readF64(at);
}

double TRecord::checkedF64(const char* name) const
{
    const double v = f64(name);
    // This test has to come first. NaN makes any >= comparison false, so it would pass the size
    // check below, and an infinity would be reported as a number that is merely too large.
    if (!std::isfinite(v))
        throw Error(QStringLiteral("%1 kaydının %2 alanı geçerli bir sayı değil; kayıt okunmadı.")
                        .arg(QLatin1String(m_def->name), QLatin1String(name)));
    // The absolute value covers large negative numbers too, and the limit itself is already
    // refused. FixedFormat is asked for because the user has to recognise the number and correct
    // it on the terminal.
    if (std::fabs(v) >= kLargestRecordNumber)
        throw Error(QStringLiteral("%1 kaydının %2 alanındaki %3 değeri çok büyük: en çok 14 basamaklı sayılar "
                                   "okunur. Kayıt okunmadı; terminaldeki değeri düzeltip yeniden gönderin.")
                        .arg(QLatin1String(m_def->name), QLatin1String(name), FloatToStr(v, FixedFormat())));
    return v;
}

QDateTime TRecord::date(const char* name) const
{
    // A date is stored as a double counting days, so it is read like a number and converted
    // afterwards. It goes through f64() and not checkedF64(), so the finite and size checks do not
    // apply here.
    return DaysToDateTime(f64(name));
}

QString TRecord::text(const char* name) const
{
    const ColumnField& f = m_def->field(name);
    // Anything but Text65 is read with the long capacity, 512 bytes from the offset. The caller
    // therefore has to name a text column.
    return readText(m_bytes.constData() + f.offset, f.kind == ColumnKind::Text65 ? kText65Units : kText256Units);
}

void TRecord::setI32(const char* name, qint32 value)
{
    // The four setters share setValue, where the column's kind decides the stored form and not the
    // setter's name. A whole number given to setI32 for an F64 column is written as a double.
    setValue(m_def->field(name), value);
}

void TRecord::setF64(const char* name, double value)
{
    setValue(m_def->field(name), value);
}

void TRecord::setDate(const char* name, const QDateTime& value)
{
    setValue(m_def->field(name), value);
}

void TRecord::setText(const char* name, const QString& value)
{
    setValue(m_def->field(name), value);
}

void TRecord::setValue(const ColumnField& f, const QVariant& value)
{
    // data() gives this record its own copy of the bytes if they were shared, so writing here does
    // not change a TRecord that was copied from it earlier.
    char* at = m_bytes.data() + f.offset;
    // Queries can deliver a plain date as well as a date with time. Both become a day count, and
    // the plain date counts as midnight.
    const bool moment = value.metaType().id() == QMetaType::QDateTime || value.metaType().id() == QMetaType::QDate;
    auto number = [&]() -> double {
        // A database null becomes 0, so a reader of the record cannot tell a missing number or
        // date from a real zero.
        if (value.isNull())
            return 0;
        if (moment)
            return DateTimeToDays(value.toDateTime());
        // Numeric text is accepted as well: "12.5" gives 12.5, while text that is no number gives
        // 0 without an error.
        return value.toDouble();
    };
    switch (f.kind) {
    case ColumnKind::I32:
        // True is written as 1 and false as 0, so boolean columns fit the integer flags of a
        // record.
        writeI32(at, value.isNull() ? 0 : (value.metaType().id() == QMetaType::Bool ? value.toBool() : value.toInt()));
        break;
    // One byte is kept, so the value should lie between 0 and 255; i32() reads it back over the
    // same range.
    case ColumnKind::U8:
        *at = static_cast<char>(value.isNull() ? 0 : value.toInt());
        break;
    case ColumnKind::F64:
    // Date and F64 share one stored form and differ only in how the value is understood on
    // reading.
    case ColumnKind::Date:
        writeF64(at, number());
        break;
    // Narrowing to a float rounds the value: 16777217 is stored as 16777216. Code that compares a
    // record with the database has to allow for that.
    case ColumnKind::F32:
        writeF32(at, static_cast<float>(number()));
        break;
    // The two text kinds differ only in their capacity, and a database null is written like an
    // empty text. The capacity must match the column's kind, or the write would run into the next
    // column.
    case ColumnKind::Text256:
        writeText(at, kText256Units, value.isNull() ? QString() : value.toString(), TextRule::Whole);
        break;
    case ColumnKind::Text65:
        writeText(at, kText65Units, value.isNull() ? QString() : value.toString(), TextRule::Whole);
        break;
    }
}

// ---- converters ---------------------------------------------------------------------------------------

std::optional<QVariant> TQueryColumns::column(const QString& name) const
{
    // A missing column and a column holding null are different answers: the first gives no value
    // and leads to an error or a fallback, the second gives a null value that setValue stores as
    // zero or empty text.
    const std::optional<db::Field> field = m_query.FindField(name);
    if (!field)
        return std::nullopt;
    return field->Value();
}

void columnNotFound(const QString& name)
{
    // Callers use the optional value right after calling this, so it must not return; the throw is
    // what keeps them from reading an empty optional.
    throw Error(QStringLiteral("'%1' alanı bulunamadı.").arg(name));
}

void FillRecord(const TColumnSource& Q, TRecord& R)
{
    // The record's table drives the loop, so further columns in the query do no harm, but each
    // column of the layout must be there. One row is read and the cursor is not moved. On an error
    // the columns before the missing one have already been overwritten.
    for (const ColumnField& f : R.def()) {
        const std::optional<QVariant> value = Q.column(QLatin1String(f.name));
        if (!value)
            columnNotFound(QLatin1String(f.name));
        R.setValue(f, *value);
    }
}

// This and the simple readers after it tie a record type to the common fill, so a new column in a
// layout reaches them without a change here. The query must then deliver it too.
void ReadCariSubeRecord(const TColumnSource& Q, TCariSubeRecord& R)
{
    FillRecord(Q, R);
}
void ReadBankaRecord(const TColumnSource& Q, TBankaRecord& R)
{
    FillRecord(Q, R);
}
void ReadBayrakKodRecord(const TColumnSource& Q, TBayrakKodRecord& R)
{
    FillRecord(Q, R);
}
void ReadStokBirimRecord(const TColumnSource& Q, TBirimRecord& R)
{
    FillRecord(Q, R);
}
void ReadCariRecord(const TColumnSource& Q, TCariRecord& R)
{
    FillRecord(Q, R);
}
void ReadDepoRecord(const TColumnSource& Q, TDepoRecord& R)
{
    FillRecord(Q, R);
}
void ReadStokRecord(const TColumnSource& Q, TStokRecord& R)
{
    FillRecord(Q, R);
}

void ReadPersonelRecord(const TColumnSource& Q, TPersonelRecord& R)
{
    // This repeats FillRecord's loop because two columns may be absent from the query and are then
    // taken from another one.
    for (const ColumnField& f : R.def()) {
        const QString name = QLatin1String(f.name);
        std::optional<QVariant> value = Q.column(name);
        // The fallback works on a missing column, not on an empty one: if EARSIVBELGEBASLIK is
        // selected and null, the record gets empty text and BELGEBASLIK is not consulted.
        if (!value && name == QLatin1String("EARSIVBELGEBASLIK"))
            value = Q.column(QStringLiteral("BELGEBASLIK"));
        else if (!value && name == QLatin1String("EARSIVFATURANO"))
            value = Q.column(QStringLiteral("FATURANO"));
        // Reached with no value for columns without a fallback. The two with one find theirs,
        // since BELGEBASLIK and FATURANO had to be present for the loop to get that far.
        if (!value)
            columnNotFound(name);
        R.setValue(f, *value);
    }
}

// ---- streams ------------------------------------------------------------------------------------------

void WriteToStream(QIODevice& S, const QByteArray& bytes)
{
    // A partial write counts as a failure just like the -1 of a device error. The bytes already
    // written stay in the stream, so the caller must not pass it on as complete.
    if (S.write(bytes) != bytes.size())
        throw Error(QStringLiteral("Kayıtlar akışa yazılamadı; akış eksik kaldı. (%1)").arg(S.errorString()));
}

QByteArray ReadFromStream(QIODevice& S, bool fromStart)
{
    // Without fromStart the reading begins at the current position, and bytes before it are left
    // out. The seek is checked because reading on from elsewhere would shift the record
    // boundaries.
    if (fromStart && !S.seek(0))
        throw Error(QStringLiteral("Akışın başına dönülemedi. (%1)").arg(S.errorString()));
    QByteArray bytes;
    // The data is taken in blocks of 16384 bytes: 40000 bytes arrive as 16384, 16384 and 7232, and
    // a further read returns 0. Reading by blocks also shows errors, which QIODevice::readAll()
    // has no way to report.
    char chunk[16384];
    for (;;) {
        const qint64 n = S.read(chunk, sizeof chunk);
        if (n < 0)
            throw Error(QStringLiteral("Akış okunamadı; kayıtlar eksik. (%1)").arg(S.errorString()));
        // Zero means that nothing more is available now and ends the loop. An empty stream gives
        // an empty array, which is not an error.
        if (n == 0)
            break;
        // Only the n bytes just read are appended, as the rest of the block may still hold data
        // from the round before.
        bytes.append(chunk, n);
    }
    return bytes;
}

void RewindStream(QIODevice& S)
{
    // Moves the position and keeps the content, so what was just written can be read from its
    // beginning.
    S.seek(0);
}

void EmptyStream(QIODevice& S)
{
    // The byte array behind a QBuffer is emptied directly. If the buffer was set up on an array of
    // the caller, that array is emptied with it.
    if (auto* buffer = qobject_cast<QBuffer*>(&S)) {
        buffer->buffer().clear();
    } else if (auto* file = qobject_cast<QFileDevice*>(&S)) {
        // QFileDevice covers QFile and its relatives. A device that is neither a buffer nor a file
        // keeps its content and is only moved back to the start.
        file->resize(0);
    }
    // Emptying does not move the position. Without this step, writing after 500 old bytes would go
    // on at 500 and leave a stretch of filler in front of the first record.
    S.seek(0);
}

} // namespace vz::stream
