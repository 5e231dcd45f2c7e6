#pragma once

#include "backoffice/logo/LOGORowLayout.h"

// The rows an invoice or dispatch-note posting writes into the ERP's period tables. Each is built
// and checked once, on first use. Values are batch variables, literals or server expressions;
// these placeholders are filled per posting:
//   {FIRM}            the firm's table prefix LG_<f>_ (card tables inside expressions)
//   {SIGN}            the kind's sign of the account and payment lines
//   {RETCOSTTYPE}     the kind's return cost kind (stock lines)
//   {ADDTAXAMNTISUPD} 1 with VAT-inclusive prices, else 0 (stock lines)
//   {EINVOICE}, {PROFILEID}, {EDESCRIPTION}  the invoice's e-document columns; {EINVOICE} on the voucher
//   {VATEXCEPTCODE}, {VATEXCEPTREASON}       806 and the tobacco reason, or '' and ''
namespace vz::logo {

const TRowLayout& invoiceRow(); // LG_<f>_<p>_INVOICE
const TRowLayout& voucherRow(); // LG_<f>_<p>_STFICHE
const TRowLayout& eInvoiceDetailRow(); // LG_<f>_<p>_EINVOICEDET (extended layout only)
const TRowLayout& eArchiveDetailRow(); // LG_<f>_<p>_EARCHIVEDET (extended layout only)
const TRowLayout& accountLineRow(); // LG_<f>_<p>_CLFLINE
const TRowLayout& paymentLineRow(); // LG_<f>_<p>_PAYTRANS
const TRowLayout& stockLineRow(); // LG_<f>_<p>_STLINE
const TRowLayout& lineDiscountRow(); // LG_<f>_<p>_STLINE, one per line discount
const TRowLayout& documentDiscountRow(); // LG_<f>_<p>_STLINE, one per document discount

// The tobacco exemption reason written with code 806.
extern const char* const kSigaraMuafiyetNedeni;

} // namespace vz::logo
