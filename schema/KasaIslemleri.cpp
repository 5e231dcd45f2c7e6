#include "schema/KasaIslemleri.h"

#include <QStringList>

namespace schema {

QVector<KasaIslemTuru> startingKasaIslemleri()
{
    return { { 0, QStringLiteral("KASAYA PARA GİRİŞİ") }, { 1, QStringLiteral("KASADAN PARA ÇIKIŞI") },
        { 1, QStringLiteral("GİDER / HARCAMA") } };
}

bool addStartingKasaIslemleri(db::Connection& conn)
{
    // One statement, so a kill leaves all the kinds or none, and its own condition, so a second program
    // that got there first is not doubled.
    QStringList kinds;
    QVariantMap params;
    const QVector<KasaIslemTuru> starting = startingKasaIslemleri();
    for (int i = 0; i < starting.size(); ++i) {
        const QString name = QStringLiteral("AD%1").arg(i);
        kinds << QStringLiteral("SELECT %1 AS SIRA, %2 AS TIP, CAST(:%3 AS VARCHAR(64)) AS ISLEMADI FROM RDB$DATABASE")
                     .arg(i)
                     .arg(starting.at(i).tip)
                     .arg(name);
        params.insert(name, starting.at(i).islemAdi);
    }
    const QString insert = QStringLiteral("INSERT INTO TBLKASAISLEMLER (TIP, ISLEMADI, KAYITTARIHI, DELETED, GRUPADI) "
                                          "SELECT K.TIP, K.ISLEMADI, CURRENT_TIMESTAMP, 0, 'KASA' FROM (")
        + kinds.join(QStringLiteral(" UNION ALL "))
        + QStringLiteral(") K WHERE NOT EXISTS (SELECT 1 FROM TBLKASAISLEMLER) ORDER BY K.SIRA");
    return conn.ExecSQL(insert, params) > 0;
}

} // namespace schema
