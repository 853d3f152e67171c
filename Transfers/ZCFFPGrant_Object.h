#pragma once
// The COM objects of the equalisation-grant workstation: the module
// (coclass ZCFFPGrantModule) and the picker of its lines (coclass
// ZCFFPGrantReference). Both create the workstation form and answer the
// host's filter hand-over, the legacy-book conversion, the calculation
// sheets' callback and the Excel books' callback by passing every call to
// the form unchanged.

#include "Analysis/CCConversionResult.h"
#include "Planning/PlanningUtils.h"
#include "Planning/ZelcorClasses.h"
#include "Spreadsheet/ExcelUtils.h"
#include "platform/host/Clientobject.h"
#include "platform/spreadsheet/Ssutils.h"

#include <string>

class TfrmZCFFPGrantList;

// Base is TClientObject for the module, TStdReferenceObject for the picker.
// Held by the host like every object; owns the form it creates once in
// InternalInit.
template <class Base>
class TZCFFPGrantObject : public Base,
                          public ILoadFilterParams,
                          public ICustomCalcConversionResult,
                          public ISpreadSheetCallback,
                          public IExcelCalculable {
public:
    // ---- ILoadFilterParams ----
    void loadFilterParams(const std::string& Params, bool EditMode) override;
    // ---- ICustomCalcConversionResult ----
    std::string getCalcBook(const std::string& Template, const std::string& Params) override;
    void setCalcBook(const std::string& CalcBook, const std::string& Params) override;
    std::string getTemplate(const std::string& Params) override;
    std::string getDocumentHead() override;
    // ---- ISpreadSheetCallback ----
    std::string GetCustomParams(const std::string& Params) override;
    std::string getCustomValues(int32_t RowID, const std::string& FieldName) override;
    void setCustomValues(const std::string& FieldName, const std::string& Value) override;
    // ---- IExcelCalculable ----
    void GetHeadXML(const XmlElement& XML) override;
    void GetDataXML(const XmlElement& XML) override;
    void SetDataXML(const XmlElement& XML) override;

    // The workstation; null before InternalInit.
    TfrmZCFFPGrantList* GrantForm() const;

protected:
    // The base's own set-up, then the form, made and initialised.
    void InitGrantForm(bool AIsReference);
    void* GetInterface(const TGUID& Iid) override;
};

class TZCFFPGrantModule : public TZCFFPGrantObject<TClientObject> {
public:
    void InternalInit() override;
};

class TZCFFPGrantReference : public TZCFFPGrantObject<TStdReferenceObject> {
public:
    void InternalInit() override;
    // "ZC_VER_ID", "ZC_FUND_ID" and "PERIOD" (the whole text, case-sensitive)
    // are what the filter controls hold now (PERIOD -1 for no year); any
    // other names are the chosen lines' values.
    Variant Get_FieldValues(const std::string& FieldNames) override;
};

namespace ZCFFPGrant_Object {

// The creators of the two classes, handed to Registry.
void RegisterFFPGrantClasses(ZelcorClasses::TClassRegistry& Registry);

} // namespace ZCFFPGrant_Object
