#pragma once
// Seed files: readable XML, one file per server reference, whose root
// <SEED ref_name="..."> holds the reference's records exactly as a read
// answers them, each with its fixed ID.

#include <cstdint>
#include <string>

class TAppServer;

namespace Seed {

// Puts the records of one seed file, or of every *.xml file of a directory in
// name order, into the server (TAppServer::PutRecord). A missing path raises
// ENError 0404; a file that is not a seed raises ENError 0400 naming it.
// Runs inside the caller's unit of work. Returns the number of records added.
int32_t LoadSeed(TAppServer& Server, const std::string& Path);

} // namespace Seed
