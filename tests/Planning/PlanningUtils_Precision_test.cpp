// Precision parameters applied to fields and edits, and the small text
// routines the planning forms share.

#include "Planning/PlanningUtils_Precision.h"

#include "platform/db/DB.h"
#include "platform/db/NDataSet.h"
#include "platform/db/NDataStore.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/sys/Planning_dm.h"
#include "platform/sys/Sys_dm.h"
#include "platform/vcl/TzControls.h"
#include "platform/xml/Xmlutils.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

namespace {

// The routines under test read system parameters from SysDM() and separators from the global
// format settings. Both outlive a single test, so the fixture resets them before and after each
// one; a leftover precision or separator would otherwise change the texts expected below.
class PrecisionTest : public ::testing::Test {
protected:
    void SetUp() override {
        SysDM().Reset();
        ResetFormatSettings();
    }
    void TearDown() override {
        SysDM().Reset();
        // BudgetLevelFlags fills a planning store, which has to be emptied here or its rows would
        // still be present in the next test.
        PlanningDM().ClearStores();
        ResetFormatSettings();
    }
};

// Kinds 1, 2, 3 and 5 map to a parameter key. Kind 4, and the neighbours 0 and 6 of the range,
// give an empty name, which the precision lookup turns into -1 rather than into the caller's
// default.
TEST_F(PrecisionTest, ParameterKeysByKind) {
    struct Case {
        int kind;
        const char* key;
    };
    const Case cases[] = {
        {1, "planning.expense.plan_expense_norm_precision"},
        {2, "planning.expense.plan_corr_factor_precision"},
        {3, "planning.zc.src_param_val_precision"},
        {4, ""},
        {5, "planning.expense.plprogdoc.line_char_precision"},
        {0, ""},
        {6, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(PlanningUtils::GetPrecisionParamName(c.kind), c.key);
    }
}

TEST_F(PrecisionTest, PrecisionAndIntegerParameters) {
    // These values must be set before the table below, because its initialisers already call the
    // functions. One value is a number, one is text that cannot be read as a number, and the
    // remaining keys stay unset.
    SysDM().SetSysParam("planning.zc.src_param_val_precision", "6");
    SysDM().SetSysParam("planning.expense.plan_corr_factor_precision", "шесть");
    SysDM().SetSysParam("ZCFFGRANT_FUNDAMOUNT", "3");
    struct Case {
        const char* name;
        int result;
        int expected;
    };
    // Two fallbacks are kept apart. A key whose value is missing or unreadable gives the caller's
    // default, so kind 2 gives 4 and kind 1 gives 2. With no key at all the result is -1 and the
    // default is ignored, so kind 4 with default 7 still gives -1.
    const Case cases[] = {
        {"kind with a parameter set", PlanningUtils::GetPrecisionParam(3, 4), 6},
        {"kind with no number falls back", PlanningUtils::GetPrecisionParam(2, 4), 4},
        {"kind unset takes the default", PlanningUtils::GetPrecisionParam(1, 2), 2},
        {"kind 4 has no key whatever the default", PlanningUtils::GetPrecisionParam(4, 7), -1},
        {"unknown kind", PlanningUtils::GetPrecisionParam(9, 7), -1},
        {"integer by key", PlanningUtils::GetIntSysParam("ZCFFGRANT_FUNDAMOUNT", 2), 3},
        {"integer unset", PlanningUtils::GetIntSysParam("ZCFFGRANT_PART1_AMT", 2), 2},
        {"empty key", PlanningUtils::GetIntSysParam("", 2), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.result, c.expected);
    }
}

// The hook records what would be written. The number is passed on as decimal text with owner
// -99999, and an empty name is dropped without reaching the hook, which is why two calls leave one
// entry.
TEST_F(PrecisionTest, SaveIntSysParamAsTheSystemsOwn) {
    std::vector<std::tuple<std::string, std::string, int64_t>> saved;
    SysDM().OnSaveSysParam = [&](const std::string& name, const std::string& value, int64_t owner) {
        saved.emplace_back(name, value, owner);
    };
    PlanningUtils::SaveIntSysParam("ZC_PARAMAVAL_2_VAL1", 3);
    PlanningUtils::SaveIntSysParam("", 5);
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0], std::make_tuple(std::string("ZC_PARAMAVAL_2_VAL1"), std::string("3"),
                                        int64_t(-99999)));
    // Reading back gives 3 and not the default 0, so a saved value is visible to later lookups at
    // once.
    EXPECT_EQ(PlanningUtils::GetIntSysParam("ZC_PARAMAVAL_2_VAL1", 0), 3);
}

