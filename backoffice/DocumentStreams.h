/*
 * Defines the byte form of the documents, collections and movements sent to a back office. Each
 * record is a plain struct plus a RecordLayout that ties its members to fixed byte offsets and a
 * total size; compile-time checks guard those numbers. The stream structs group a header with its
 * following records, and the write and read functions turn them into bytes and back by laying
 * records end to end with no separators. A reader therefore finds each record only by the sizes of
 * those before it, so both ends must agree on every size and offset.
 */
#pragma once

#include "data/RecordLayout.h"

#include <QVector>
#include <optional>

// Records of the streams through which documents reach a back office: the document
// (header and lines), the collection, the cash-box entry, the depot movement, the incoming
// bank transfer and the summary in front of a terminal transfer. Dates are doubles of days
// since 30 December 1899 (vz::DateTimeToDays). Fields that a writer does not set stay zero.
namespace vz::stream {

// Members are held in ordinary memory form; their place in the stream comes from the layout
// further down. A member added here without a layout entry is not part of the record's mapped
// bytes.
struct TFaturaBaslik
{
    qint32 CARIID = 0;
    double TUTARI = 0;
    QString BELGENO;
    QString ACIKLAMA;
    double TARIH = 0;
    qint32 ISKONTOTIP = 0;
    double ALTISKONTO1Y = 0;
    double ALTISKONTO2Y = 0;
    double ALTISKONTO1 = 0;
    double ALTISKONTO2 = 0;
    double SATIRISKONTOSU = 0;
    QString OZELKOD1;
    QString OZELKOD2;
    QString OZELKOD3;
    QString OZELKOD4;
    QString OZELKOD5;
    qint32 DOVIZID = 0;
    double KUR = 0;
    qint32 DEPOID = 0;
    qint32 PERSONELID = 0;
    double CARIDOVIZTUTARI = 0;
    // A double here, but a qint32 in TFaturaHareket, so the two fields differ in width as well as
    // in offset.
    double KDV = 0;
    qint32 AY = 0;
    qint32 YIL = 0;
    qint32 DELETED = 0;
    double KAYITTARIHI = 0;
    qint32 KARTNO = 0;
    double VADE = 0;
    qint32 RECETE = 0;
    qint32 SENDSERVER = 0;
    qint32 ENTEGRE = 0;
    double MASRAF = 0;
    QString NOTLAR;
    double OTVTUTARI = 0;
    qint32 SUBEID = 0;
    qint32 ISTIYOR = 0;
    qint32 SIPARISNO = 0;
    QString KAMPANYAKODU;
};

// Lines follow the header directly in the stream, and the reader keeps them in stream order. It
// neither sorts by SIRANO nor compares FATURAID with the header.
struct TFaturaHareket
{
    qint32 FATURAID = 0;
    qint32 STOKID = 0;
    qint32 BIRIMID = 0;
    double MIKTARI = 0;
    qint32 KDV = 0;
    double KDVTUTARI = 0;
    double ISKONTO1 = 0;
    double ISKONTO2 = 0;
    double ISKONTO3 = 0;
    double ISKONTO4 = 0;
    double FIYATI = 0;
    qint32 DOVIZID = 0;
    double KUR = 0;
    double ISKONTOTOPLAMI = 0;
    qint32 SIRANO = 0;
    QString SERINO;
    QString KOD1;
    QString KOD2;
    QString KOD3;
    QString KOD4;
    QString KOD5;
    qint32 DEPOID = 0;
    qint32 PERSONEL = 0;
    QString ACIKLAMA;
    QString BIRIMSETKODU;
    qint32 RENKID = 0;
    qint32 DESEN = 0;
    qint32 BEDENID = 0;
    double OTVYUZDE = 0;
    double OTVTUTARI = 0;
    qint32 VARYANTID = 0;
    qint32 SIPARISID = 0;
};

struct TCariGirisBaslik
{
    // Overwritten in a copy by the writer, so callers need not set it. After reading it holds the
    // number from the stream, which can exceed the details really present; loop over Detaylar
    // instead.
    qint32 HAREKETSAYISI = 0;
    QString ACIKLAMA;
    QString BELGENO;
    double TARIH = 0;
    qint32 CARIID = 0;
    qint32 PERSONELID = 0;
    qint32 DOVIZID = 0;
    double KUR = 0;
    double TUTARI = 0;
    double CARIDOVIZTUTARI = 0;
    QString OZELKOD1;
    QString OZELKOD2;
    QString OZELKOD3;
    QString OZELKOD4;
    QString OZELKOD5;
    double KAYITTARIHI = 0;
    qint32 DELETED = 0;
    // YIL comes before AY here, the reverse of TFaturaBaslik; the layouts differ in the same way.
    qint32 YIL = 0;
    qint32 AY = 0;
    qint32 KARTNO = 0;
    qint32 KASA = 0;
    QString NOTLAR;
};

// ISLEM: 0 cash, 1 cheque, 2 bill, 3 card, 7 other payment.
struct TCariGirisDetay
{
    qint32 BASLIKID = 0;
    QString PORTFOYNO;
    QString ACIKLAMA;
    double VADE = 0;
    double TUTAR = 0;
    qint32 DOVIZID = 0;
    double KUR = 0;
    qint32 SIRANO = 0;
    qint32 STATUS = 0;
    // Steers the reading of the whole rest of the stream: the reader expects one further record
    // for each detail of kind 1, 2 or 3, and none for other values.
    qint32 ISLEM = 0;
};

// Belongs to a detail by position alone: the first cheque goes with the first detail of kind 1,
// and so on. The reader does not compare BASLIKID, PORTFOYNO or SIRANO.
struct TCekGiris
{
    qint32 BASLIKID = 0;
    QString BANKA;
    QString SUBE;
    QString HESAPNO;
    QString BELGENO;
    QString PORTFOYNO;
    QString KESIDEYERI;
    QString KESIDEEDEN;
    double TUTARI = 0;
    double VADE = 0;
    double KESIDETARIHI = 0;
    double KUR = 0;
    qint32 DOVIZID = 0;
    qint32 STATUS = 0;
    double KAYITTARIHI = 0;
    qint32 SIRANO = 0;
    double ODENEN = 0;
    qint32 BANKAID = 0;
    QString CIROEDEN;
};

// Paired by position with the details of kind 2, as cheques are with kind 1.
struct TSenetGiris
{
    qint32 BASLIKID = 0;
    QString KESIDEYERI;
    QString KESIDEEDEN;
    double KESIDETARIHI = 0;
    QString SEHIR;
    QString VERGIDAIRESI;
    QString VERGINOSU;
    QString BELGENO;
    QString PORTFOYNO;
    QString ADRES1;
    QString ADRES2;
    double TUTARI = 0;
    double VADE = 0;
    double KUR = 0;
    qint32 DOVIZID = 0;
    qint32 STATUS = 0;
    double KAYITTARIHI = 0;
    qint32 SIRANO = 0;
    double ODENEN = 0;
    QString TCKIMLIKNO;
    QString CIROEDEN;
};

// Paired by position with the details of kind 3. These records come last, so their start depends
// on the number of cheques and bills before them.
struct TVisaGiris
{
    qint32 BASLIKID = 0;
    QString PORTFOYNO;
    qint32 BANKA = 0; // 0 or less: use BANKAKODU
    QString BANKAKODU;
    QString KARTADI;
    QString KARTNOSU;
    QString BELGENO;
    QString ONAYKODU;
    double SONKULLANMATARIHI = 0;
    double ISLEMTARIHI = 0;
    double TUTARI = 0;
    qint32 TAKSITSAYISI = 0;
    qint32 STATUS = 0;
    double KAYITTARIHI = 0;
    qint32 SIRANO = 0;
};

// Has no stream struct here; readSingleRecord reads it from the start of the bytes.
struct TKasaIslem
{
    double TARIH = 0;
    qint32 KASA = 0;
    qint32 ISLEM = 0;
    qint32 PARABIRIMI = 0;
    QString ACIKLAMA;
    double TUTAR = 0;
};

// Has two depot fields, DEPOID and GIRDEPOID, and no customer field. Its layout follows that of
// TFaturaBaslik for the fields both have up to DEPOID.
struct TDepoHareketBaslik
{
    qint32 ISLEMTIPI = 0;
    double TUTARI = 0;
    QString BELGENO;
    double TARIH = 0;
    qint32 ISKONTOTIP = 0;
    qint32 DEPOID = 0;
    qint32 GIRDEPOID = 0;
    qint32 PERSONELID = 0;
    qint32 AY = 0;
    qint32 YIL = 0;
    double KAYITTARIHI = 0;
    double VADE = 0;
};

// Carries a subset of the fields of TFaturaHareket, with no link to its header other than its
// place in the stream.
struct TDepoHareketSatir
{
    qint32 STOKID = 0;
    qint32 BIRIMID = 0;
    double MIKTARI = 0;
    qint32 KDV = 0;
    double FIYATI = 0;
    qint32 RENKID = 0;
    qint32 DESEN = 0;
    qint32 BEDENID = 0;
};

// A single record with no lines behind it, read with readSingleRecord.
struct TGelenHavale
{
    qint32 CARIID = 0;
    qint32 PERSONELID = 0;
    qint32 BANKA = 0;
    double TARIH = 0;
    QString ACIKLAMA;
    double TUTAR = 0;
};

// Counts and settings in front of the module streams of a terminal transfer.
struct TSendSummary
{
    qint32 CARISAYISI = 0;
    qint32 STOKSAYISI = 0;
    qint32 RESIMLISTOKSAYISI = 0;
    qint32 BIRIMSAYISI = 0;
    qint32 PERSONELSAYISI = 0;
    qint32 DEPOSAYISI = 0;
    qint32 BAYRAKKODSAYISI = 0;
    qint32 KASASAYISI = 0;
    qint32 DIZAYNSAYISI = 0;
    qint32 BANKASAYISI = 0;
    qint32 SABIT0 = 0; // always 0
    qint32 SABIT1 = 1; // always 1
    qint32 KREDIKARTFIYATDEGISTIR = 0;
    qint32 KREDIKARTFIYATGRUBU = 0;
    qint32 GPSDOGRULAMA = 0;
    qint32 BORCVADESI = 0;
    qint32 BORCVADEGUNU = 0;
    double KREDIKARTKOMISYON = 0;
};

// ---- layouts ---------------------------------------------------------------------------

template <> struct RecordLayout<TFaturaBaslik>
{
    using R = TFaturaBaslik;
    // Offsets follow natural alignment: CARIID ends at 4, but the double TUTARI starts at 8. A
    // text256 takes 512 bytes, so BELGENO at 16 is followed by ACIKLAMA at 528. Between ISTIYOR,
    // which ends at 4288, and SIPARISNO at 4800 lie 512 bytes that no field maps; closing that gap
    // would shift the last two fields.
    static constexpr int Size = 5320;
    static constexpr FieldSpec<R> Fields[] = {
        field(0, &R::CARIID),
        field(8, &R::TUTARI),
        text256(16, &R::BELGENO),
        text256(528, &R::ACIKLAMA),
        field(1040, &R::TARIH),
        field(1048, &R::ISKONTOTIP),
        field(1056, &R::ALTISKONTO1Y),
        field(1064, &R::ALTISKONTO2Y),
        field(1072, &R::ALTISKONTO1),
        field(1080, &R::ALTISKONTO2),
        field(1088, &R::SATIRISKONTOSU),
        text256(1096, &R::OZELKOD1),
        text256(1608, &R::OZELKOD2),
        text256(2120, &R::OZELKOD3),
        text256(2632, &R::OZELKOD4),
        text256(3144, &R::OZELKOD5),
        field(3656, &R::DOVIZID),
        field(3664, &R::KUR),
        field(3672, &R::DEPOID),
        field(3676, &R::PERSONELID),
        field(3680, &R::CARIDOVIZTUTARI),
        field(3688, &R::KDV),
        field(3696, &R::AY),
        field(3700, &R::YIL),
        field(3704, &R::DELETED),
        field(3712, &R::KAYITTARIHI),
        field(3720, &R::KARTNO),
        field(3728, &R::VADE),
        field(3736, &R::RECETE),
        field(3740, &R::SENDSERVER),
        field(3744, &R::ENTEGRE),
        field(3752, &R::MASRAF),
        text256(3760, &R::NOTLAR),
        field(4272, &R::OTVTUTARI),
        field(4280, &R::SUBEID),
        field(4284, &R::ISTIYOR),
        field(4800, &R::SIPARISNO),
        text256(4804, &R::KAMPANYAKODU),
    };
};

template <> struct RecordLayout<TFaturaHareket>
{
    using R = TFaturaHareket;
    // A text65 takes 130 bytes: BIRIMSETKODU runs from 3700 to 3830, and RENKID starts at 3832,
    // the next multiple of 4. The last field ends at 3872, which leaves 664 unmapped bytes that
    // still count towards the size; with a smaller size the second line would be read from the
    // wrong place.
    static constexpr int Size = 4536;
    static constexpr FieldSpec<R> Fields[] = {
        field(0, &R::FATURAID),
        field(4, &R::STOKID),
        field(8, &R::BIRIMID),
        field(16, &R::MIKTARI),
        field(24, &R::KDV),
        field(32, &R::KDVTUTARI),
        field(40, &R::ISKONTO1),
        field(48, &R::ISKONTO2),
        field(56, &R::ISKONTO3),
        field(64, &R::ISKONTO4),
        field(72, &R::FIYATI),
        field(80, &R::DOVIZID),
        field(88, &R::KUR),
        field(96, &R::ISKONTOTOPLAMI),
        field(104, &R::SIRANO),
        text256(108, &R::SERINO),
        text256(620, &R::KOD1),
        text256(1132, &R::KOD2),
        text256(1644, &R::KOD3),
        text256(2156, &R::KOD4),
        text256(2668, &R::KOD5),
        field(3180, &R::DEPOID),
        field(3184, &R::PERSONEL),
        text256(3188, &R::ACIKLAMA),
        text65(3700, &R::BIRIMSETKODU),
        field(3832, &R::RENKID),
        field(3836, &R::DESEN),
        field(3840, &R::BEDENID),
        field(3848, &R::OTVYUZDE),
        field(3856, &R::OTVTUTARI),
        field(3864, &R::VARYANTID),
        field(3868, &R::SIPARISID),
    };
};

template <> struct RecordLayout<TCariGirisBaslik>
{
    using R = TCariGirisBaslik;
    // BELGENO ends at 1028, so TARIH moves up to 1032, a multiple of 8. NOTLAR ends at 4180, and
    // four more bytes round the record up to 4184.
    static constexpr int Size = 4184;
    static constexpr FieldSpec<R> Fields[] = {
        field(0, &R::HAREKETSAYISI),
        text256(4, &R::ACIKLAMA),
        text256(516, &R::BELGENO),
        field(1032, &R::TARIH),
        field(1040, &R::CARIID),
        field(1044, &R::PERSONELID),
        field(1048, &R::DOVIZID),
        field(1056, &R::KUR),
        field(1064, &R::TUTARI),
        field(1072, &R::CARIDOVIZTUTARI),
        text256(1080, &R::OZELKOD1),
        text256(1592, &R::OZELKOD2),
        text256(2104, &R::OZELKOD3),
        text256(2616, &R::OZELKOD4),
        text256(3128, &R::OZELKOD5),
        field(3640, &R::KAYITTARIHI),
        field(3648, &R::DELETED),
        field(3652, &R::YIL),
        field(3656, &R::AY),
        field(3660, &R::KARTNO),
        field(3664, &R::KASA),
        text256(3668, &R::NOTLAR),
    };
};

template <> struct RecordLayout<TCariGirisDetay>
{
    using R = TCariGirisDetay;
    // The reader steps by this size from byte 4184 on: detail 0 starts there, detail 1 at 5264.
    // ISLEM ends at 1076, with four bytes of filling after it.
    static constexpr int Size = 1080;
    static constexpr FieldSpec<R> Fields[] = {
        field(0, &R::BASLIKID),
        text256(4, &R::PORTFOYNO),
        text256(516, &R::ACIKLAMA),
        field(1032, &R::VADE),
        field(1040, &R::TUTAR),
        field(1048, &R::DOVIZID),
        field(1056, &R::KUR),
        field(1064, &R::SIRANO),
        field(1068, &R::STATUS),
        field(1072, &R::ISLEM),
    };
};

template <> struct RecordLayout<TCekGiris>
{
    using R = TCekGiris;
    // Three four-byte gaps keep the doubles on multiples of 8: before TUTARI, before ODENEN and
    // before the end. For example, SIRANO ends at 3644 and ODENEN starts at 3648.
    static constexpr int Size = 4176;
    static constexpr FieldSpec<R> Fields[] = {
        field(0, &R::BASLIKID),
        text256(4, &R::BANKA),
        text256(516, &R::SUBE),
        text256(1028, &R::HESAPNO),
        text256(1540, &R::BELGENO),
        text256(2052, &R::PORTFOYNO),
        text256(2564, &R::KESIDEYERI),
        text256(3076, &R::KESIDEEDEN),
        field(3592, &R::TUTARI),
        field(3600, &R::VADE),
        field(3608, &R::KESIDETARIHI),
        field(3616, &R::KUR),
        field(3624, &R::DOVIZID),
        field(3628, &R::STATUS),
        field(3632, &R::KAYITTARIHI),
        field(3640, &R::SIRANO),
        field(3648, &R::ODENEN),
        field(3656, &R::BANKAID),
        text256(3660, &R::CIROEDEN),
    };
};

template <> struct RecordLayout<TSenetGiris>
{
    using R = TSenetGiris;
    // Needs no filling at the end, since CIROEDEN ends exactly at 5704. The only gaps are the four
    // bytes before KESIDETARIHI and the four before ODENEN.
    static constexpr int Size = 5704;
    static constexpr FieldSpec<R> Fields[] = {
        field(0, &R::BASLIKID),
        text256(4, &R::KESIDEYERI),
        text256(516, &R::KESIDEEDEN),
        field(1032, &R::KESIDETARIHI),
        text256(1040, &R::SEHIR),
        text256(1552, &R::VERGIDAIRESI),
        text256(2064, &R::VERGINOSU),
        text256(2576, &R::BELGENO),
        text256(3088, &R::PORTFOYNO),
        text256(3600, &R::ADRES1),
        text256(4112, &R::ADRES2),
        field(4624, &R::TUTARI),
        field(4632, &R::VADE),
        field(4640, &R::KUR),
        field(4648, &R::DOVIZID),
        field(4652, &R::STATUS),
        field(4656, &R::KAYITTARIHI),
        field(4664, &R::SIRANO),
        field(4672, &R::ODENEN),
        text256(4680, &R::TCKIMLIKNO),
        text256(5192, &R::CIROEDEN),
    };
};

template <> struct RecordLayout<TVisaGiris>
{
    using R = TVisaGiris;
    // BANKA sits between two texts, at 516, so BANKAKODU starts at 520. Both travel in every
    // record, whichever of them is to be used.
    static constexpr int Size = 3128;
    static constexpr FieldSpec<R> Fields[] = {
        field(0, &R::BASLIKID),
        text256(4, &R::PORTFOYNO),
        field(516, &R::BANKA),
        text256(520, &R::BANKAKODU),
        text256(1032, &R::KARTADI),
        text256(1544, &R::KARTNOSU),
        text256(2056, &R::BELGENO),
        text256(2568, &R::ONAYKODU),
        field(3080, &R::SONKULLANMATARIHI),
        field(3088, &R::ISLEMTARIHI),
        field(3096, &R::TUTARI),
        field(3104, &R::TAKSITSAYISI),
        field(3108, &R::STATUS),
        field(3112, &R::KAYITTARIHI),
        field(3120, &R::SIRANO),
    };
};

template <> struct RecordLayout<TKasaIslem>
{
    using R = TKasaIslem;
    // ACIKLAMA is a text65 of 130 bytes, from 20 to 150; two bytes of filling bring TUTAR to 152.
    // It has far less room than the 512-byte ACIKLAMA of the other records.
    static constexpr int Size = 160;
    static constexpr FieldSpec<R> Fields[] = {
        field(0, &R::TARIH),
        field(8, &R::KASA),
        field(12, &R::ISLEM),
        field(16, &R::PARABIRIMI),
        text65(20, &R::ACIKLAMA),
        field(152, &R::TUTAR),
    };
};

template <> struct RecordLayout<TDepoHareketBaslik>
{
    using R = TDepoHareketBaslik;
    // Up to DEPOID at 3672 the mapped fields have the offsets of their namesakes in TFaturaBaslik.
    // GIRDEPOID then takes 3676, where that record has PERSONELID, and AY, YIL, KAYITTARIHI and
    // VADE lie 8 bytes later than there: AY is at 3704 instead of 3696. The ranges between the
    // listed fields belong to the record, though no member holds them.
    static constexpr int Size = 4272;
    static constexpr FieldSpec<R> Fields[] = {
        field(0, &R::ISLEMTIPI),
        field(8, &R::TUTARI),
        text256(16, &R::BELGENO),
        field(1040, &R::TARIH),
        field(1048, &R::ISKONTOTIP),
        field(3672, &R::DEPOID),
        field(3676, &R::GIRDEPOID),
        field(3680, &R::PERSONELID),
        field(3704, &R::AY),
        field(3708, &R::YIL),
        field(3720, &R::KAYITTARIHI),
        field(3736, &R::VADE),
    };
};

template <> struct RecordLayout<TDepoHareketSatir>
{
    using R = TDepoHareketSatir;
    // The first four bytes are unmapped; FATURAID lies there in TFaturaHareket. STOKID to FIYATI
    // match that record's offsets, while RENKID, DESEN and BEDENID lie 12 bytes later: 3844
    // against 3832. BEDENID ends at 3856, the full size.
    static constexpr int Size = 3856;
    static constexpr FieldSpec<R> Fields[] = {
        field(4, &R::STOKID),
        field(8, &R::BIRIMID),
        field(16, &R::MIKTARI),
        field(24, &R::KDV),
        field(72, &R::FIYATI),
        field(3844, &R::RENKID),
        field(3848, &R::DESEN),
        field(3852, &R::BEDENID),
    };
};

template <> struct RecordLayout<TGelenHavale>
{
    using R = TGelenHavale;
    // BANKA ends at 12 and TARIH starts at 16; after that the fields are adjacent, and TUTAR ends
    // exactly at 544.
    static constexpr int Size = 544;
    static constexpr FieldSpec<R> Fields[] = {
        field(0, &R::CARIID),
        field(4, &R::PERSONELID),
        field(8, &R::BANKA),
        field(16, &R::TARIH),
        text256(24, &R::ACIKLAMA),
        field(536, &R::TUTAR),
    };
};

template <> struct RecordLayout<TSendSummary>
{
    using R = TSendSummary;
    // Seventeen four-byte fields fill bytes 0 to 68. The double KREDIKARTKOMISYON needs a multiple
    // of 8, so it starts at 72 and ends at 80.
    static constexpr int Size = 80;
    static constexpr FieldSpec<R> Fields[] = {
        field(0, &R::CARISAYISI),
        field(4, &R::STOKSAYISI),
        field(8, &R::RESIMLISTOKSAYISI),
        field(12, &R::BIRIMSAYISI),
        field(16, &R::PERSONELSAYISI),
        field(20, &R::DEPOSAYISI),
        field(24, &R::BAYRAKKODSAYISI),
        field(28, &R::KASASAYISI),
        field(32, &R::DIZAYNSAYISI),
        field(36, &R::BANKASAYISI),
        field(40, &R::SABIT0),
        field(44, &R::SABIT1),
        field(48, &R::KREDIKARTFIYATDEGISTIR),
        field(52, &R::KREDIKARTFIYATGRUBU),
        field(56, &R::GPSDOGRULAMA),
        field(60, &R::BORCVADESI),
        field(64, &R::BORCVADEGUNU),
        field(72, &R::KREDIKARTKOMISYON),
    };
};

// Each size is written a second time as a literal, so changing Size alone stops the build with the
// record's name in the message. The last assertion has no semicolon because the caller supplies
// it. The macro is undefined after use, since a header would otherwise pass it on to every file
// including it.
#define VZ_CHECK_LAYOUT(R, size)                                                                                       \
    static_assert(RecordLayout<R>::Size == (size), #R " size");                                                        \
    static_assert(layoutFits(RecordLayout<R>::Fields, RecordLayout<R>::Size), #R " layout")

// A deliberate change of a record means editing both its Size and its line here, and changing the
// program at the other end of the stream too.
VZ_CHECK_LAYOUT(TFaturaBaslik, 5320);
VZ_CHECK_LAYOUT(TFaturaHareket, 4536);
VZ_CHECK_LAYOUT(TCariGirisBaslik, 4184);
VZ_CHECK_LAYOUT(TCariGirisDetay, 1080);
VZ_CHECK_LAYOUT(TCekGiris, 4176);
VZ_CHECK_LAYOUT(TSenetGiris, 5704);
VZ_CHECK_LAYOUT(TVisaGiris, 3128);
VZ_CHECK_LAYOUT(TKasaIslem, 160);
VZ_CHECK_LAYOUT(TDepoHareketBaslik, 4272);
VZ_CHECK_LAYOUT(TDepoHareketSatir, 3856);
VZ_CHECK_LAYOUT(TGelenHavale, 544);
VZ_CHECK_LAYOUT(TSendSummary, 80);
#undef VZ_CHECK_LAYOUT

// The last field of each long record ends where the record's trailing reserved bytes begin.
static_assert(offsetOf(RecordLayout<TFaturaBaslik>::Fields, 37) + 512 == 5316);
// The index counts entries of Fields from 0, so 31 is SIPARISID: 3868 + 4 = 3872. Inserting a
// field ahead of it makes the index point at another entry, and the number must be adjusted.
static_assert(offsetOf(RecordLayout<TFaturaHareket>::Fields, 31) + 4 == 3872);
// Entry 21 is NOTLAR: 3668 + 512 = 4180, four bytes short of the size.
static_assert(offsetOf(RecordLayout<TCariGirisBaslik>::Fields, 21) + 512 == 4180);
// Entry 20 is CIROEDEN: 5192 + 512 = 5704, which is the whole size, so nothing trails it here.
static_assert(offsetOf(RecordLayout<TSenetGiris>::Fields, 20) + 512 == 5704);

// ---- streams ---------------------------------------------------------------------------

// A document: one header, then one line record per line; there is no line count.
struct FaturaStream
{
    TFaturaBaslik Baslik;
    // The length of the stream alone tells how many lines there are: 14392 bytes are 5320 for the
    // header and 2 × 4536 for two lines. A rest shorter than 4536 bytes is dropped without an
    // error.
    QVector<TFaturaHareket> Hareketler;
};

// Applies the text rule to header and lines alike. Without lines the result is just the 5320
// header bytes, which readFaturaStream accepts.
QByteArray writeFaturaStream(const FaturaStream& doc, TextRule rule = TextRule::Converter);
// Nothing when the header is incomplete; lines while a whole line record remains.
// A posting treats a document without lines as empty.
std::optional<FaturaStream> readFaturaStream(const QByteArray& bytes);

// A collection: header, its details, then one cheque per detail of kind 1, one bill per
// detail of kind 2 and one card record per detail of kind 3, group after group.
struct CariGirisStream
{
    // The header may arrive without any detail; the reader still returns a collection then, so a
    // posting has to compare the length with kMinCariGirisStream, which is 4184 + 1080 = 5264.
    TCariGirisBaslik Baslik;
    // The number of details of kinds 1, 2 and 3 must equal the sizes of Cekler, Senetler and
    // Visalar when writing. The writer puts out the vectors as given, and one cheque too few would
    // make the reader take the following bytes for it.
    QVector<TCariGirisDetay> Detaylar;
    // With one cheque detail and one card detail the stream is 4184 + 2 × 1080 + 4176 + 3128 =
    // 13648 bytes. After reading a cut stream this vector can be shorter than the number of
    // matching details, so check before indexing by detail.
    QVector<TCekGiris> Cekler;
    QVector<TSenetGiris> Senetler;
    // Stays empty when the cheque or bill group before it was cut, even if details of kind 3 were
    // read.
    QVector<TVisaGiris> Visalar;
};

// These values are what ISLEM holds in the stream, so they must not be renumbered. Only islemCek,
// islemSenet and islemKart have a record group; islemNakit and islemDiger are complete with their
// detail.
enum CariGirisIslem : qint32
{
    islemNakit = 0,
    islemCek = 1,
    islemSenet = 2,
    islemKart = 3,
    islemDiger = 7
};

// HAREKETSAYISI is written as the number of details given.
QByteArray writeCariGirisStream(const CariGirisStream& collection, TextRule rule = TextRule::Converter);
// Trusts neither HAREKETSAYISI nor the detail kinds beyond the bytes present: every group
// stops at the end of the stream, and the groups after a cut one read nothing. Nothing when
// the header is incomplete.
std::optional<CariGirisStream> readCariGirisStream(const QByteArray& bytes);
// Minimum length of a collection that a posting takes up (header and one detail).
constexpr int kMinCariGirisStream = RecordLayout<TCariGirisBaslik>::Size + RecordLayout<TCariGirisDetay>::Size;

// Built like FaturaStream, with no line count: a header and three lines make 4272 + 3 × 3856 =
// 15840 bytes.
struct DepoHareketStream
{
    TDepoHareketBaslik Baslik;
    QVector<TDepoHareketSatir> Satirlar;
};

// Writes the header, then Satirlar in vector order, with the same text rule throughout.
QByteArray writeDepoHareketStream(const DepoHareketStream& movement, TextRule rule = TextRule::Converter);
// Returns nothing below 4272 bytes; from there on, every whole line is kept and an incomplete last
// one is left out.
std::optional<DepoHareketStream> readDepoHareketStream(const QByteArray& bytes);

// Single-record streams: read from the start, nothing when the record is incomplete.
template <class R> std::optional<R> readSingleRecord(const QByteArray& bytes)
{
    // R needs a default constructor and a RecordLayout specialisation, which tells the reader its
    // size and fields.
    R record;
    RecordReader reader(bytes);
    // Only a short input fails. Bytes after the first record are ignored, so a TSendSummary can be
    // read from the front of a longer transfer: 79 bytes give nothing, 80 or more give the
    // summary.
    if (!reader.read(record))
        return std::nullopt;
    return record;
}

} // namespace vz::stream
