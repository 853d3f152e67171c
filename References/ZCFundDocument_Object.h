#pragma once
// The document objects of funds: TZCFundDocument opens the fund editor on
// the server reference "ZC_FUND", TZCFundLine1Document the editor of one
// additional normative of a fund.

#include "Planning/ZelcorClasses.h"
#include "platform/host/Clientobject.h"

// Held by the host like every object; owns the editor it creates once in
// InternalInit (TClientObject keeps it as the object's form).
class TZCFundDocument : public TStdDocument {
public:
    void InternalInit() override;
};

// Made by the fund editor's normatives list under the name it gives the
// line; the editor is initialised with that name. Owns its editor as above.
class TZCFundLine1Document : public TStdDocument {
public:
    void InternalInit() override;
};

namespace ZCFundDocument_Object {

// Hands the creators of TZCFundDocument and TZCFundLine1Document to Registry.
void RegisterFundDocumentClasses(ZelcorClasses::TClassRegistry& Registry);

} // namespace ZCFundDocument_Object
