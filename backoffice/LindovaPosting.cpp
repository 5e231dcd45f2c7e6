// The small edition's postings: a document, a collection and a cash-box entry written into the
// embedded Firebird database. The batches are the own back office's, in Firebird's form: literals where
// SQL Server keeps batch variables, "FROM RDB$DATABASE" behind every table-less SELECT, ";" behind every
// statement. A batch runs as one transaction, so a failing statement leaves nothing of its document.
#include "backoffice/DocumentStreams.h"
#include "backoffice/LindovaDM.h"
#include "backoffice/PostingSupport.h"
#include "backoffice/SqlText.h"
#include "data/Error.h"
#include "data/Helpers.h"
#include "data/MobileEvents.h"
#include "data/SqlTrail.h"
#include "data/db/Connection.h"
#include "schema/FireBirdTables.h"
#include "schema/Procedures.h"

#include <QHash>
#include <QIODevice>
#include <QRegularExpression>
#include <algorithm>

namespace vz {

using namespace posting;

using sqltext::checkedIdentifier;
using sqltext::distinctKeys;
using sqltext::keyLists;
using sqltext::quoted;

namespace {

const QString kFromDual = QStringLiteral("FROM RDB$DATABASE");

QStringList terminated(const QStringList& statements)
{
    QStringList out;
    for (const QString& statement : statements)
        out << statement + ';';
    return out;
}

// The text of a quoted number as YeniBelgeNo answers it ('B0000001' -> B0000001).
QString unquoted(const QString& text)
{
    if (text.size() >= 2 && text.startsWith('\'') && text.endsWith('\''))
        return text.mid(1, text.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
    return text;
}

// One row of TBLCARIGIRISDETAY.
QStringList detayLines(const QString& kartNo, int islem, const QString& portfoyNo, const QString& aciklama,
    const QString& vade, double tutar, int sira, const QString& prim)
{
    return { QStringLiteral("INSERT INTO TBLCARIGIRISDETAY("),
        QStringLiteral("  BASLIKID, ISLEM, PORTFOYNO, ACIKLAMA, VADE, TUTAR, DOVIZID, KUR, SIRANO, PRIM)"),
        QStringLiteral("SELECT "),
        QStringLiteral("  ") + kartNo + QStringLiteral(", ") + num(islem) + QStringLiteral(", ") + portfoyNo
            + QStringLiteral(", ") + aciklama + QStringLiteral(", ") + vade + QStringLiteral(", ") + sqlNum(tutar)
            + QStringLiteral(", 0, 1, ") + num(sira) + QStringLiteral(", ") + prim,
        kFromDual + ';' };
}

} // namespace

// ---- Stored totals ---------------------------------------------------------------------------------------

QStringList TLindovaDM::StokToplamSQL(const QList<qint32>& StokIDs, bool procedures)
{
    // The whole recompute's own text with a row filter, so the values cannot drift from it.
    QStringList out;
    if (procedures) {
        // A call names a fixed number of items; the last one fills up with NULL, which names none.
        const QList<qint32> ids = distinctKeys(StokIDs);
        constexpr int per = schema::procedures::kStokToplamKeys;
        for (int from = 0; from < ids.size(); from += per) {
            QStringList keys;
            for (int i = from; i < from + per; ++i)
                keys << (i < ids.size() ? num(ids.at(i)) : QStringLiteral("NULL"));
            out << QStringLiteral("EXECUTE PROCEDURE STOKTOPLAMHESAPLA(") + keys.join(QStringLiteral(", ")) + ')';
        }
        return out;
    }
    const QString whole = StokCariToplamSQL().at(0);
    for (const QString& keys : keyLists(StokIDs))
        out << whole + QStringLiteral(" WHERE KARTNO IN (") + keys + ')';
    return out;
}

QString TLindovaDM::CariToplamSQL(qint32 CariID, bool procedures)
{
    if (procedures)
        return QStringLiteral("EXECUTE PROCEDURE CARITOPLAMHESAPLA(") + num(CariID) + ')';
    return StokCariToplamSQL().at(1) + QStringLiteral(" WHERE KARTNO = ") + num(CariID);
}

QStringList TLindovaDM::BelgeToplamSQL(const QList<qint32>& StokIDs, qint32 CariID, bool procedures)
{
    return StokToplamSQL(StokIDs, procedures) << CariToplamSQL(CariID, procedures);
}

QStringList TLindovaDM::BelgeStokEkleSQL(
    const TFaturaKind& kind, int KartNo, const QList<qint32>& StokIDs, const QString& alsoSet)
{
    // Which stored total a kind's rows add to, as the stock movement view counts them.
    static const struct
    {
        const char* infix;
        const char* column;
    } kinds[] = { { "SATFAT", "CIKAN" }, { "ALFATIADE", "CIKAN" }, { "SATIRS", "CIKAN" }, { "ALFAT", "GIREN" },
        { "SATFATIADE", "GIREN" }, { "ALIRS", "GIREN" } };
    QString column;
    for (const auto& k : kinds) {
        if (kind.Infix == QLatin1String(k.infix))
            column = QString::fromLatin1(k.column);
    }
    if (column.isEmpty())
        return {};
    const QString other = column == QLatin1String("GIREN") ? QStringLiteral("CIKAN") : QStringLiteral("GIREN");
    // The view's row for this document, its joins included: every one of them repeats a row for each card of
    // the same number. For these kinds the depot the view joins is the row's own.
    const QString live = kind.Irsaliye ? QStringLiteral("COALESCE(M.DELETED, 0) = 0 AND COALESCE(M.FATURALASTI, 0) = 0")
                                       : QStringLiteral("M.DELETED = 0");
    const QString added = QStringLiteral("(SELECT SUM(CAST(COALESCE(B.CARPAN, 1) * COALESCE(H.MIKTARI, 0) AS "
                                         "DECIMAL(18, 4))) FROM TBL")
        + kind.Infix + QStringLiteral("HAREKET H LEFT JOIN TBLBIRIMLEREX B ON B.KARTNO = H.BIRIMID LEFT JOIN TBL")
        + kind.Infix
        + QStringLiteral("BASLIK M ON M.KARTNO = H.FATURAID LEFT OUTER JOIN TBLCARI C ON C.KARTNO = M.CARIID LEFT "
                         "OUTER JOIN TBLDEPOLAR D ON D.KARTNO = H.DEPOID WHERE H.FATURAID = ")
        + num(KartNo) + QStringLiteral(" AND H.STOKID = S.KARTNO AND ") + live + ')';
    QStringList out;
    for (const QString& keys : keyLists(StokIDs))
        out << QStringLiteral("UPDATE TBLSTOKLAR S SET S.") + column + QStringLiteral(" = COALESCE(S.") + column
                + QStringLiteral(", 0) + COALESCE(") + added + QStringLiteral(", 0), S.") + other
                + QStringLiteral(" = COALESCE(S.") + other + QStringLiteral(", 0)")
                + (alsoSet.isEmpty() ? QString() : QStringLiteral(", S.") + alsoSet)
                + QStringLiteral(" WHERE S.KARTNO IN (") + keys + ')';
    return out;
}

QString TLindovaDM::CariBakiyeSQL(qint32 CariID, bool procedures)
{
    const QString cari = num(CariID);
    if (procedures)
        return QStringLiteral("EXECUTE PROCEDURE CARIBAKIYEHESAPLA(") + cari + ')';
    return QStringLiteral("UPDATE TBLCARI SET BAKIYE = (Select SUM(CARIBORC) - SUM(CARIALACAK) From CARIDOKUM WHERE "
                          "CARIID = ")
        + cari + QStringLiteral("), TLBAKIYE= (Select SUM(TLBORC) - SUM(TLALACAK) From CARIDOKUM WHERE CARIID = ")
        + cari + QStringLiteral(") WHERE KARTNO = ") + cari;
}

bool TLindovaDM::ToplamProsedurleriVar()
{
    if (!FToplamProsedurleri)
        FToplamProsedurleri
            = FirstValue(schema::procedures::TotalsCountSQL(), 0).toInt() == schema::procedures::TotalsNames().size();
    return *FToplamProsedurleri;
}

TStokToplamKontrol& TLindovaDM::StokKontrol()
{
    if (!FStokKontrol) {
        const bool procedures = ToplamProsedurleriVar();
        FStokKontrol = std::make_unique<TStokToplamKontrol>(conn->Params(), PostingLockPath(), procedures,
            [procedures](const QList<qint32>& ids) { return StokToplamSQL(ids, procedures); });
        FStokKontrol->FPostingLockWaitMs = FPostingLockWaitMs;
        FStokKontrol->FPostingStatementWaitMs = FPostingStatementWaitMs;
    }
    return *FStokKontrol;
}

void TLindovaDM::StokCariToplamHesapla()
{
    // Run here and now, never handed to the till's queue: the caller chose the moment.
    ExecQuery(terminated(StokCariToplamSQL()).join(kCRLF), false);
}

// ---- Numbers and literals --------------------------------------------------------------------------------

QString TLindovaDM::YeniBelgeNoPrefixSQL(int ModulID)
{
    return TvzVeskoraDataMod::YeniBelgeNoPrefixSQL(ModulID) + QStringLiteral("  ") + kFromDual;
}

TLindovaDM::TBelgeNoSeries TLindovaDM::BelgeNoSeries(const QString& P)
{
    // Every number behind the prefix counts, also those past P0099999; a tail with anything but digits
    // belongs to another series and is passed over. Eighteen digits at most still fit the cast.
    const QString tail = QStringLiteral("RIGHT(BELGENO, CHAR_LENGTH(BELGENO) - ") + num(P.size()) + ')';
    return { QStringLiteral("CAST(") + tail + QStringLiteral(" AS DECIMAL(18, 0))"),
        QStringLiteral("BELGENO LIKE ") + quoted(P + '%') + QStringLiteral(" AND ") + tail
            + QStringLiteral(" SIMILAR TO '[[:DIGIT:]]{1,18}'") };
}

QString TLindovaDM::YeniBelgeNoSQL(const QString& Table, const QString& P, int ModulID)
{
    const TBelgeNoSeries series = BelgeNoSeries(P);
    const QString next = QStringLiteral("COALESCE(MAX(") + series.Number + QStringLiteral("), 0) + 1");
    const QString& match = series.Match;
    return QStringLiteral("Select MAX(ID) AS ID FROM(Select ") + next + QStringLiteral(" AS ID FROM ") + Table
        + QStringLiteral(" WHERE ") + match + QStringLiteral(" UNION ALL  Select ") + next
        + QStringLiteral(" AS ID FROM IDRESERV WHERE ") + match + QStringLiteral(" AND MODULID = ") + num(ModulID)
        + QStringLiteral(") AS A");
}

QString TLindovaDM::SQLDateLiteral(bool WithTime, const QDateTime& D) const
{
    return IsoDateLiteral(WithTime, D);
}

qint64 TLindovaDM::NextVisaPortfoyNo()
{
    // Only "B" and digits count, so a portfolio number typed by hand never stops the card payments.
    return FirstValue(QStringLiteral("SELECT  COALESCE((SELECT MAX(CAST(SUBSTRING(PORTFOYNO FROM 2 FOR "
                                     "CHAR_LENGTH(PORTFOYNO) - 1) AS INT)) FROM TBLVISAGIRIS WHERE PORTFOYNO SIMILAR "
                                     "TO '_[[:DIGIT:]]{1,9}'), 0) + 1  FROM RDB$DATABASE"),
        1)
        .toLongLong();
}

// ---- Duplicates ------------------------------------------------------------------------------------------

namespace {
// Moments of the mobile-event rows as Firebird reads them, to the second.
const QString kIsoMoment = QStringLiteral("yyyy-mm-dd hh:nn:ss");
} // namespace

bool TLindovaDM::checkVZDataExist(int modul, int personel, int Cari, const QDateTime& Tarih, double Tutar,
    const QString& BelgeNo, bool useSQLServer, const QString& uDateFormat, bool checkFromVZData)
{
    Q_UNUSED(useSQLServer);
    Q_UNUSED(uDateFormat);
    if (!checkFromVZData)
        return checkVZBelgeExist(modul, personel, Cari, Tarih, Tutar, BelgeNo);
    return FirstValue(
               CheckVZDataSQL(GetTablePrefix(false, true), modul, personel, Cari, Tarih, Tutar, false, kIsoMoment), 0)
               .toLongLong()
        > 0;
}

void TLindovaDM::saveVZData(int modul, int personel, int Cari, const QDateTime& Tarih, double Tutar, int FIstiyor,
    bool useSQLServer, const QString& uDateFormat)
{
    Q_UNUSED(useSQLServer);
    Q_UNUSED(uDateFormat);
    ExecQuery(
        SaveVZDataSQL(GetTablePrefix(false, true), modul, personel, Cari, Tarih, Tutar, FIstiyor, false, kIsoMoment),
        false);
}

bool TLindovaDM::checkVZBelgeExist(
    int modul, int personel, int Cari, const QDateTime& Tarih, double Tutar, const QString& BelgeNo)
{
    Q_UNUSED(personel);
    Q_UNUSED(Tutar);
    Q_UNUSED(BelgeNo);
    static const QHash<int, QString> tables { { 9, QStringLiteral("CARIGIRIS") },
        { 12, QStringLiteral("SATFATBASLIK") }, { 13, QStringLiteral("ALFATBASLIK") },
        { 14, QStringLiteral("SATFATIADEBASLIK") }, { 15, QStringLiteral("ALFATIADEBASLIK") },
        { 18, QStringLiteral("DEPOHAREKETBASLIK") }, { 43, QStringLiteral("ALSIPBASLIK") },
        { 44, QStringLiteral("VERSIPBASLIK") }, { 70, QStringLiteral("DEPOKABULBASLIK") },
        { 72, QStringLiteral("SATIRSBASLIK") }, { 73, QStringLiteral("ALIRSBASLIK") },
        { 110, QStringLiteral("STOKHAREKETBASLIK") } };
    const QString table = tables.value(modul);
    if (table.isEmpty())
        return false;
    // Matched to the second, as on the own back office.
    return FirstValue(QStringLiteral("SELECT COUNT(*) FROM TBL") + table
                   + QStringLiteral(" WHERE  COALESCE(DELETED, 0) = 0 AND  CARIID = ") + num(Cari)
                   + QStringLiteral(" AND  KAYITTARIHI = ") + SQLDateLiteral(true, Tarih),
               0)
               .toLongLong()
        > 0;
}

// ---- Running a batch -------------------------------------------------------------------------------------

// Every key of the posted tables comes from the table's generator. After programs were killed at drawn
// moments a generator was once found behind a key already committed: the engine handed that key out again
// and every later document was refused as a duplicate. Two small reads per posting find such a generator
// and step it on; the keys above it are read through the primary key's index, so this stays cheap.
QStringList TLindovaDM::SettleKeys(const QStringList& script)
{
    if (!FKeyGenerators) {
        QSet<QString> names;
        const TSqlRows rows = OpenRows(QStringLiteral("SELECT TRIM(RDB$GENERATOR_NAME) AS NAME FROM RDB$GENERATORS "
                                                      "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"));
        for (const QVariantList& row : rows.Rows)
            names.insert(row.value(0).toString().trimmed().toUpper());
        FKeyGenerators = names;
    }
    static const QRegularExpression insert(
        QStringLiteral("^\\s*INSERT\\s+INTO\\s+([A-Za-z_][A-Za-z0-9_$]*)"), QRegularExpression::CaseInsensitiveOption);
    QList<schema::TFireBirdTables::GeneratorNames> keyed;
    QSet<QString> seen;
    for (const QString& line : script) {
        const QRegularExpressionMatch m = insert.match(line);
        if (!m.hasMatch())
            continue;
        const QString table = m.captured(1).toUpper();
        if (seen.contains(table))
            continue;
        seen.insert(table);
        const schema::TFireBirdTables::GeneratorNames names = schema::TFireBirdTables::GeneratorNamesFor(table);
        if (names.table.compare(table, Qt::CaseInsensitive) == 0 && FKeyGenerators->contains(names.generator.toUpper()))
            keyed << names;
    }
    if (keyed.isEmpty())
        return {};
    QStringList values;
    for (const auto& k : keyed)
        values << QStringLiteral("GEN_ID(") + checkedIdentifier(k.generator) + QStringLiteral(", 0)");
    const TSqlRows current
        = OpenRows(QStringLiteral("SELECT ") + values.join(QStringLiteral(", ")) + QLatin1Char(' ') + kFromDual);
    if (current.isEmpty())
        return {};
    QStringList above;
    for (int i = 0; i < keyed.size(); ++i) {
        const QString key = checkedIdentifier(keyed.at(i).keyColumn);
        above << QStringLiteral("(SELECT MAX(") + key + QStringLiteral(") FROM ") + checkedIdentifier(keyed.at(i).table)
                + QStringLiteral(" WHERE ") + key + QStringLiteral(" > ")
                + QString::number(current.Rows.first().value(i).toLongLong()) + QLatin1Char(')');
    }
    const TSqlRows highest
        = OpenRows(QStringLiteral("SELECT ") + above.join(QStringLiteral(", ")) + QLatin1Char(' ') + kFromDual);
    QStringList behind;
    for (int i = 0; i < keyed.size() && !highest.isEmpty(); ++i) {
        const QVariant top = highest.Rows.first().value(i);
        if (top.isNull())
            continue;
        const qint64 step = top.toLongLong() - current.Rows.first().value(i).toLongLong();
        FirstValue(QStringLiteral("SELECT GEN_ID(") + checkedIdentifier(keyed.at(i).generator) + QStringLiteral(", ")
                + QString::number(step) + QStringLiteral(") ") + kFromDual,
            0);
        behind << keyed.at(i).table;
    }
    return behind;
}

void TLindovaDM::RunFirebirdPosting(const QStringList& batch, int PersonelID, const TReservation& R, bool saveAgain)
{
    QStringList script = batch;
    // A queued batch is run by the queue, which settles nothing: only a posting run here is guarded.
    if (!FExecuteSQL)
        SettleKeys(script);
    // The queue runs the batch later: its reservation goes with it and is removed in the same unit.
    if (FExecuteSQL)
        script << QString() << ReleaseReservationSQL(R) + ';';
    if (saveAgain)
        ExecuteScriptBatch(script, num(PersonelID));
    else {
        saveNewTrail(num(PersonelID), false, QStringLiteral(".SQL"), script.join(kCRLF));
        ExecuteBatch(script);
    }
    // A queued batch releases its reservation itself when it runs.
    if (FExecuteSQL)
        return;
    Release(R);
}

// ---- Documents -------------------------------------------------------------------------------------------

void TLindovaDM::ReadFatura(TFaturaTip tip, QIODevice& S)
{
    const TPostingLock postings(this);
    const QByteArray bytes = readWhole(S);
    if (bytes.size() <= 9855)
        return;
    const std::optional<stream::FaturaStream> doc = stream::readFaturaStream(bytes);
    if (!doc)
        return;
    const TFaturaKind kind = FaturaKind(tip);
    const TReservation reservation
        = Reserve(QStringLiteral("TBL") + kind.Infix + QStringLiteral("BASLIK"), kind.ModulID);

    stream::TFaturaBaslik h = doc->Baslik;
    if (h.OTVTUTARI < 0.00001)
        h.OTVTUTARI = 0;
    const QString prim = FaturaPrimSQL(tip, h.PERSONELID);
    const int G = PersonelFiyatGrubu(h.PERSONELID);
    const QString kartNo = num(reservation.KartNo);

    QStringList batch;
    batch << QStringLiteral("INSERT INTO TBL") + kind.Infix + QStringLiteral("BASLIK(") << FaturaBaslikColumns(kind)
          << QStringLiteral(")") << QStringLiteral("VALUES(") << FaturaBaslikValues(kind, h, quoted(h.BELGENO), kartNo)
          << QStringLiteral(");") << QString();

    QStringList followUps;
    QList<qint32> items;
    batch << QStringLiteral("INSERT INTO TBL") + kind.Infix + QStringLiteral("HAREKET(") << FaturaHareketColumns(kind)
          << QStringLiteral(")");
    for (int i = 0; i < doc->Hareketler.size(); ++i) {
        stream::TFaturaHareket line = doc->Hareketler.at(i);
        PrepareFaturaSatir(line);
        items << line.STOKID;
        if (i > 0)
            batch << QStringLiteral("UNION ALL");
        // The pending-order views are not asked here: the order reference is always 0.
        batch << QStringLiteral("  SELECT")
              << FaturaHareketValues(kind, h, line, i, kartNo,
                     QStringLiteral("(Select MALIYET From TBLSTOKLAR WHERE KARTNO = ") + num(line.STOKID) + ')', prim,
                     0)
              << kFromDual;
        // A sale's follow-up is the same date for every item: one statement for all of them below.
        if (!kind.Satis)
            followUps << terminated(FaturaSatirFollowUps(kind, h, line, G, false));
    }
    batch << QStringLiteral(";");
    const QString lastSale = kind.Satis
        ? QStringLiteral("SATF") + num(G) + QStringLiteral("DTARIH = ") + SQLDateLiteral(false, when(h.TARIH))
        : QString();
    // Only this document's items and customer: the whole recompute grows with the shop and froze the till.
    // A stock document adds its own rows to its items' totals; recomputing them read each item's whole
    // history, which grows with every sale of it. A sale's last-sale date goes with them (every sale kind is a
    // stock document); the kinds the stock view does not hold (orders) are recomputed item by item.
    const bool procedures = ToplamProsedurleriVar();
    const QStringList added = BelgeStokEkleSQL(kind, reservation.KartNo, items, lastSale);
    followUps << terminated(added.isEmpty() ? StokToplamSQL(items, procedures) : added)
              << CariToplamSQL(h.CARIID, procedures) + ';';
    batch << QString() << followUps;

    try {
        if (IsDuplicatePosting(
                kind.ModulID, h.PERSONELID, h.CARIID, when(h.KAYITTARIHI), h.TUTARI, h.BELGENO, h.ISTIYOR)) {
            saveNewTrail(num(h.PERSONELID), false, QStringLiteral("_MUKERRER_FATURA.SQL"), batch.join(kCRLF));
            Release(reservation);
        } else {
            RunFirebirdPosting(batch, h.PERSONELID, reservation);
            FLastKartNo.insert(QStringLiteral("TBL") + kind.Infix + QStringLiteral("BASLIK"), reservation.KartNo);
            if (!added.isEmpty())
                StokKontrol().Add(items);
        }
    } catch (const Error& e) {
        SaveFailedPosting(batch, e.Message(), h.PERSONELID, QStringLiteral(".SQL"), false);
        Release(reservation);
        throw;
    }
    FCurrentFaturaBelgeNo = h.BELGENO;
    FCurrentCariID = h.CARIID;
}

// ---- Collections -----------------------------------------------------------------------------------------

void TLindovaDM::ReadCariIslem(int tip, QIODevice& S)
{
    const TPostingLock postings(this);
    Q_UNUSED(tip);
    const QByteArray bytes = readWhole(S);
    const std::optional<stream::CariGirisStream> c
        = bytes.size() < stream::kMinCariGirisStream ? std::nullopt : stream::readCariGirisStream(bytes);
    if (!c) {
        FCurrentTahsilatBelgeNo.clear();
        FCurrentCariID = 0;
        return;
    }
    stream::TCariGirisBaslik h = c->Baslik;
    if (!(h.TUTARI > 0))
        return;
    const QString prim = FPrimType == 1 || FPrimType == 2 ? PersonelPrimSQL(h.PERSONELID) : QStringLiteral("0");
    const TReservation reservation = Reserve(QStringLiteral("TBLCARIGIRIS"), 9);
    // Firebird keeps no batch variables: the number is made before the batch, seven digits behind the prefix.
    if (h.BELGENO.isEmpty())
        h.BELGENO = unquoted(YeniBelgeNo(9));

    const QString kartNo = num(reservation.KartNo);
    const QString tarih = SQLDateLiteral(false, when(h.TARIH));
    const QString kayit = SQLDateLiteral(true, when(h.KAYITTARIHI));
    QStringList batch { QStringLiteral("INSERT INTO TBLCARIGIRIS("),
        QStringLiteral("  KARTNO, KASA, ACIKLAMA, BELGENO, TARIH, CARIID, PERSONELID, DOVIZID,"),
        QStringLiteral("  KUR, TUTARI, CARIDOVIZTUTARI, OZELKOD1, OZELKOD2, OZELKOD3,"),
        QStringLiteral("  OZELKOD4, OZELKOD5, KAYITTARIHI, DELETED, YIL, AY, ENTEGRE)"), QStringLiteral("SELECT "),
        QStringLiteral("  ") + kartNo + QStringLiteral(", ") + num(h.KASA) + QStringLiteral(", ") + quoted(h.ACIKLAMA)
            + QStringLiteral(", ") + quoted(h.BELGENO) + QStringLiteral(", ") + tarih + QStringLiteral(", ")
            + num(h.CARIID) + QStringLiteral(", ") + num(h.PERSONELID) + QStringLiteral(", 0,"),
        QStringLiteral("  1, ") + sqlNum(h.TUTARI) + QStringLiteral(", ") + sqlNum(h.TUTARI) + QStringLiteral(", ")
            + quoted(h.OZELKOD1) + QStringLiteral(", '', '',"),
        QStringLiteral("  '', '', ") + kayit + QStringLiteral(", 0, ") + num(h.YIL) + QStringLiteral(", ") + num(h.AY)
            + QStringLiteral(", 0"),
        kFromDual + ';' };

    int P = 0;
    for (const stream::TCariGirisDetay& d : c->Detaylar) {
        if (d.ISLEM != stream::islemNakit && d.ISLEM != stream::islemDiger)
            continue;
        ++P;
        const QString aciklama = d.ISLEM == stream::islemDiger ? quoted(d.ACIKLAMA) : QStringLiteral("''");
        batch << QString() << detayLines(kartNo, d.ISLEM, QStringLiteral("''"), aciklama, tarih, d.TUTAR, P, prim);
    }
    // Cheques and bills are not posted in the small edition; the bills still take their positions.
    P += c->Senetler.size();
    qint64 portfoy = c->Visalar.isEmpty() ? 0 : NextVisaPortfoyNo();
    for (const stream::TVisaGiris& visa : c->Visalar) {
        const QString banka = visa.BANKA > 0
            ? num(visa.BANKA)
            : QStringLiteral("(Select COALESCE((Select COALESCE(KARTNO, 0) From TBLBANKALAR WHERE BANKAKODU = ")
                + quoted(visa.BANKAKODU) + QStringLiteral("), 0) ") + kFromDual + ')';
        const QString portfoyNo = quoted(QStringLiteral("B") + ZeroPadNumber(7, portfoy++));
        ++P;
        batch << QString()
              << detayLines(kartNo, stream::islemKart, portfoyNo, QStringLiteral("''"), tarih, visa.TUTARI, P, prim)
              << QString() << QStringLiteral("INSERT INTO TBLVISAGIRIS(")
              << QStringLiteral("  PORTFOYNO,BANKA,KARTADI,KARTNOSU,BELGENO,ONAYKODU,SONKULLANMATARIHI,")
              << QStringLiteral("  ISLEMTARIHI,TUTARI,TAKSITSAYISI,BASLIKID,STATUS,KAYITTARIHI,")
              << QStringLiteral("  SIRANO)") << QStringLiteral("SELECT ")
              << QStringLiteral("  ") + portfoyNo + QStringLiteral(", ") + banka + QStringLiteral(", ")
                + quoted(visa.KARTADI) + QStringLiteral(", ") + quoted(visa.KARTNOSU) + QStringLiteral(", ")
                + quoted(visa.BELGENO) + QStringLiteral(", ") + quoted(visa.ONAYKODU) + QStringLiteral(", ")
                + SQLDateLiteral(false, when(visa.SONKULLANMATARIHI)) + QStringLiteral(", ")
                + SQLDateLiteral(false, when(visa.ISLEMTARIHI)) + QStringLiteral(", ") + sqlNum(visa.TUTARI)
                + QStringLiteral(", ") + num(visa.TAKSITSAYISI) + QStringLiteral(", ") + kartNo
                + QStringLiteral(", 0, ") + kayit + QStringLiteral(", ") + num(P)
              << kFromDual + ';';
    }
    batch << QString() << CariBakiyeSQL(h.CARIID, ToplamProsedurleriVar()) + ';';

    try {
        if (IsDuplicatePosting(9, h.PERSONELID, h.CARIID, when(h.KAYITTARIHI), h.TUTARI, h.BELGENO, 0)) {
            saveNewTrail(num(h.PERSONELID), false, QStringLiteral("_MUKERRER_TAHSILAT.SQL"), batch.join(kCRLF));
            Release(reservation);
        } else {
            RunFirebirdPosting(batch, h.PERSONELID, reservation, true);
            FLastKartNo.insert(QStringLiteral("TBLCARIGIRIS"), reservation.KartNo);
        }
    } catch (const Error& e) {
        SaveFailedPosting(batch, e.Message(), h.PERSONELID, QStringLiteral(".SQL"), true);
        Release(reservation);
        throw;
    }
    FCurrentTahsilatBelgeNo = h.BELGENO;
    FCurrentCariID = h.CARIID;
}

// ---- Cash-box entries ------------------------------------------------------------------------------------

void TLindovaDM::ReadKasaIslem(QIODevice& S)
{
    QByteArray bytes = readWhole(S);
    constexpr int size = stream::RecordLayout<stream::TKasaIslem>::Size;
    if (bytes.size() < size)
        bytes.append(QByteArray(size - bytes.size(), '\0'));
    const stream::TKasaIslem k = *stream::readSingleRecord<stream::TKasaIslem>(bytes);
    ExecQuery(QStringLiteral("INSERT INTO TBLKASAHAREKET(PARABIRIMI, TARIH, KASA, ISLEM, TUTAR, ACIKLAMA, ENTEGRE) "
                             "VALUES(")
            + num(k.PARABIRIMI) + ',' + SQLDateLiteral(false, when(k.TARIH)) + ',' + num(k.KASA) + ',' + num(k.ISLEM)
            + ',' + sqlNum(k.TUTAR) + ',' + quoted(k.ACIKLAMA) + QStringLiteral(", 0)"),
        false);
}

} // namespace vz
