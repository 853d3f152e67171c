/*
 * Describes the planning reference tables as store and data set pairs, registers some of them as
 * dimensions, and answers which planning version is active. The constructor does all the setup,
 * each store first, as its data set is built on it. The version queries then read the ZC_VER store
 * directly: ActiveRow picks the row and RowValue reads one number from it. They report a missing
 * row, column or number as 0 and do not throw for it. PlanningDM() creates the single instance on
 * its first call.
 */
#include "platform/sys/Planning_dm.h"

#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"

#include <memory>

namespace {

// The row of the store whose ACTIVE_FLAG reads 1; -1 when none.
int ActiveRow(const TNDataStore* Store) {
    // A store without the column counts as having no active row, the same answer as for a store
    // with no flagged row.
    const int Flag = Store->GetFieldIndex("ACTIVE_FLAG");
    if (Flag < 0)
        return -1;
    // The first flagged row wins if several are flagged. The flag is compared as a number after
    // trimming, so " 1 " and "01" count as active, while blank text, "2" or "true" do not.
    for (int Row = 0; Row < Store->GetRecordCount(); ++Row)
        if (StrToInt64Def(Trim(Store->GetAsString(Row, Flag)), 0) == 1)
            return Row;
    return -1;
}

// Takes the -1 that ActiveRow returns for no match, so callers can pass its result on unchecked.
// Blank or non-numeric text also gives 0, so a 0 does not tell which of these cases occurred.
int64_t RowValue(const TNDataStore* Store, int Row, const std::string& Field) {
    const int Index = Store->GetFieldIndex(Field);
    if (Row < 0 || Index < 0)
        return 0;
    return StrToInt64Def(Trim(Store->GetAsString(Row, Index)), 0);
}

} // namespace

