#pragma once

#include <QDateTime>
#include <QString>

// SQL of the mobile-event table TBLVZONLINEDATA, which lets a repeated transmission of the same
// terminal event or document be recognised. The data module's saveVZData and checkVZDataExist run them.
namespace vz {

// `D` formatted by a date pattern in the form the settings and modules write them: yyyy, yy, mm, m,
// dd, d, hh, h, nn, n, ss, s, zzz, z ("mm" after an hour means minutes), text in quotes as it stands.
QString FormatDateTimePattern(const QString& pattern, const QDateTime& D);

// The INSERT of one event row; `prefix` goes in front of the table name.
QString SaveVZDataSQL(const QString& prefix, int modul, int personel, int Cari, const QDateTime& Tarih, double Tutar,
    int FIstiyor, bool useSQLServer, const QString& uDateFormat);

// The count of event rows with these data. SQL Server compares the moments to the minute.
QString CheckVZDataSQL(const QString& prefix, int modul, int personel, int Cari, const QDateTime& Tarih, double Tutar,
    bool useSQLServer, const QString& uDateFormat);

} // namespace vz
