// The calculation-book templates and reference-data columns answered by the
// embedded server: a template record inserted with its workbook and read
// back as the book reads it, the example seed's default templates, and the
// values of reference-data columns computed from the records they name.

#include "ServerTestUtils.h"

#include "platform/rtl/Base64.h"
#include "platform/xml/Xmlutils.h"
#include "server/AppServer.h"
#include "server/CalcBookTemplateHandlers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using server_test::Refusal;

namespace {

// Sends template and reference-column requests to a freshly seeded embedded server and compares
// the replies. Templates are inserted, read back and listed; their categories can be listed but
// not changed; the seeded default workbooks must decode to zip packages. The last tests have the
// server fill AMOUNT attributes into the rows of a request from the records its columns name,
// including sums that need exact decimal arithmetic.
class CalcBookTemplates : public ::testing::Test {
protected:
    void SetUp() override { server.LoadSeed(server_test::ExampleSeedDir()); }
    TAppServer server{":memory:"};
};

TEST_F(CalcBookTemplates, ATemplateIsStoredWithItsBookAndReadBackAsTheBookReadsIt) {
    // The fields of an insert sit on the REFERENCE element itself. The reply gives the new
    // identifier and a NAME taken from DESCRIPTION, and leaves out PARAMS and XL_TEMPLATE, which
    // only a read returns.
    EXPECT_EQ(server.Execute(R"(<REFERENCE ref_name="SP_DOC_TEMPLATE" action="insert" BUDGET_ID="1" CATEGORY_ID="401" )"
                             R"(DESCRIPTION="Индексы" ZC_FUND_ID="161"><PARAMS>$C$3=REFSID=CAPTION=ИБР,Template=</PARAMS>)"
                             R"(<XL_TEMPLATE><![CDATA[UEsDBA==]]></XL_TEMPLATE></REFERENCE>)"),
              R"(<SP_DOC_TEMPLATE ID="303" VERSION="1" BUDGET_ID="1" CATEGORY_ID="401" DESCRIPTION="Индексы" )"
              R"(ZC_FUND_ID="161" NAME="Индексы"/>)");
    // The read request is wrapped in TASK and the reply keeps that wrapper. The record comes back
    // under the tag REFERENCE, with the workbook as plain text and no CDATA section.
    EXPECT_EQ(server.Execute(R"(<TASK><REFERENCE ref_name="SP_DOC_TEMPLATE" action="read" ID="303"/></TASK>)"),
              R"(<TASK><REFERENCE ref_name="SP_DOC_TEMPLATE" ID="303" VERSION="1" BUDGET_ID="1" CATEGORY_ID="401" )"
              R"(DESCRIPTION="Индексы" ZC_FUND_ID="161" NAME="Индексы"><PARAMS>$C$3=REFSID=CAPTION=ИБР,Template=</PARAMS>)"
              R"(<XL_TEMPLATE>UEsDBA==</XL_TEMPLATE></REFERENCE></TASK>)");
    // The picker lists it by NAME.
    EXPECT_EQ(server.ListRecords("SP_DOC_TEMPLATE", {{"NAME", "Индексы"}}).size(), 1u);
    EXPECT_EQ(Refusal(server, R"(<REFERENCE ref_name="SP_DOC_TEMPLATE" action="read" ID="999"/>)").Code(), 404);
    // An insert that carries nothing but an ID is refused as a bad request, while reading an
    // unknown ID is a 404.
    EXPECT_EQ(Refusal(server, R"(<REFERENCE ref_name="SP_DOC_TEMPLATE" action="insert" ID="5"/>)").Code(), 400);
}

TEST_F(CalcBookTemplates, TheTemplateCategoriesAreListedWithoutTakingRecordIdentifiers) {
    const std::string Listed = server.Execute(R"(<REFERENCE ref_name="SP_CATEGORY" action="list"/>)");
    // Only the start of the list, up to category 402, and its end are compared, so the captions
    // between them are free to change. If 402 were missing, find would give npos, substr would
    // keep the whole reply and the comparison would fail.
    EXPECT_EQ(Listed.substr(0, Listed.find("<SP_CATEGORY ID=\"402\"")),
              R"(<LIST ref_name="SP_CATEGORY" RECORD_COUNT="8"><SP_CATEGORY ID="401" CAPTION="Общие шаблоны расчетов"/>)");
    EXPECT_NE(Listed.find(R"(<SP_CATEGORY ID="408" CAPTION="Субсидии"/></LIST>)"), std::string::npos);
    // The next record still gets the identifier after the seed's.
    EXPECT_EQ(server.SaveRecord("SP_DOC_TEMPLATE", Xmlutils::LoadFromXML(R"(<SP_DOC_TEMPLATE NAME="Т"/>)"))
                  .GetAttribute("ID"),
              "303");
}

TEST_F(CalcBookTemplates, TheTemplateCategoriesAreNotChangedThroughRequests) {
    struct Case {
        const char* Name;
        const char* Request;
        const char* Message;
    };
    // Each message repeats the reference and action that were refused, so the cases differ in the
    // action alone.
    const Case Cases[] = {
        {"a save", R"(<REFERENCE ref_name="SP_CATEGORY" action="perform"><SP_CATEGORY ID="401" VERSION="1" CAPTION="Мои"/></REFERENCE>)",
         R"(0400 Справочник только для чтения: REFERENCE ref_name="SP_CATEGORY" action="perform")"},
        {"a new one", R"(<REFERENCE ref_name="SP_CATEGORY" action="insert" CAPTION="Мои"/>)",
         R"(0400 Справочник только для чтения: REFERENCE ref_name="SP_CATEGORY" action="insert")"},
        {"a removal", R"(<REFERENCE ref_name="SP_CATEGORY" action="delete" ID="401"/>)",
         R"(0400 Справочник только для чтения: REFERENCE ref_name="SP_CATEGORY" action="delete")"},
    };
    // Taken before the refused requests, to be compared with the same list after them.
    const std::string Listed = server.Execute(R"(<REFERENCE ref_name="SP_CATEGORY" action="list"/>)");
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        EXPECT_EQ(Refusal(server, C.Request).Msg(), C.Message);
    }
    EXPECT_EQ(server.Execute(R"(<REFERENCE ref_name="SP_CATEGORY" action="list"/>)"), Listed);
    // The categories are not stored as records: the list request answers with eight of them while
    // the record store has none.
    EXPECT_TRUE(server.ListRecords("SP_CATEGORY").empty());
}