// The display format is ",0." followed by one "0" per decimal, and the edit format is "#."
// followed by one "#" per decimal. Zero decimals therefore leave the bare point in both, and 2
// gives ",0.00" and "#.##".
TEST_F(PrecisionTest, SetFieldPrecisionOnFieldsAndEdits) {
    TComponent owner(nullptr);
    struct Case {
        int decimals;
        const char* display;
        const char* edit;
    };
    const Case cases[] = {{0, ",0.", "#."}, {2, ",0.00", "#.##"}, {4, ",0.0000", "#.####"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.decimals);
        // New fields and a new edit are made for each case, so a format left by the previous
        // precision cannot satisfy the check. The owner frees them all when the test ends.
        auto* bcd = NewComponent<TBCDField>(&owner);
        auto* fmt = NewComponent<TFMTBCDField>(&owner);
        for (TNumericField* f :
             {static_cast<TNumericField*>(bcd), static_cast<TNumericField*>(fmt)}) {
            PlanningUtils::SetFieldPrecision(f, c.decimals);
            EXPECT_EQ(f->DisplayFormat(), c.display);
            EXPECT_EQ(f->EditFormat(), c.edit);
        }
        auto* edit = NewControl<TTzNumEdit>(&owner);
        PlanningUtils::SetFieldPrecision(edit, c.decimals);
        EXPECT_EQ(edit->Decimals(), c.decimals);
        EXPECT_EQ(edit->Accuracy(), c.decimals);
        // The digit count is what remains of 15 after the decimals: 2 decimals leave 13 and 4
        // leave 11.
        PlanningUtils::SetNumEditDigits(edit, c.decimals);
        EXPECT_EQ(edit->Digits(), 15 - c.decimals);
    }
    // Other fields and controls are left alone.
    auto* flt = NewComponent<TFloatField>(&owner);
    PlanningUtils::SetFieldPrecision(flt, 2);
    EXPECT_EQ(flt->DisplayFormat(), "");
    auto* plain = NewControl<TEdit>(&owner);
    // Nothing is checked after these calls. A control of another class, or a null one, has to be
    // passed over without an exception or a crash.
    PlanningUtils::SetFieldPrecision(plain, 2);
    PlanningUtils::SetNumEditDigits(plain, 2);
    PlanningUtils::SetFieldPrecision(nullptr, 2);
}

TEST_F(PrecisionTest, SetFieldPrecisionKeepsAnOpenDataSetAndItsAmounts) {
    TComponent owner(nullptr);
    auto* store = NewComponent<TNDataStore>(&owner);
    store->AddFieldDef("ID", ftLargeint);
    // The store keeps four decimals, more than the two set on the field below, so a display
    // precision that leaked into the data would be noticed.
    store->AddFieldDef("AMOUNT", ftBCD, 4);
    store->SetActive(true);
    store->AddRow({"1", "10"});
    store->AddRow({"2", "123456.7891"});
    auto* ds = NewComponent<TNDataSet>(&owner);
    ds->SetDataStore(store);
    ds->Open();
    // Standing on the last row makes a hidden reopen visible: it would put the cursor back on the
    // first row and ID would read "1".
    ds->Last();
    // A default field: closing the data set would free it.
    TField* amount = ds->FieldByName("AMOUNT");
    PlanningUtils::SetFieldPrecision(amount, 2);
    EXPECT_TRUE(ds->Active());
    EXPECT_EQ(ds->FieldByName("ID")->AsString(), "2");
    // 123456.7891 is rounded to two decimals for display only. The thousands separator is a
    // no-break space and the decimal separator a comma.
    EXPECT_EQ(amount->DisplayText(), "123\u00A0456,79");
    // The amount typed has three decimals although the field displays two. The store receives all
    // three, written with a point, so the precision limits what is shown and not what is saved.
    // Row and column count from 0 in the check.
    ds->Edit();
    amount->SetAsString("987654,125");
    ds->Post();
    EXPECT_EQ(store->GetAsString(1, 1), "987654.125");
}

