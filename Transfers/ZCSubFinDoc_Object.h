#pragma once
// The module objects of the financing document registers: subventions
// (TZCSubventionFKModule, document class 121) and subsidies
// (TZCSubsidyFSSRModule, class 122). Each opens its register and takes a
// filter from a calculation sheet.

#include "Planning/PlanningUtils.h"
#include "platform/host/Clientobject.h"

#include <cstdint>
#include <string>

class TfrmZCSubFinDocList;

// Owns its register form, made once in InternalInit. The register opens the
// kind's documents by the object's name, or by the kind's server object
// ("ZC_SUBVENTIONFK", "ZC_SUBSIDYFSSR") when the object has none.
class TZCSubFinDocModule : public TClientObject, public ILoadFilterParams {
public:
    // ---- ILoadFilterParams ----
    // Params: the calculation sheet's filter (see TfrmZCSubFinDocList::LoadCCFilterParams).
    void loadFilterParams(const std::string& Params, bool EditMode) override;

    TfrmZCSubFinDocList* ListForm() const;

protected:
    void* GetInterface(const TGUID& Iid) override;
    // Makes the register and initialises it for DocumentClass.
    template <class F> void InitList(const std::string& ServerObject, int64_t DocumentClass);
};

class TZCSubventionFKModule : public TZCSubFinDocModule {
protected:
    void InternalInit() override;
};

class TZCSubsidyFSSRModule : public TZCSubFinDocModule {
protected:
    void InternalInit() override;
};