// Each name given to AddStore or AddDataSet repeats the member it is assigned to, while the second
// AddStore argument names the table; keep them in step when adding a pair. The number after
// ftString is the text width. The nine ZC_ tables, which come first, all carry VERSION beside ID;
// the tables from PL_DEPTAFFILIATION on have no such column.
TPlanningDM::TPlanningDM(TComponent* AOwner) : TRefDataModule(AOwner) {
    SetName("PlanningDM");
    // The four long caption columns are 4000 wide against 100 for CAPTION itself, so they should
    // not be treated as short labels.
    ndsZCFund = AddStore("ndsZCFund", "ZC_FUND",
                         {{"ID", ftLargeint},
                          {"VERSION", ftLargeint},
                          {"CAPTION", ftString, 100},
                          {"DESCRIPTION", ftString, 255},
                          {"NO_BUDGPROVISION", ftLargeint},
                          {"BUDGET_ID", ftLargeint},
                          {"INVESTMENT_FINANCING", ftLargeint},
                          {"ACCESSORY_MUNICIPAL", ftLargeint},
                          {"IS_PARTS", ftLargeint},
                          {"IS_NORMS", ftLargeint},
                          {"IS_CALC_TOTAL", ftLargeint},
                          {"IBR_CAPTION", ftString, 4000},
                          {"INP_CAPTION", ftString, 4000},
                          {"RATE_CAPTION", ftString, 4000},
                          {"VAL_CAPTION", ftString, 4000}});
    cdsZCFund = AddDataSet("cdsZCFund", ndsZCFund);
    ndsZCBudgGroup = AddStore("ndsZCBudgGroup", "ZC_BUDGGROUP",
                              {{"ID", ftLargeint},
                               {"VERSION", ftLargeint},
                               {"CODE", ftString, 50},
                               {"CAPTION", ftString, 100},
                               {"BUDGET_ID", ftLargeint}});
    cdsZCBudgGroup = AddDataSet("cdsZCBudgGroup", ndsZCBudgGroup);
    // ID identifies the row of this table and BUDGET_ID is a separate column, so the two must not
    // be swapped in lookups. This one data set also serves two dimension keys, registered at the
    // end.
    ndsZCBudget = AddStore("ndsZCBudget", "ZC_BUDGET",
                           {{"ID", ftLargeint},
                            {"VERSION", ftLargeint},
                            {"BUDGET_ID", ftLargeint},
                            {"BUDGET_NAME", ftString, 512},
                            {"TERRITORY_ID", ftLargeint},
                            {"BUDGLEVEL_ID", ftLargeint},
                            {"BUDG_FINYEAR", ftLargeint}});
    cdsZCBudget = AddDataSet("cdsZCBudget", ndsZCBudget);
    // ACTIVE_FLAG, INCVER_ID, EXPVER_ID and ID are looked up by these names in the version queries
    // below. Renaming one here alone raises no error: the query just starts to return 0.
    ndsZCVer = AddStore("ndsZCVer", "ZC_VER",
                        {{"ID", ftLargeint},
                         {"VERSION", ftLargeint},
                         {"CAPTION", ftString, 100},
                         {"DESCRIPTION", ftString, 255},
                         {"EXPVER_ID", ftLargeint},
                         {"INCVER_ID", ftLargeint},
                         {"ACTIVE_FLAG", ftLargeint},
                         {"EXP_CAPTION", ftString, 100},
                         {"INC_CAPTION", ftString, 100}});
    cdsZCVer = AddDataSet("cdsZCVer", ndsZCVer);
    // RELIZ_DATE is text, here and in ZC_TARGET_PROGRAM, so it sorts and compares as text and may
    // hold something other than a single date. For ftFMTBcd the number is the count of decimal
    // places: four for PROJECT_POWER, two for the amounts.
    ndsZCInvestmentProject = AddStore("ndsZCInvestmentProject", "ZC_INVESTMENT_PROJECT",
                                      {{"ID", ftLargeint},
                                       {"VERSION", ftLargeint},
                                       {"CAPTION", ftString, 512},
                                       {"RELIZ_DATE", ftString, 256},
                                       {"PROJECT_GROUP", ftLargeint},
                                       {"PL_DEPTAFFILIATION_ID", ftLargeint},
                                       {"ORG_ID", ftLargeint},
                                       {"PROGRAM_TYPE", ftLargeint},
                                       {"ZC_TARGET_PROGRAM_ID", ftLargeint},
                                       {"ZC_BUDGET_ID", ftLargeint},
                                       {"PROJECT_POWER", ftFMTBcd, 4},
                                       {"UNIT_ID", ftLargeint},
                                       {"AMOUNT_ORDER", ftFMTBcd, 2},
                                       {"AMOUNT_DEP", ftFMTBcd, 2},
                                       {"AMOUNT_ORG", ftFMTBcd, 2},
                                       {"AMOUNT_DRVS", ftFMTBcd, 2},
                                       {"DESCRIPTION", ftString, 512},
                                       {"OBJTYPE_ID", ftLargeint},
                                       {"CODE", ftString, 25}});
    cdsZCInvestmentProject = AddDataSet("cdsZCInvestmentProject", ndsZCInvestmentProject);
    ndsZCTargetProgram = AddStore("ndsZCTargetProgram", "ZC_TARGET_PROGRAM",
                                  {{"ID", ftLargeint},
                                   {"VERSION", ftLargeint},
                                   {"CAPTION", ftString, 512},
                                   {"RELIZ_DATE", ftString, 256},
                                   {"PL_LAWACT_ID", ftLargeint},
                                   {"DESCRIPTION", ftString, 512}});
    cdsZCTargetProgram = AddDataSet("cdsZCTargetProgram", ndsZCTargetProgram);
    ndsZCParamValType = AddStore("ndsZCParamValType", "ZC_PARAMVALTYPE",
                                 {{"ID", ftLargeint},
                                  {"VERSION", ftLargeint},
                                  {"CAPTION", ftString, 100},
                                  {"DESCRIPTION", ftString, 255}});
    cdsZCParamValType = AddDataSet("cdsZCParamValType", ndsZCParamValType);
    // Rows refer to a parent through PARENT_ID, so code that filters them should keep the parents
    // if it still needs the hierarchy.
    ndsZCSrcRefKind = AddStore("ndsZCSrcRefKind", "ZC_SRCREFKIND",
                               {{"ID", ftLargeint},
                                {"VERSION", ftLargeint},
                                {"PARENT_ID", ftLargeint},
                                {"CODE", ftString, 50},
                                {"CAPTION", ftString, 1000}});
    cdsZCSrcRefKind = AddDataSet("cdsZCSrcRefKind", ndsZCSrcRefKind);
    // SRC_DATE and INPUT_DATE are ftDateTime and can carry a time of day, unlike the ftDate
    // columns of PLANINVAULTBUDGLEVEL and PL_LAWACT; an equality test against a bare date can
    // therefore miss rows. REFKIND_CAPTION has the same width, 1000, as CAPTION in ZC_SRCREFKIND
    // and PLANINREFKIND.
    ndsZCSrcParamVal = AddStore("ndsZCSrcParamVal", "ZC_SRCPARAMVAL",
                                {{"ID", ftLargeint},
                                 {"VERSION", ftLargeint},
                                 {"ZC_SRCREFKIND_ID", ftLargeint},
                                 {"DATE_KIND", ftLargeint},
                                 {"SRC_DATE", ftDateTime},
                                 {"PLANINREFKIND_ID", ftLargeint},
                                 {"UNIT_CAPTION", ftString, 100},
                                 {"UNIT_ID", ftLargeint},
                                 {"REFKIND_CAPTION", ftString, 1000},
                                 {"SRC_CAPTION", ftString, 100},
                                 {"FORALLBUDGETS", ftLargeint},
                                 {"PLANINREFSRC_ID", ftLargeint},
                                 {"PURPOSEFULGRANT_ID", ftLargeint},
                                 {"IS_MONITORING", ftLargeint},
                                 {"MN_VALUETYPE_ID", ftLargeint},
                                 {"INPUT_DATE", ftDateTime},
                                 {"OWNER", ftLargeint},
                                 {"REP_YEAR", ftLargeint}});
    cdsZCSrcParamVal = AddDataSet("cdsZCSrcParamVal", ndsZCSrcParamVal);
    ndsPlDeptAffiliation = AddStore("ndsPlDeptAffiliation", "PL_DEPTAFFILIATION",
                                    {{"ID", ftLargeint}, {"CAPTION", ftString, 255}});
    cdsPlDeptAffiliation = AddDataSet("cdsPlDeptAffiliation", ndsPlDeptAffiliation);
    ndsPlObjType =
        AddStore("ndsPlObjType", "PL_OBJTYPE", {{"ID", ftLargeint}, {"CAPTION", ftString, 255}});
    cdsPlObjType = AddDataSet("cdsPlObjType", ndsPlObjType);
    ndsPlObjProp = AddStore("ndsPlObjProp", "PL_OBJPROP",
                            {{"ID", ftLargeint},
                             {"CAPTION", ftString, 255},
                             {"PROPNAME", ftString, 255},
                             {"UNIT_ID", ftLargeint}});
    cdsPlObjProp = AddDataSet("cdsPlObjProp", ndsPlObjProp);
    // JAVACLASS_NAME and CLIENTOBJECT_NAME are separate columns, so one method row can name an
    // object of each sort.
    ndsPlCalcMethod = AddStore("ndsPlCalcMethod", "PL_CALCMETHOD",
                               {{"ID", ftLargeint},
                                {"CAPTION", ftString, 255},
                                {"JAVACLASS_NAME", ftString, 255},
                                {"CLIENTOBJECT_NAME", ftString, 255}});
    cdsPlCalcMethod = AddDataSet("cdsPlCalcMethod", ndsPlCalcMethod);
    // Here TABLENAME and FIELDNAME are data: each row names a table and a field, and neither
    // describes this store's own layout.
    ndsPlCalcRef = AddStore("ndsPlCalcRef", "PL_CALCREF",
                            {{"ID", ftLargeint},
                             {"TABLENAME", ftString, 100},
                             {"FIELDNAME", ftString, 100},
                             {"CAPTION", ftString, 255}});
    cdsPlCalcRef = AddDataSet("cdsPlCalcRef", ndsPlCalcRef);
    // The levels lie side by side in seven numbered columns, not in rows, so code that handles
    // them must go through BUDGLEVEL_1 to BUDGLEVEL_7 by name. DATE_FROM and DATE_TO stand in the
    // same row and apply to all seven together.
    ndsPlVaultBudgLevel = AddStore("ndsPlVaultBudgLevel", "PLANINVAULTBUDGLEVEL",
                                   {{"ID", ftLargeint},
                                    {"CAPTION", ftString, 255},
                                    {"DATE_FROM", ftDate},
                                    {"DATE_TO", ftDate},
                                    {"BUDGLEVEL_1", ftLargeint},
                                    {"BUDGLEVEL_2", ftLargeint},
                                    {"BUDGLEVEL_3", ftLargeint},
                                    {"BUDGLEVEL_4", ftLargeint},
                                    {"BUDGLEVEL_5", ftLargeint},
                                    {"BUDGLEVEL_6", ftLargeint},
                                    {"BUDGLEVEL_7", ftLargeint}});
    cdsPlVaultBudgLevel = AddDataSet("cdsPlVaultBudgLevel", ndsPlVaultBudgLevel);
    // MN_GROUPLEVEL and MN_VALUETYPE are the two tables in this module that carry an IS_DEFAULT
    // column.
    ndsMnGroupLevel = AddStore("ndsMnGroupLevel", "MN_GROUPLEVEL",
                               {{"ID", ftLargeint},
                                {"CAPTION", ftString, 255},
                                {"SETTINGS", ftString, 50},
                                {"IS_DEFAULT", ftLargeint}});
    cdsMnGroupLevel = AddDataSet("cdsMnGroupLevel", ndsMnGroupLevel);
    ndsMnValueType = AddStore("ndsMnValueType", "MN_VALUETYPE",
                              {{"ID", ftLargeint},
                               {"CAPTION", ftString, 2000},
                               {"IS_NEED_ERROR", ftLargeint},
                               {"IS_DEFAULT", ftLargeint}});
    cdsMnValueType = AddDataSet("cdsMnValueType", ndsMnValueType);
    // PLANINREFKIND_ID and MN_GROUPLEVEL_ID hold numbers only; the captions are in the data sets
    // of PLANINREFKIND and MN_GROUPLEVEL, so showing a name takes a lookup there.
    ndsMonitoringParam = AddStore("ndsMonitoringParam", "MONITORING_PARAM",
                                  {{"ID", ftLargeint},
                                   {"CAPTION", ftString, 255},
                                   {"PLANINREFKIND_ID", ftLargeint},
                                   {"MN_GROUPLEVEL_ID", ftLargeint},
                                   {"COLLECTION_INTERVAL", ftLargeint},
                                   {"YEAR_AGGREGATION", ftLargeint},
                                   {"VALUE_TYPE", ftLargeint}});
    cdsMonitoringParam = AddDataSet("cdsMonitoringParam", ndsMonitoringParam);
    ndsPlanInRefKind = AddStore("ndsPlanInRefKind", "PLANINREFKIND",
                                {{"ID", ftLargeint},
                                 {"CAPTION", ftString, 1000},
                                 {"MONITORING_ACTIVE", ftLargeint},
                                 {"UNIT_ID", ftLargeint}});
    cdsPlanInRefKind = AddDataSet("cdsPlanInRefKind", ndsPlanInRefKind);
    ndsPlLawAct = AddStore("ndsPlLawAct", "PL_LAWACT",
                           {{"ID", ftLargeint},
                            {"PL_LAWACTTYPE_ID", ftLargeint},
                            {"ACT_DATE", ftDate},
                            {"ACT_NUMBER", ftString, 100},
                            {"CAPTION", ftString, 512}});
    cdsPlLawAct = AddDataSet("cdsPlLawAct", ndsPlLawAct);
    ndsDispStatus =
        AddStore("ndsDispStatus", "DISPSTATUS",
                 {{"ID", ftLargeint}, {"CAPTION", ftString, 255}, {"COLOR", ftLargeint}});
    cdsDispStatus = AddDataSet("cdsDispStatus", ndsDispStatus);
    ndsPlDocType =
        AddStore("ndsPlDocType", "PL_DOCTYPE", {{"ID", ftLargeint}, {"CAPTION", ftString, 255}});
    cdsPlDocType = AddDataSet("cdsPlDocType", ndsPlDocType);
    // The table is SP_VERTREE, although the member has the same "Pl" prefix as those for PL_
    // tables; the table name cannot be derived from the member.
    ndsPlVertree =
        AddStore("ndsPlVertree", "SP_VERTREE",
                 {{"ID", ftLargeint}, {"PARENT_ID", ftLargeint}, {"CAPTION", ftString, 255}});
    cdsPlVertree = AddDataSet("cdsPlVertree", ndsPlVertree);
    ndsPlVariant =
        AddStore("ndsPlVariant", "PL_VARIANT", {{"ID", ftLargeint}, {"CAPTION", ftString, 255}});
    cdsPlVariant = AddDataSet("cdsPlVariant", ndsPlVariant);

    // The keys are text, not numbers. "1020" and "1021" are both given cdsZCBudget, so a change to
    // that data set's fields concerns both dimensions. Tables not listed here, such as
    // ZC_BUDGGROUP, are still reachable through their members but get no dimension key from this
    // module.
    RegisterDimension("1018", cdsZCVer);
    RegisterDimension("1019", cdsZCFund);
    RegisterDimension("1020", cdsZCBudget);
    RegisterDimension("1021", cdsZCBudget);
    RegisterDimension("1037", cdsZCInvestmentProject);
    RegisterDimension("1049", cdsPlObjProp);
    RegisterDimension("1050", cdsPlDeptAffiliation);
}

