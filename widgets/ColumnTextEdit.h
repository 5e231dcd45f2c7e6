#pragma once

#include <QString>

class QLineEdit;

namespace vz {

// Keeps a line edit to what its text column holds: a keystroke or a paste that would make the text
// longer than `maxLength` (0: no limit) or bring in a character the database cannot hold is refused
// whole, never cut, and the reason shows in Turkish at the edit.
void LimitToColumn(QLineEdit* edit, const QString& caption, int maxLength, bool secret = false);

// The reason the edit last refused a change; empty when it refused none.
QString LastColumnRefusal(const QLineEdit* edit);

} // namespace vz
