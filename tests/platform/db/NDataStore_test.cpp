// The kernel's store: record XML in and out, head fields, rows, indexes and lookups.

#include "platform/db/NDataStore.h"

#include "platform/xml/Xmlutils.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Gives a fixture's bytes as one string without its final line breaks, so that a test can compare
// it directly with the text of an XML element. Binary mode keeps the bytes as they are in the
// file. A file that cannot be opened gives an empty string and no error, so callers have to notice
// that themselves.
std::string ReadFixture(const std::string& name) {
    std::ifstream in(std::string(ZELCOR_FIXTURES) + "/db/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string s = text.str();
    // Both characters are stripped, so a file ending in "\r\n" comes out the same as one ending in
    // "\n". Breaks inside the text stay.
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
        s.pop_back();
    return s;
}

// The normatives store of a fund: its fields, head and unique index on KD_CODE.
void DefineNorms(TNDataStore& store) {
    store.AddFieldDef("BUDGET_ID", ftLargeint);
    store.AddFieldDef("CAPTION", ftString, 255, true);
    store.AddFieldDef("KADMD_CODE", ftString, 15);
    store.AddFieldDef("KESD_CODE", ftString, 15);
    store.AddFieldDef("KD_CODE", ftString, 100, true);
    for (const char* flag :
         {"CHECK_OUTBUDG", "CHECK_SUBJECT", "CHECK_CITY", "CHECK_MUNICIPAL", "CHECK_COLONY"})
        store.AddFieldDef(flag, ftLargeint);
    store.AddFieldDef("LINE_NUMBER", ftLargeint);
    // A head field belongs to the store and not to a row: its value is read from the attributes of
    // the container element.
    store.AddHeadFieldDef("RECORD_COUNT", ftInteger);
    store.SetKeyFields("KD_CODE");
    store.IndexDefs().Add("IDX_KD_CODE", "KD_CODE", true);
}

class NDataStoreTest : public ::testing::Test {
protected:
    // Owner has to stay above Store: members are initialised in the order they are declared, and
    // Store is created with Owner's address. The component owner also frees the store, so tests
    // never delete it.
    TComponent Owner{nullptr};
    TNDataStore* Store = NewComponent<TNDataStore>(&Owner);
};

TEST_F(NDataStoreTest, RecordXmlRoundTripsExactly) {
    DefineNorms(*Store);
    Store->SetActive(true);
    const std::string text = ReadFixture("zc_fund_line1.xml");
    const XmlElement container = Xmlutils::LoadFromXML(text);
    // Stops here if the fixture did not load, since the steps below need a real container.
    ASSERT_TRUE(container);
    Store->PutXMLData(container);

    ASSERT_EQ(Store->GetRecordCount(), 3);
    EXPECT_EQ(Store->GetHeadValue("RECORD_COUNT"), "3");
    // The field is defined as "CAPTION", so this also checks that names are matched without regard
    // to case.
    const int caption = Store->GetFieldIndex("caption");
    // The quote marks have to survive both reading and, through the comparison at the end,
    // writing.
    EXPECT_EQ(Store->GetAsString(1, caption), "Единый сельскохозяйственный налог \"ЕСХН\"");
    // An empty attribute is an empty text, a missing one is null; both read as null.
    EXPECT_FALSE(Store->GetData(2, caption).Null);
    EXPECT_TRUE(Store->GetData(2, Store->GetFieldIndex("LINE_NUMBER")).Null);
    EXPECT_TRUE(Store->IsNull(2, caption));

    const XmlElement out = Xmlutils::CreateDocumentWithRoot("ZC_FUND_LINE1");
    Store->GetXMLData(out, "ZC_FUND_LINE1");
    // Compares whole texts, so attribute order, escaping and the head all count. The difference
    // between null and empty matters here too: a null has to leave its attribute out, while an
    // empty text has to write an empty one.
    EXPECT_EQ(out.Xml(), text);
}

// Output is governed by the field definitions and not by the XML that was read. EXTRA matches no
// field and is dropped, the null CAPTION of the second row is left out, and the third row's
// "caption" and "id" come back in the spelling and order of the definitions.
TEST_F(NDataStoreTest, AttributesFollowTheFieldOrder) {
    Store->AddFieldDef("ID", ftLargeint);
    Store->AddFieldDef("CAPTION", ftString, 100);
    Store->AddFieldDef("CODE", ftString, 20);
    // Rows written in another order, with an attribute the store does not know.
    Store->PutXMLData(Xmlutils::LoadFromXML("<ROWS><ROW CODE=\"01\" EXTRA=\"x\" ID=\"1\" "
                                            "CAPTION=\"Первый\"/><ROW ID=\"2\" CODE=\"02\"/>"
                                            "<ROW caption=\"Третий\" id=\"3\"/></ROWS>"));
    const XmlElement out = Xmlutils::CreateDocumentWithRoot("DATA");
    // The row element's name is given by the caller: rows read as ROW under ROWS are written as
    // LINE under DATA.
    Store->GetXMLData(out, "LINE");
    EXPECT_EQ(out.Xml(),
              "<DATA><LINE ID=\"1\" CAPTION=\"Первый\" CODE=\"01\"/><LINE ID=\"2\" CODE=\"02\"/>"
              "<LINE ID=\"3\" CAPTION=\"Третий\"/></DATA>");
}

// With no fields defined, the first row decides the structure. It gives ID and CAPTION; DELETED
// first appears in the second row, too late to become a field, so its value is lost.
TEST_F(NDataStoreTest, StoreWithoutDefinitionsTakesTheFirstRowsAttributes) {
    Store->PutXMLData(Xmlutils::LoadFromXML("<REFS><REF ID=\"5\" CAPTION=\"Доходы\"/><REF ID=\"6\" "
                                            "CAPTION=\"Расходы\" DELETED=\"1\"/></REFS>"));
    ASSERT_EQ(Store->FieldDefs().Count(), 2);
    EXPECT_EQ(Store->FieldDefs()[0]->Name(), "ID");
    EXPECT_EQ(Store->FieldDefs()[1]->DataType(), ftString);
    EXPECT_EQ(Store->GetAsString(1, 1), "Расходы");
    // An unknown name gives -1 here and no exception, so a caller has to check the index before
    // using it.
    EXPECT_EQ(Store->GetFieldIndex("DELETED"), -1);
}

TEST_F(NDataStoreTest, PutXMLDataReplacesRowsAndHead) {
    DefineNorms(*Store);
    Store->PutXMLData(Xmlutils::LoadFromXML(ReadFixture("zc_fund_line1.xml")));
    // The second load has one row and a container without attributes. The three earlier rows must
    // go, and so must the old RECORD_COUNT, which would otherwise describe rows that are no longer
    // there.
    Store->PutXMLData(
        Xmlutils::LoadFromXML("<ZC_FUND_LINE1><ZC_FUND_LINE1 KD_CODE=\"1\"/></ZC_FUND_LINE1>"));
    EXPECT_EQ(Store->GetRecordCount(), 1);
    EXPECT_TRUE(Store->HeadValueIsNull("RECORD_COUNT"));
    // A null element is accepted and leaves the store without rows.
    Store->PutXMLData(XmlElement());
    EXPECT_EQ(Store->GetRecordCount(), 0);

    // The head travels as the container's attributes, before the rows.
    Store->SetHeadValue("RECORD_COUNT", "0");
    // SUM_AMOUNT has no head definition, yet it is kept and written after RECORD_COUNT.
    Store->SetHeadValue("SUM_AMOUNT", "12.50");
    const XmlElement out = Xmlutils::CreateDocumentWithRoot("ZC_FUND_LINE1");
    Store->GetXMLData(out, "ZC_FUND_LINE1");
    EXPECT_EQ(out.Xml(), "<ZC_FUND_LINE1 RECORD_COUNT=\"0\" SUM_AMOUNT=\"12.50\"/>");
}

TEST_F(NDataStoreTest, RowsByIndexAndIdentifier) {
    Store->AddFieldDef("ID", ftLargeint);
    Store->AddFieldDef("NAME", ftString);
    // AddRow returns the index of the new row. Values are taken by position: a short list leaves
    // the remaining fields null, and values beyond the last field are ignored.
    EXPECT_EQ(Store->AddRow({"1", "один"}), 0);
    EXPECT_EQ(Store->AddRow({"2"}), 1);
    EXPECT_EQ(Store->AddRow({"3", "три", "лишний"}), 2);
    EXPECT_TRUE(Store->GetData(1, 1).Null);
    // An identifier stays with its row while indexes move. The third row is at index 2 now and at
    // index 1 once row 0 is deleted, and the same identifier finds it both times.
    const int64_t third = Store->GetRowID(2);
    EXPECT_EQ(Store->GetByRowID(third), 2);

    Store->DeleteRow(0);
    EXPECT_EQ(Store->GetByRowID(third), 1);
    EXPECT_EQ(Store->GetAsString(1, 1), "три");
    // An unknown identifier gives -1, whereas a row index out of range throws.
    EXPECT_EQ(Store->GetByRowID(999), -1);
    EXPECT_THROW(Store->GetAsString(5, 0), EListError);

    // Row 0 is now the one added as {"2"}, whose NAME is null. The element already has a NAME, and
    // it must still be there afterwards: GetXMLRow adds the fields that have values and does not
    // clear attributes for null ones. Start from a new element if stale attributes would matter.
    const XmlElement row = Xmlutils::CreateDocumentWithRoot("ROW");
    row.SetAttribute("NAME", "было");
    Store->GetXMLRow(0, row);
    EXPECT_EQ(row.Xml(), "<ROW NAME=\"было\" ID=\"2\"/>");

    const XmlElement change = Xmlutils::LoadFromXML("<ROW NAME=\"два\"/>");
    // SetXMLRow changes the fields named by attributes and leaves the others alone, so ID is still
    // 2. SetRowData differs: there a missing value becomes null.
    Store->SetXMLRow(0, change);
    EXPECT_EQ(Store->GetAsString(0, 0), "2");
    EXPECT_EQ(Store->GetAsString(0, 1), "два");
    EXPECT_EQ(Store->AddXMLRow(Xmlutils::LoadFromXML("<ROW ID=\"4\" NAME=\"четыре\"/>")), 2);

    const XmlElement more =
        Xmlutils::LoadFromXML("<X><ROW ID=\"5\"/><OTHER ID=\"6\"/><ROW ID=\"7\"/></X>");
    // Takes the children with the given name and passes over OTHER. Three rows plus two make five,
    // and the last one is ID 7.
    Store->AddXMLRows(more, "ROW");
    EXPECT_EQ(Store->GetRecordCount(), 5);
    EXPECT_EQ(Store->GetAsString(4, 0), "7");
}

TEST_F(NDataStoreTest, SetRowDataCompletesShortRowsAndDropsExtraValues) {
    Store->AddFieldDef("ID", ftLargeint);
    Store->AddFieldDef("CAPTION", ftString, 100);
    Store->AddFieldDef("AMOUNT", ftFloat);
    Store->SetActive(true);
    Store->AddRow({"1", "Фонд", "10"});
    // Generation serves to detect a change. The test asks that the number differ afterwards, not
    // that it grow by a certain step.
    const uint64_t Before = Store->Generation();
    Store->SetRowData(0, {TFieldData{"1", false}, TFieldData{"Фонд развития", false}});
    EXPECT_EQ(Store->GetAsString(0, 1), "Фонд развития");
    // AMOUNT was "10" and no third value was passed, so it has become null: the row is replaced as
    // a whole and not merged.
    EXPECT_TRUE(Store->IsNull(0, 2));
    EXPECT_NE(Store->Generation(), Before);
    // The fourth value has no field and is dropped. The empty CAPTION is passed as not null and
    // has to be stored that way.
    Store->SetRowData(0, {TFieldData{"2", false}, TFieldData{"", false}, TFieldData{"5", false},
                         TFieldData{"лишнее", false}});
    EXPECT_EQ(Store->GetRowData(0), (std::vector<TFieldData>{TFieldData{"2", false}, TFieldData{"", false},
                                                           TFieldData{"5", false}}));
}

TEST_F(NDataStoreTest, FieldDefinitionsChangeEveryRow) {
    Store->AddFieldDef("A", ftString);
    Store->AddRow({"a1"});
    // A field added later widens the existing rows, which hold null in it.
    Store->AddFieldDef("B", ftString);
    EXPECT_TRUE(Store->GetData(0, 1).Null);
    Store->SetAsString(0, 1, "b1");
    // Deleting a definition removes its column from the rows and moves later columns down: "b1"
    // was in column 1 and is now in column 0. Field indexes taken earlier are no longer valid
    // after this.
    Store->FieldDefs().Delete(0);
    EXPECT_EQ(Store->GetAsString(0, 0), "b1");
    // Names are unique without regard to case, so "b" clashes with the existing "B".
    EXPECT_THROW(Store->AddFieldDef("b", ftInteger), EDatabaseError);
    // Rows cannot outlive their fields, so clearing the definitions empties the store too.
    Store->FieldDefs().Clear();
    EXPECT_EQ(Store->GetRecordCount(), 0);
}

// The client data module's income codes, indexed on "CODE;BUDGET_ID".
class IncomeCodesTest : public NDataStoreTest {
protected:
    void SetUp() override {
        Store->AddFieldDef("CODE", ftString, 20);
        Store->AddFieldDef("BUDGET_ID", ftLargeint);
        Store->AddFieldDef("DESCRIPTION", ftString, 255);
        Store->IndexDefs().Add("IDX_CODE", "CODE;BUDGET_ID");
        // The rows are deliberately not in index order, so an index position differs from a row
        // number. Budget 9 beside 70 and 71 tells number order from text order, where "9" would
        // come last.
        Store->PutXMLData(Xmlutils::LoadFromXML(
            "<KD>"
            "<ROW CODE=\"10102010010000110\" BUDGET_ID=\"71\" DESCRIPTION=\"НДФЛ, бюджет 71\"/>"
            "<ROW CODE=\"10102010010000110\" BUDGET_ID=\"70\" DESCRIPTION=\"НДФЛ, бюджет 70\"/>"
            "<ROW CODE=\"10503010010000110\" BUDGET_ID=\"70\" DESCRIPTION=\"ЕСХН\"/>"
            "<ROW CODE=\"10102010010000110\" BUDGET_ID=\"9\" DESCRIPTION=\"НДФЛ, бюджет 9\"/>"
            "</KD>"));
    }
};

TEST_F(IncomeCodesTest, FindByKeyWithCheckOnTwoFields) {
    // The list of names is matched without regard to case or to the blank after the semicolon, but
    // it has to be the complete list in the index's order. A prefix or a reversed list gives null.
    TNIndexDef* index = Store->IndexDefs().FindKey("code; budget_id");
    ASSERT_NE(index, nullptr);
    EXPECT_EQ(index->GetFieldNames(), "CODE;BUDGET_ID");
    EXPECT_EQ(Store->IndexDefs().FindKey("CODE"), nullptr);
    EXPECT_EQ(Store->IndexDefs().FindKey("BUDGET_ID;CODE"), nullptr);

    struct Case {
        const char* name;
        std::vector<std::string> key;
        bool found;
        const char* description;
    };
    // BUDGET_ID is a number field, so the key "09" finds the row holding "9"; as texts they would
    // differ. In "missing budget" both values exist in the store but not together in one row, so
    // the key has to match as a whole.
    const Case cases[] = {
        {"budget 70", {"10102010010000110", "70"}, true, "НДФЛ, бюджет 70"},
        {"budget 71", {"10102010010000110", "71"}, true, "НДФЛ, бюджет 71"},
        {"budget compares as a number", {"10102010010000110", "09"}, true, "НДФЛ, бюджет 9"},
        {"another code", {"10503010010000110", "70"}, true, "ЕСХН"},
        {"missing budget", {"10503010010000110", "71"}, false, ""},
        {"missing code", {"1", "70"}, false, ""},
    };
    const int description = Store->GetFieldIndex("DESCRIPTION");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int pos = -1;
        // On success pos is a position in the index, not a row number; index->Get(pos) turns it
        // into the row. It is not read when nothing was found.
        ASSERT_EQ(index->FindByKeyWithCheck(c.key, pos), c.found);
        if (c.found) {
            EXPECT_EQ(Store->GetAsString(index->Get(pos), description), c.description);
        }
    }
    int pos = -1;
    // The same search with a Variant array, which may mix texts and numbers.
    EXPECT_TRUE(index->FindByKeyWithCheck(VarArrayOf({"10503010010000110", 70}), pos));
    EXPECT_EQ(Store->GetAsString(index->Get(pos), description), "ЕСХН");
    // A key needs a value for both fields. One value alone is an error and not a search by prefix.
    EXPECT_THROW(index->FindByKeyWithCheck(std::vector<std::string>{"10503010010000110"}, pos),
                 EDatabaseError);
}

