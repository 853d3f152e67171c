/*
 * Drives the sheet's loaders that merge XML text into cell patterns, format rules and functions,
 * and also checks the naming of user columns and the dependency lookup. A test builds a small
 * sheet with the builder helpers, hands one text to one loader and compares the collections
 * afterwards. Function loading also talks to the server, so those tests script the reply first and
 * then compare the recorded requests with the expected ones. Tables build a new sheet for each
 * case, because a load adds to what the sheet already holds.
 */
#include "Analysis/CCCellData_Object.h"

#include "platform/rtl/Exceptions.h"
#include "platform/server/Nerror.h"
#include "platform/xml/Xmlutils.h"
#include "tests/Analysis/CCSheetBuilder.h"
#include "tests/support/Fixtures.h"
#include "tests/support/ScriptedServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

using namespace sheet_test;

namespace {

// The fixture scripts no reply by itself: a test that expects functions to load calls
// AnswerFuncDims before the load. Table tests leave the Sheet member alone and use a local sheet
// per case, while the scripted server stays shared between the cases.
class SheetTasks : public ::testing::Test {
protected:
    // Every function asks for P_BUDGET, P_KD and P_YEAR.
    void AnswerFuncDims() {
        // The rule matches on element name and action but not on FUNC_ID, so one fixture serves
        // whatever function a task names.
        Server.On().Name("FUNCTION").Action("getFuncDims").ReplyFixture("Analysis/getfuncdims_reply.xml");
    }

    ScriptedServer Server;
    TCCCellData Sheet;
    // The dimension reference book the parameters are looked up in.
    ScopedDimensionNames DimensionNames{
        {{"1010", "Бюджет"}, {"1020", "Год"}, {"1030", "Код дохода"}}};
};

std::string FuncDimsRequest(const std::string& ID) {
    return R"(<FUNCTION FUNC_ID=")" + ID + R"(" action="getFuncDims"/>)";
}

// Arguments go into the markup unescaped, so a caller that needs a quote in an attribute passes it
// as an entity. Inner lands between the tags and carries the FUNCPARAMS and DIMENSIONS elements.
std::string Task(const std::string& Index, const std::string& ID, const std::string& Name,
                 const std::string& Inner = "") {
    return R"(<TASK INDEX=")" + Index + R"(" FUNC_ID=")" + ID + R"(" FUNC_NAME=")" + Name + R"(">)" +
           Inner + "</TASK>";
}

// The names come out in collection order, which lets a test read the order in which the tasks ran
// from the result.
std::vector<std::string> FunctionNames(const TCCCellData& Sheet) {
    std::vector<std::string> Result;
    for (int32_t I = 0; I < Sheet.Functions().Count(); ++I)
        Result.push_back(Sheet.Functions().Get(I)->Name());
    return Result;
}

// A CELL element with these name=value dimensions.
std::string CellXml(const std::string& GUID, const std::vector<std::pair<std::string, std::string>>& Dims,
                    const std::string& Formula = "", const std::string& Amount = "") {
    // The dimensions carry a name and a text but no identifier, so what a pattern is matched by
    // here is the name, the value and the default type.
    std::string Text = R"(<CELL AMOUNT=")" + Amount + R"(" CC_GUID=")" + GUID + R"(" FORMULA=")" + Formula +
                       R"("><DIM>)";
    for (const auto& [Name, Value] : Dims)
        Text += R"(<DIM NAME=")" + Name + R"(" TEXT=")" + Value + R"("/>)";
    return Text + "</DIM></CELL>";
}

// Gives 33 characters, a Z and 32 equal ones. Two different digits can't yield identifiers that
// contain one another, so replacing one inside a formula leaves the others whole.
std::string Guid(char Digit) { return "Z" + std::string(32, Digit); }

// ---- Cell patterns -------------------------------------------------------------

