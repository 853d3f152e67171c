#pragma once
// PlanningUtils: the shared planning routines that the business areas call:
// descriptions of calculation methods (cached per process) and their request,
// server message lists and error texts, the year picker, key lookups over a
// store's indexes, planning kinds, read-only switching of edit controls, the
// departmental-affiliation lookups, CSV splitting and tree filling.
//
// Process-wide state, created on first use and kept until the library
// unloads: the import settings path, the cache of calculation-method
// descriptions and the list of controls made read-only. The host drives the
// library from one thread; the description cache is guarded all the same.

#include "platform/com/ComInterfaces.h"
#include "platform/db/DB.h"
#include "platform/db/NDataStore.h"
#include "platform/host/Referenceedit.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Variant.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Controls.h"
#include "platform/xml/XmlDom.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Kinds of calculation method, in the server's numbering.
enum TCalcMethodTypes : uint8_t {
    cmtZcMethod1,
    cmtZcMethod2,
    cmtZcMethod3,
    cmtZcMethod4,
    cmtCoef,
    cmtObj,
    cmtGoods,
    cmtUnknown,
    cmtPlanning,
    cmtOther,
    cmtSoul,
    cmtCoefBase,
    cmtGoodsBase,
    cmtCoefSoul,
};

using TCalcMethodArray = std::vector<TCalcMethodTypes>;

// What the server tells of one or more calculation methods; a plain value.
struct TCalcMethodInfo {
    bool AllowManualRowOperations = false;
    std::string MethodCaption;
    TCalcMethodArray CalcMethodType;
    bool InfoLoaded = false;
};

// Record identifiers.
using TInt64Array = std::vector<int64_t>;

// Offered by module objects that take a filter parameter text from the host;
// the library itself never calls it.
struct ILoadFilterParams : virtual IUnknown {
    static constexpr TGUID IID = StaticGUID("{44EDFF54-A481-4DCA-ACE3-E528E74D6EA3}");

    // Params: Name=Value comma text.
    virtual void loadFilterParams(const std::string& Params, bool EditMode) = 0;

protected:
    ~ILoadFilterParams() = default;
};

