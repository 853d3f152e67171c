/*
 * Checks the caption shown for a dimension's identifier and value, first through RowCaption and
 * then through TCCDimension, which caches it. The identifier decides the source: the value itself,
 * a formatted classification code, or a field of a record found in a data module's store. The
 * fixture installs the host lookups and fills the stores from XML before a test, then clears both
 * afterwards. Modules and lookups are reached through global functions, so a test that closes a
 * store also has to open it again. The last test covers loading a dimension by identifier or by
 * name.
 */
#include "Analysis/CCDimension_Captions.h"
#include "CCFixtures.h"

#include "Analysis/CCDimension_Object.h"
#include "platform/db/DB.h"
#include "platform/rtl/Exceptions.h"
#include "platform/sys/Analysis_dm.h"
#include "platform/sys/Client_dm.h"
#include "platform/sys/Expense_dm.h"
#include "platform/sys/Planning_dm.h"
#include "platform/sys/Std_dm.h"
#include "platform/sys/Sys_dm.h"
#include "platform/xml/Xmlutils.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using CCDimension_Captions::RowCaption;

// Turns the MODULE attribute of the fixture into a module. An unknown name throws, so a misspelt
// one fails the test instead of leaving a store unfilled.
TRefDataModule& Module(const std::string& Name) {
    if (Name == "AnalysisDM")
        return AnalysisDM();
    if (Name == "PlanningDM")
        return PlanningDM();
    if (Name == "ExpenseDM")
        return ExpenseDM();
    if (Name == "ClientDM")
        return ClientDM();
    if (Name == "StdDM")
        return StdDM();
    if (Name == "SysDM")
        return SysDM();
    throw Exception("no data module " + Name);
}

// TearDown clears just these modules. A module added to Module() belongs here too, or its records
// would remain for the next test.
std::vector<TRefDataModule*> Modules() {
    return {&AnalysisDM(), &PlanningDM(), &ExpenseDM(), &ClientDM(), &StdDM(), &SysDM()};
}

// The host's stores filled from the fixture: each STORE names its module and
// either the store (NAME) or the dimension whose store it is (DIMENSION, FIELD).
class DimensionCaptions : public ::testing::Test {
protected:
    void SetUp() override {
        CCDimension_Captions::InstallHostLookups();
        const XmlElement Stores =
            Xmlutils::LoadFromXML(AnalysisFixture("dimension_caption_stores.xml"));
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs against stores
        // that were not filled.
        ASSERT_FALSE(Stores.IsNull());
        for (const XmlElement& Store : Xmlutils::GetChildElements(Stores, "STORE")) {
            TRefDataModule& DM = Module(Store.GetAttribute("MODULE"));
            // Some stores are reached only through the dimension they serve, so a STORE without
            // NAME is resolved by its DIMENSION and FIELD.
            TNDataStore* Target = Store.HasAttribute("NAME")
                                      ? DM.FindStore(Store.GetAttribute("NAME"))
                                      : DM.DimensionDataSet(Store.GetAttribute("DIMENSION"),
                                                            Store.GetAttribute("FIELD"))
                                            ->DataStore();
            ASSERT_NE(Target, nullptr) << Store.Xml();
            Target->PutXMLData(Store);
        }
    }
    // Both the records and the lookups outlive a single test. Installing an empty set of lookups
    // brings back the state in which a row shows its plain value.
    void TearDown() override {
        for (TRefDataModule* DM : Modules())
            DM->ClearStores();
        CCDimension_Object::SetDimensionLookups({});
    }
};

// ---- The three groups ----------------------------------------------------------

