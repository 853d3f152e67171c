#pragma once
// What the embedded server answers for the calculation books: the template
// workbook saved into a system parameter (SYSPARAM "perform" with the value
// in PARAM_VALUE) and the income normatives of a territory (PLANINDOC
// "get_values_by_territory", over the NORMASSIGN records). server/README.md
// gives the shapes.

class TAppServer;

namespace CalcBookHandlers {

// Registers the handlers with the server.
void Register(TAppServer& Server);

} // namespace CalcBookHandlers
