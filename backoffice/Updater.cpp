/*
 * Drives a one-way copy of master data from the remote module to the local one. A fixed step table
 * pairs each source table with its key field and upsert procedure, and updateData feeds the steps
 * in order to CopyTable, which reads row by row and writes through a bulk writer or the procedure
 * itself. Progress passes through DoStatus, which also lets the event loop run, so other handlers
 * can execute in the middle of a copy.
 */
#include "backoffice/Updater.h"

#include "data/UniversalDataMod.h"
#include "data/db/Query.h"

#include <QCoreApplication>

namespace vz {

namespace {

struct CopyStep
{
    // Holds UTF-8 with Turkish letters, so it is converted with fromUtf8; the table and key names
    // are plain ASCII.
    const char* text;
    const char* table;
    const char* keyField;
    TUpsertProc proc;
};

// The ten steps, in the order they run.
const CopyStep kSteps[] = {
    { "Bankalar Güncelleniyor", "TBLBANKALAR", "BANKAKODU", UpsertBankalar },
    { "Bayrak Kodları Güncelleniyor", "TBLBAYRAKKODLARI", "KOD", UpsertBayrakKodlari },
    { "Birimler Güncelleniyor", "TBLBIRIMLEREX", "KARTNO", UpsertBirimlerEx },
    { "Muadil Kodlar Güncelleniyor", "TBLBIRIMMUADILKOD", "BARKOD", UpsertBirimMuadilKod },
    { "Cari Kartlar Güncelleniyor", "TBLCARI", "KARTNO", UpsertCari },
    { "Depolar Güncelleniyor", "TBLDEPOLAR", "KARTNO", UpsertDepolar },
    { "Dövizler Güncelleniyor", "TBLDOVIZLER", "KARTNO", UpsertDovizler },
    { "Kasalar Güncelleniyor", "TBLKASALAR", "KASAADI", UpsertKasalar },
    { "Personeller Güncelleniyor", "TBLPERSONEL", "KARTNO", UpsertPersonel },
    { "Stoklar Güncelleniyor", "TBLSTOKLAR", "KARTNO", UpsertStoklar },
};

} // namespace

void TUpdater::DoStatus(const QString& Text)
{
    if (!FOnStatus)
        return;
    FOnStatus(Text);
    // Lets the window repaint during the copy. Without a status handler the early return skips
    // this as well.
    QCoreApplication::processEvents();
}

void TUpdater::updateData()
{
    if (!FLokal || !FRemote)
        return;
    DoStatus(QStringLiteral("Güncelleme Başlıyor"));
    if (FOnStart)
        FOnStart(this);
    // An exception leaves the loop at once: if TBLCARI fails, the four tables before it are
    // already copied, the later ones are untouched and FOnFinish is not called.
    for (const CopyStep& step : kSteps)
        CopyTable(QString::fromUtf8(step.text), QStringLiteral("SELECT * FROM ") + QLatin1String(step.table),
            QLatin1String(step.keyField), step.proc);
    DoStatus(QStringLiteral("Güncelleme Tamamlandı"));
    // The handler may free this object: nothing follows it.
    if (FOnFinish)
        FOnFinish(this);
}

void TUpdater::CopyTable(const QString& Text, const QString& SQL, const QString& KeyField, TUpsertProc Proc)
{
    DoStatus(Text);
    std::unique_ptr<db::Query> source = FRemote->CreateQ();
    std::unique_ptr<db::Query> target = FLokal->CreateQ();
    FRemote->openQ(SQL, source.get());
    source->First();
    // A known table goes through the bulk writer: the same statements, prepared once per chunk.
    const TUpsertTable* table = Proc ? UpsertTableOf(Proc) : nullptr;
    std::unique_ptr<TUpsertWriter> writer;
    if (table)
        writer = std::make_unique<TUpsertWriter>(*FLokal, *table, KeyField);
    const QString open = FBlankBeforeCount ? QStringLiteral(" ( ") : QStringLiteral("( ");
    while (!source->Eof()) {
        // The target query serves just the procedure path; the writer works on FLokal directly.
        if (writer)
            writer->Write(*source);
        else if (Proc)
            Proc(FLokal, *source, *target, KeyField, true);
        // The total comes before the current row: 1,500 rows at row 64 give "( 1500 / 64 )". Rows
        // between multiples of ProgressStep report nothing.
        const int row = source->RecNo();
        if (row % ProgressStep == 0) {
            DoStatus(Text + open + QString::number(source->RecordCount()) + QStringLiteral(" / ") + QString::number(row)
                + QStringLiteral(" )"));
        }
        source->Next();
    }
    // Must follow the last Write. An exception in the loop skips it, and the smart pointers then
    // destroy the writer before the queries.
    if (writer)
        writer->Finish();
    FRemote->closeQ(source.get());
    FLokal->closeQ(target.get());
}

} // namespace vz
