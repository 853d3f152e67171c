#pragma once
// What the embedded server does for the inserts of the source-data import:
// the record names its indicator, unit and source by their captions, which
// become identifiers, and asks the server to refuse a record that repeats a
// stored one (error 3054 with the repeated key). server/README.md lists it.

class TAppServer;

namespace SourceDataImport {

// Registers the save rule; before the source-data captions are filled.
void Register(TAppServer& Server);

} // namespace SourceDataImport