TEST_F(DimensionCaptions, ValueItself) {
    struct Case {
        const char* name;
        const char* id;
        const char* value;
    };
    const Case cases[] = {
        {"plain", "1", "7"},
        {"extra section", "5", "Параметр"},
        {"total", "6", "Итого"},
        {"1014", "1014", "10191"}, // a fund's ID, but 1014 shows the value
        {"1015", "1015", "x"},
        {"1016", "1016", "x"},
        {"1022", "1022", "x"},
        {"1023", "1023", "x"},
        {"1025", "1025", "x"},
        {"1028", "1028", "x"},
        {"1047", "1047", "x"},
        {"1056", "1056", "x"},
        {"in no group", "1099", "42"},
        {"blanks stay", "1", " 0104 "},
        {"unknown text identifier", "Сумма", "значение"},
        {"empty identifier", "", "v"},
        {"identifier with blanks is not 1039", " 1039", " 0104 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RowCaption(c.id, c.value), c.value);
    }
}

// The code is trimmed and then cut into dotted groups by the mask of its kind. For 1039, " 0104 "
// becomes "0104" and then "01.04". For 1040 the seven digits "5220100" are first filled up to
// "5220100000" and then cut as 52, 2, 01 and 00000.
TEST_F(DimensionCaptions, ClassificationCode) {
    struct Case {
        const char* name;
        const char* id;
        const char* value;
        const char* caption;
    };
    const Case cases[] = {
        {"KFSR, blanks around", "1039", " 0104 ", "01.04"},
        {"KD", "1006", "10102010011000110", "1.01.02010.01.1000.110"},
        {"KDT", "1026", "18210102010011000110", "182.1.01.02010.01.1000.110"},
        {"KCSR completed with zeros", "1040", "5220100", "52.2.01.00000"},
        {"OKVED", "1030", "011110", "01.11.10"},
        {"KVR", "1041", "244", "244"},
        {"KES", "1029", "211", "211"},
        {"KES again", "1042", "211", "211"},
        {"KES third", "1055", "211", "211"},
        {"KADM", "1027", "182", "182"},
        {"KADM again", "1043", "182", "182"},
        {"KADM third", "1054", "182", "182"},
        {"KI", "1052", "000010502010500510", "000.01.05.02.01.0500.510"},
        // Kinds the formatter has no mask for show the trimmed code.
        {"KDD", "1017", " 123 ", "123"},
        {"KDF", "1044", "12", "12"},
        {"KDE", "1045", "12", "12"},
        {"KDR", "1046", "12", "12"},
        {"KDI", "1053", "12", "12"},
        {"empty code", "1006", "   ", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RowCaption(c.id, c.value), c.caption);
    }
}

// The value is the key of a record and the caption one of its fields. Several identifiers may
// share a store, so 10021 gives the same organisation for 1002 and 1051, and the field differs
// too: 1024 reads NAME and 1060 reads WARRANT_CODE. 1021 needs two steps, from budget 10201 to the
// record of its level, while 1020 stops at the budget's name. Blanks around the key are ignored.
TEST_F(DimensionCaptions, RecordInReferenceStore) {
    struct Case {
        const char* name;
        const char* id;
        const char* value;
        const char* caption;
    };
    const Case cases[] = {
        {"1001 expense store of its own", "1001", "10011", "Смета учреждения"},
        {"1002 organisations", "1002", "10021", "ГУ \"Центр учета\""},
        {"1008 shares the organisations", "1008", "10022", "Министерство финансов"},
        {"1051 shares the organisations", "1051", "10021", "ГУ \"Центр учета\""},
        {"1003 territories", "1003", "10031", "Городской округ"},
        {"1004 planning store of its own", "1004", "10041", "Показатель 1004"},
        {"1005 client store of its own", "1005", "10051", "Показатель 1005"},
        {"1007 client store of its own", "1007", "10071", "Показатель 1007"},
        {"1009 budgets", "1009", "10091", "Областной бюджет"},
        {"1010 system store", "1010", "10101", "Общий для 1010 и 1012"},
        {"1012 shares the store of 1010", "1012", "10101", "Общий для 1010 и 1012"},
        {"1011 system store of its own", "1011", "10111", "Показатель 1011"},
        {"1013 system store of its own", "1013", "10131", "Показатель 1013"},
        {"1018 versions", "1018", "10181", "Версия 2025 года"},
        {"1019 funds", "1019", "10191", "Фонд финансовой поддержки"},
        {"1020 budget name", "1020", "10201", "Бюджет района"},
        {"1021 the budget's level", "1021", "10201", "Бюджет муниципального района"},
        {"1024 unit NAME, not CAPTION", "1024", "10241", "тыс. руб."},
        {"1031", "1031", "10311", "Показатель 1031"},
        {"1032", "1032", "10321", "Показатель 1032"},
        {"1033", "1033", "10331", "Показатель 1033"},
        {"1034", "1034", "10341", "Показатель 1034"},
        {"1035", "1035", "10351", "Показатель 1035"},
        {"1036", "1036", "10361", "Показатель 1036"},
        {"1037 investment projects", "1037", "10371", "Строительство школы"},
        {"1038", "1038", "10381", "Показатель 1038"},
        {"1048 expense store of its own", "1048", "10481", "Показатель 1048"},
        {"1049 PROPNAME, not CAPTION", "1049", "10491", "AREA"},
        {"1050 departmental affiliations", "1050", "10501", "Образование"},
        {"1057 mixed-case Name", "1057", "10571", "Показатель 1057"},
        {"1058", "1058", "10581", "Показатель 1058"},
        {"1059", "1059", "10591", "Показатель 1059"},
        {"1060 WARRANT_CODE", "1060", "10601", "Д-17/2025"},
        {"1061", "1061", "10611", "Показатель 1061"},
        {"blanks around the key", "1019", " 10191 ", "Фонд финансовой поддержки"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RowCaption(c.id, c.value), c.caption);
    }
}

// A key that finds nothing gives an empty caption, neither an exception nor the value itself. That
// also holds for text that is no number, such as "Фонд". For 1021 the chain can break at three
// places: no budget (1), a budget without a level (10202), or a level that is not in its store
// (10203).
TEST_F(DimensionCaptions, NoRecordGivesEmptyCaption) {
    struct Case {
        const char* name;
        const char* id;
        const char* value;
    };
    const Case cases[] = {
        {"unknown ID", "1019", "1"},
        {"another store's ID", "1018", "10191"},
        {"not a number", "1019", "Фонд"},
        {"empty value", "1019", ""},
        {"blank value", "1003", "  "},
        {"store never filled", "1004", "1"},
        {"1021 budget not found", "1021", "1"},
        {"1021 budget without a level", "1021", "10202"},
        {"1021 level not found", "1021", "10203"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RowCaption(c.id, c.value), "");
    }
}

TEST_F(DimensionCaptions, UnavailableStoreFails) {
    // A closed store is told apart from a missing record: it raises EDatabaseError instead of
    // giving an empty caption. Opening it again brings the caption back without refilling, so
    // closing does not drop the records.
    PlanningDM().cdsZCFund->Close();
    EXPECT_THROW(RowCaption("1019", "10191"), EDatabaseError);
    PlanningDM().cdsZCFund->Open();
    EXPECT_EQ(RowCaption("1019", "10191"), "Фонд финансовой поддержки");

    // The level store is closed here, not the budget's, so the failure comes from the second step
    // of 1021.
    ExpenseDM().cds_BudgLevel_->Close();
    EXPECT_THROW(RowCaption("1021", "10201"), EDatabaseError);
    ExpenseDM().cds_BudgLevel_->Open();
}

// ---- Through the dimension -------------------------------------------------------

TEST_F(DimensionCaptions, DimensionShowsAndCachesItsCaption) {
    // A new dimension has the identifier "0", which makes it a column, so 10191 is shown as it is
    // and not taken for a fund.
    TCCDimension Column;
    Column.SetValue("10191");
    EXPECT_EQ(Column.Caption(), "10191"); // a column shows its value whatever it is

    TCCDimension Row;
    Row.SetDimensionID("1019");
    EXPECT_EQ(Row.Caption(), ""); // never set: no lookup even though 1019 names a store
    Row.SetValue("10191");
    EXPECT_EQ(Row.Caption(), "Фонд финансовой поддержки");

    // The store changes under a cached caption: the same value is not looked up again.
    TNDataStore* Funds = PlanningDM().ndsZCFund;
    // Row 0 has to be fund 10191 in the fixture, or the last lookup below would not find the new
    // text.
    Funds->SetAsString(0, Funds->GetFieldIndex("CAPTION"), "Фонд переименован");
    EXPECT_EQ(Row.Caption(), "Фонд финансовой поддержки");
    // Only the latest value is remembered. Going to "1" and back to "10191" therefore forces a new
    // lookup, which then sees the renamed record.
    Row.SetValue("1");
    EXPECT_EQ(Row.Caption(), "");
    Row.SetValue("10191");
    EXPECT_EQ(Row.Caption(), "Фонд переименован");

    // A caption set by hand stands as long as the value does not change, because the value already
    // counts as looked up.
    Row.SetCaption("Свой заголовок");
    EXPECT_EQ(Row.Caption(), "Свой заголовок");

    TCCDimension Code;
    Code.SetDimensionID("1039");
    Code.SetValue(" 0104 ");
    EXPECT_EQ(Code.Caption(), "01.04");
}

TEST_F(DimensionCaptions, FailingStoreKeepsTheCaptionAsItStood) {
    TCCDimension Row;
    Row.SetDimensionID("1021");
    Row.SetValue("10201");
    EXPECT_EQ(Row.Caption(), "Бюджет муниципального района");
    // With the level store open, 10203 gives an empty caption. The old text still shown at the end
    // thus proves that the failed value was not looked up a second time.
    Row.SetValue("10203");
    // Closed only after the first caption was read, so there is an earlier text to fall back on.
    ExpenseDM().cds_BudgLevel_->Close();
    EXPECT_THROW(Row.Caption(), EDatabaseError);
    ExpenseDM().cds_BudgLevel_->Open();
    // Neither the budget's level ID nor a new lookup: the value is remembered.
    EXPECT_EQ(Row.Caption(), "Бюджет муниципального района");
}

// ---- The dimension reference book -----------------------------------------------

TEST_F(DimensionCaptions, LoadByIDAndByName) {
    struct Case {
        const char* name;
        const char* key;
        const char* found;
    };
    const Case byID[] = {
        {"known", "1020", "Бюджет"}, {"name with a comma", "1039", "Раздел, подраздел"},
        {"unknown", "1", ""},        {"not a number", "Бюджет", ""},
        {"empty", "", ""},
    };
    for (const Case& c : byID) {
        SCOPED_TRACE(std::string("by ID: ") + c.name);
        TCCDimension D;
        D.loadByID(c.key);
        EXPECT_EQ(D.Name(), c.found);
        EXPECT_EQ(D.DimensionID(), c.key);
    }
    const Case byName[] = {
        {"known", "Бюджет", "1020"},
        {"name with a comma", "Раздел, подраздел", "1039"},
        {"case matters", "бюджет", ""},
        {"unknown", "Нет", ""},
        {"empty", "", ""},
    };
    for (const Case& c : byName) {
        SCOPED_TRACE(std::string("by name: ") + c.name);
        TCCDimension D;
        D.loadByName(c.key);
        EXPECT_EQ(D.DimensionID(), c.found);
        EXPECT_EQ(D.Name(), c.key);
    }
}

} // namespace
