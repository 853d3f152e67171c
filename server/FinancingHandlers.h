#pragma once
// What the embedded server does for the subsidy and subvention financing
// documents ("ZC_SUBSIDYFSSR", "ZC_SUBVENTIONFK"): their registers listed
// one row per document line with the lists' filters, their saves numbered
// and classed, and the expense documents created from one of them
// ("ZC_SUBFINDOC" "create_ass_documents"). server/README.md gives the shapes.

class TAppServer;

namespace FinancingHandlers {

void Register(TAppServer& Server);

} // namespace FinancingHandlers
