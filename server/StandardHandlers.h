#pragma once
// What the embedded server knows from the start: the references the library
// opens, the processors and checks it sends, and the save rules that keep
// derived fields of records in step. Their data comes from the records
// (the seed); server/README.md lists them.

#include <string>
#include <vector>

class TAppServer;

namespace StandardHandlers {

// The server references known to every database, sorted.
const std::vector<std::string>& References();

// Registers the references, handlers and save rules with the server.
void Register(TAppServer& Server);

} // namespace StandardHandlers
