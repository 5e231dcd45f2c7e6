#pragma once

#include "data/db/Connection.h"

#include <QString>
#include <QVector>

namespace schema {

// A kind of cash-desk entry (TBLKASAISLEMLER): TIP 0 puts the amount into the desk, 1 takes it out.
struct KasaIslemTuru
{
    int tip;
    QString islemAdi;
};

// The kinds a shop starts with: money put in, money taken out, and an expense paid from the desk.
QVector<KasaIslemTuru> startingKasaIslemleri();

// Writes the starting kinds when TBLKASAISLEMLER holds no row at all, in one statement (the table's
// insert trigger numbers them). A table that holds rows, deleted ones too, is the shop's own and stays as
// it is. Answers whether the kinds were written.
bool addStartingKasaIslemleri(db::Connection& conn);

} // namespace schema