// The answer depends only on the data set passed in; no member of this module is consulted, so the
// caller must pick the right one.
int64_t TPlanningDM::GetMnRefDefaultValue(TDataSet* DataSet) const {
    return DefaultRecordID(DataSet);
}

// Reads the records the store holds at the time of the call and keeps nothing between calls. If
// the row with ACTIVE_FLAG 1 has ID 17, the result is 17; with no records the loop in ActiveRow
// never runs and the result is 0.
int64_t TPlanningDM::GetActualZCVerID() const {
    return RowValue(ndsZCVer, ActiveRow(ndsZCVer), "ID");
}

// Income and expense versions are separate columns of the same active row, so both answers come
// from one planning version as long as the store does not change between the calls. Kind ignores
// case, but is not trimmed: "income" works and "INCOME " gives 0.
int64_t TPlanningDM::GetActualVerTreeID(const std::string& Kind) const {
    if (SameText(Kind, "INCOME"))
        return RowValue(ndsZCVer, ActiveRow(ndsZCVer), "INCVER_ID");
    if (SameText(Kind, "EXPENSE"))
        return RowValue(ndsZCVer, ActiveRow(ndsZCVer), "EXPVER_ID");
    // An unknown kind looks the same to the caller as no active version or a blank version number.
    return 0;
}

// The local static is built on first use, so no other global needs to be initialised before it,
// and later calls return the same object. The caller must not delete it.
TPlanningDM& PlanningDM() {
    static std::unique_ptr<TPlanningDM> Instance = std::make_unique<TPlanningDM>();
    return *Instance;
}
