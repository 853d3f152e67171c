#pragma once
// What the embedded server makes of a calculated equalisation grant: the
// resulting documents ("PLANASSDOC" and "PLANINDOC" "ffpgrant_create"), the
// additional normative records ("ZC_FFPGRANT" "create_normassign") and the
// printed register's job ("REP_CUSTOMCALC" "print"). server/README.md gives
// the shapes.

class TAppServer;

namespace GrantResultHandlers {

// Registers the references and handlers with the server.
void Register(TAppServer& Server);

} // namespace GrantResultHandlers
