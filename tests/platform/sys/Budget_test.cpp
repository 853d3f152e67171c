// Budget-classification codes and profiles: code masks, dotted display, zero
// codes, and the profile fields a record store, data set and grid receive.

#include "platform/sys/Budgetcodeutils.h"

#include "platform/db/Dbutils.h"
#include "platform/db/NDBGrid.h"
#include "platform/db/NDataSet.h"
#include "platform/sys/Budget_dm.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

// Checks budget codes and profiles with two fixtures. The first lays codes into masks, directly or
// through the mask table, where a code type picks the mask. The second applies named profiles to a
// store, a data set, a grid and request parameters, and looks up the coordinates that tie a field
// to its reference. The mask table and BudgetDM() outlive a test, so each fixture puts its own
// back in TearDown.
class BudgetCodesTest : public ::testing::Test {
protected:
    void TearDown() override { Budgetcodeutils::ResetCodeMasks(); }
};

TEST_F(BudgetCodesTest, CodesLaidIntoTheirMasks) {
    // With complete set, a short code is padded with fill up to the mask's length; without it the
    // text stops at the last digit given, with no dot left hanging.
    struct Case {
        const char* name;
        const char* mask;
        const char* code;
        const char* fill;
        bool complete;
        const char* expected;
    };
    // Characters go into the mask from the left: the 20 digits of the first case fall into groups
    // of 3, 1, 2, 5, 2, 4 and 3. A code with more characters than the mask has places comes back
    // as typed and is not cut.
    const Case cases[] = {
        {"full income code", "000.0.00.00000.00.0000.000", "18210102010011000110", "0", true,
         "182.1.01.02010.01.1000.110"},
        {"short code completed", "00.00", "01", "0", true, "01.00"},
        {"short code left short", "00.00", "01", "0", false, "01"},
        {"cut inside a group", "00.00", "010", "0", false, "01.0"},
        {"dots already there", "00.00", "01.04", "0", true, "01.04"},
        {"fill character", "000.000", "7", "*", true, "7**.***"},
        {"longer than the mask shows as typed", "00.00", "010455", "0", true, "010455"},
        {"longer with dots shows as typed", "00.00", "01.04.55", "0", true, "01.04.55"},
        {"letters stay letters", "00.0.00.00000", "011Б100000", "0", true, "01.1.Б1.00000"},
        {"empty code", "00.00", "", "0", true, ""},
        {"empty mask", "", "0104", "0", true, "0104"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Budgetcodeutils::FormatCodeWithDots(c.mask, c.code, c.fill, c.complete),
                  c.expected);
    }
    // Null stays Null and does not turn into an empty text.
    EXPECT_TRUE(VarIsNull(Budgetcodeutils::FormatCodeWithDots("00.00", Null(), "0", true)));
    // A number has no leading zero to keep: 104 fills the mask as 10.4 and is padded to 10.40,
    // while the text "0104" would give 01.04. Codes that begin with a zero have to be passed as
    // text.
    EXPECT_EQ(VarToStr(Budgetcodeutils::FormatCodeWithDots("00.00", Variant(104), "0", true)),
              "10.40");
}

TEST_F(BudgetCodesTest, TheMaskTableAndFormattedCodes) {
    EXPECT_EQ(Budgetcodeutils::GetCodeMask("kd"), "0.00.00000.00.0000.000");
    // An income code has 17 digits; its chief administrator is a code of its own.
    EXPECT_EQ(Budgetcodeutils::GetFormattedCode("KD", "10102010010000110"), "1.01.02010.01.0000.110");
    // Twenty digits do not fit the 17 places of the KD mask, so the code is returned without dots.
    EXPECT_EQ(Budgetcodeutils::GetFormattedCode("KD", "18210102010011000110"), "18210102010011000110");
    // The zero code has one character for each place and none for the dots: 1+2+5+2+4+3 = 17.
    EXPECT_EQ(Budgetcodeutils::GetZeroCode(Budgetcodeutils::GetCodeMask("KD")).size(), 17u);
    // An unknown type gives an empty mask, which leaves a code without dots.
    EXPECT_EQ(Budgetcodeutils::GetCodeMask("NOSUCH"), "");
    EXPECT_EQ(Budgetcodeutils::GetZeroCode(Budgetcodeutils::GetCodeMask("KADMD"), "0"), "000");
    EXPECT_EQ(Budgetcodeutils::GetZeroCode("00.00", "9"), "9999");
    EXPECT_EQ(Budgetcodeutils::GetFormattedCode("KFSR", " 0104 "), "01.04");
    // GetFormattedCode pads short codes with zeros: 011 becomes 011000 and then 01.10.00.
    EXPECT_EQ(Budgetcodeutils::GetFormattedCode("OKVED", "011"), "01.10.00");
    // With no mask set for KDD the code is only trimmed.
    EXPECT_EQ(Budgetcodeutils::GetFormattedCode("KDD", " 123 "), "123");

    // The separator comes from the mask, so a dash works as well as a dot; the type is found in
    // either case.
    Budgetcodeutils::SetCodeMask("KDD", "0-00");
    EXPECT_EQ(Budgetcodeutils::GetFormattedCode("kdd", "123"), "1-23");
    // An empty mask turns the dots off for a type that had them, until the reset brings the
    // built-in mask back.
    Budgetcodeutils::SetCodeMask("KFSR", "");
    EXPECT_EQ(Budgetcodeutils::GetFormattedCode("KFSR", "0104"), "0104");
    Budgetcodeutils::ResetCodeMasks();
    EXPECT_EQ(Budgetcodeutils::GetFormattedCode("KFSR", "0104"), "01.04");
}