TEST_F(SheetTasks, PatternsMergeByDimensionsAndType) {
    // The two lists run in parallel: guids[i] and formulas[i] describe the pattern at position i
    // after the load.
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> guids; // of the patterns afterwards
        std::vector<std::string> formulas;
    };
    // Pattern 1: "Колонка"=A; pattern 2 refers to it twice; pattern 3 a constant.
    const std::string A = Guid('1'), B = Guid('2'), C = Guid('3'), New = Guid('9');
    // A occurs twice, so a replacement that stopped at the first hit would leave an old identifier
    // behind. B stands beside it to show that other identifiers in the same formula stay.
    const std::string Twice = "=" + A + "+" + A + "*" + B;
    // In the first case New takes the place of A in pattern 1, and the references follow: "=A+A*B"
    // turns into "=New+New*B" and "=A" into "=New". In the appending cases the old three keep
    // their identifiers and formulas and the new pattern comes fourth.
    const Case Cases[] = {
        {"same dimensions and type: content and identifier replaced everywhere",
         "<P>" + CellXml(New, {{"Колонка", "A"}}, "=7", "5") + "</P>",
         {New, B, C},
         {"=7", "=" + New + "+" + New + "*" + B, "=" + New}},
        {"other dimensions: appended", "<P>" + CellXml(New, {{"Колонка", "Б"}}) + "</P>",
         {A, B, C, New},
         {"", Twice, "=" + A, ""}},
        // A loaded cell is standard: its "Блок констант" dimension has no identifier.
        {"same values, other type: appended", "<P>" + CellXml(New, {{"Блок констант", "Ставка"}}) + "</P>",
         {A, B, C, New},
         {"", Twice, "=" + A, ""}},
        {"more dimensions than the pattern: appended",
         "<P>" + CellXml(New, {{"Колонка", "A"}, {"Вид", "План"}}) + "</P>",
         {A, B, C, New},
         {"", Twice, "=" + A, ""}},
        {"empty text", "", {A, B, C}, {"", Twice, "=" + A}},
        {"not XML", "<P>", {A, B, C}, {"", Twice, "=" + A}},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.name);
        TCCCellData S;
        // Fixed identifiers overwrite the ones the cells come with, so the expected formulas can
        // be written down in the table beforehand.
        TCCCell* First = AddCell(S.CellPatterns(), {Column("A")});
        First->SetCC_GUID(A);
        AddCell(S.CellPatterns(), {Column("B")}, Twice)->SetCC_GUID(B);
        AddCell(S.CellPatterns(), {Constant("Ставка")}, "=" + A)->SetCC_GUID(C);

        S.LoadCellPatternToCellData(c.text);
        std::vector<std::string> Guids, Formulas;
        for (int32_t I = 0; I < S.CellPatterns().Count(); ++I) {
            Guids.push_back(S.CellPatterns().Get(I)->CC_GUID());
            Formulas.push_back(S.CellPatterns().Get(I)->Formula());
        }
        EXPECT_EQ(Guids, c.guids);
        EXPECT_EQ(Formulas, c.formulas);
        // Lookup by identifier has to follow a replacement: after the first case New must lead to
        // pattern 0, just as A does in the cases that leave it in place.
        EXPECT_EQ(S.CellPatterns().findByGUID(Guids.front()), S.CellPatterns().Get(0));
    }
}

// Identifier, formula and amount all change together while the count stays at 1. The root is
// called PATTERNS here and P elsewhere, so the loader doesn't depend on the root's name.
TEST_F(SheetTasks, PatternReplacementTakesAllContent) {
    AddCell(Sheet.CellPatterns(), {Column("A")}, "=1", "3")->SetCC_GUID(Guid('1'));
    Sheet.LoadCellPatternToCellData(
        "<PATTERNS>" + CellXml(Guid('5'), {{"Колонка", "A"}}, "=2", "4") + "</PATTERNS>");
    ASSERT_EQ(Sheet.CellPatterns().Count(), 1);
    const TCCCell* P = Sheet.CellPatterns().Get(0);
    EXPECT_EQ(P->CC_GUID(), Guid('5'));
    EXPECT_EQ(P->Formula(), "=2");
    EXPECT_EQ(P->Amount(), "4");
    // The old identifier must stop resolving, otherwise a lookup would still return the pattern
    // under a name it no longer has.
    EXPECT_EQ(Sheet.CellPatterns().findByGUID(Guid('1')), nullptr);
}