TEST_F(IncomeCodesTest, IndexOrderFollowsTheRows) {
    TNIndexDef* index = Store->IndexDefs().FindKey("CODE;BUDGET_ID");
    // Walks the index and shortens each entry to characters 3 and 4 of the code plus the budget:
    // "10102010010000110" with budget 9 becomes "02/9".
    auto order = [&] {
        std::vector<std::string> budgets;
        for (int pos = 0; pos < index->Count(); ++pos)
            budgets.push_back(Store->GetAsString(index->Get(pos), 0).substr(3, 2) + "/" +
                              Store->GetAsString(index->Get(pos), 1));
        return budgets;
    };
    EXPECT_EQ(order(), (std::vector<std::string>{"02/9", "02/70", "02/71", "03/70"}));
    Store->AddRow({"10102010010000110", "8", "НДФЛ, бюджет 8"});
    // Row 2 is the "03" code, so its entry turns from 03/70 into 03/1. It stays last because the
    // code is compared before the budget.
    Store->SetAsString(2, 1, "1");
    EXPECT_EQ(order(), (std::vector<std::string>{"02/8", "02/9", "02/70", "02/71", "03/1"}));
    // Row 0 is 02/71. Besides dropping that entry, the index has to follow the remaining rows,
    // whose numbers all go down by one; otherwise the later entries would point at the wrong rows.
    Store->DeleteRow(0);
    EXPECT_EQ(order(), (std::vector<std::string>{"02/8", "02/9", "02/70", "03/1"}));
    // Four entries are left, at positions 0 to 3.
    EXPECT_THROW(index->Get(4), EListError);
}