// Trimming works only behind a decimal point, so "100" keeps its zeros, while "7.000" loses the
// zeros and then the point. In checked mode a time without any content (":" or empty) becomes
// empty, but a blank mask has its blanks turned into zeros. Padding counts characters: "ая" takes
// four bytes in UTF-8, so counting bytes would add nothing at width 4.
TEST_F(PrecisionTest, TextRoutines) {
    struct Case {
        const char* name;
        std::string result;
        const char* expected;
    };
    const Case cases[] = {
        {"trailing zeros", PlanningUtils::TrimTrailingZeros("12.500"), "12.5"},
        {"all decimals zero", PlanningUtils::TrimTrailingZeros("7.000"), "7"},
        {"no point", PlanningUtils::TrimTrailingZeros("100"), "100"},
        {"only a point and a zero", PlanningUtils::TrimTrailingZeros(".0"), ""},
        {"empty", PlanningUtils::TrimTrailingZeros(""), ""},
        {"leading blank of a time", PlanningUtils::NormalizeTimeText(" 9:05", false), "09:05"},
        {"leading blank, checked", PlanningUtils::NormalizeTimeText(" 9:05", true), "09:05"},
        {"one colon, checked", PlanningUtils::NormalizeTimeText(":", true), ""},
        {"empty, checked", PlanningUtils::NormalizeTimeText("", true), ""},
        {"one colon, unchecked", PlanningUtils::NormalizeTimeText(":", false), ":"},
        {"blank mask, checked", PlanningUtils::NormalizeTimeText("  :  ", true), "00:00"},
        {"pad", PlanningUtils::PadLeft("7", '0', 3), "007"},
        {"pad, long enough", PlanningUtils::PadLeft("1234", '0', 3), "1234"},
        {"pad Cyrillic by characters", PlanningUtils::PadLeft("ая", '_', 4), "__ая"},
        {"true", PlanningUtils::BoolTo01(true), "1"},
        {"false", PlanningUtils::BoolTo01(false), "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.result, c.expected);
    }
}

// Text without a Latin "E" or "e" is returned unchanged. Otherwise it is converted as a number and
// written with the source-data precision, which is four decimals while the parameter is unset:
// "2e3" gives "2000,0000".
TEST_F(PrecisionTest, ExpToFixedTextUsesSourceDataPrecision) {
    EXPECT_EQ(PlanningUtils::ExpToFixedText("1,5E-3"), "0,0015");
    EXPECT_EQ(PlanningUtils::ExpToFixedText("2e3"), "2000,0000");
    EXPECT_EQ(PlanningUtils::ExpToFixedText("12,5"), "12,5");
    EXPECT_EQ(PlanningUtils::ExpToFixedText("строка"), "строка");
    // The parameter is set halfway on purpose. The results above rely on the default, and those
    // below are rounded to two decimals, such as 123456.789 to "123456,79".
    SysDM().SetSysParam("planning.zc.src_param_val_precision", "2");
    EXPECT_EQ(PlanningUtils::ExpToFixedText("1,235E0"), "1,24");
    EXPECT_EQ(PlanningUtils::ExpToFixedText("1,2345678901234567E5"), "123456,79");
    // Once a Latin "E" is present the text must convert. Words such as "Excel" are not returned as
    // they are, and the conversion error reaches the caller.
    EXPECT_THROW(PlanningUtils::ExpToFixedText("1E"), EConvertError);
    EXPECT_THROW(PlanningUtils::ExpToFixedText("Excel"), EConvertError);
    // A Cyrillic "Е" is no exponent.
    EXPECT_EQ(PlanningUtils::ExpToFixedText("Ель"), "Ель");
}

// Inserted text is not searched by itself, so "a" can become "aa" without looping. An occurrence
// formed across the edge of an insertion is replaced again: "aab" with "ab" to "ba" goes to "aba"
// and then to "baa".
TEST_F(PrecisionTest, ReplaceAllAlwaysEnds) {
    struct Case {
        const char* name;
        const char* text;
        const char* from;
        const char* to;
        const char* expected;
    };
    // With "ab" to "bbaa" the text goes "aab", "abbaa", "bbaabaa" and yields a new "ab" every
    // time. The null expectation marks that only the return matters there, not the text.
    const Case cases[] = {
        {"line breaks removed", "<A>\r\n<B/>\r\n</A>", "\r\n", "", "<A><B/></A>"},
        {"breaks formed by removal go too", "\r\r\n\n", "\r\n", "", ""},
        {"new equals old", "abab", "ab", "ab", "abab"},
        {"new contains old", "a-a", "a", "aa", "aa-aa"},
        {"new contains old at its end", "xTx", "T", "<T>", "x<T>x"},
        {"longer new", "1,2,3", ",", ";;", "1;;2;;3"},
        {"a replacement forms old again", "aab", "ab", "ba", "baa"},
        {"a longer replacement forms old again", "aab", "ab", "bxa", "bxaxa"},
        {"old formed across the inserted text", "abcc", "bc", "cb", "accb"},
        {"a text that grows without end stops", "aab", "ab", "bbaa", nullptr},
        {"nothing to replace", "текст", "\r\n", "", "текст"},
        {"empty old", "abc", "", "x", "abc"},
        {"Cyrillic", "дом и дом", "дом", "сад", "сад и сад"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The call stands outside the condition so that the case without an expected text is run
        // as well.
        const std::string Result = PlanningUtils::ReplaceAll(c.text, c.from, c.to);
        if (c.expected != nullptr) {
            EXPECT_EQ(Result, c.expected);
        }
    }
}

// The result lists the numbers n whose BUDGLEVEL_n is 1, in rising order and joined by commas.
// Attributes missing from a row count as not set: record 1 has no levels 4 to 6 and gives "1,3,7".
TEST_F(PrecisionTest, BudgetLevelFlags) {
    PlanningDM().ndsPlVaultBudgLevel->PutXMLData(Xmlutils::LoadFromXML(
        "<L>"
        "<R ID=\"1\" CAPTION=\"Областной\" BUDGLEVEL_1=\"1\" BUDGLEVEL_2=\"0\" "
        "BUDGLEVEL_3=\"1\" BUDGLEVEL_7=\"1\"/>"
        "<R ID=\"2\" CAPTION=\"Пусто\" BUDGLEVEL_1=\"0\"/>"
        "<R ID=\"3\" CAPTION=\"Все\" BUDGLEVEL_1=\"1\" BUDGLEVEL_2=\"1\" BUDGLEVEL_3=\"1\" "
        "BUDGLEVEL_4=\"1\" BUDGLEVEL_5=\"1\" BUDGLEVEL_6=\"1\" BUDGLEVEL_7=\"1\"/>"
        "</L>"));
    // The shared data set stands on a record with flags; an unknown
    // identifier must not read them.
    PlanningDM().cdsPlVaultBudgLevel->Last();
    struct Case {
        Variant id;
        const char* expected;
    };
    const Case cases[] = {
        {Variant(1), "1,3,7"},         {Variant("1"), "1,3,7"}, {Variant(2), ""},
        {Variant(3), "1,2,3,4,5,6,7"}, {Variant(99), ""},       {Null(), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(VarToStr(c.id));
        EXPECT_EQ(PlanningUtils::GetBudgetLevelFlags(c.id), c.expected);
    }
    EXPECT_EQ(PlanningDM().cdsPlVaultBudgLevel->FieldByName("ID")->AsString(), "3");
}

// An update is allowed only if one row matches status, document class and the name "update"
// together. Status 2 with class 10 has a row, but for "delete", so it stays disallowed; class 12
// has no row at all. The status comes first in the call, unlike in the rows.
TEST_F(PrecisionTest, UpdateDisallowedWithoutUpdateOperation) {
    SysDM().ndsDocOperation->PutXMLData(
        Xmlutils::LoadFromXML("<OPS>"
                              "<R DOCUMENTCLASS_ID=\"10\" DISPSTATUS_ID=\"1\" NAME=\"update\"/>"
                              "<R DOCUMENTCLASS_ID=\"10\" DISPSTATUS_ID=\"2\" NAME=\"delete\"/>"
                              "<R DOCUMENTCLASS_ID=\"11\" DISPSTATUS_ID=\"2\" NAME=\"update\"/>"
                              "</OPS>"));
    struct Case {
        int status;
        int docClass;
        bool disallowed;
    };
    const Case cases[] = {
        {1, 10, false}, {2, 10, true}, {2, 11, false}, {1, 11, true}, {3, 12, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.status) + "/" + std::to_string(c.docClass));
        EXPECT_EQ(PlanningUtils::IsUpdateDisallowed(c.status, c.docClass), c.disallowed);
    }
}

TEST_F(PrecisionTest, CurrentYearIsTheClocks) {
    // Bounds are used instead of a fixed year so that the test keeps passing as the clock moves
    // on, while a zero or two-digit year would still fail.
    const int year = PlanningUtils::GetCurrentYear();
    EXPECT_GE(year, 2024);
    EXPECT_LT(year, 2200);
}

} // namespace