TEST_F(CalcBookTemplates, TheSeedHoldsADefaultWorkbookUnderEveryTemplateKey) {
    for (const char* Key : {"planning.xl.default_calc_template", "planning.xl.default_data_template",
                            "planning.xl.default_calc_template_diffnodiff", "planning.xl.default_calc_template_diffdiff",
                            "planning.xl.default_calc_template_diffnodiffoutbdg",
                            "planning.xl.default_calc_template_diffdiffoutbudg"}) {
        SCOPED_TRACE(Key);
        const auto Stored = server.ListRecords("SYSPARAM", {{"NAME", Key}});
        // ASSERT is needed because Stored[0] is read next; it also rules out two records under one
        // key.
        ASSERT_EQ(Stored.size(), 1u);
        const std::vector<uint8_t> Book = DecodeBase64(Stored[0].GetAttribute("VALUE"));
        // An .xlsx package: a zip archive.
        ASSERT_GT(Book.size(), 4u);
        // Zip archives begin with the letters PK. The size check above keeps begin() + 2 within
        // the decoded bytes.
        EXPECT_EQ(std::string(Book.begin(), Book.begin() + 2), "PK");
    }
}

TEST_F(CalcBookTemplates, ReferenceColumnsAreComputedFromTheRecordsTheyName) {
    const std::string Reply = server.Execute(
        R"(<EXCELREFCALC action="get_refs_amount"><REFS>)"
        R"(<REFSID CAPTION="ИБР" REFNAME="ZC_PARAMVAL" ZC_FUND_ID="161" ZC_VER_ID="151" ZC_PARAMVALTYPE_ID="1" PARAM_ID="1"/>)"
        R"(<REFSID CAPTION="НП" REFNAME="ZC_PARAMVAL" ZC_FUND_ID="161" ZC_VER_ID="151" PARAM_ID="-3"/>)"
        R"(<REFSID CAPTION="Нет" REFNAME="ZC_PARAMVAL" ZC_FUND_ID="999"/>)"
        R"(<REFSID CAPTION="Неизвестно" REFNAME="NOSUCH"/></REFS>)"
        R"(<ROWS PARAM_ID="4"><ROW ZC_BUDGET_ID="101" BUDGET_NAME="Березовский"/><ROW ZC_BUDGET_ID="102"/></ROWS>)"
        R"(</EXCELREFCALC>)");
    // Amounts are numbered by the position of their REFSID: the first column becomes AMOUNT1 and
    // the second AMOUNT2. The third finds no records for fund 999 and the fourth names an unknown
    // reference, and neither adds an attribute or fails the request. The attributes of ROWS and
    // ROW that came with the request are kept.
    EXPECT_EQ(Reply, R"(<EXCELREFCALC><ROWS PARAM_ID="4">)"
                     R"(<ROW ZC_BUDGET_ID="101" BUDGET_NAME="Березовский" AMOUNT1="1.294" AMOUNT2="356365.5"/>)"
                     R"(<ROW ZC_BUDGET_ID="102" AMOUNT1="1.28" AMOUNT2="296846.6"/></ROWS></EXCELREFCALC>)");
    // Without columns and rows the request is refused, not answered with an empty element.
    EXPECT_EQ(Refusal(server, R"(<EXCELREFCALC action="get_refs_amount"/>)").Code(), 400);
}

