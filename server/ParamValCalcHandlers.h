#pragma once
// What the embedded server answers for the stored Excel books of calculated
// parameters (ZC_PARAMVALCALC): "list" gives the book stored under the keys
// FIELD1..FIELD4 and CALCPARAM_ID, "perform" stores the books of a module's
// save form. server/README.md gives the shapes.

#include "platform/xml/XmlDom.h"

class TAppServer;

namespace ParamValCalcHandlers {

// Registers the handlers with the server.
void Register(TAppServer& Server);

// Stores the book of one save form (keys on Owner, the book in its
// ZC_PARAMVALCALC child) over the one stored under the same keys; an owner
// without that child removes the stored book. For module saves that carry it.
void StoreCalcBook(const XmlElement& Owner, TAppServer& Server);

} // namespace ParamValCalcHandlers
