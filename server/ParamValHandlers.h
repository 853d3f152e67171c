#pragma once
// What the embedded server answers for the indicator values: the list of
// "ZC_PARAMVAL" rows of a filter (where "-1" stands for any value), the save
// of a filter's complete set of rows with its totals rows ("perform"), and the
// totals of a filter ("ZC_PARAMVAL_TOTALS" "get_totals"). server/README.md
// gives the shapes.

class TAppServer;

namespace ParamValHandlers {

// Registers the references and handlers with the server.
void Register(TAppServer& Server);

} // namespace ParamValHandlers
