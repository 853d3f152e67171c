#pragma once
// What the embedded server answers for the equalisation-grant workstation:
// the grant record of a fund, version and planning year ("ZC_FFPGRANT"
// "get_id"), the fund's additional normatives ("get_fund_norms_xml") and the
// grant's lines (the list of "ZC_FFPGRANT_LINE"). A grant record keeps its
// lines as the children of its "ZC_FFPGRANT_LINE" element, as the
// workstation's perform request sends them (server/README.md gives the shapes).

#include <string>
#include <vector>

class TAppServer;

namespace GrantHandlers {

// An interacting budget a fund distributes to: its ID and its host budget's BUDGET_ID.
struct TRecipient {
    std::string ID;
    std::string BudgetID;
};

// The interacting budgets whose host budget is subordinate (PARENT_ID) to
// the budget Owner, by ID.
std::vector<TRecipient> RecipientsUnder(TAppServer& Server, const std::string& Owner);

// Registers the references and handlers with the server.
void Register(TAppServer& Server);

} // namespace GrantHandlers