TEST_F(SheetTasks, TwoLoadedPatternsChainTheirReplacements) {
    // The first loaded cell takes over A, the second then takes over the first.
    AddCell(Sheet.CellPatterns(), {Column("A")})->SetCC_GUID(Guid('1'));
    AddCell(Sheet.CellPatterns(), {Column("B")}, "=" + Guid('1') + "-" + Guid('1'))->SetCC_GUID(Guid('2'));
    // Both loaded cells match pattern 1, so nothing is appended. With identifiers shortened to
    // their digit, the formula of pattern 2 goes from "=1-1" to "=7-7" and then to "=8-8"; the
    // second step works only if the first has already rewritten the formulas.
    Sheet.LoadCellPatternToCellData("<P>" + CellXml(Guid('7'), {{"Колонка", "A"}}) +
                                    CellXml(Guid('8'), {{"Колонка", "A"}}) + "</P>");
    ASSERT_EQ(Sheet.CellPatterns().Count(), 2);
    EXPECT_EQ(Sheet.CellPatterns().Get(0)->CC_GUID(), Guid('8'));
    EXPECT_EQ(Sheet.CellPatterns().Get(1)->Formula(), "=" + Guid('8') + "-" + Guid('8'));
}

// The valid cell stands before the XML comment on purpose. Had the loader merged while reading,
// identifier 7 would already have replaced 1 when the exception came, so the children must be
// converted before the first merge.
TEST_F(SheetTasks, APatternChildThatIsNotAnElementMergesNothing) {
    AddCell(Sheet.CellPatterns(), {Column("A")})->SetCC_GUID(Guid('1'));
    EXPECT_THROW(Sheet.LoadCellPatternToCellData("<P>" + CellXml(Guid('7'), {{"Колонка", "A"}}) +
                                                 "<!-- комментарий --></P>"),
                 EInvalidCast);
    ASSERT_EQ(Sheet.CellPatterns().Count(), 1);
    EXPECT_EQ(Sheet.CellPatterns().Get(0)->CC_GUID(), Guid('1'));
}

// ---- Format rules --------------------------------------------------------------

std::unique_ptr<TCCProperty> Rule(const std::string& Order, std::initializer_list<Dim> Dims,
                                  const std::string& ReadOnly, const std::string& Align = "") {
    // An empty ReadOnly leaves the READONLY parameter unset rather than storing an empty one. The
    // alignment is set in either case.
    auto R = std::make_unique<TCCProperty>();
    R->SetOrder(Order);
    AddDimensions(R->Dimensions(), Dims);
    if (!ReadOnly.empty())
        R->PropertyRec().setCustomParameter("READONLY", ReadOnly);
    R->PropertyRec().SetHorizontalAlignment(Align);
    return R;
}

// Takes ownership of the rules and moves them into a temporary list, which is gone on return; the
// caller keeps just the text.
std::string RulesXml(std::vector<std::unique_ptr<TCCProperty>> Rules) {
    TCCProperties List;
    for (auto& R : Rules)
        List.Add(std::move(R));
    const XmlElement Root = Xmlutils::CreateDocumentWithRoot("PROPERTY");
    List.saveToXML(Root);
    return Root.Xml();
}

// An ordinary sheet looks for a rule with equal dimensions and takes over its READONLY, while a
// template appends without looking. ISTEMPLATE counts as set for "1"; both "" and "0" give an
// ordinary sheet.
TEST_F(SheetTasks, FormatRulesMergeIntoTemplateAndOrdinarySheets) {
    struct Case {
        const char* name;
        std::string isTemplate;
        std::string readOnly; // of the loaded rule for "Колонка"=A
        int32_t count;
        std::string sheetReadOnly; // of the sheet's rule afterwards
    };
    // The sheet starts with one rule and two are loaded. Ordinary: A is found and B appended, 1 +
    // 1 = 2. Template: both are appended, 1 + 2 = 3, and the first rule keeps its "1".
    const Case Cases[] = {
        {"ordinary: the equal rule takes READONLY", "", "0", 2, "0"},
        {"ordinary: an empty READONLY changes nothing", "", "", 2, "1"},
        {"ordinary: ISTEMPLATE other than 1", "0", "0", 2, "0"},
        {"template: every rule appended", "1", "0", 3, "1"},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.name);
        TCCCellData S;
        S.SetIsTemplate(c.isTemplate);
        // The sheet's rule differs from the loaded one in READONLY and in alignment, so the checks
        // can tell which of the two was taken over.
        S.Properties().Add(Rule("1", {Column("A")}, "1", "LEFT"));
        std::vector<std::unique_ptr<TCCProperty>> Loaded;
        Loaded.push_back(Rule("1", {Column("A")}, c.readOnly, "RIGHT"));
        Loaded.push_back(Rule("2", {Column("B")}, "1"));
        S.LoadCellPropertyToCellData(RulesXml(std::move(Loaded)));

        // This has to stop the test on a wrong count, because the last rule is fetched below by
        // c.count - 1.
        ASSERT_EQ(S.Properties().Count(), c.count);
        const TCCPropertyRec& First = S.Properties().Get(0)->PropertyRec();
        EXPECT_EQ(First.getCustomParameter("READONLY"), c.sheetReadOnly);
        // Nothing else of the found rule changes.
        EXPECT_EQ(First.HorizontalAlignment(), "LEFT");
        // The rule for B comes last in both modes, at index 1 in an ordinary sheet and at index 2
        // in a template.
        const TCCProperty* Last = S.Properties().Get(c.count - 1);
        EXPECT_EQ(DimsText(Last->Dimensions()), "Колонка=B");
        EXPECT_EQ(Last->PropertyRec().getCustomParameter("READONLY"), "1");
    }
}