TEST_F(CalcBookTemplates, AColumnOfTheIndicatorDialogReadsTheIndicatorValues) {
    // PARAMVAL_XL_REF is not a reference of its own records here: the column is filled from
    // indicator values, and the row keeps its BUDGET_ID beside the new amount.
    EXPECT_EQ(server.Execute(R"(<EXCELREFCALC action="get_refs_amount"><REFS>)"
                             R"(<REFSID CAPTION="ИБР" ZC_PARAMVALTYPE_ID="1" ZC_FUND_ID="161" ZC_VER_ID="151" )"
                             R"(PARAM_ID="-2" REFNAME="PARAMVAL_XL_REF"/></REFS>)"
                             R"(<ROWS><ROW ZC_BUDGET_ID="112" BUDGET_ID="13"/></ROWS></EXCELREFCALC>)"),
              R"(<EXCELREFCALC><ROWS><ROW ZC_BUDGET_ID="112" BUDGET_ID="13" AMOUNT1="1.050293"/></ROWS></EXCELREFCALC>)");
}

} // namespace

namespace {

TEST_F(CalcBookTemplates, AReferenceColumnSumsLargeAmountsToTheKopeck) {
    struct Case {
        const char* Name;
        std::vector<const char*> Amounts;
        const char* Sum;
    };
    // In millionths 8999999999999.99 is about 9.0e18 and fits int64, whose limit is about 9.22e18,
    // but two of them do not, so the total needs a wider type. In the third case 1.0502934871
    // becomes 1.050293, and less 2.5 that is -1.449707. In the last, 9000000000000 and "abc" are
    // skipped without an error and only 12.5 is summed.
    const Case Cases[] = {
        {"an amount of billions", {"8861726668.06"}, "8861726668.06"},
        {"a sum past int64 in millionths", {"8999999999999.99", "8999999999999.99", "-0.01"}, "17999999999999.97"},
        {"indices rounded to six decimals", {"1.0502934871", "-2.5"}, "-1.449707"},
        {"an exponent", {"1.5E3"}, "1500"},
        {"too large, no number", {"9000000000000", "abc", "12.5"}, "12.5"},
    };
    // The counter names both the references and the records. The first case uses
    // ZC_TEST_AMOUNT900000 with record 900001, and the second starts at ZC_TEST_AMOUNT900001. A
    // case without amounts would not advance it, and the next case would reuse its name.
    int64_t ID = 900000;
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        const std::string Ref = "ZC_TEST_AMOUNT" + std::to_string(ID);
        // The new name is made known to the server before records are put under it and a column
        // refers to it.
        server.RegisterReference(Ref);
        for (const char* Amount : C.Amounts)
            ASSERT_TRUE(server.PutRecord(Ref, Xmlutils::LoadFromXML("<" + Ref + " ID=\"" + std::to_string(++ID) +
                                                                    "\" AMOUNT=\"" + Amount + "\"/>")));
        // The records carry no budget, fund or version, and the column sets no condition, so all
        // of the case's amounts count towards the single row.
        EXPECT_EQ(server.Execute(R"(<EXCELREFCALC action="get_refs_amount"><REFS><REFSID CAPTION="Сумма" REFNAME=")" +
                                 Ref + R"("/></REFS><ROWS><ROW ZC_BUDGET_ID="101"/></ROWS></EXCELREFCALC>)"),
                  R"(<EXCELREFCALC><ROWS><ROW ZC_BUDGET_ID="101" AMOUNT1=")" + std::string(C.Sum) +
                      R"("/></ROWS></EXCELREFCALC>)");
    }
}

} // namespace
