/*
 * Open replaces the held rows with the answer of the module's list query, and Search then works on
 * those rows in memory without going to the database. Search answers positions in Rows() instead
 * of copies, so its result fits only until the next Open. The query text is made first, which
 * leaves the old rows in place when making it fails.
 */
#include "StokList.h"

#include "data/Helpers.h"
#include "data/UniversalDataMod.h"
#include "data/db/Query.h"

#include <QSet>
#include <memory>

namespace vz {

namespace {

// Whether `s` begins with `upper` (already in Turkish upper case), letter case not regarded.
bool beginsWith(const QString& s, const QString& upper)
{
    // The length is compared first because the loop reads `s` at each position of `upper`; an
    // empty `upper` matches every text.
    if (s.size() < upper.size())
        return false;
    for (int i = 0; i < upper.size(); ++i)
        if (TurkishUpperChar(s.at(i)) != upper.at(i))
            return false;
    return true;
}

} // namespace

void TStokList::Open(TvzUniversalDataMod* module)
{
    module->FAllList = true;
    QString sql;
    try {
        sql = module->CreateStoklarSQL(QString());
    } catch (...) {
        module->FAllList = false;
        throw;
    }
    module->FAllList = false;

    FRows.clear();
    std::unique_ptr<db::Query> q = module->CreateQ();
    // The position in this list is the number given to value() below, so a change of order here
    // needs the same change there. A column the query does not return gets -1 and reads as a null
    // value: an empty text or 0.
    const QStringList wanted = { "STOKKODU", "CINSI", "BIRIMADI", "DEPO", "FIYATI", "BIRIMKARTNO", "STOKKARTNO" };
    QVector<int> at;
    // A few unit names serve every row: one copy each.
    QSet<QString> units;
    q->SetRowSink([&](const QVector<QVariant>& row) {
        if (at.isEmpty()) {
            const QStringList names = q->FieldNames();
            for (const QString& w : wanted) {
                int found = -1;
                for (int i = 0; i < names.size() && found < 0; ++i)
                    if (names.at(i).compare(w, Qt::CaseInsensitive) == 0)
                        found = i;
                at << found;
            }
        }
        const auto value = [&](int k) { return at.at(k) < 0 ? QVariant() : row.at(at.at(k)); };
        TStokListRow r;
        r.Kod = value(0).toString();
        r.Cinsi = value(1).toString();
        const QString birim = value(2).toString();
        // insert() answers the element the set already holds when the unit was seen before, so the
        // rows share that string's data.
        r.Birim = *units.insert(birim);
        r.Depo = value(3).toDouble();
        r.Fiyat = value(4).toDouble();
        r.BirimKartNo = value(5).toInt();
        r.StokKartNo = value(6).toInt();
        FRows.append(std::move(r));
    });
    module->openQ(sql, q.get());
    module->closeQ(q.get());
    FRows.squeeze();
}

QVector<int> TStokList::Search(const QString& text) const
{
    const QString upper = TurkishUpperCase(text);
    QVector<int> found;
    found.reserve(upper.isEmpty() ? FRows.size() : 64);
    for (int i = 0; i < FRows.size(); ++i) {
        const TStokListRow& r = FRows.at(i);
        if (upper.isEmpty() || beginsWith(r.Kod, upper) || beginsWith(r.Cinsi, upper))
            found.append(i);
    }
    return found;
}

} // namespace vz
