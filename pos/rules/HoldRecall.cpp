/*
 * Parks the lines of the open sale in two shared tables and brings them back later. Hold() copies
 * the working table under a new header row. Recall() deletes that header to claim it, moves the
 * lines back, then reloads the sale and restores customer, discounts and totals. Both first
 * settle, once per object, whether the detail table takes the extra columns, and build their
 * column lists from that answer.
 */
#include "HoldRecall.h"

#include "Sale.h"
#include "TillDb.h"
#include "data/Error.h"
#include "data/Helpers.h"
#include "data/WorkingTables.h"

#include <QRegularExpression>

namespace vz {

namespace {

// The columns a held line shares with the working table, in the order the hold writes them.
const char* const kLineColumns[] = { "STOKID", "BIRIMID", "MIKTARI", "CINSI", "BIRIMADI", "KDV", "KDVTUTARI", "FIYATI",
    "KDVDAHILFIYATI", "NETFIYATI", "TUTARI", "KDVDAHILTUTARI", "DEPOADET", "CARPAN" };

// Both halves of an INSERT ... SELECT are built from this list. SQL pairs the columns by position,
// so the two halves must use the same value of extras.
QStringList lineColumns(bool extras)
{
    QStringList names;
    for (const char* c : kLineColumns)
        names << QLatin1String(c);
    return extras ? names + THoldRecall::ExtraLineColumns() : names;
}

QString id(qint64 v)
{
    return QString::number(v);
}

// What the engine says when another transaction holds or has just changed the row.
bool isClaimConflict(const std::exception& e)
{
    // Judged by the message text, because only a plain std::exception is at hand here. A message
    // with none of these words counts as a real error in Recall().
    static const QRegularExpression conflict(
        QStringLiteral("deadlock|update conflict|lock conflict|concurrent"), QRegularExpression::CaseInsensitiveOption);
    return conflict.match(QString::fromUtf8(e.what())).hasMatch();
}

} // namespace

THoldRecall::THoldRecall(TSale& sale, TTillDb& db, bool firebird)
    : FSale(sale)
    , FDb(db)
    , FFirebird(firebird)
{
}

QString THoldRecall::table() const
{
    // The # marks a temporary table of the session on SQL Server, so it can be reached only over
    // the connection that created it.
    return FFirebird ? QStringLiteral("TERVOTABLE") : QStringLiteral("#TERVOTABLE");
}

QStringList THoldRecall::ExtraLineColumns()
{
    QStringList names;
    for (const workingtables::HeldLineColumn& c : workingtables::HeldLineColumns())
        names << QLatin1String(c.Name);
    return names;
}

void THoldRecall::EnsureLineColumns()
{
    if (FColumnsChecked)
        return;
    // Set before the check runs, so a check that throws is not repeated; FExtras then stays false
    // for the life of this object.
    FColumnsChecked = true;
    try {
        checkLineColumns();
    } catch (const std::exception&) {
        FExtras = false;
    }
}

void THoldRecall::checkLineColumns()
{
    if (FFirebird) {
        // The setup step, the structure check or this till's start made them; other tills may be holding
        // sales right now, so the hold only looks.
        QStringList present;
        // Firebird pads system names with blanks and stores unquoted ones in upper case, hence the
        // trimming and the upper-casing before the comparison.
        for (const QVariantMap& row :
            FDb.rows(QStringLiteral("SELECT TRIM(RDB$FIELD_NAME) AS N FROM RDB$RELATION_FIELDS "
                                    "WHERE RDB$RELATION_NAME = 'TBLKVRTERVODETAY'")))
            present << row.value(QStringLiteral("N")).toString().trimmed().toUpper();
        for (const QString& name : ExtraLineColumns()) {
            // One absent column switches off all the extras, because the line statements name
            // either the full set or none of it.
            if (!present.contains(name))
                FExtras = false;
        }
        return;
    }
    QString batch;
    // COL_LENGTH answers NULL for an absent column, so a column that exists is left alone. The new
    // columns must allow NULL, as rows parked earlier have no value for them.
    for (const workingtables::HeldLineColumn& c : workingtables::HeldLineColumns())
        batch += QStringLiteral("IF COL_LENGTH('TBLKVRTERVODETAY', '") + QLatin1String(c.Name)
            + QStringLiteral("') IS NULL ALTER TABLE TBLKVRTERVODETAY ADD ") + QLatin1String(c.Name) + QLatin1Char(' ')
            + QLatin1String(c.MSSQLType) + QStringLiteral(" NULL\r\n");
    FDb.execScript(batch);
}

QString THoldRecall::HeaderInsertSQL(const THoldHeader& h, bool firebird)
{
    // The texts are cut to the column width before they are quoted; cutting afterwards could take
    // off the closing quote.
    return QStringLiteral("INSERT INTO TBLKVRTERVOBASLIK (ACIKLAMA, TARIH, FIRMAADI, CARIID, SIRANO, TUTARI, INDIRIM, "
                          "ISK1, ISK2) VALUES (")
        + QuotedStr(h.Aciklama.left(64)) + QStringLiteral(", ")
        + (firebird ? QStringLiteral("CURRENT_TIMESTAMP") : QStringLiteral("GETDATE()")) + QStringLiteral(", ")
        + QuotedStr(h.FirmaAdi.left(255)) + QStringLiteral(", ") + QString::number(h.CariID) + QStringLiteral(", ")
        + QString::number(h.SiraNo) + QStringLiteral(", ") + FloatToSQL(h.Tutari) + QStringLiteral(", ")
        + FloatToSQL(h.Indirim) + QStringLiteral(", ") + FloatToSQL(h.Isk1) + QStringLiteral(", ") + FloatToSQL(h.Isk2)
        + QLatin1Char(')') + (firebird ? QStringLiteral(" RETURNING ID") : QString());
}

QString THoldRecall::LinesInsertSQL(const QString& baslikID, bool firebird, bool extras)
{
    const QStringList columns = lineColumns(extras);
    // The header key goes in as SQL text, so it can be a number or a variable. With 42 the
    // statement reads INSERT ... (BASLIKID, STOKID, ...) SELECT 42, STOKID, ... and with the SQL
    // Server batch the 42 is @BASLIKID.
    return QStringLiteral("INSERT INTO TBLKVRTERVODETAY (BASLIKID, ") + columns.join(QStringLiteral(", "))
        + QStringLiteral(") SELECT ") + baslikID + QStringLiteral(", ") + columns.join(QStringLiteral(", "))
        + QStringLiteral(" FROM ") + (firebird ? QStringLiteral("TERVOTABLE") : QStringLiteral("#TERVOTABLE"))
        + QStringLiteral(" ORDER BY ID");
}

QString THoldRecall::SqlServerHoldBatch(const THoldHeader& h, bool extras)
{
    // SCOPE_IDENTITY() has to be read between the two inserts; after the lines' insert it could
    // answer a key made by that one.
    return QStringLiteral("SET DATEFORMAT DMY\r\nDECLARE @BASLIKID INT\r\n") + HeaderInsertSQL(h, false)
        + QStringLiteral("\r\nSET @BASLIKID = SCOPE_IDENTITY()\r\n")
        + LinesInsertSQL(QStringLiteral("@BASLIKID"), false, extras) + QStringLiteral("\r\n");
}

qint64 THoldRecall::Hold(const THoldHeader& header)
{
    EnsureLineColumns();
    if (!FFirebird) {
        // One batch in one server-side transaction; its error reaches the caller.
        FDb.execScript(SqlServerHoldBatch(header, FExtras));
        return 0;
    }
    FDb.begin();
    try {
        const QList<QVariantMap> rows = FDb.rows(HeaderInsertSQL(header, true));
        // No row and a NULL key both end in the error below, so no lines are written under a
        // header that has no known key.
        const QVariant key = rows.isEmpty() ? QVariant() : rows.first().value(QStringLiteral("ID"));
        if (key.isNull())
            throw Error(QStringLiteral("Bekleyen işlemin başlık kaydı yazılamadı."));
        const qint64 baslikID = key.toLongLong();
        FDb.exec(LinesInsertSQL(id(baslikID), true, FExtras));
        FDb.commit();
        return baslikID;
    } catch (...) {
        FDb.rollback();
        throw;
    }
}

bool THoldRecall::Recall(qint64 heldID)
{
    // Settled before begin(), so the ALTER TABLE statements it may send on SQL Server stay outside
    // the claim's transaction.
    EnsureLineColumns();
    QVariantMap header;
    FDb.begin();
    try {
        // Read in full before the delete, which answers only the ID, while the customer and
        // discounts are needed after the commit.
        const QList<QVariantMap> headers
            = FDb.rows(QStringLiteral("Select * from TBLKVRTERVOBASLIK WHERE ID = ") + id(heldID));
        if (headers.isEmpty()) {
            FDb.rollback();
            return false;
        }
        header = headers.first();
        // The claim: only the till whose delete takes the header row brings the sale back.
        QList<QVariantMap> claimed;
        try {
            claimed = FDb.rows(FFirebird
                    ? QStringLiteral("DELETE FROM TBLKVRTERVOBASLIK WHERE ID = ") + id(heldID)
                        + QStringLiteral(" RETURNING ID")
                    : QStringLiteral("DELETE FROM TBLKVRTERVOBASLIK OUTPUT DELETED.ID WHERE ID = ") + id(heldID));
        } catch (const std::exception& e) {
            // A conflict leaves claimed empty, so the test below treats it as a lost claim and
            // answers false.
            if (!isClaimConflict(e))
                throw;
        }
        if (claimed.isEmpty() || claimed.first().value(QStringLiteral("ID")).isNull()) {
            FDb.rollback();
            return false;
        }
        // The open sale's lines go only after the claim has succeeded, and in the same
        // transaction, so a rollback brings them back together with the held header.
        FDb.exec(QStringLiteral("DELETE FROM ") + table());
        const QStringList columns = lineColumns(FExtras);
        // Only the SELECT half is rewritten: RENKID becomes COALESCE(RENKID, -1) there, while the
        // insert list keeps the plain name in the same position.
        QStringList source = columns;
        // Lines parked before the colour and size were kept have none.
        source.replaceInStrings(
            QRegularExpression(QStringLiteral("^(RENKID|BEDENID)$")), QStringLiteral("COALESCE(\\1, -1)"));
        FDb.exec(QStringLiteral("INSERT INTO ") + table() + QStringLiteral(" (") + columns.join(QStringLiteral(", "))
            + QStringLiteral(") SELECT ") + source.join(QStringLiteral(", "))
            + QStringLiteral(" FROM TBLKVRTERVODETAY WHERE BASLIKID = ") + id(heldID) + QStringLiteral(" ORDER BY ID"));
        FDb.exec(QStringLiteral("DELETE FROM TBLKVRTERVODETAY WHERE BASLIKID = ") + id(heldID));
        FDb.commit();
    } catch (...) {
        FDb.rollback();
        try {
            // Reads the rolled-back table again so the sale matches it. A failing reload is
            // swallowed, so the caller gets the error that stopped the recall.
            FSale.Table().Reload();
        } catch (...) {
        }
        throw;
    }

    // The move is committed by now, so the rollback further down undoes only the recalculation,
    // not the recall.
    FSale.Table().Reload();
    // A customer the risk check refuses leaves the current one; the held discounts come back either way.
    FSale.SelectCustomer(header.value(QStringLiteral("CARIID")).toInt());
    // Written after SelectCustomer(), so the held discounts are the ones in place when
    // Recalculate() runs.
    FSale.Discounts.Isk1 = header.value(QStringLiteral("ISK1")).toDouble();
    FSale.Discounts.Isk2 = header.value(QStringLiteral("ISK2")).toDouble();
    FSale.Discounts.Isk = header.value(QStringLiteral("INDIRIM")).toDouble();
    FDb.begin();
    try {
        FSale.Recalculate();
        FDb.commit();
    } catch (...) {
        FDb.rollback();
        throw;
    }
    return true;
}

} // namespace vz