TEST_F(NDataStoreTest, UniqueIndexViolationRaisesTheSystemsMessage) {
    DefineNorms(*Store);
    Store->PutXMLData(Xmlutils::LoadFromXML(ReadFixture("zc_fund_line1.xml")));
    TNIndexDef* seen = nullptr;
    // An exception thrown by the handler is what the caller of the change receives, so the host
    // can word the message itself.
    Store->OnIndexViolation = [&](TNDataStore*, TNIndexDef* IndexDef) {
        seen = IndexDef;
        throw Exception("Строка с таким КВД уже существует");
    };
    const int kd = Store->GetFieldIndex("KD_CODE");
    struct Case {
        const char* name;
        std::function<void()> action;
    };
    // Four ways to bring in a key that another row holds: two that add a row and two that change
    // one. All have to pass through the same check.
    const Case cases[] = {
        {"added row",
         [&] {
             Store->AddRow({"70", "Дубль", "", "", "10102010010000110"});
         }},
        {"row added from XML",
         [&] { Store->AddXMLRow(Xmlutils::LoadFromXML("<R KD_CODE=\"10503010010000110\"/>")); }},
        {"changed value", [&] { Store->SetAsString(2, kd, "10102010010000110"); }},
        {"changed row",
         [&] { Store->SetXMLRow(0, Xmlutils::LoadFromXML("<R KD_CODE=\"11105013050000120\"/>")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared so that a handler call from the previous case cannot satisfy the check below.
        seen = nullptr;
        try {
            c.action();
            ADD_FAILURE() << "accepted";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), "Строка с таким КВД уже существует");
        }
        EXPECT_EQ(seen, Store->IndexDefs().Find("idx_kd_code"));
    }
    // The refused changes left nothing behind: no row was added, and row 2 still has its own code.
    EXPECT_EQ(Store->GetRecordCount(), 3);
    EXPECT_EQ(Store->GetAsString(2, kd), "11105013050000120");
    // A row may keep its own key.
    Store->SetAsString(0, kd, "10102010010000110");
    // Moving row 0 to another code frees the old one, so the next line can add a row with it. This
    // shows that the index gives up the old key on a change.
    Store->SetAsString(0, kd, "10102010010000111");
    EXPECT_EQ(Store->AddRow({"70", "Новый", "", "", "10102010010000110"}), 3);

    // Without a handler the store raises its own error with a fixed text.
    Store->OnIndexViolation = nullptr;
    try {
        Store->AddRow({"70", "Дубль", "", "", "10102010010000110"});
        ADD_FAILURE() << "accepted";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), "Key violation");
    }
    // A handler that returns drops the change silently.
    Store->OnIndexViolation = [](TNDataStore*, TNIndexDef*) {};
    // The caller still gets an exception, EAbort, so code after AddRow does not run as if the row
    // existed. The count of 4 is the three loaded rows and the one accepted above.
    EXPECT_THROW(Store->AddRow({"70", "Дубль", "", "", "10102010010000110"}), EAbort);
    EXPECT_EQ(Store->GetRecordCount(), 4);
}

