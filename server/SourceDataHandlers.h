#pragma once
// What the embedded server does for the indicator groups and the source-data
// records: the list of source-data records with its filter parameters, the
// captions a record shows, the budgets of budget groups a record's lines are
// added from, and the rules that keep the group tree a tree.
// Their data comes from the records (the seed); server/README.md lists them.

class TAppServer;

namespace SourceDataHandlers {

// Registers the handlers and save rules with the server.
void Register(TAppServer& Server);

} // namespace SourceDataHandlers
