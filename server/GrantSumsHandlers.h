#pragma once
// What the embedded server answers for the sums a grant workstation's
// additional-normative book is handed per budget and normative
// (ZC_FFPGRANT "get_planinline_sums" and "get_norm_sums"): planned receipts
// of the tax on the budget's territory and the normative of deductions to a
// budget level. server/README.md gives the shapes.

class TAppServer;

namespace GrantSumsHandlers {

// Registers the handlers with the server.
void Register(TAppServer& Server);

} // namespace GrantSumsHandlers
