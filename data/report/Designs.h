#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace report {

// The designs the suite ships (receipt, invoice, collection slip, statements, shelf label), built
// into the program and installed into the program folder's "Rapor" folder.
QStringList ShippedDesignNames();
QByteArray ShippedDesign(const QString& name);

// Copies the shipped designs into <programFolder>/Rapor, creating the folder; a design the shop
// already has there (in any letter case) is kept. Answers how many were copied; raises vz::Error
// when the folder or a file cannot be written.
int InstallShippedDesigns(const QString& programFolder);

// A design name as the settings and windows give it: "\\" becomes "/", a relative name is taken
// from `baseFolder` (the program's folder when empty), and each part of the path is matched
// without regard to letter case. A name that matches nothing comes back with "/" only.
QString ResolveDesignPath(const QString& name, const QString& baseFolder = QString());

} // namespace report