TEST_F(NDataStoreTest, ManyAddedRowsKeepTheUniqueIndexInStep) {
    Store->AddFieldDef("ID", ftLargeint);
    Store->IndexDefs().Add("PK", "ID", true, true);
    Store->BeginUpdate();
    // The identifiers come in descending order, so each new key belongs before all those already
    // in the index. The rows are added inside an update bracket, and the index must be right once
    // it closes.
    for (int i = 5000; i > 0; --i)
        Store->AddRow({std::to_string(i)});
    Store->EndUpdate();
    EXPECT_THROW(Store->AddRow({"2500"}), EDatabaseError);
    TNIndexDef* pk = Store->PrimaryIndex();
    ASSERT_NE(pk, nullptr);
    // Index order is the reverse of row order here. The last entry also proves numeric comparison:
    // as texts, "999" would come after "5000".
    EXPECT_EQ(Store->GetAsString(pk->Get(0), 0), "1");
    EXPECT_EQ(Store->GetAsString(pk->Get(4999), 0), "5000");
}

TEST_F(NDataStoreTest, LookupValuesByKey) {
    Store->AddFieldDef("ID", ftLargeint);
    Store->AddFieldDef("PARENT_ID", ftLargeint);
    Store->AddFieldDef("CAPTION", ftString, 100);
    Store->AddFieldDef("FINYEAR", ftInteger);
    Store->AddFieldDef("RATE", ftBCD, 2);
    // LookupValues searches by these fields; its second argument is the key and its first names
    // the fields to return.
    Store->SetKeyFields("ID");
    Store->PutXMLData(Xmlutils::LoadFromXML(
        "<BUDGETS><B ID=\"70\" CAPTION=\"Областной бюджет\" FINYEAR=\"2024\" "
        "RATE=\"1.25\"/><B ID=\"71\" PARENT_ID=\"70\" CAPTION=\"Бюджет района\" "
        "FINYEAR=\"2024\"/></BUDGETS>"));
    EXPECT_EQ(VarToStr(Store->LookupValues("CAPTION", "71")), "Бюджет района");
    EXPECT_EQ(VarToStr(Store->LookupValues("CAPTION", 70)), "Областной бюджет");
    // The result has the type of the field and not of the stored text: ftLargeint gives varInt64
    // and, below, ftBCD gives varCurrency.
    const Variant parent = Store->LookupValues("PARENT_ID", "71");
    EXPECT_EQ(VarType(parent), varInt64);
    EXPECT_EQ(parent.AsInt64(), 70);
    // A row with a null value and a key that matches no row both give a null Variant, so the
    // result alone cannot tell them apart.
    EXPECT_TRUE(VarIsNull(Store->LookupValues("PARENT_ID", "70")));
    EXPECT_TRUE(VarIsNull(Store->LookupValues("CAPTION", "72")));
    EXPECT_EQ(VarType(Store->LookupValues("RATE", "70")), varCurrency);

    // Several names give an array in the order asked for; a single name gives the plain value.
    const Variant both = Store->LookupValues("CAPTION;FINYEAR", "70");
    ASSERT_TRUE(VarIsArray(both));
    EXPECT_EQ(both.GetElement(0).AsString(), "Областной бюджет");
    EXPECT_EQ(both.GetElement(1).AsInteger(), 2024);
    // A field that does not exist is an error, unlike a key that is not found.
    EXPECT_THROW(Store->LookupValues("NAME", "70"), EDatabaseError);

    // After a change the lookup sees the new rows.
    Store->AddRow({"72", "70", "Бюджет поселения"});
    EXPECT_EQ(VarToStr(Store->LookupValues("CAPTION", "72")), "Бюджет поселения");

    // A store with no key fields cannot look anything up and throws, even though ID would be an
    // obvious candidate.
    TNDataStore* noKey = NewComponent<TNDataStore>(&Owner);
    noKey->AddFieldDef("ID", ftLargeint);
    EXPECT_THROW(noKey->LookupValues("ID", 1), EDatabaseError);
}