// Text that doesn't parse is ignored without an exception, unlike the pattern text above that
// parses but has a child of the wrong kind.
TEST_F(SheetTasks, FormatRuleTextThatIsEmptyOrNotXMLMergesNothing) {
    Sheet.Properties().Add(Rule("1", {Column("A")}, "1"));
    for (const std::string Text : {"", "<PROPERTY>", "не XML"}) {
        SCOPED_TRACE(Text);
        Sheet.LoadCellPropertyToCellData(Text);
        EXPECT_EQ(Sheet.Properties().Count(), 1);
    }
}

// ---- Functions from tasks ----------------------------------------------------------

TEST_F(SheetTasks, TasksRunInNumericIndexOrder) {
    struct Case {
        const char* name;
        std::string tasks;
        std::vector<std::string> requests;
        std::vector<std::string> names;
    };
    // The first case separates numbers from text: sorted as text, the indexes would run 1, 10, 2.
    // A skipped task leaves no trace, neither a request nor a function.
    const Case Cases[] = {
        {"10, 2, 1 give 1, 2, 10",
         Task("10", "30", "Десятая") + Task("2", "20", "Вторая") + Task("1", "10", "Первая"),
         {FuncDimsRequest("10"), FuncDimsRequest("20"), FuncDimsRequest("30")},
         {"Первая", "Вторая", "Десятая"}},
        {"a leading zero is skipped", Task("007", "70", "Седьмая") + Task("3", "30", "Третья"),
         {FuncDimsRequest("30")},
         {"Третья"}},
        {"a task outside FUNCTIONS is not selected",
         Task("1", "10", "Первая") + "<GROUP>" + Task("2", "20", "Вложенная") + "</GROUP>",
         {FuncDimsRequest("10")},
         {"Первая"}},
        // Each once, in document order; a repeated index would run its first task twice.
        {"a repeated index runs each of its tasks once",
         Task("5", "51", "Первая пятая") + Task("5", "52", "Вторая пятая"),
         {FuncDimsRequest("51"), FuncDimsRequest("52")},
         {"Первая пятая", "Вторая пятая"}},
        {"no tasks", "", {}, {}},
    };
    AnswerFuncDims();
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.name);
        // Drops the requests recorded for the previous case, so the comparison below sees those of
        // this case alone.
        Server.Clear();
        TCCCellData S;
        S.LoadFunctionToCellData("<FUNCTIONS>" + c.tasks + "</FUNCTIONS>");
        Server.ExpectRequests(c.requests);
        EXPECT_EQ(FunctionNames(S), c.names);
    }
}

TEST_F(SheetTasks, AnIndexTextIsComparedNotQueried) {
    // Built into a query, this index would select every task, or fail to parse.
    AnswerFuncDims();
    // After parsing, the second index reads 1" or @INDEX!="1, quotes included. The three tasks
    // must still give three requests, one each.
    Sheet.LoadFunctionToCellData("<FUNCTIONS>" + Task("1", "10", "Первая") +
                                 Task("1&quot; or @INDEX!=&quot;1", "20", "Кавычки") +
                                 Task("2]", "30", "Скобка") + "</FUNCTIONS>");
    EXPECT_EQ(Server.RequestCount(), 3u);
    std::vector<std::string> Names = FunctionNames(Sheet);
    // Two of the indexes aren't numbers, so the test leaves the order open and compares sorted
    // names.
    std::sort(Names.begin(), Names.end());
    EXPECT_EQ(Names, (std::vector<std::string>{"Кавычки", "Первая", "Скобка"}));
}