class ProfilesTest : public ::testing::Test {
protected:
    void TearDown() override { BudgetDM().Reset(); }

    // Root stands first because the initializers below pass its address to the components they
    // create.
    TComponent Root{nullptr};
    TNDataStore* Store = NewComponent<TNDataStore>(&Root);
    TNDataSet* DS = NewComponent<TNDataSet>(&Root);
    TDataSource* Source = NewComponent<TDataSource>(&Root);
    TNDBGrid* Grid = NewComponent<TNDBGrid>(&Root);
};

TEST_F(ProfilesTest, ProfilesAddTheirFieldsOnce) {
    // The leading # makes no difference to the profile found.
    EXPECT_EQ(Budget_dm::GetProfileFields("#INCOME_LINE"),
              "KDT_CODE;KD_CODE;KADMD_CODE;KESD_CODE;TERRITORY_ID");
    EXPECT_EQ(Budget_dm::GetProfileFields("EXPENSE_LINE_WO_RECIPIENT"),
              "ESTIMATE_ID;KFSR_CODE;KCSR_CODE;KVR_CODE;KESR_CODE");
    EXPECT_EQ(Budget_dm::GetProfileFields("NOSUCH"), "");

    Store->AddFieldDef("ID", ftLargeint);
    Store->AddFieldDef("KFSR_CODE", ftString, 4);
    Budget_dm::ApplyProfileToDataStoreFields(Store, "EXPENSE_LINE_WO_RECIPIENT");
    Budget_dm::ApplyProfileToDataStoreFields(Store, "INCOME_LINE");
    // Two fields of its own, four from the expense profile, whose KFSR_CODE is already there, and
    // five from the income profile make 11.
    EXPECT_EQ(Store->FieldDefs().Count(), 11);

    DS->SetDataStore(Store);
    Dbutils::AddLargeintField(DS, "ID");
    Budget_dm::ApplyProfileToDataSet(DS, "EXPENSE_LINE_WO_RECIPIENT");
    Budget_dm::ApplyProfileToDataSet(DS, "INCOME_LINE");
    // The data set starts with ID alone, so both profiles add their five fields: 1+5+5 = 11.
    EXPECT_EQ(DS->FieldCount(), 11);
    EXPECT_EQ(DS->FieldByName("KCSR_CODE")->DisplayLabel(), "КЦСР");
    Store->SetActive(true);
    DS->Open();

    Source->SetDataSet(DS);
    Grid->SetDataSource(Source);
    Dbutils::AddColumn(Grid, "ID");
    // KD_CODE is placed by hand before the profile is applied. It keeps its position and is not
    // added twice; the profile's other columns follow in profile order.
    Dbutils::AddColumn(Grid, "KD_CODE");
    Budget_dm::ApplyProfileToGrid(Grid, "INCOME_LINE");
    Strings Names;
    for (int I = 0; I < Grid->Columns().Count(); ++I)
        Names.push_back(Grid->Columns()[I]->FieldName());
    EXPECT_EQ(Names,
              (Strings{"ID", "KD_CODE", "KDT_CODE", "KADMD_CODE", "KESD_CODE", "TERRITORY_ID"}));
    EXPECT_EQ(Grid->ColumnByName("KESD_CODE")->Title()->Caption(), "КОСГУ");
}