// Writes each notification down as a short text, so a whole sequence can be compared at once. A
// change of one value reads "values 0 column 0", a change of a whole row "values 0".
struct Recorder : INDataStoreListener {
    std::vector<std::string> Heard;
    void DataStoreChanged(TNDataStore*, TNChange Change, int Row, int Column) override {
        // Indexed by the numeric value of TNChange, so the texts have to stay in the enumeration's
        // order, and a fifth kind of change would read past the end.
        const char* const names[] = {"rows", "values", "appended", "deleted"};
        Heard.push_back(std::string(names[static_cast<int>(Change)]) +
                        (Change == TNChange::ncRows ? "" : " " + std::to_string(Row)) +
                        (Column >= 0 ? " column " + std::to_string(Column) : ""));
    }
    void DataStoreUpdated(TNDataStore*) override { Heard.push_back("updated"); }
    void DataStoreStructureChanged(TNDataStore*) override { Heard.push_back("structure"); }
    void DataStoreDestroying(TNDataStore*) override { Heard.push_back("destroying"); }
    // Hands over what was heard and leaves the list empty, so the next step starts afresh.
    std::vector<std::string> Take() {
        std::vector<std::string> taken;
        taken.swap(Heard);
        return taken;
    }
};

TEST_F(NDataStoreTest, ListenersHearEveryChangeAndTheEndOfEachBracket) {
    Recorder recorder;
    Store->AddListener(&recorder);
    using Strings = std::vector<std::string>;
    struct Step {
        const char* name;
        std::function<void()> action;
        Strings heard;
    };
    // The steps share one store and build on each other, so their order matters: the bracket
    // deletes row 1, which "one row" added. While the store is inactive, changes are reported but
    // no "updated" follows; once it is active, each step ends with exactly one.
    const Step steps[] = {
        {"definition", [&] { Store->AddFieldDef("ID", ftLargeint); }, {"structure", "rows"}},
        {"inactive: no end of changes", [&] { Store->AddRow({"1"}); }, {"appended 0"}},
        {"activation", [&] { Store->SetActive(true); }, {"rows", "updated"}},
        {"one row", [&] { Store->AddRow({"2"}); }, {"appended 1", "updated"}},
        {"a null", [&] { Store->SetNull(0, 0); }, {"values 0 column 0", "updated"}},
        {"a whole row", [&] { Store->SetRowData(0, {TFieldData{"7", false}}); },
         {"values 0", "updated"}},
        {"a bracket",
         [&] {
             Store->BeginUpdate();
             // Brackets nest. The inner EndUpdate must not send "updated", because the outer
             // bracket is still open; it is sent once, after the Clear, when the last one closes.
             Store->BeginUpdate();
             Store->SetAsString(0, 0, "5");
             Store->DeleteRow(1);
             Store->EndUpdate();
             Store->Clear();
             Store->EndUpdate();
         },
         {"values 0 column 0", "deleted 1", "rows", "updated"}},
        {"XML rows",
         [&] { Store->PutXMLData(Xmlutils::LoadFromXML("<R><X ID=\"1\"/></R>")); },
         {"rows", "updated"}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        s.action();
        EXPECT_EQ(recorder.Take(), s.heard);
    }
    // The recorder is a local object and dies before the fixture's store, which would otherwise
    // keep a pointer to it.
    Store->RemoveListener(&recorder);
}

TEST_F(NDataStoreTest, HooksTheHostFills) {
    // With no handler set, Refresh reports false and Refetch does nothing.
    EXPECT_FALSE(Store->Refresh());
    Store->Refetch();
    std::vector<std::string> calls;
    Store->SetProviderName("ZC_DOCAUTOFILL");
    Store->SetPacketSize(100);
    Store->Params().SetValues("BUDGET_ID", "70");
    // The handler receives the store and reads the provider name and parameters from it, so these
    // have to be set before Refetch is called.
    Store->OnRefetch = [&](TNDataStore* s) {
        calls.push_back("refetch " + s->ProviderName() + " " + s->Params().Values("BUDGET_ID"));
    };
    Store->OnRefresh = [&](TNDataStore*) {
        calls.push_back("refresh");
        return true;
    };
    Store->OnSoftRefresh = [&](TNDataStore*) { calls.push_back("soft"); };
    Store->Refetch();
    // Refresh returns the handler's answer. The expected list also shows that each of the three
    // calls reaches its own hook and no other.
    EXPECT_TRUE(Store->Refresh());
    Store->SoftRefresh();
    EXPECT_EQ(calls, (std::vector<std::string>{"refetch ZC_DOCAUTOFILL 70", "refresh", "soft"}));
    EXPECT_EQ(Store->PacketSize(), 100);
}

} // namespace

