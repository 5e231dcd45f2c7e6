#pragma once

namespace vz {

class TTervoMainForm;

// The till's "Değişim" command: the exchange window with the till's module, depot, walk-in customer,
// cash desk and bank, its error and question boxes, its payment window and its receipt report.
void ShowDegisim(TTervoMainForm& till);

} // namespace vz
