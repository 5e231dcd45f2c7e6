#pragma once

#include "support/lindova/LindovaTestSupport.h"

#include <QDateTime>

// A shop's day posted through the small edition's posting operations (the till's documents and
// collections as streams), around two day ends:
//
//   08:00:00      day end A
//   09:15:10      sale 1, cash 66:   Çay 3 × 10, Kahve 1 × 25 (+20 % VAT), customer none
//   14:00:40      sale 2, card 24:   Çay 2 × 10 (after the minute the day-end list shows, in B's second)
//   14:00:40.500  day end B
//   14:01:00      sale 3, cash 60:   Kahve 2 × 25
//   15:00:00      sale 4, cash 12:   Çay 1 × 10 and a line of Şeker with quantity 0
//   15:10:00      two cancellations by Ayşe Kaya (a line of 10, a document of 25)
//
// Costs: Çay 4, Kahve 7, Şeker 1; Su and Süt are never sold. Every date is `kDay`.
struct DayOfSales : LindovaFixture
{
    static const QDate kDay;
    static QDateTime at(int h, int m, int s, int ms = 0) { return QDateTime(kDay, QTime(h, m, s, ms)); }

    DayOfSales();

    int dayEndA = 0;
    int dayEndB = 0;

    // A cash or card sale of (item, quantity, price, line discount amount, line discount %) lines at a
    // moment, dated that moment's day, to a customer card or none (-1) and with a document discount
    // (without VAT), with its collection. The VAT (20 %) is counted on what is left after the discount amount.
    struct Line
    {
        int stok;
        double miktar;
        double fiyat;
        double iskonto = 0;
        double iskontoYuzde = 0;
    };
    void postSale(const QString& belgeNo, const QDateTime& when, const QList<Line>& lines, bool card, int cari = -1,
        double altIskonto = 0);
    int addDayEnd(const QDateTime& when);
};
