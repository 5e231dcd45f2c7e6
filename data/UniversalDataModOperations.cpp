// What the base module answers for each operation of the catalogue: an abstract operation throws
// vz::AbstractError, the others answer their neutral value. Grouped as in the header.
#include "data/UniversalDataMod.h"

#include "data/Error.h"
#include "data/ExchangeRecords.h"
#include "data/TablolarDatabase.h"
#include "data/db/Connection.h"

#include <QCoreApplication>
#include <QIODevice>
#include <QMutexLocker>
#include <QtEndian>

namespace vz {

namespace {

// Writes one 32-bit value as exactly four bytes, lowest byte first, so the reader of the stream
// needs no knowledge of the host. For example, 258 goes out as 02 01 00 00 and -1 as FF FF FF FF.
void writeInt32(QIODevice& stream, qint32 value)
{
    // The conversion changes nothing on a little-endian host and swaps the bytes on a big-endian
    // one. Writing `value` directly would tie the format to the machine.
    const qint32 le = qToLittleEndian(value);
    stream.write(reinterpret_cast<const char*>(&le), sizeof le);
}

} // namespace

// The name passed by the throwing operations below is ignored here, so they all share the text of
// a default-constructed AbstractError. Because the call is virtual, one override in a subclass
// rewords all of them.
QString TvzUniversalDataMod::AbstractOperationMessage(const QString&) const
{
    return AbstractError().Message();
}

// ---- Set-up, connection and SQL execution ----------------------------------------------------------------

void TvzUniversalDataMod::ReadSettings(IniFile&) { }
// Runs as the last step of createExtraTables, after runExtraTables has returned and given up its
// hold on the connection lock. An exception in the table check skips it, so an override may count
// on the check having finished.
void TvzUniversalDataMod::AfterExtraTables() { }

// Translates a day-end line kind (1 to 10) into a module number through a fixed table, e.g. 3
// gives 72 and 9 gives 9. Kinds 1 and 10 both give 12, so a module number cannot be turned back
// into a single kind.
int TvzUniversalDataMod::GunSOnuToModul(int G)
{
    switch (G) {
    case 1:
    case 10:
        return 12;
    case 2:
        return 14;
    case 3:
        return 72;
    case 4:
        return 13;
    case 5:
        return 15;
    case 6:
        return 73;
    case 7:
        return 43;
    case 8:
        return 44;
    case 9:
        return 9;
    // Takes in 0, negative numbers and everything above 10. Callers have to test for -1 before
    // using the result as a module number.
    default:
        return -1;
    }
}

int TvzUniversalDataMod::serverType()
{
    return 0;
}

// Element 0 is the program itself and the switches start at 1. Being virtual, it lets a subclass
// supply other arguments to checkExtraTable, which reads the switches only through this method.
QStringList TvzUniversalDataMod::commandLine() const
{
    return QCoreApplication::arguments();
}

// Starts the table upkeep only when the first argument is exactly "-U"; a "-D" counts only as the
// second. So "-U -D" calls createExtraTables(true), "-U" alone calls it with false, and "-D -U"
// does nothing. The comparison is case-sensitive.
void TvzUniversalDataMod::checkExtraTable()
{
    const QStringList args = commandLine();
    // The size is tested before the element is read, because QStringList::at() must not be given
    // an index past the end. The same order guards the second switch.
    if (args.size() > 1 && args.at(1) == QLatin1String("-U"))
        createExtraTables(args.size() > 2 && args.at(2) == QLatin1String("-D"));
}

// Works out the database name and table prefix, checks the tables, then gives the subclass its
// turn through AfterExtraTables. The prefix comes from a virtual call, so each module decides
// which tables the names point to.
void TvzUniversalDataMod::createExtraTables(bool addDonem)
{
    // The database name is taken from the connection's own parameters, not from FDatabaseName. The
    // company part of the prefix is always requested here, while the period part follows
    // `addDonem`.
    runExtraTables(conn->ParamValue(QStringLiteral("DATABASE")), GetTablePrefix(addDonem, true));
    AfterExtraTables();
}

// Picks a table writer and a table catalogue of the same dialect, hands the catalogue its names,
// then runs the check over a link. Errors pass to the caller, and the local objects and the lock
// are released on the way out.
void TvzUniversalDataMod::runExtraTables(const QString& dbName, const QString& prefix)
{
    // Held for the whole upkeep, since the default link works on the module's own connection,
    // which other threads use too. The lock is recursive, so a caller that already holds it on
    // this thread does not block itself.
    QMutexLocker lock(&FConnLock);
    // The driver name is compared without regard to case, and any driver other than "FB" is
    // treated as SQL Server. The same flag guards the static_cast at the end, which is valid only
    // because the catalogue was built as TFireBirdTables under it.
    const bool firebird = conn->DriverName().compare(QLatin1String("FB"), Qt::CaseInsensitive) == 0;
    // These two must be of the same dialect, so both are created in the same branch. Supporting
    // another server means adding a matching pair.
    std::unique_ptr<TBaseTable> table;
    std::unique_ptr<extra::TTablolarDatabase> catalogue;
    if (firebird) {
        table = std::make_unique<TFireBirdTable>();
        catalogue = std::make_unique<extra::TFireBirdTables>();
    } else {
        table = std::make_unique<TMSSQLTable>();
        // The test that follows reads the run-time class name, which Qt reports for the most
        // derived class carrying Q_OBJECT, and it is case-sensitive. Renaming a module into or out
        // of a name containing "LOGO" therefore changes the collation of its extra tables.
        catalogue = std::make_unique<extra::TMSSQLTables>();
        // The ERP's own databases take the server's collation.
        if (QString::fromLatin1(metaObject()->className()).contains(QLatin1String("LOGO")))
            table->SetCollateString(QString());
    }
    // The three names are set before the link is used, because ReadSchemaName and CheckTables do
    // not receive them as arguments.
    catalogue->FDBName = dbName;
    catalogue->FSubeTableName = FSubeTableName;
    catalogue->FTablePrefix = prefix;
    // Declared after the lock, so it is destroyed first and the link is gone before another thread
    // can take the connection.
    std::unique_ptr<catalogue::Link> link = extraTableLink();
    link->connect();
    // The order matters: connect, read the schema name, then check the tables. Generators come
    // last on Firebird, once the tables they serve have been checked.
    catalogue->ReadSchemaName(*link);
    catalogue->CheckTables(*link, *table);
    // Rows that leave ID out take it from the table's generator.
    if (firebird)
        static_cast<extra::TFireBirdTables&>(*catalogue).CreateGenerators(*link);
}

// Dereferences `conn`, so the connection object must exist before the upkeep starts. An override
// that returns a link on another connection still runs under this module's connection lock.
std::unique_ptr<catalogue::Link> TvzUniversalDataMod::extraTableLink()
{
    return catalogue::linkOn(*conn);
}
QString TvzUniversalDataMod::GetTablePrefixForAracYukleme()
{
    return QString();
}
// Both flags are ignored here, so the "-D" switch read by checkExtraTable makes no difference to
// the prefix until a module overrides this.
QString TvzUniversalDataMod::GetTablePrefix(bool, bool)
{
    return QString();
}

QString TvzUniversalDataMod::formatDateTimeStr(bool AddTime)
{
    return AddTime ? QStringLiteral("dd.mm.yyyy hh:nn:ss") : QStringLiteral("dd.mm.yyyy");
}

void TvzUniversalDataMod::ConnectToDB()
{
    // The literal has to match the method's name, because it is all that AbstractOperationMessage
    // gets to tell operations apart. An override that calls this base version also ends in the
    // exception.
    throw AbstractError(AbstractOperationMessage(QStringLiteral("ConnectToDB")));
}

// ---- Master-data streams for terminals -------------------------------------------------------------------

void TvzUniversalDataMod::CreateStokStream(QIODevice&, const QString&)
{
    // The throwing stream operations raise before touching the device, so nothing half-written is
    // left in it.
    throw AbstractError(AbstractOperationMessage(QStringLiteral("CreateStokStream")));
}
void TvzUniversalDataMod::CreateBirimStream(QIODevice&, const QString&)
{
    throw AbstractError(AbstractOperationMessage(QStringLiteral("CreateBirimStream")));
}
void TvzUniversalDataMod::CreateCariStream(QIODevice&, const QString&)
{
    throw AbstractError(AbstractOperationMessage(QStringLiteral("CreateCariStream")));
}
void TvzUniversalDataMod::CreateDepoStream(QIODevice&)
{
    throw AbstractError(AbstractOperationMessage(QStringLiteral("CreateDepoStream")));
}
void TvzUniversalDataMod::CreatePersonelStream(QIODevice&)
{
    throw AbstractError(AbstractOperationMessage(QStringLiteral("CreatePersonelStream")));
}
// The empty stream operations write nothing at all, not even a zero count. A caller sees an
// untouched device, and must take that to mean the module has no such data.
void TvzUniversalDataMod::CreateMuadilKodStream(QIODevice&) { }
void TvzUniversalDataMod::CreateRenkStream(QIODevice&) { }
void TvzUniversalDataMod::CreateDesenStream(QIODevice&) { }
void TvzUniversalDataMod::CreateDovizStream(QIODevice&) { }
void TvzUniversalDataMod::CreatePictureStream(QIODevice&, const QString&) { }
void TvzUniversalDataMod::BorcVadesiStream(QIODevice&) { }
void TvzUniversalDataMod::CreateBankalarStream(QIODevice&)
{
    throw AbstractError(AbstractOperationMessage(QStringLiteral("CreateBankalarStream")));
}
void TvzUniversalDataMod::CreateKasalarStream(QIODevice&)
{
    throw AbstractError(AbstractOperationMessage(QStringLiteral("CreateKasalarStream")));
}
void TvzUniversalDataMod::CreateCariSubelerStream(QIODevice&) { }
// The statement is required of a module but its detailed form below is optional. A module that
// overrides only this one leaves CreateDetayEkstreStream writing nothing.
void TvzUniversalDataMod::CreateEkstreStream(int, QIODevice&)
{
    throw AbstractError(AbstractOperationMessage(QStringLiteral("CreateEkstreStream")));
}
void TvzUniversalDataMod::CreateDetayEkstreStream(int, QIODevice&) { }
// Sending has to be prepared by the module, so the base refuses. StartRead and EndRead do nothing
// instead, and callers can put them around a read without asking whether the module needs them.
void TvzUniversalDataMod::StartSend(QIODevice&)
{
    throw AbstractError(AbstractOperationMessage(QStringLiteral("StartSend")));
}
void TvzUniversalDataMod::StartRead() { }
void TvzUniversalDataMod::EndRead() { }
void TvzUniversalDataMod::CreateFaturaStream(QIODevice&, const QString&) { }
void TvzUniversalDataMod::CreateEnvanterStream(QIODevice&) { }
void TvzUniversalDataMod::CreateFaturaDetayStream(int, int, QIODevice&) { }
void TvzUniversalDataMod::CreateStokHareketTanimStream(QIODevice&) { }
void TvzUniversalDataMod::createVadesiGecenFaturaStream(int, QIODevice&) { }
void TvzUniversalDataMod::createStokSatisFiyatlariStream(int, int, QIODevice&) { }
void TvzUniversalDataMod::createBekleyenSiparis(QIODevice&) { }

// ---- Posting and incoming streams ------------------------------------------------------------------------

void TvzUniversalDataMod::ReadDepoHareket(TDepoHareketTip, QIODevice&)
{
    throw AbstractError(AbstractOperationMessage(QStringLiteral("ReadDepoHareket")));
}
void TvzUniversalDataMod::ReadFatura(TFaturaTip, QIODevice&)
{
    throw AbstractError(AbstractOperationMessage(QStringLiteral("ReadFatura")));
}
// The stream is neither read nor moved on, and the caller gets no sign that its content was not
// stored. A module that has to keep this data must override it.
void TvzUniversalDataMod::ReadGelenHavale(QIODevice&) { }

// Both keys are set to -1 without reading the stream, so the caller never sees values left from an
// earlier card.
void TvzUniversalDataMod::ReadYeniStokLocal(QIODevice&, qint64& StokNo, qint64& BirimNo)
{
    StokNo = -1;
    BirimNo = -1;
}

// Answers the terminal with a single 32-bit -1 and leaves the input unread. The reply carries one
// value, whereas ReadYeniStokLocal reports two.
void TvzUniversalDataMod::ReadYeniStok(QIODevice&, QIODevice& OStream)
{
    // Has to come before the write: emptying the stream afterwards would lose the answer.
    stream::EmptyStream(OStream);
    writeInt32(OStream, -1);
}

// Gives the same four-byte -1 reply as ReadYeniStok, so a new customer that is not taken in looks
// the same to the reader as a new item.
void TvzUniversalDataMod::ReadYeniCari(QIODevice&, QIODevice& OStream)
{
    stream::EmptyStream(OStream);
    writeInt32(OStream, -1);
}

// Unlike the two replies above, `OStream` is neither emptied nor written, so whatever the caller
// left in it stays there.
void TvzUniversalDataMod::stokFiyatDegistir(int, int, QIODevice&) { }
void TvzUniversalDataMod::ReadCariIslem(int, QIODevice&)
{
    throw AbstractError(AbstractOperationMessage(QStringLiteral("ReadCariIslem")));
}
void TvzUniversalDataMod::ReadKasaIslem(QIODevice&) { }
void TvzUniversalDataMod::readStokHareketFromStream(TStokHareketTip, QIODevice&) { }
void TvzUniversalDataMod::readSevkiyat(QIODevice&) { }
void TvzUniversalDataMod::talepToDepoHareket(int) { }
// Nothing is written to the stream, so an empty result here does not tell "no request" from "not
// offered by this module".
void TvzUniversalDataMod::createTalepFatura(int, int, QIODevice&) { }
void TvzUniversalDataMod::createSatisRaporu(const QDateTime&, const QDateTime&, int, int, QIODevice&) { }

// ---- Pick lists and branch transfer ----------------------------------------------------------------------

QString TvzUniversalDataMod::CreateAracYuklemeListSQL()
{
    // Most text builders of this group throw instead of answering an empty text, so an operation
    // the module lacks shows up at the call and not later as an empty statement sent to the
    // server.
    throw AbstractError(AbstractOperationMessage(QStringLiteral("CreateAracYuklemeListSQL")));
}
QString TvzUniversalDataMod::SelectCariSQL(const QString&, bool)
{
    throw AbstractError(AbstractOperationMessage(QStringLiteral("SelectCariSQL")));
}
QString TvzUniversalDataMod::ReadCariSQL(const QString&)
{
    throw AbstractError(AbstractOperationMessage(QStringLiteral("ReadCariSQL")));
}
QString TvzUniversalDataMod::ReadStokSQL(const QString&)
{
    throw AbstractError(AbstractOperationMessage(QStringLiteral("ReadStokSQL")));
}
QString TvzUniversalDataMod::YeniCariKartSQL()
{
    throw AbstractError(AbstractOperationMessage(QStringLiteral("YeniCariKartSQL")));
}
QString TvzUniversalDataMod::SelectPersonelSQL()
{
    throw AbstractError(AbstractOperationMessage(QStringLiteral("SelectPersonelSQL")));
}
QString TvzUniversalDataMod::SelectPersonelPrimSQL()
{
    throw AbstractError(AbstractOperationMessage(QStringLiteral("SelectPersonelPrimSQL")));
}
QString TvzUniversalDataMod::SelectSubePersonelSQL()
{
    throw AbstractError(AbstractOperationMessage(QStringLiteral("SelectSubePersonelSQL")));
}
QString TvzUniversalDataMod::SelectSubePersonelYetkiSQL(int)
{
    throw AbstractError(AbstractOperationMessage(QStringLiteral("SelectSubePersonelYetkiSQL")));
}
QString TvzUniversalDataMod::SelectDepoSQL()
{
    throw AbstractError(AbstractOperationMessage(QStringLiteral("SelectDepoSQL")));
}
QString TvzUniversalDataMod::SelectKasaSQL()
{
    throw AbstractError(AbstractOperationMessage(QStringLiteral("SelectKasaSQL")));
}
QString TvzUniversalDataMod::SelectStokSQL(int)
{
    throw AbstractError(AbstractOperationMessage(QStringLiteral("SelectStokSQL")));
}
QString TvzUniversalDataMod::SelectBankaSQL()
{
    throw AbstractError(AbstractOperationMessage(QStringLiteral("SelectBankaSQL")));
}
QString TvzUniversalDataMod::SelectSubeSQL(int)
{
    throw AbstractError(AbstractOperationMessage(QStringLiteral("SelectSubeSQL")));
}
QString TvzUniversalDataMod::SelectSubeStokSQL()
{
    throw AbstractError(AbstractOperationMessage(QStringLiteral("SelectSubeStokSQL")));
}
QString TvzUniversalDataMod::SelectDistinctStokSQL()
{
    throw AbstractError(AbstractOperationMessage(QStringLiteral("SelectDistinctStokSQL")));
}
QString TvzUniversalDataMod::SelectSubeCariSQL()
{
    throw AbstractError(AbstractOperationMessage(QStringLiteral("SelectSubeCariSQL")));
}
QString TvzUniversalDataMod::SelectSubeBirimSQL()
{
    throw AbstractError(AbstractOperationMessage(QStringLiteral("SelectSubeBirimSQL")));
}
QString TvzUniversalDataMod::SelectSubeMuadilKodSQL()
{
    throw AbstractError(AbstractOperationMessage(QStringLiteral("SelectSubeMuadilKodSQL")));
}
QString TvzUniversalDataMod::SelectSubeSendPersonelSQL()
{
    throw AbstractError(AbstractOperationMessage(QStringLiteral("SelectSubeSendPersonelSQL")));
}
QString TvzUniversalDataMod::SelectSubeSendBankaSQL()
{
    throw AbstractError(AbstractOperationMessage(QStringLiteral("SelectSubeSendBankaSQL")));
}
QString TvzUniversalDataMod::SelectSubeSendKasaSQL()
{
    throw AbstractError(AbstractOperationMessage(QStringLiteral("SelectSubeSendKasaSQL")));
}
QString TvzUniversalDataMod::kasaAdiSQL(int)
{
    throw AbstractError(AbstractOperationMessage(QStringLiteral("kasaAdiSQL")));
}
QString TvzUniversalDataMod::kasaSubeAdiSQL(int)
{
    throw AbstractError(AbstractOperationMessage(QStringLiteral("kasaSubeAdiSQL")));
}
// The one builder of this group that answers an empty text instead of throwing. Callers need to
// test for it before opening a query, while tumBirimSQL raises.
QString TvzUniversalDataMod::selectBirimSQL()
{
    return QString();
}
QString TvzUniversalDataMod::miniStokSQL(int, bool)
{
    throw AbstractError(AbstractOperationMessage(QStringLiteral("miniStokSQL")));
}
QString TvzUniversalDataMod::tumBirimSQL()
{
    throw AbstractError(AbstractOperationMessage(QStringLiteral("tumBirimSQL")));
}

// ---- The till's item and customer look-ups, reports and day end ------------------------------------------

QString TvzUniversalDataMod::TERVOTahsilatChartSQL(const QDateTime&, const QDateTime&)
{
    // An empty text means the module has no such report. Check it before passing it to openQ.
    return QString();
}
QString TvzUniversalDataMod::TERVOSatisChartSQL(const QDateTime&, const QDateTime&)
{
    return QString();
}
QString TvzUniversalDataMod::TERVOOzetSQL(const QDateTime&, const QDateTime&)
{
    return QString();
}
// Ignores its argument and answers today's local midnight. Called at 15:30 it gives 00:00 of the
// same day, and at 00:20 it already gives the new day.
QDateTime TvzUniversalDataMod::prevZDate(int)
{
    return QDateTime(QDate::currentDate(), QTime(0, 0));
}
// Reads the clock on each call, so two calls give different moments. Keep the value when several
// queries must share one upper limit.
QDateTime TvzUniversalDataMod::XDate()
{
    return QDateTime::currentDateTime();
}
// The seven texts stay exactly as the caller passed them, so reused variables would keep the
// statements of an earlier report.
void TvzUniversalDataMod::XZRaporuSQL(QString&, QString&, QString&, QString&, QString&, QString&, QString&) { }
// Reads the table that saveGunSonu adds to. There is no ORDER BY, so the order of the rows must
// not be relied on.
QString TvzUniversalDataMod::gunSonuSQL()
{
    return QStringLiteral("SELECT * FROM TBLGUNSONU");
}

// Adds one day-end row whose date comes from the database server's clock, not the till's.
// GETDATE() and a SELECT without FROM are SQL Server forms, so a Firebird module needs its own
// version.
void TvzUniversalDataMod::saveGunSonu()
{
    // The false asks ExecQuery to execute the statement instead of opening it, as an INSERT
    // returns no rows to read.
    ExecQuery(QStringLiteral("INSERT INTO TBLGUNSONU(TARIH) SELECT GETDATE()"), false);
}

// Belongs with FindTERVOMuadilStokSQL, which answers an empty text. A module that starts answering
// true here must supply that statement as well.
bool TvzUniversalDataMod::isMuadilBarkod(const QString&)
{
    return false;
}
QString TvzUniversalDataMod::FindTERVOMuadilStokSQL(const QString&, int)
{
    return QString();
}
QString TvzUniversalDataMod::FindCariSQL(const QVariant&)
{
    throw AbstractError(AbstractOperationMessage(QStringLiteral("FindCariSQL")));
}

// Both discounts are set to 0 whatever the customer, so values from the previous look-up cannot
// carry over to the next sale.
void TvzUniversalDataMod::FindCariIskonto(int, double& Isk1, double& Isk2)
{
    Isk1 = 0;
    Isk2 = 0;
}

QString TvzUniversalDataMod::CreateStokListSQL()
{
    throw AbstractError(AbstractOperationMessage(QStringLiteral("CreateStokListSQL")));
}
QString TvzUniversalDataMod::CreateStokAltGrupSQL(const QString&)
{
    throw AbstractError(AbstractOperationMessage(QStringLiteral("CreateStokAltGrupSQL")));
}
QString TvzUniversalDataMod::CreateStoklarSQL(const QString&)
{
    throw AbstractError(AbstractOperationMessage(QStringLiteral("CreateStoklarSQL")));
}
// No record of the deletion is kept unless the module overrides this, and the caller is not told.
void TvzUniversalDataMod::SaveDeleteLog(int, int, double) { }
int TvzUniversalDataMod::FindBirimKartNo(const QString&, int&, double&)
{
    // Raised before `stokID` and `Miktar` are set, so their contents are not a result once this
    // has thrown.
    throw AbstractError(AbstractOperationMessage(QStringLiteral("FindBirimKartNo")));
}
QString TvzUniversalDataMod::FindTERVOStokSQL(int, int, int)
{
    throw AbstractError(AbstractOperationMessage(QStringLiteral("FindTERVOStokSQL")));
}
QString TvzUniversalDataMod::FiyatGorSQL(int, int, int)
{
    throw AbstractError(AbstractOperationMessage(QStringLiteral("FiyatGorSQL")));
}
QString TvzUniversalDataMod::hizliMenuSQL()
{
    throw AbstractError(AbstractOperationMessage(QStringLiteral("hizliMenuSQL")));
}
// A constant, not a counter: repeated calls all give 1 until a module supplies its own sequence.
int TvzUniversalDataMod::siraNo()
{
    return 1;
}
// Goes with the empty text of KasaIslemlerSQL below; override the two together, or callers that
// see true will receive no statement.
bool TvzUniversalDataMod::HaveKasaIslem()
{
    return false;
}
QString TvzUniversalDataMod::KasaIslemlerSQL()
{
    return QString();
}
QString TvzUniversalDataMod::TERVOPersonelSQL()
{
    return QString();
}
QString TvzUniversalDataMod::TERVOBankaSQL()
{
    return QString();
}
QString TvzUniversalDataMod::TERVOKasaSQL()
{
    return QString();
}
QString TvzUniversalDataMod::TERVOZSQL(int)
{
    return QString();
}
QString TvzUniversalDataMod::TERVOXSQL()
{
    return QString();
}
QString TvzUniversalDataMod::stokDataSQL(int)
{
    return QString();
}
void TvzUniversalDataMod::VEVIRUZEREruvaDezozoda(const QString&, int) { }

void TvzUniversalDataMod::teraziSQL(const QString&, const QDateTime&, QString&, QString&, QString&)
{
    throw AbstractError(AbstractOperationMessage(QStringLiteral("teraziSQL")));
}

// ---- Numbering and document barcodes ---------------------------------------------------------------------

QString TvzUniversalDataMod::YeniSatisBelgeNo()
{
    // Throwing keeps a document from being saved with an empty or repeated number. The other
    // document numbers of this group refuse in the same way.
    throw AbstractError(AbstractOperationMessage(QStringLiteral("YeniSatisBelgeNo")));
}
QString TvzUniversalDataMod::YeniAlisBelgeNo()
{
    throw AbstractError(AbstractOperationMessage(QStringLiteral("YeniAlisBelgeNo")));
}
QString TvzUniversalDataMod::YeniSatisIadeBelgeNo()
{
    throw AbstractError(AbstractOperationMessage(QStringLiteral("YeniSatisIadeBelgeNo")));
}
QString TvzUniversalDataMod::YeniCariGirisBelgeNo()
{
    throw AbstractError(AbstractOperationMessage(QStringLiteral("YeniCariGirisBelgeNo")));
}
int TvzUniversalDataMod::SonBelgeKartNo(int, double)
{
    throw AbstractError(AbstractOperationMessage(QStringLiteral("SonBelgeKartNo")));
}
// The prefix is ignored and no barcode is made. As setFaturaBarkod below stores nothing, a module
// that overrides only this method produces codes that are not written to the invoice.
QString TvzUniversalDataMod::generateFaturaBarkod(const QString&)
{
    return QString();
}
void TvzUniversalDataMod::setFaturaBarkod(int, const QString&) { }

// ---- Look-ups of keys and names --------------------------------------------------------------------------

QString TvzUniversalDataMod::BankaKodu(int)
{
    throw AbstractError(AbstractOperationMessage(QStringLiteral("BankaKodu")));
}
QString TvzUniversalDataMod::BankaAdi(int)
{
    throw AbstractError(AbstractOperationMessage(QStringLiteral("BankaAdi")));
}
double TvzUniversalDataMod::stokBirimFiyat(int, int)
{
    // Raises instead of answering 0, which a caller could take for a real price.
    throw AbstractError(AbstractOperationMessage(QStringLiteral("stokBirimFiyat")));
}
// Here and in the next two look-ups -1 means "not found", and a module without the look-up gives
// the same answer. findCariID below throws instead.
int TvzUniversalDataMod::FindStokKartNo(int)
{
    return -1;
}
int TvzUniversalDataMod::FindCariKartWithTel(const QString&)
{
    return -1;
}
int TvzUniversalDataMod::FindCariKartWithFirmaKodu(const QString&)
{
    return -1;
}
// Replaces the whole record with a default one, so no field of a customer read earlier into the
// same variable survives.
void TvzUniversalDataMod::readCariData(int, TCariKart& K)
{
    K = TCariKart();
}
bool TvzUniversalDataMod::changeBirimFiyat(int, double)
{
    // A false could be read as a price change that was refused, so a missing operation raises
    // instead.
    throw AbstractError(AbstractOperationMessage(QStringLiteral("changeBirimFiyat")));
}
int TvzUniversalDataMod::findCariID(const QString&)
{
    throw AbstractError(AbstractOperationMessage(QStringLiteral("findCariID")));
}
void TvzUniversalDataMod::findStokBirimID(const QString&, const QString&, int&, int&)
{
    throw AbstractError(AbstractOperationMessage(QStringLiteral("findStokBirimID")));
}

void TvzUniversalDataMod::checkBarkod(const QString&, const QString&, const QString&, const QString&, double, bool) { }

QVariant TvzUniversalDataMod::FindPersonelID(const QString&)
{
    throw AbstractError(AbstractOperationMessage(QStringLiteral("FindPersonelID")));
}
QVariant TvzUniversalDataMod::FindDepoID(const QString&)
{
    throw AbstractError(AbstractOperationMessage(QStringLiteral("FindDepoID")));
}
QVariant TvzUniversalDataMod::FindStokID(const QString&)
{
    throw AbstractError(AbstractOperationMessage(QStringLiteral("FindStokID")));
}
QVariant TvzUniversalDataMod::FindBirimID(const QString&, const QString&)
{
    throw AbstractError(AbstractOperationMessage(QStringLiteral("FindBirimID")));
}

// ---- Users, login, company, period and branches ----------------------------------------------------------

QString TvzUniversalDataMod::UserNamesSQL()
{
    throw AbstractError(AbstractOperationMessage(QStringLiteral("UserNamesSQL")));
}
QString TvzUniversalDataMod::SubeUserNamesSQL(const QString&)
{
    throw AbstractError(AbstractOperationMessage(QStringLiteral("SubeUserNamesSQL")));
}
QString TvzUniversalDataMod::SubePersonelAyarSQL(int, int)
{
    throw AbstractError(AbstractOperationMessage(QStringLiteral("SubePersonelAyarSQL")));
}
bool TvzUniversalDataMod::HaveSube()
{
    return false;
}
bool TvzUniversalDataMod::HaveLogin()
{
    return false;
}
// False here means only that nobody was logged in by this call. Since HaveLogin is false too, ask
// that first and call Login only when it answers true.
bool TvzUniversalDataMod::Login()
{
    return false;
}
QString TvzUniversalDataMod::firmaNameSQL()
{
    return QString();
}
QString TvzUniversalDataMod::donemNameSQL(int)
{
    return QString();
}
// Answers the configured database name for every company and period, so (1, 1) and (7, 3) give the
// same text. Modules with one database per company or period must override it.
QString TvzUniversalDataMod::firmaDBName(int, int)
{
    return FDatabaseName;
}
QString TvzUniversalDataMod::subeSQL()
{
    return QString();
}
// The three keys are left untouched, so the caller has to give them their starting values.
void TvzUniversalDataMod::readSubeData(int, int&, int&, int&) { }
QString TvzUniversalDataMod::firmaNamesSQL()
{
    return QString();
}
QString TvzUniversalDataMod::donemNamesSQL()
{
    return QString();
}
QString TvzUniversalDataMod::getFirmaName(const QVariant&)
{
    return QString();
}
// Neither key is stored: FFirma and FDonem keep what they held before.
void TvzUniversalDataMod::setFirmaDonem(const QVariant&, const QVariant&) { }

// Keeps only the two display names. It selects no company or period and does not touch the
// connection, and getFirmaName does not answer from these fields in the base.
void TvzUniversalDataMod::setFirmaData(const QString& FN, const QString& FD)
{
    FFirmaAdi = FN;
    FDonemAdi = FD;
}

// ---- New customer and item cards entered at the till -----------------------------------------------------

bool TvzUniversalDataMod::haveNewCari()
{
    return false;
}
bool TvzUniversalDataMod::haveNewStok()
{
    return false;
}
void TvzUniversalDataMod::addNewStok(const TStokKart&) { }
void TvzUniversalDataMod::addNewCari(const TCariKart&, bool) { }

// ---- Store campaigns -------------------------------------------------------------------------------------

QString TvzUniversalDataMod::uygulamaQuery(int)
{
    // The only campaign operation that throws. The others answer an empty text or 0, or do
    // nothing, so a module without campaigns can still pass through them during a sale.
    throw AbstractError(AbstractOperationMessage(QStringLiteral("uygulamaQuery")));
}

QString TvzUniversalDataMod::saveuygulama(int, int, int, const QString&, double, const QDateTime&)
{
    return QString();
}

void TvzUniversalDataMod::saveuygulamaLink(int, int, int, double, int, double, int, double, int) { }
QString TvzUniversalDataMod::uygulamaKalanSQL(int, int, const QString&, bool, double)
{
    return QString();
}
// Zero is neutral in a sum, so a caller may add this amount to a total without a special case.
double TvzUniversalDataMod::uygulamaTutar(const QString&)
{
    return 0;
}
QString TvzUniversalDataMod::readUygulamaID(int, const QString&)
{
    return QString();
}
void TvzUniversalDataMod::uygulmaKullan(const QString&) { }
void TvzUniversalDataMod::uygulmaPuanKullan(int, double, int) { }
// The two totals are not reset, unlike the discounts in FindCariIskonto, so set them to 0 before
// the call.
void TvzUniversalDataMod::uygulamaKalanPuan(int, int&, double&) { }

// ---- Mobile terminal data and bonus (the event rows are in MobileEvents.cpp) -----------------------------

QString TvzUniversalDataMod::talepBaslikSQL()
{
    return QString();
}
QString TvzUniversalDataMod::talepDetaySQL()
{
    return QString();
}
// Answers true without looking at its arguments, where the other yes/no questions in the base
// answer false. A module has to override it before the answer says anything about a particular
// document.
bool TvzUniversalDataMod::checkVZBelgeExist(int, int, int, const QDateTime&, double, const QString&)
{
    return true;
}
QString TvzUniversalDataMod::primListSQL(int, int)
{
    return QString();
}
void TvzUniversalDataMod::primOdeme(int, int, int, double) { }
QString TvzUniversalDataMod::ziyaretSQL()
{
    return QString();
}
QString TvzUniversalDataMod::GPSDataSQL()
{
    return QString();
}
QString TvzUniversalDataMod::LOGDataSQL()
{
    return QString();
}
QString TvzUniversalDataMod::listFaturaBaslikSQL(const QDateTime&)
{
    return QString();
}
QString TvzUniversalDataMod::listFaturaDetaySQL(int, int)
{
    return QString();
}
// The list is left as it is, so a batch being built gains no statements and can still be run.
void TvzUniversalDataMod::addKoliListSQL(QStringList&, int) { }

// ---- ERP documents (LOGO) --------------------------------------------------------------------------------

QString TvzUniversalDataMod::faturaBaslikSQL(TFaturaTip, const QVariant&, const QVariant&)
{
    return QString();
}
QString TvzUniversalDataMod::faturaDetaySQL(TFaturaTip, const QVariant&, const QVariant&)
{
    return QString();
}

// ---- E-invoice integration and accounting ----------------------------------------------------------------

void TvzUniversalDataMod::updateEfaturaField(db::Query&)
{
    throw AbstractError(AbstractOperationMessage(QStringLiteral("updateEfaturaField")));
}
QString TvzUniversalDataMod::EFatCariListQ()
{
    throw AbstractError(AbstractOperationMessage(QStringLiteral("EFatCariListQ")));
}

// The fifteen texts share one type, so the compiler does not notice two swapped account codes. An
// override must keep the declared order, in which the FN codes begin at rate 0 and the FTN codes
// at rate 1.
void TvzUniversalDataMod::updateEFatura(bool, const QString&, const QString&, const QString&, const QString&,
    const QString&, const QString&, const QString&, const QString&, const QString&, const QString&, const QString&,
    const QString&, const QString&, const QString&, const QString&)
{
    throw AbstractError(AbstractOperationMessage(QStringLiteral("updateEFatura")));
}

// Does nothing where updateEFatura throws. The length of the list is not checked here, so an
// override that reads it by position has to make sure all the names are present.
void TvzUniversalDataMod::updateEFaturaMuhasebeFisi(bool, const QStringList&) { }
void TvzUniversalDataMod::updateTahsilatCari(const QString&)
{
    throw AbstractError(AbstractOperationMessage(QStringLiteral("updateTahsilatCari")));
}
QString TvzUniversalDataMod::checkEFaturaEmptySQL(const QString&, const QString&)
{
    throw AbstractError(AbstractOperationMessage(QStringLiteral("checkEFaturaEmptySQL")));
}
void TvzUniversalDataMod::updateCariVergiDairesi(const QVariant&, const QString&, const QString&)
{
    throw AbstractError(AbstractOperationMessage(QStringLiteral("updateCariVergiDairesi")));
}
void TvzUniversalDataMod::appendCari(const QString&)
{
    throw AbstractError(AbstractOperationMessage(QStringLiteral("appendCari")));
}
void TvzUniversalDataMod::saveStok(const QString&)
{
    throw AbstractError(AbstractOperationMessage(QStringLiteral("saveStok")));
}
bool TvzUniversalDataMod::EFaturaExists(int, int, const QString&)
{
    // Raises instead of answering false, since a false could let the same invoice be entered
    // twice.
    throw AbstractError(AbstractOperationMessage(QStringLiteral("EFaturaExists")));
}
void TvzUniversalDataMod::ReadEFatura(TFaturaTip, QIODevice&, const QString&)
{
    throw AbstractError(AbstractOperationMessage(QStringLiteral("ReadEFatura")));
}
QString TvzUniversalDataMod::EFaturaListSQL(const QDateTime&, const QDateTime&)
{
    throw AbstractError(AbstractOperationMessage(QStringLiteral("EFaturaListSQL")));
}

void TvzUniversalDataMod::createEFAtSQLS(
    const QString&, const QVariant&, db::Query&, db::Query&, db::Query&, db::Query&, db::Query&)
{
    // Raised before any of the five queries is touched, so they keep the SQL and state they came
    // with.
    throw AbstractError(AbstractOperationMessage(QStringLiteral("createEFAtSQLS")));
}

void TvzUniversalDataMod::saveEFaturaOID(const QString&, const QString&, const QString&, db::Query&)
{
    throw AbstractError(AbstractOperationMessage(QStringLiteral("saveEFaturaOID")));
}

void TvzUniversalDataMod::reNumberFatura(const QDateTime&, const QDateTime&, const QString&, const QString&)
{
    // Nothing has been renumbered when this is raised, so the caller has no partial change to
    // undo.
    throw AbstractError(AbstractOperationMessage(QStringLiteral("reNumberFatura")));
}

QString TvzUniversalDataMod::hesapPlaniSQL()
{
    return QString();
}
// Writes no voucher and reports nothing, in line with the empty chart-of-accounts text above. An
// accounting module needs to override both.
void TvzUniversalDataMod::muhasebeFisiYaz(TFaturaTip, const QString&, const QString&, const QString&) { }

} // namespace vz
