#pragma once

#include <QString>

class QAbstractItemView;

namespace vz {

// The Turkish texts of the suite's own grid, filter, navigator and date controls. Each text is kept
// under the control it belongs to and its English default, since one English word ("True", "Clear")
// reads differently in a filter and in an editor.
namespace ControlText {

// Registers the table anew (earlier registrations dropped); a later row for the same control and
// key replaces the earlier one. Runs once at start; lookups before it register the table themselves.
void Register();
// Answers the Turkish text of `key` for `control` ("grid", "filter", "editor", "dateedit",
// "navigator", "findpanel", "columnmenu", "footermenu", "summary", "chart", "colors", "general"),
// the key itself when the table has none.
QString Text(const char* control, const QString& key);
// How many rows the table holds (after Register).
int Count();

} // namespace ControlText

// Shows the grid's "<No data to display>" text on `view`'s empty area while it has no rows.
void ShowNoDataText(QAbstractItemView* view);

} // namespace vz