#include "platform/db/NDataSet.h"
#include "platform/db/Nbinaryutils.h"

namespace {

TEST(NDataStoreAssignRowsFrom, CopiedRowsReadBackAsInTheSource) {
    TNDataStore source(nullptr);
    source.AddFieldDef("AMOUNT", ftCurrency);
    source.AddFieldDef("NAME", ftString, 100);
    source.AddFieldDef("CODE", ftString, 20);
    source.AddFieldDef("QTY", ftLargeint);
    // Null, empty, plain numbers, numbers kept as texts, long and wide values.
    const std::vector<std::vector<TFieldData>> rows = {
        {{"12.50", false}, {"Школа №1", false}, {"12.50", false}, {"3", false}},
        {{"-0.5", false}, {"", false}, {"012", false}, {"", true}},
        {{"1E3", false}, {"", true}, {"", false}, {"-9223372036854775807", false}},
        {{"123456789012345678", false}, {std::string(300, 'x'), false}, {"7", false}, {"0", false}},
        {{"", true}, {"a,b", false}, {"", true}, {"12345678901234567890", false}},
        {{"", false}, {"0", false}, {"-3.25", false}, {"100", false}},
    };
    source.AssignRows(rows);

    TNDataStore target(nullptr);
    target.AddFieldDef("NAME", ftString, 100);
    target.AddFieldDef("AMOUNT", ftCurrency);
    target.AddFieldDef("CODE", ftFloat);          // a text field of the source as a number
    target.AddFieldDef("AMOUNT_TEXT", ftString);  // a number field of the source as a text
    target.AddFieldDef("QTY", ftLargeint);
    target.AddFieldDef("NONE", ftString);         // in no field of the source
    target.AddFieldDef("FLAG", ftInteger);        // set while copying
    // This row must vanish: AssignRowsFrom replaces the target's rows and does not append to them.
    target.AddRow({"old"});
    // One entry per target field, giving the source field to copy from, or -1 for none. NAME takes
    // source field 1, AMOUNT and AMOUNT_TEXT both take field 0, and QTY takes field 3.
    const std::vector<int> from = {1, 0, 2, 0, 3, -1, -1};
    // The callback can fill values during the copy, by target field: 6 is FLAG. NONE is not set
    // here either and therefore stays null.
    target.AssignRowsFrom(source, from, [](TNDataStore::TRowValues& values) {
        values[6] = NPackedRow::TValueIn::OfText("0");
    });

    ASSERT_EQ(target.GetRecordCount(), static_cast<int>(rows.size()));
    for (int r = 0; r < target.GetRecordCount(); ++r) {
        SCOPED_TRACE("row " + std::to_string(r));
        // The five mapped fields have to read back with the same text and null state even where
        // the types differ: "012" copied into the ftFloat field CODE is still "012" and not "12".
        for (int c = 0; c < 5; ++c) {
            SCOPED_TRACE(target.FieldDefs()[c]->Name());
            const TFieldData want = source.GetData(r, from[static_cast<size_t>(c)]);
            const TFieldData got = target.GetData(r, c);
            EXPECT_EQ(got.Null, want.Null);
            EXPECT_EQ(got.Text, want.Text);
        }
        EXPECT_TRUE(target.IsNull(r, 5));
        EXPECT_EQ(target.GetAsString(r, 6), "0");
    }
    // Each value is kept as the target's field keeps it: as a number there
    // when its text is a plain one, whatever the source's field was.
    struct Case {
        const char* name;
        int row, field;
        bool number;
        int64_t units; // Currency's ten-thousandths
    };
    // The units are the value times 10000: 12.50 gives 125000 and -3.25 gives -32500. The "012"
    // and "1E3" cases expect false because turning them into numbers would lose their spelling.
    const Case cases[] = {
        {"number copied", 0, 1, true, 125000},
        {"text made a number", 0, 2, true, 125000},
        {"number made a text", 0, 3, false, 0},
        {"negative text made a number", 5, 2, true, -32500},
        {"a leading zero stays a text", 1, 2, false, 0},
        {"exponent stays a text", 2, 1, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Currency value;
        // GetCurrency answers false when the value is kept as a text; value is then not looked at.
        ASSERT_EQ(target.GetCurrency(c.row, c.field, value), c.number);
        if (c.number) {
            EXPECT_EQ(value.Raw(), c.units);
        }
    }
    // A store copied from itself keeps its values.
    const std::vector<int> same = {0, 1, 2, 3, 4, 5, 6};
    // Taken as separate copies before the call, since source and target are the same store and the
    // old rows are about to be replaced.
    std::vector<std::vector<TFieldData>> before;
    for (int r = 0; r < target.GetRecordCount(); ++r)
        before.push_back(target.GetRowData(r));
    target.AssignRowsFrom(target, same);
    for (int r = 0; r < target.GetRecordCount(); ++r)
        for (int c = 0; c < 7; ++c)
            EXPECT_EQ(target.GetData(r, c).Text, before[static_cast<size_t>(r)][static_cast<size_t>(c)].Text);
}

TEST(NDataStoreBinaryRow, WritesACellThatTheDataSetsSee) {
    TNDataStore Store(nullptr);
    Store.AddFieldDef("ID", ftLargeint);
    Store.AddFieldDef("ROW_NUM", ftLargeint);
    Store.AddRow({"7", "1"});
    Store.AddRow({"8", "2"});
    Store.SetActive(true);
    TNDataSet Lines(nullptr);
    Lines.SetDataStore(&Store);
    Lines.Open();
    // Puts the data set on row 1, the row written below, so its field shows whether the change
    // arrived.
    Lines.Last();

    const TNBinaryRow Row = Store.GetBinaryRow(1);
    // The binary row gives access to the store's own row and is not a copy: the new text is seen
    // through the row itself and through the open data set, with no reopening in between.
    Nbinaryutils::SetString(Row, Store.GetFieldIndex("ROW_NUM"), "5");
    EXPECT_EQ(Nbinaryutils::GetString(Row, 1), "5");
    EXPECT_EQ(Lines.FieldByName("ROW_NUM")->AsString(), "5");
    EXPECT_FALSE(Nbinaryutils::IsNull(Row, 0));
    // Two rows and two fields exist, so row 2 and field 9 are both out of range and throw.
    EXPECT_THROW(Store.GetBinaryRow(2), EListError);
    EXPECT_THROW(Nbinaryutils::SetString(Row, 9, "x"), EListError);
}

} // namespace
