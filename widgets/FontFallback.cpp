#include "widgets/FontFallback.h"

#include <QFont>
#include <QFontDatabase>
#include <QStringList>

namespace vz {

void InstallFontFallbacks()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;

    const QStringList families = QFontDatabase::families();
    // The named faces are narrow sans-serif fonts: a condensed sans is closest in width.
    const QString condensed = QStringLiteral("DejaVu Sans Condensed");
    if (!families.contains(condensed))
        return;
    for (const char* name :
        { "Tahoma", "Arial", "Calibri", "Rakesly Lt", "Rakesly Rg", "Kenyan Coffee Rg", "Libel Suit Rg" }) {
        const QString family = QString::fromLatin1(name);
        if (!families.contains(family, Qt::CaseInsensitive))
            QFont::insertSubstitution(family, condensed);
    }
}

} // namespace vz
