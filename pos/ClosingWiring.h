#pragma once

namespace vz {

class TTervoMainForm;

// Gives the till's closing its payment and bank windows, its report, its design and customer choices and the
// statement after a sale on account, and loads the default design at the till's first showing.
void ConnectClosing(TTervoMainForm& till);

} // namespace vz