// A parameter with a value becomes a constant of the input mapping: P_YEAR gives a DIMCONST with
// 2024. Those without a value, P_KD and P_BUDGET, become correlations in both mappings. P_UNKNOWN
// isn't a parameter of the function and is left out. The DIMENSIONS of the task end up as
// constants of the output mapping.
TEST_F(SheetTasks, ParametersSplitIntoConstantsAndCorrelations) {
    AnswerFuncDims();
    const std::string Params =
        R"(<FUNCPARAMS>)"
        R"(<FUNCPARAM NAME="P_YEAR"><DIMENSION DIMENSION_ID="1020" NAME="Год" VAL="2024"/></FUNCPARAM>)"
        R"(<FUNCPARAM NAME="P_KD"><DIMENSION DIMENSION_ID="1030" NAME="Код дохода"/></FUNCPARAM>)"
        // Read-only without a value still follows the sheet here (user functions make it a constant).
        R"(<FUNCPARAM NAME="P_BUDGET"><DIMENSION DIMENSION_ID="1010" NAME="Бюджет" READONLY="1"/></FUNCPARAM>)"
        R"(<FUNCPARAM NAME="P_UNKNOWN"><DIMENSION DIMENSION_ID="0" NAME="Прочее"/></FUNCPARAM>)"
        R"(</FUNCPARAMS>)";
    const std::string Output =
        R"(<DIMENSIONS><DIMENSION NAME="Вид" VAL="План"/><DIMENSION NAME="Колонка" VAL="Сумма"/></DIMENSIONS>)";
    Sheet.LoadFunctionToCellData("<FUNCTIONS>" + Task("1", "77", "Доходы", Params + Output) + "</FUNCTIONS>");
    Server.ExpectRequests({FuncDimsRequest("77")});

    ASSERT_EQ(Sheet.Functions().Count(), 1);
    const TCCFunction& F = *Sheet.Functions().Get(0);
    EXPECT_EQ(F.FuncID(), "77");
    EXPECT_EQ(F.Name(), "Доходы");
    EXPECT_EQ(F.FuncParams().Count(), 3);
    // Correlations are written before constants, although P_YEAR comes first in the task. Among
    // themselves they keep the task's order, P_KD and then P_BUDGET.
    EXPECT_EQ(F.MapIn().saveToString(),
              R"(<MAP><DIM CT_DIM="Код дохода" FUNC_DIM="P_KD"/><DIM CT_DIM="Бюджет" FUNC_DIM="P_BUDGET"/>)"
              R"(<DIMCONST FUNC_DIM="P_YEAR" FUNCDIM_VALUE="2024"/></MAP>)");
    EXPECT_EQ(F.MapOut().saveToString(),
              R"(<MAP><DIM CT_DIM="Код дохода" FUNC_DIM="P_KD"/><DIM CT_DIM="Бюджет" FUNC_DIM="P_BUDGET"/>)"
              R"(<OUTCONST CT_DIM="Вид" CTDIM_VALUE="План"/><OUTCONST CT_DIM="Колонка" CTDIM_VALUE="Сумма"/></MAP>)");
    // The two output dimensions form one group, since together they describe a single target
    // column.
    ASSERT_EQ(F.MapOut().CorrConsts().Count(), 1);
    EXPECT_EQ(F.MapOut().CorrConsts().Get(0)->Dimensions().Count(), 2);
}

TEST_F(SheetTasks, ATaskWithoutParametersOrDimensionsGivesEmptyMappings) {
    AnswerFuncDims();
    Sheet.LoadFunctionToCellData("<FUNCTIONS>" + Task("1", "5", "Пустая") + "</FUNCTIONS>");
    ASSERT_EQ(Sheet.Functions().Count(), 1);
    EXPECT_EQ(Sheet.Functions().Get(0)->MapIn().saveToString(), "<MAP/>");
    EXPECT_EQ(Sheet.Functions().Get(0)->MapOut().saveToString(), "<MAP/>");
}