namespace PlanningUtils {

// ---- Calculation methods ----

struct TCalcMethodTypeName {
    std::string_view Name;
    TCalcMethodTypes Type;
};

// The names the server writes in CALCMETHODTYPE, in the order they are searched.
inline constexpr TCalcMethodTypeName CalcMethodTypeNames[] = {
    {"UNKNOWN", cmtUnknown},
    {"OBJ", cmtObj},
    {"COEF", cmtCoef},
    {"GOODS", cmtGoods},
    {"ZC_METHOD1", cmtZcMethod1},
    {"ZC_METHOD2", cmtZcMethod2},
    {"ZC_METHOD3", cmtZcMethod3},
    {"ZC_METHOD4", cmtZcMethod4},
    {"PLANNING", cmtPlanning},
    {"OTHER", cmtOther},
    {"SOUL", cmtSoul},
    {"COEF_BASE", cmtCoefBase},
    {"GOODS_BASE", cmtGoodsBase},
    {"COEF_SOUL", cmtCoefSoul},
};

// True when Name (exactly, upper case) is in CalcMethodTypeNames.
bool FindCalcMethodType(std::string_view Name, TCalcMethodTypes& Type);

// The server's description of the method class, requested once per class
// name for the life of the process; null for an empty name or an empty
// reply. A failed request raises the server's error and caches nothing.
XmlElement GetCalcMethodInfoXML(const std::string& ClassName);

// Fills Info from the descriptions of the comma text of class names: the
// flag and caption of the last method described, one type per recognised
// method in name order. InfoLoaded tells whether any type was recognised;
// otherwise CalcMethodType is left as it came.
void GetCalcMethodsInfo(const std::string& ClassNames, TCalcMethodInfo& Info);

bool ByteInArray(const TCalcMethodArray& Types, TCalcMethodTypes Type);

// The JAVACLASS_NAME of the method in the planning module's store of
// calculation methods; empty when it is not there.
std::string GetCalcMethodClassName(int64_t CalcMethodID);

// The request "PLCALCMETHODACTORPROCESSOR" (action, JAVACLASS_NAME) with the
// root of DocumentXML and then the root of ParamsXML appended, each when its
// text is not empty; nothing is sent. A text that is not XML raises Exception.
XmlElement BuildCalcMethodRequest(const std::string& ParamsXML, const std::string& ClassName,
                                  const std::string& Action, const std::string& DocumentXML);

// The same request under the name the financing documents call it by.
inline XmlElement ExecCalcMethodActor(const std::string& ParamsXML, const std::string& ClassName,
                                      const std::string& Action, const std::string& DocumentXML) {
    return BuildCalcMethodRequest(ParamsXML, ClassName, Action, DocumentXML);
}

// ---- Server messages and errors ----

// Called for each message shown; may change the text.
using TServerMessageEvent = std::function<void(std::string& Text, int MessageType)>;

// Walks the MESSAGE children of a reply's MESSAGES element one at a time:
// OnMessage first, then (with ShowDialogs) a box numbered "i/N", the last
// with OK, the others asking whether to go on; any answer but Yes stops.
void ShowServerMessages(const XmlElement& Messages, bool ShowDialogs,
                        const TServerMessageEvent& OnMessage = {});

// The kind of a server error text that carries XML: 1 for 3020, 2 for 3048,
// 3 for 3054 (the record exists already), 0 otherwise or when the text after
// the code is not XML. Xml is that XML's root, null for kind 0.
int ParseServerErrorXML(const std::string& ErrorText, XmlElement& Xml);

// ---- Years ----

// Makes Edit a picker of years (reference "COMMONREFERENCE", key "ID",
// shown "CAPTION"): FirstYear..LastYear (see FillYearsList), or with
// UseDelta the years around the working year set by "planning.years_delta".
void InitYearsReferenceEdit(TCustomReferenceEdit* Edit, bool MultiSelect, int FirstYear = 0,
                            int LastYear = 0, bool UseDelta = false);
// Clears List and adds the years one per line; FirstYear 0 is 2002, LastYear
// 0 the working year plus 5.
void FillYearsList(TStrings* List, int FirstYear, int LastYear);
// Clears List and adds the working year minus DELTA_PREV (default 4) to the
// working year plus DELTA_NEXT (default 2).
void FillYearsListByDelta(TStrings* List);

// The text after the first "Name=" in Params up to the next ";" or the end;
// empty when "Name=" does not occur. A plain substring search.
std::string GetDelimitedParamValue(const std::string& Params, const std::string& Name);

// ---- Index keys ----

// The store's index on KeyFields (";"-separated) and in Position the
// position in it of the first row whose key equals Record's attributes, -1
// when none does or Record lacks one of the key attributes. Null (Position
// -1) when the store has no such index.
TNIndexDef* FindIndexKey(TNDataStore* Store, const std::string& KeyFields, const XmlElement& Record,
                         int& Position);
// The store row with Record's key in the index on KeyFields, or -1.
int FindRowByIndexKey(TNDataStore* Store, const std::string& KeyFields, const XmlElement& Record);
// False when Store is null or one of its indexes holds Record's key already.
bool IsKeyUniqueInIndexes(TNDataStore* Store, const XmlElement& Record);

// ---- Budget levels ----

// The budget levels (1..7) a consolidation of budget levels takes in, as a
// comma list ("2,3,5"): the flags BUDGLEVEL_1 .. BUDGLEVEL_7 equal to 1 of
// the record LevelId of the planning data module's consolidation levels.
// A LevelId that is not found leaves the data set on its current record,
// whose flags are listed then (empty when there is none).
std::string GetConsolidationBudgetLevels(const Variant& LevelId);

// ---- Planning kinds ----

// "UNKNOWN" 0, "INCOME" 1, "ZELCOR" 2, "EXPENSE" 3, "SOURCE" 4 (exact case); -1 otherwise.
int GetPlanningKind(const std::string& KindName);
// The profile parameter naming the classification-code field of a kind:
// 1 "INCOME_FIELDNAME_KBK", 2 "EXPENSE_FIELDNAME_KBK", 3 "SOURCE_FIELDNAME_KBK", else empty.
std::string GetKBKFieldNameParam(int Kind);

// The settings file of the source-data import: "Lumo2Imp.ini" in the folder
// of the host program (Application()->ExeName()). Fixed when first asked, so
// the host names itself before.
const std::string& ImportSettingsFileName();

// ---- Read-only controls ----

// Enabled = Editable; edits also take ReadOnly and the window (editable) or
// button-face colour, reference edits ReadOnly only, combo boxes the colour
// only. A null control is ignored.
void SetControlReadOnly(TControl* Control, bool Editable);
// For each direct child of Parent not in Except: with Editable false makes
// the enabled ones read-only and remembers them; with Editable true restores
// exactly the remembered ones. A remembered control that is freed is
// forgotten.
void SetChildControlsReadOnly(bool Editable, const std::vector<TControl*>& Except,
                              TWinControl* Parent);

// ---- Departmental affiliations ----

// The organisations of an affiliation (the reply's LIST_VIEW_ORG_ID).
std::string GetDeptAffiliationOrgIDs(const std::string& DeptAffiliationID);
// The affiliations of an organisation (the reply's LIST_VIEW_ID).
std::string GetOrgDeptAffiliationIDs(const std::string& OrgID);

// ---- CSV ----

// What a field written as two quotes and nothing between them reads as:
// an empty value, or the two quote characters themselves (the source-data
// import keeps them, so that such a field is not taken for a missing one).
enum class TQuotedEmptyField { Empty, Quotes };

// Replaces each record of Lines (a record continues on the next line while
// a quote is open) by the comma text of its fields. DeltaList gets, for
// every record (1-based) after which lines were joined, "record=total lines
// joined so far". Nothing for null Lines; Exception "Необходимо указать
// DeltaList" for a null DeltaList.
void SplitCSVLines(TStrings* Lines, char Quote, char Delimiter, TStrings* DeltaList,
                   TQuotedEmptyField QuotedEmpty = TQuotedEmptyField::Empty);
// Reads one record starting at line FirstLine into Fields; the number of
// further lines it took. 0 and nothing done when a list is null.
int ParseCSVRecord(const TStrings* Lines, TStrings* Fields, int FirstLine, char Quote,
                   char Delimiter);

// ---- Trees ----

// One row of a tree being built.
struct TRecord {
    std::string ID;
    std::string Version;
    std::string ParentID;
    std::string Caption;
    std::string TypeName;
};

// Rebuilds Tree from the rows of DataSet (opened when closed), each under
// the node of its parent identifier; VERSION is read when the data set has
// it. A missing field is an assertion failure and leaves the tree alone.
void FillTreeFromDataSet(TCustomTreeView* Tree, TDataSet* DataSet, const std::string& IDFieldName,
                         const std::string& ParentIDFieldName, const std::string& CaptionFieldName,
                         const std::string& TypeName, const std::string& RootCaption);
// Rebuilds Tree from the records in order, under a root node (identifier
// -1) when RootCaption is not empty; a record listed before its parent is
// moved under the parent when it comes. The first of equal identifiers
// takes the children.
void FillTreeFromRecords(TCustomTreeView* Tree, const std::vector<TRecord>* RecordsList,
                         const std::string& RootCaption);

} // namespace PlanningUtils