TEST_F(ProfilesTest, CoordinatesAreFoundByAnyOfTheirFields) {
    // The first argument names the attribute to search, the second the field name it must hold,
    // and the third the attribute to return. The field name matches in either case.
    EXPECT_EQ(VarToStr(BudgetDM().GetProfileCoordAnyField("INCOME_FIELDNAME_KBK", "KD_CODE",
                                                          "REFERENCE")),
              "KD");
    EXPECT_EQ(VarToStr(BudgetDM().GetProfileCoordAnyField("INCOME_FIELDNAME_KBK", "kesd_code",
                                                          "REFERENCE")),
              "KESD");
    // KD_CODE belongs to the income side, so searching the expense attribute finds no coordinate
    // and gives Null. A result attribute that does not exist, as below, gives Null too.
    EXPECT_TRUE(VarIsNull(
        BudgetDM().GetProfileCoordAnyField("EXPENSE_FIELDNAME_KBK", "KD_CODE", "REFERENCE")));
    EXPECT_TRUE(
        VarIsNull(BudgetDM().GetProfileCoordAnyField("INCOME_FIELDNAME_KBK", "KD_CODE", "NOSUCH")));

    // SetProfile replaces the field list whole: the five income fields shrink to one.
    BudgetDM().SetProfile("INCOME_LINE", {{"KD_CODE", ftString, 20, "Код дохода"}});
    EXPECT_EQ(Budget_dm::GetProfileFields("INCOME_LINE"), "KD_CODE");
    BudgetDM().SetCoords({{{"REFERENCE", "KD"}, {"INCOME_FIELDNAME_KBK", "CODE"}}});
    EXPECT_EQ(
        VarToStr(BudgetDM().GetProfileCoordAnyField("INCOME_FIELDNAME_KBK", "CODE", "REFERENCE")),
        "KD");
}

TEST_F(ProfilesTest, TheExpenseCodesProfileGivesAListTheRequestParametersOfItsFilters) {
    // The financing lists' order: fields, parameters as lists, then single parameters.
    Store->Params().Add("ZC_FUND_ID=");
    // This parameter already has a value, which the profile must neither overwrite nor repeat.
    Store->Params().Add("KFSR_CODE=0104");
    Budget_dm::ApplyProfileToDataStoreParamsAsList(Store, "EXPENSE_KBK");
    Budget_dm::ApplyProfileToDataStoreParams(Store, "EXPENSE_KBK");
    // The second call adds nothing. The list holds the 2 parameters set above, 10 names ending in
    // _LIST and 9 single ones, since KFSR_CODE was there: 21 in all.
    Budget_dm::ApplyProfileToDataStoreParams(Store, "EXPENSE_KBK");
    Strings Names;
    for (int I = 0; I < Store->Params().Count(); ++I)
        Names.push_back(Store->Params()[I]);
    EXPECT_EQ(Names,
              (Strings{"ZC_FUND_ID=", "KFSR_CODE=0104", "KFSR_CODE_LIST=", "KCSR_CODE_LIST=",
                       "KVR_CODE_LIST=", "KESR_CODE_LIST=", "KADMR_CODE_LIST=", "KDF_CODE_LIST=",
                       "KDE_CODE_LIST=", "KDR_CODE_LIST=", "FSR_ID_LIST=",
                       "PURPOSEFULGRANT_ID_LIST=", "KCSR_CODE=", "KVR_CODE=", "KESR_CODE=",
                       "KADMR_CODE=", "KDF_CODE=", "KDE_CODE=", "KDR_CODE=", "FSR_ID=",
                       "PURPOSEFULGRANT_ID="}));
    // A null store is accepted and ignored.
    Budget_dm::ApplyProfileToDataStoreParams(nullptr, "EXPENSE_KBK");
}

TEST_F(ProfilesTest, AFieldsPickerOpensItsClassification) {
    struct Case {
        const char* Field;
        const char* Reference;
    };
    // The reference is the field name in capitals without its _CODE or _ID ending. RECIPIENT_ID is
    // an exception and leads to ORG, and a name with neither ending, such as CAPTION, is returned
    // as it is.
    const Case Cases[] = {
        {"KFSR_CODE", "KFSR"},     {"kd_code", "KD"},   {"RECIPIENT_ID", "ORG"},
        {"TERRITORY_ID", "TERRITORY"}, {"FSR_ID", "FSR"}, {"ESTIMATE_ID", "ESTIMATE"},
        {"CAPTION", "CAPTION"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Field);
        EXPECT_EQ(Budget_dm::GetFieldReference(C.Field), C.Reference);
    }
}

} // namespace