TEST_F(SheetTasks, AFailingRequestKeepsTheFunctionsOfEarlierTasks) {
    // The general rule matches this request as well; the failing one is scripted ahead of it.
    Server.On().Name("FUNCTION").Attr("FUNC_ID", "20").Fail(3001, "3001 Функция не найдена");
    AnswerFuncDims();
    EXPECT_THROW(Sheet.LoadFunctionToCellData("<FUNCTIONS>" + Task("1", "10", "Первая") +
                                              Task("2", "20", "Вторая") + Task("3", "30", "Третья") +
                                              "</FUNCTIONS>"),
                 ENError);
    // The run stops at the failure: task 3 sends nothing, and the function of task 1 stays in the
    // sheet. A caller that needs all or nothing has to undo that itself.
    Server.ExpectRequests({FuncDimsRequest("10"), FuncDimsRequest("20")});
    EXPECT_EQ(FunctionNames(Sheet), (std::vector<std::string>{"Первая"}));
}

// The last text is well-formed but has another root, so its task isn't picked up. No reply is
// scripted, since no request may go out.
TEST_F(SheetTasks, FunctionTextThatIsEmptyOrNotXMLSendsNothing) {
    for (const std::string& Text :
         std::vector<std::string>{"", "<FUNCTIONS>", "<OTHER>" + Task("1", "1", "Чужая") + "</OTHER>"}) {
        SCOPED_TRACE(Text);
        Sheet.LoadFunctionToCellData(Text);
        EXPECT_EQ(Server.RequestCount(), 0u);
        EXPECT_EQ(Sheet.Functions().Count(), 0);
    }
}

// ---- User column names -----------------------------------------------------------

TEST_F(SheetTasks, NewUserDimensionNames) {
    struct Case {
        const char* name;
        std::vector<std::string> existing;
        std::string prefix;
        std::string result;
    };
    // The number is the lowest free one counting from 1, not the highest plus one: with "Итог 1"
    // and "Итог 3" taken the result is "Итог 2". Numbers are counted per prefix, so a taken
    // "Произвольная колонка 1" doesn't block "Итог 1".
    const Case Cases[] = {
        {"after 1 and 2", {"Произвольная колонка 1", "Произвольная колонка 2"}, "", "Произвольная колонка 3"},
        {"the first gap", {"Произвольная колонка 2"}, "", "Произвольная колонка 1"},
        {"a name differing in case only is taken", {"ПРОИЗВОЛЬНАЯ КОЛОНКА 1"}, "", "Произвольная колонка 2"},
        {"prefix, none taken", {"Произвольная колонка 1"}, "Итог", "Итог 1"},
        {"prefix, one taken", {"Итог 1", "Итог 3"}, "Итог", "Итог 2"},
        {"empty sheet", {}, "", "Произвольная колонка 1"},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.name);
        TCCCellData S;
        for (const std::string& Name : c.existing)
            AddDimensions(S.SheetDimensions(), {{Name, kColumn, "", 1}});
        EXPECT_EQ(S.getNewUserDimensionName(c.prefix), c.result);
    }
    // This variant just appends the identifier and checks nothing, so an empty one leaves the
    // prefix with its trailing space.
    EXPECT_EQ(TCCCellData::getUserDimensionNameByID("7"), "Произвольная колонка 7");
    EXPECT_EQ(TCCCellData::getUserDimensionNameByID(""), "Произвольная колонка ");
}

TEST_F(SheetTasks, DirectRelationsOfACell) {
    TCCCell* A = AddCell(Sheet.Cells(), {Row("1"), Column("A")}, "1");
    TCCCell* B = AddCell(Sheet.Cells(), {Row("1"), Column("B")}, "=" + A->CC_GUID() + "+1");
    TCCCell* C = AddCell(Sheet.Cells(), {Row("1"), Column("C")}, "=" + B->CC_GUID() + "*2");
    Sheet.syncCellRelations();
    // The result reaches through the chain: C doesn't mention A, yet it is listed because it uses
    // B, which uses A. The index has to be rebuilt with syncCellRelations first. A cell without
    // dependents and an unknown identifier both give an empty text.
    EXPECT_EQ(Sheet.getCellDirectRelations(A->CC_GUID()), Lines({B->CC_GUID(), C->CC_GUID()}));
    EXPECT_EQ(Sheet.getCellDirectRelations(C->CC_GUID()), "");
    EXPECT_EQ(Sheet.getCellDirectRelations("нет такой"), "");
}

} // namespace
