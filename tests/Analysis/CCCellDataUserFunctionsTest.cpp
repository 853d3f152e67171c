/*
 * Follows user functions through a sheet, from creating a column or constant to updating or
 * replacing a function, and then the drill-down request built from the grids. The create calls
 * take a ROOT of TASK elements: a task without FunctionName adds something new, one with it
 * changes the function of that name. They ask the server for parameters where needed, change
 * cells, coordinates and mappings together, and return the sheet's XML. A failure at a later task
 * has to undo the earlier ones. Drill-down tests need an open dataset with a current row and a
 * selected field before the call.
 */
#include "Analysis/CCCellData_Object.h"

#include "Analysis/CCErrors.h"
#include "platform/db/Dbutils.h"
#include "platform/db/NDBGrid.h"
#include "platform/db/NDataSet.h"
#include "platform/db/NDataStore.h"
#include "platform/rtl/Exceptions.h"
#include "platform/server/Nerror.h"
#include "platform/xml/Xmlutils.h"
#include "tests/Analysis/CCFixtures.h"
#include "tests/Analysis/CCGridRig.h"
#include "tests/Analysis/CCSheetBuilder.h"
#include "tests/support/ScriptedServer.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

using namespace sheet_test;

namespace {

// These are the names the sheet hands out by itself for the first and second user column, so tests
// can predict where a new function puts its output.
const char* const kUser1 = "Произвольная колонка 1";
const char* const kUser2 = "Произвольная колонка 2";

class UserFunctionTest : public ::testing::Test {
protected:
    // P_BUDGET, P_KD and P_YEAR for every function.
    ScriptedServer::Rule& AnswerFuncDims() {
        return Server.On().Name("FUNCTION").Action("getFuncDims").ReplyFixture("Analysis/getfuncdims_reply.xml");
    }

    ScriptedServer Server;
    // The dimension reference book the parameters are looked up in.
    ScopedDimensionNames DimensionNames{
        {{"1010", "Бюджет"}, {"1020", "Год"}, {"1030", "Код дохода"}}};
};

std::string FuncDimsRequest(const std::string& ID) {
    return R"(<FUNCTION FUNC_ID=")" + ID + R"(" action="getFuncDims"/>)";
}

// One TASK; FunctionName is left out when empty.
std::string Task(const std::string& Index, const std::string& Caption, const std::string& FunctionName = "",
                 const std::string& Inner = "") {
    // Unlike the tasks of the plain function loader, these carry no function identifier; it is
    // passed to the create call and holds for the whole list. Texts are inserted unescaped.
    std::string Text = R"(<TASK INDEX=")" + Index + R"(")";
    if (!FunctionName.empty())
        Text += R"( FunctionName=")" + FunctionName + R"(")";
    return Text + R"( Caption=")" + Caption + R"(">)" + Inner + "</TASK>";
}

std::string Root(const std::string& Tasks) { return "<ROOT>" + Tasks + "</ROOT>"; }

// P_KD follows the sheet ("Код дохода" has no value), P_YEAR is fixed to 2024.
const char* const kParams =
    R"(<FUNCPARAMS>)"
    R"(<FUNCPARAM NAME="P_KD"><DIMENSION DIMENSION_ID="1030" NAME="Код дохода"/></FUNCPARAM>)"
    R"(<FUNCPARAM NAME="P_YEAR"><DIMENSION DIMENSION_ID="1020" NAME="Год" VAL="2024"/></FUNCPARAM>)"
    R"(<FUNCPARAM NAME="P_BUDGET"><DIMENSION DIMENSION_ID="1010" NAME="Бюджет" READONLY="1"/></FUNCPARAM>)"
    R"(</FUNCPARAMS>)";

std::vector<std::string> FunctionNames(const TCCCellData& Sheet) {
    std::vector<std::string> Result;
    for (int32_t I = 0; I < Sheet.Functions().Count(); ++I)
        Result.push_back(Sheet.Functions().Get(I)->Name());
    return Result;
}

// The cells that carry dimension Name with this value.
std::vector<const TCCCell*> CellsWith(const TCCCellData& Sheet, const std::string& Name, const std::string& Value) {
    // Total cells are returned too when they carry the value, so callers that want data rows have
    // to filter them. The pointers refer to the sheet's own cells and last only as long as those
    // do.
    std::vector<const TCCCell*> Result;
    for (int32_t I = 0; I < Sheet.Cells().Count(); ++I) {
        const TCCDimension* D = Sheet.Cells().Get(I)->Dimensions().findByName(Name);
        // A cell that lacks the dimension is no match, even when an empty value is asked for.
        if (D && D->Value() == Value)
            Result.push_back(Sheet.Cells().Get(I));
    }
    return Result;
}

// An extra-section grid over a store of one "NAME" row per constant, closed.
struct ConstantsRig : GridRig {
    // The store is filled in the order given, so the record number of a constant in the grid is
    // its position in the list, counted from 1.
    explicit ConstantsRig(std::initializer_list<const char*> Names) {
        Store->AddFieldDef("NAME", ftString, 50);
        Store->SetActive(true);
        for (const char* Name : Names)
            Store->AddRow({Name});
    }
};

// Two rows and the columns A and B, totals included; B1 is A1 + 1.
struct SmallSheet {
    TCCCellData Sheet;
    TCCCell* A1;
    TCCCell* A2;
    TCCCell* B1;

    SmallSheet() {
        AddDimensions(Sheet.SheetDimensions(), {{"Строка", kRow, "", 1}, {"Колонка", kColumn, "", 2},
                                                {"Итог", kTotal, "", 4}});
        A1 = AddCell(Sheet.Cells(), {Row("1"), Column("A")}, "", "10");
        A2 = AddCell(Sheet.Cells(), {Row("2"), Column("A")}, "", "20");
        B1 = AddCell(Sheet.Cells(), {Row("1"), Column("B")}, "=" + A1->CC_GUID() + "+1", "11");
        AddCell(Sheet.Cells(), {Row("2"), Column("B")});
        // The footer amounts agree with the data: column A gives 10 + 20 = 30, and column B gives
        // 11 because its second cell is empty.
        AddCell(Sheet.Cells(), {Column("A"), Total("1")}, "SUM(COLUMN(" + A1->CC_GUID() + "))", "30");
        AddCell(Sheet.Cells(), {Column("B"), Total("1")}, "SUM(COLUMN(" + B1->CC_GUID() + "))", "11");
        // Both indexes are built after the last cell has been added, since they are derived from
        // the cells and formulas present at that moment.
        Sheet.syncFooterCellsRelations();
        Sheet.syncCellRelations();
    }
};

// ---- New column functions --------------------------------------------------------

TEST_F(UserFunctionTest, EmptyDataReturnsNullAndChangesNothing) {
    SmallSheet S;
    // The sheet's XML serves as a snapshot: comparing it before and after covers cells, functions
    // and dimensions at once.
    const std::string Before = S.Sheet.XMLData().Xml();
    EXPECT_TRUE(S.Sheet.createUserFunction("", "77", false).IsNull());
    EXPECT_TRUE(S.Sheet.createExtraSectionFunction("", "77").IsNull());
    EXPECT_EQ(S.Sheet.XMLData().Xml(), Before);
    EXPECT_EQ(Server.RequestCount(), 0u);
}

TEST_F(UserFunctionTest, DataThatIsNotXMLRunsNoTask) {
    AnswerFuncDims();
    SmallSheet S;
    const std::string Before = S.Sheet.XMLData().Xml();
    // The closing tags are missing. Unlike empty data, which yields a null element, unreadable
    // data yields the unchanged sheet.
    const XmlElement Result = S.Sheet.createUserFunction("<ROOT><TASK INDEX=\"1\" Caption=\"Доходы\">", "77", false);
    ASSERT_FALSE(Result.IsNull());
    EXPECT_EQ(Result.Xml(), Before);
    EXPECT_EQ(Server.RequestCount(), 0u);
    EXPECT_EQ(S.Sheet.Functions().Count(), 0);
}

TEST_F(UserFunctionTest, NewColumnFunctionBesideAnExistingUserColumn) {
    AnswerFuncDims();
    SmallSheet S;
    // A user column added by hand takes number 1, so the new function has to move on to number 2.
    S.Sheet.createUserDimension(kUser1, "Ручная", "");
    // Brings the footer up to date for the manual column before the cells are counted; otherwise
    // its total would be counted among the cells the function adds.
    S.Sheet.syncFooterCells();
    const int32_t Before = S.Sheet.Cells().Count();

    // The caption comes with spaces at both ends, and the later checks look for it trimmed.
    const XmlElement Result = S.Sheet.createUserFunction(Root(Task("1", "  Доходы  ", "", kParams)), "77", false);
    Server.ExpectRequests({FuncDimsRequest("77")});

    // The next free user column, one cell per row with the caption as its value.
    const TCCDimension* Column = S.Sheet.SheetDimensions().findByName(kUser2);
    ASSERT_NE(Column, nullptr);
    EXPECT_EQ(Column->DimensionID(), "0");
    const std::vector<const TCCCell*> Added = CellsWith(S.Sheet, kUser2, "Доходы");
    std::vector<std::string> Rows;
    for (const TCCCell* Cell : Added) {
        // The total has no place among the data rows; it is counted on its own below.
        if (Cell->IsTotalCell())
            continue;
        Rows.push_back(Cell->Dimensions().findByName("Строка")->Value());
        // The new cells have no amount yet, and -1 is the mark they carry while a function with an
        // identifier stands behind them.
        EXPECT_EQ(Cell->CalculatedValue(), "-1");
    }
    EXPECT_EQ(Rows, (std::vector<std::string>{"1", "2"}));
    // The footer was rebuilt: the new column has its total.
    int32_t Totals = 0;
    for (const TCCCell* Cell : Added)
        Totals += Cell->IsTotalCell() ? 1 : 0;
    EXPECT_EQ(Totals, 1);
    // Two rows give two cells, and the new column's total makes the third.
    EXPECT_EQ(S.Sheet.Cells().Count(), Before + 3);

    // One templated amount coordinate without a field.
    const TCCAmountCoords& Coords = S.Sheet.AmountCoords();
    ASSERT_EQ(Coords.Count(), 1);
    EXPECT_EQ(Coords.Get(0)->FieldName(), "");
    EXPECT_TRUE(Coords.Get(0)->Templated());
    // The coordinate names the column by dimension and caption, in quotes, without a row.
    EXPECT_EQ(Coords.Get(0)->Lines(), "\"Произвольная колонка 2=Доходы\"");

    ASSERT_EQ(S.Sheet.Functions().Count(), 1);
    const TCCFunction& F = *S.Sheet.Functions().Get(0);
    EXPECT_EQ(F.Name(), "Доходы");
    EXPECT_EQ(F.FuncID(), "77");
    // A read-only parameter without a value is a constant, not a correlation.
    EXPECT_EQ(F.MapIn().saveToString(),
              R"(<MAP><DIM CT_DIM="Код дохода" FUNC_DIM="P_KD"/>)"
              R"(<DIMCONST FUNC_DIM="P_YEAR" FUNCDIM_VALUE="2024"/><DIMCONST FUNC_DIM="P_BUDGET" FUNCDIM_VALUE=""/></MAP>)");
    // The output mapping holds one constant, the new column with the caption as its value, so
    // results land in the cells just created. The fixed year and the read-only budget don't appear
    // here.
    EXPECT_EQ(F.MapOut().saveToString(),
              R"(<MAP><DIM CT_DIM="Код дохода" FUNC_DIM="P_KD"/>)"
              R"(<OUTCONST CT_DIM="Произвольная колонка 2" CTDIM_VALUE="Доходы"/></MAP>)");

    ASSERT_FALSE(Result.IsNull());
    // The returned element describes the sheet as it is after the call, not just the new function.
    EXPECT_EQ(Result.Xml(), S.Sheet.XMLData().Xml());
    const XmlElement Item = Result.FirstChildElement("FUNCTION").FirstChildElement("FUNCTION");
    EXPECT_EQ(Item.GetAttribute("NAME"), "Доходы");
    EXPECT_EQ(Item.GetAttribute("FUNC_ID"), "77");
}

TEST_F(UserFunctionTest, TasksRunInNumericIndexOrder) {
    AnswerFuncDims();
    SmallSheet S;
    S.Sheet.createUserFunction(Root(Task("10", "Десятая") + Task("9", "Девятая") + Task("01", "С нулём") +
                                    Task("2", "Вторая")),
                               "77", false);
    // Run by number, 10, 9 and 2 become 2, 9, 10, while text order would put 10 first. The task
    // with index 01 isn't run, so it gives neither a function nor a column.
    EXPECT_EQ(FunctionNames(S.Sheet), (std::vector<std::string>{"Вторая", "Девятая", "Десятая"}));
    struct Case {
        const char* column;
        const char* caption;
    };
    // Column numbers follow the order of running, not of the document: each task sees the columns
    // of those before it and takes the next free number.
    for (const Case& c : {Case{kUser1, "Вторая"}, Case{kUser2, "Девятая"}, Case{"Произвольная колонка 3", "Десятая"}}) {
        SCOPED_TRACE(c.column);
        EXPECT_FALSE(CellsWith(S.Sheet, c.column, c.caption).empty());
    }
    EXPECT_TRUE(CellsWith(S.Sheet, "Произвольная колонка 4", "С нулём").empty());
}

// An identifier from 1000 up asks for replacement, and 1000 is taken off to get the function: 1005
// means replace with 5. That happens once per call, so the second task sees a plain 5 and adds a
// new function.
TEST_F(UserFunctionTest, AReplacingIdentifierIsReducedOnceForTheWholeCall) {
    AnswerFuncDims();
    SmallSheet S;
    S.Sheet.createUserFunction(Root(Task("1", "Первая") + Task("2", "Вторая")), "1005", false);
    // The first replaces (naming no function, it keeps nothing); the second is new.
    Server.ExpectRequests({FuncDimsRequest("5"), FuncDimsRequest("5")});
    // One function and one column remain from two tasks: the first found nothing to replace and
    // added nothing, so the second still got user column 1.
    ASSERT_EQ(S.Sheet.Functions().Count(), 1);
    EXPECT_EQ(S.Sheet.Functions().Get(0)->Name(), "Вторая");
    EXPECT_EQ(S.Sheet.Functions().Get(0)->FuncID(), "5");
    EXPECT_FALSE(CellsWith(S.Sheet, kUser1, "Вторая").empty());
    EXPECT_EQ(S.Sheet.SheetDimensions().findByName(kUser2), nullptr);
}

// When replacing, a missing FunctionName is looked up as an empty name. The sheet has such a
// function here, so it is renamed and given identifier 5 in place, and no new user column appears.
TEST_F(UserFunctionTest, AReplacingTaskWithoutFunctionNameUpdatesTheNamelessFunction) {
    AnswerFuncDims();
    SmallSheet S;
    auto Nameless = std::make_unique<TCCFunction>();
    Nameless->SetFuncID("3");
    S.Sheet.Functions().Add(std::move(Nameless));
    S.Sheet.createUserFunction(Root(Task("1", "Первая")), "1005", false);
    Server.ExpectRequests({FuncDimsRequest("5")});
    ASSERT_EQ(S.Sheet.Functions().Count(), 1);
    EXPECT_EQ(S.Sheet.Functions().Get(0)->Name(), "Первая");
    EXPECT_EQ(S.Sheet.Functions().Get(0)->FuncID(), "5");
    EXPECT_EQ(S.Sheet.SheetDimensions().findByName(kUser1), nullptr);
}

// Creating a column fills in its caption where the value is still empty. Cells of the first user
// column hold empty values too, and these must not receive the second caption.
TEST_F(UserFunctionTest, ASecondNewColumnLeavesTheFirstColumnsEmptyValuesAlone) {
    AnswerFuncDims();
    SmallSheet S;
    S.Sheet.createUserFunction(Root(Task("1", "Первая") + Task("2", "Вторая")), "77", false);
    // Goes through each dimension of each cell, so a caption that slipped into a wrong column is
    // found wherever it is, and the trace shows the cell.
    for (int32_t I = 0; I < S.Sheet.Cells().Count(); ++I) {
        const TCCDimensions& Dims = S.Sheet.Cells().Get(I)->Dimensions();
        for (int32_t J = 0; J < Dims.Count(); ++J) {
            SCOPED_TRACE(DimsText(Dims));
            if (Dims.Get(J)->Value() == "Вторая") {
                EXPECT_EQ(Dims.Get(J)->Name(), kUser2);
            }
            if (Dims.Get(J)->Value() == "Первая") {
                EXPECT_EQ(Dims.Get(J)->Name(), kUser1);
            }
        }
    }
    // The original cells keep empty values in both user columns.
    EXPECT_EQ(S.A1->Dimensions().findByName(kUser1)->Value(), "");
    EXPECT_EQ(S.A1->Dimensions().findByName(kUser2)->Value(), "");
}

// With identifier 0 there is nothing to calculate, so the new cells get an empty mark instead of
// -1. Totals are left out of the check.
TEST_F(UserFunctionTest, TheMarkOfAFunctionWithoutIdentifierIsEmpty) {
    AnswerFuncDims();
    SmallSheet S;
    S.Sheet.createUserFunction(Root(Task("1", "Без функции")), "0", false);
    const std::vector<const TCCCell*> Added = CellsWith(S.Sheet, kUser1, "Без функции");
    ASSERT_FALSE(Added.empty());
    for (const TCCCell* Cell : Added)
        if (!Cell->IsTotalCell()) {
            EXPECT_EQ(Cell->CalculatedValue(), "");
        }
}

// ---- New constants -------------------------------------------------------------------

TEST_F(UserFunctionTest, NewConstantIsNumberedAfterTheExtraSectionRows) {
    AnswerFuncDims();
    SmallSheet S;
    AddDimensions(S.Sheet.SheetDimensions(), {{"Блок констант", kExtraSection, "", 3}});
    ConstantsRig Constants({"Ставка", "Норма"});
    // The number of a new constant is derived from this grid's rows, so it has to be attached
    // before the call.
    S.Sheet.SetGridExtraSection(Constants.Grid);

    S.Sheet.createExtraSectionFunction(Root(Task("1", "Коэффициент")), "77");
    const std::vector<const TCCCell*> Added = CellsWith(S.Sheet, "Блок констант", "Коэффициент");
    // A constant is a single cell: it isn't repeated for the two rows and gets no total.
    ASSERT_EQ(Added.size(), 1u);
    const TCCRelation* Relation = S.Sheet.Relations().findByCell(Added[0]);
    ASSERT_NE(Relation, nullptr);
    EXPECT_EQ(Relation->CellType(), ctExtraSection);
    // The grid holds two constants, so the new one gets 2 + 1 = 3 as its data identifier.
    EXPECT_EQ(Relation->Data_ID(), "3");
    ASSERT_EQ(S.Sheet.Functions().Count(), 1);
    EXPECT_EQ(S.Sheet.Functions().Get(0)->MapOut().saveToString(),
              R"(<MAP><OUTCONST CT_DIM="Блок констант" CTDIM_VALUE="Коэффициент"/></MAP>)");
    EXPECT_EQ(S.Sheet.SheetDimensions().findByName(kUser1), nullptr);
}

// ---- All or nothing ------------------------------------------------------------------

TEST_F(UserFunctionTest, AnyFailureLeavesTheSheetExactlyAsItWas) {
    struct Case {
        const char* name;
        std::string data;
        std::string funcID;
        bool extraSection;
        int32_t code;     // 0: another exception
        std::string text; // of a TCCException
    };
    // A caption must be free among columns as well as constants, whichever of the two is being
    // created, and the message names the kind that holds it. The later cases fail after work has
    // been done: the first task has already added its column when the second one throws.
    const Case Cases[] = {
        {"a column caption taken by a column", Root(Task("1", "Сумма")), "90", false, 1001,
         "Невозможно создать колонку с именем \"Сумма\", т.к. уже существует колонка с таким именем."},
        {"a column caption taken by a constant", Root(Task("1", "Ставка")), "90", false, 1001,
         "Невозможно создать колонку с именем \"Ставка\", т.к. уже существует константа с таким именем."},
        {"a constant caption taken by a column", Root(Task("1", "Сумма")), "90", true, 1001,
         "Невозможно создать константу с именем \"Сумма\", т.к. уже существует колонка с таким именем."},
        {"renaming a function to a taken caption", Root(Task("1", "Сумма", "Доходы")), "90", false, 1001,
         "Невозможно создать колонку с именем \"Сумма\", т.к. уже существует колонка с таким именем."},
        {"the second task fails after the first added a column",
         Root(Task("1", "Новая", "", kParams) + Task("2", "Сумма")), "90", false, 1001,
         "Невозможно создать колонку с именем \"Сумма\", т.к. уже существует колонка с таким именем."},
        {"the server fails the second task", Root(Task("1", "Новая") + Task("2", "Ещё новая")), "91", false, 0,
         ""},
        {"a new constant without the extra-section grid", Root(Task("1", "Коэффициент")), "90", true, 0, ""},
    };
    // Function 91 gets a normal reply to its first request and an error to the next, so the
    // failure hits the second task. The general rule scripted after it answers for function 90.
    Server.On().Name("FUNCTION").Attr("FUNC_ID", "91").Reply(ReadFixture("Analysis/getfuncdims_reply.xml"))
        .Fail(3001, "3001 Функция не найдена").Once();
    AnswerFuncDims();
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.name);
        TCCCellData Sheet;
        Sheet.SetXMLText(AnalysisFixture("sheet_full.xml"));
        const std::string Before = Sheet.XMLData().Xml();
        // The dependency index is recorded beside the XML, so an undo that restored the cells but
        // not the index would show.
        const std::string Dependents = Sheet.getCellDirectRelations(Sheet.Cells().Get(0)->CC_GUID());
        ASSERT_FALSE(Dependents.empty());
        // Stays at -1 when nothing is thrown. No case expects that value, so a call that succeeds
        // by mistake fails the comparison.
        int32_t Code = -1;
        std::string Text;
        try {
            Sheet.createUserFunction(c.data, c.funcID, c.extraSection);
        } catch (const TCCException& E) {
            // Error number and text are taken from a TCCException; other exceptions are reduced to
            // 0 with an empty text, as the last two cases expect.
            Code = E.ErrorCode();
            Text = E.Text();
        } catch (const Exception&) {
            Code = 0;
        }
        EXPECT_EQ(Code, c.code);
        EXPECT_EQ(Text, c.text);
        EXPECT_EQ(Sheet.XMLData().Xml(), Before);
        // The function keeps version 3; a completed update would have set it to 0.
        EXPECT_EQ(Sheet.Functions().Get(0)->Version(), "3");
        EXPECT_EQ(Sheet.getCellDirectRelations(Sheet.Cells().Get(0)->CC_GUID()), Dependents);
        // Still a whole sheet: the parameters are found again.
        Sheet.SetNewExtraSectionValue("Ставка", "2");
        // Cell 4 is the constant "Ставка". Its amount changes only if the lookup by name leads to
        // the cell now in the sheet, not to one discarded by the undo.
        EXPECT_EQ(Sheet.Cells().Get(4)->Amount(), "2");
    }
}

// ---- Updating a function ---------------------------------------------------------------

// A function "Доходы" whose output is user column 1; C1 depends on the output cell R1.
struct OutputSheet {
    TCCCellData Sheet;
    TCCCell* R1;
    TCCCell* R2;
    TCCCell* C1;
    TCCCell* Other;

    // R1 and R2 carry the caption in the user column, C1 reaches R1 through its formula, and Other
    // has no link to the function. The same caption also stands in a format rule, an amount
    // coordinate and the output mapping, the further places a rename has to reach.
    OutputSheet() {
        AddDimensions(Sheet.SheetDimensions(), {{"Строка", kRow, "", 1}, {"Колонка", kColumn, "", 2},
                                                {kUser1, kColumn, "", 3}});
        R1 = AddCell(Sheet.Cells(), {Row("1"), Column(""), {kUser1, kColumn, "Доходы", 3}}, "", "5");
        R2 = AddCell(Sheet.Cells(), {Row("2"), Column(""), {kUser1, kColumn, "Доходы", 3}}, "", "6");
        C1 = AddCell(Sheet.Cells(), {Row("1"), Column("Итого"), {kUser1, kColumn, "", 3}},
                     "=" + R1->CC_GUID() + "+1", "12,5");
        Other = AddCell(Sheet.Cells(), {Row("2"), Column("Итого"), {kUser1, kColumn, "", 3}}, "", "3");
        // An update finds C1 through the dependency index, so the index must exist before the
        // function is changed.
        Sheet.syncCellRelations();

        auto Rule = std::make_unique<TCCProperty>();
        Rule->SetOrder("1");
        AddDimensions(Rule->Dimensions(), {{kUser1, kColumn, "Доходы", 3}});
        Sheet.Properties().Add(std::move(Rule));
        // The row part outside the quotes is there to show that a rename changes the caption and
        // keeps the rest of the coordinate.
        Sheet.AmountCoords().Add("", true, "\"Произвольная колонка 1=Доходы\",Строка=1");

        auto F = std::make_unique<TCCFunction>();
        F->SetName("Доходы");
        F->SetFuncID("77");
        F->SetVersion("3");
        TCCDimensions Out;
        AddDimensions(Out, {{kUser1, kColumn, "Доходы", 3}});
        F->addConstsToMapOut(Out);
        Sheet.Functions().Add(std::move(F));
    }
};

TEST_F(UserFunctionTest, UpdatingRenamesTheOutputEverywhere) {
    struct Case {
        const char* name;
        std::string funcID;
        std::vector<std::string> requests;
        std::string resultID;
        std::string mark;
    };
    // Identifier 77 updates the function without asking the server. From 1000 up it is replaced:
    // 1007 - 1000 = 7 and 1000 - 1000 = 0, and the request is sent even for 0. Function 0 leaves
    // the output cells with an empty mark.
    const Case Cases[] = {
        {"update", "77", {}, "77", "-1"},
        {"replace", "1007", {FuncDimsRequest("7")}, "7", "-1"},
        {"replace with no function", "1000", {FuncDimsRequest("0")}, "0", ""},
    };
    AnswerFuncDims();
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.name);
        Server.Clear();
        OutputSheet S;
        const int32_t Cells = S.Sheet.Cells().Count();
        S.Sheet.createUserFunction(Root(Task("1", "Налоговые доходы", "Доходы", kParams)), c.funcID, false);
        Server.ExpectRequests(c.requests);

        for (const TCCCell* Cell : {S.R1, S.R2}) {
            EXPECT_EQ(Cell->Dimensions().findByName(kUser1)->Value(), "Налоговые доходы");
            // The output cells get the mark itself, although they hold the amounts 5 and 6.
            EXPECT_EQ(Cell->CalculatedValue(), c.mark);
        }
        // A dependent cell is marked with its own amount and a minus in front: 12,5 gives -12,5.
        // This happens in all three cases, even when the function becomes 0.
        EXPECT_EQ(S.C1->CalculatedValue(), "-12,5");
        EXPECT_EQ(S.C1->Dimensions().findByName(kUser1)->Value(), "");
        EXPECT_EQ(S.Other->CalculatedValue(), "");
        EXPECT_EQ(S.Sheet.Cells().Count(), Cells);
        EXPECT_EQ(DimsText(S.Sheet.Properties().Get(0)->Dimensions()), "Произвольная колонка 1=Налоговые доходы");
        EXPECT_EQ(S.Sheet.AmountCoords().Get(0)->Lines(), "\"Произвольная колонка 1=Налоговые доходы\",Строка=1");

        ASSERT_EQ(S.Sheet.Functions().Count(), 1);
        const TCCFunction& F = *S.Sheet.Functions().Get(0);
        EXPECT_EQ(F.Name(), "Налоговые доходы");
        EXPECT_EQ(F.FuncID(), c.resultID);
        // Changing a function resets its version from 3 to 0, for an update as well as for a
        // replacement.
        EXPECT_EQ(F.Version(), "0");
        EXPECT_EQ(F.MapOut().CorrConsts().Get(0)->Dimensions().Get(0)->Value(), "Налоговые доходы");
    }
}

// A column and a constant may hold the same text. The flag decides whether constants take part:
// without it just the user column is renamed, with it the constant is renamed and marked too.
TEST_F(UserFunctionTest, UpdatingAColumnFunctionLeavesConstantsOfTheOldNameAlone) {
    struct Case {
        const char* name;
        bool extraSection;
        std::string constantAfter;
    };
    const Case Cases[] = {
        {"column function", false, "Доходы"},
        {"constant function", true, "Налоговые доходы"},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.name);
        OutputSheet S;
        AddDimensions(S.Sheet.SheetDimensions(), {{"Блок констант", kExtraSection, "", 4}});
        TCCCell* Constant = AddCell(S.Sheet.Cells(), {{"Блок констант", kExtraSection, "Доходы", 4}}, "", "2");
        // An update under identifier 77 needs no parameters from the server, so no reply is
        // scripted.
        S.Sheet.createUserFunction(Root(Task("1", "Налоговые доходы", "Доходы")), "77", c.extraSection);
        EXPECT_EQ(S.R1->Dimensions().findByName(kUser1)->Value(), "Налоговые доходы");
        EXPECT_EQ(Constant->Dimensions().findByName("Блок констант")->Value(), c.constantAfter);
        EXPECT_EQ(Constant->CalculatedValue(), c.extraSection ? "-1" : "");
    }
}

TEST_F(UserFunctionTest, UpdatingWithoutChangingTheCaptionDoesNotFail) {
    OutputSheet S;
    // The caption is the column value of its own output cells.
    EXPECT_NO_THROW(S.Sheet.createUserFunction(Root(Task("1", "Доходы", "Доходы")), "77", false));
    EXPECT_EQ(Server.RequestCount(), 0u);
    EXPECT_EQ(S.R1->Dimensions().findByName(kUser1)->Value(), "Доходы");
    EXPECT_EQ(S.R1->CalculatedValue(), "-1");
    EXPECT_EQ(S.C1->CalculatedValue(), "-12,5");
    EXPECT_EQ(S.Sheet.Functions().Get(0)->Version(), "0");
}

// A name that matches no function is neither an error nor a reason to add one; the existing
// function keeps its name and version.
TEST_F(UserFunctionTest, UpdatingAFunctionTheSheetLacksChangesNoFunction) {
    OutputSheet S;
    S.Sheet.createUserFunction(Root(Task("1", "Новое имя", "Нет такой")), "77", false);
    EXPECT_EQ(FunctionNames(S.Sheet), (std::vector<std::string>{"Доходы"}));
    EXPECT_EQ(S.Sheet.Functions().Get(0)->Version(), "3");
}

TEST_F(UserFunctionTest, UpdatingAConstantFunctionRenamesTheConstant) {
    SmallSheet S;
    AddDimensions(S.Sheet.SheetDimensions(), {{"Блок констант", kExtraSection, "", 3}});
    // This also creates the constant's amount coordinate, the one whose text is checked after the
    // rename.
    S.Sheet.AddExtraSectionCell("Ставка", "1");
    auto F = std::make_unique<TCCFunction>();
    F->SetName("Ставка");
    F->SetFuncID("77");
    TCCDimensions Out;
    AddDimensions(Out, {{"Блок констант", kExtraSection, "Ставка", 3}});
    F->addConstsToMapOut(Out);
    S.Sheet.Functions().Add(std::move(F));

    S.Sheet.createExtraSectionFunction(Root(Task("1", "Норма", "Ставка")), "77");
    const std::vector<const TCCCell*> Renamed = CellsWith(S.Sheet, "Блок констант", "Норма");
    ASSERT_EQ(Renamed.size(), 1u);
    EXPECT_EQ(Renamed[0]->CalculatedValue(), "-1");
    // Setting a value by the new name shows that the lookup of constants was renamed along with
    // the cell.
    S.Sheet.SetNewExtraSectionValue("Норма", "0,7");
    EXPECT_EQ(Renamed[0]->Amount(), "0,7");
    ASSERT_EQ(S.Sheet.AmountCoords().Count(), 1);
    EXPECT_EQ(S.Sheet.AmountCoords().Get(0)->Lines(), "\"Блок констант=Норма\"");
    EXPECT_EQ(S.Sheet.Functions().Get(0)->MapOut().saveToString(),
              R"(<MAP><OUTCONST CT_DIM="Блок констант" CTDIM_VALUE="Норма"/></MAP>)");
}

// ---- Drill-down ------------------------------------------------------------------------

// The main grid: rows DATA_ID 1..3 in a store; column FC_A. Cells of rows 1
// and 2 sit in FC_A; row 3 has none.
class DrillDownTest : public UserFunctionTest, protected GridRig {
protected:
    // Prepares the main grid but leaves the dataset closed, since one test needs it that way; the
    // others open it through OpenOnRow.
    void SetUp() override {
        Store->AddFieldDef("DATA_ID", ftInteger);
        Store->AddFieldDef("FC_A", ftString, 20);
        Store->SetActive(true);
        for (const char* ID : {"1", "2", "3"})
            Store->AddRow({ID, ""});
        Dbutils::AddColumn(Grid, "FC_A");

        A1 = AddCell(Sheet.Cells(), {Row("1"), Column("A")}, "", "10");
        A2 = AddCell(Sheet.Cells(), {Row("2"), Column("A")}, "", "20");
        // The relation joins a cell to the grid: the DATA_ID of the row and the field of the
        // column together lead to it. For row 3 no relation exists, so a search there finds no
        // cell.
        Sheet.Relations().Add(A1, ctStandart, "1", "FC_A");
        Sheet.Relations().Add(A2, ctStandart, "2", "FC_A");
        Sheet.SetGrid(Grid);
    }

    // The record number can be set only on an open dataset. Together with the selected field it
    // fixes the cell the drill-down starts from; here record numbers and DATA_ID agree.
    void OpenOnRow(int RecNo) {
        DataSet->Open();
        DataSet->SetRecNo(RecNo);
        Grid->SetSelectedField(DataSet->FieldByName("FC_A"));
    }

    void AnswerDrillDown(const std::string& Reply = R"(<ROOT CLIENTOBJECT="ZCIncomeDocument" FUNCTIONNAME="Доходы"/>)") {
        Server.On().Name("FUNCTION").Action("getDrillDownInfo").Reply(Reply);
    }

    // The cells of the sheet sent, each as its dimensions and amount.
    static std::vector<std::string> SentCells(const std::string& Request) {
        std::vector<std::string> Result;
        const XmlElement Root = Xmlutils::LoadFromXML(Request);
        // The cells sit two levels below SHEET, in a CELL element that holds the list. A cell
        // without dimensions and amount comes out as a single space.
        for (const XmlElement& Cell : Xmlutils::GetChildElements(Root.FirstChildElement("SHEET").FirstChildElement("CELL"))) {
            TCCCell Read;
            Read.loadFromXML(Cell);
            Result.push_back(DimsText(Read.Dimensions()) + " " + Read.Amount());
        }
        return Result;
    }

    TCCCellData Sheet;
    TCCCell* A1 = nullptr;
    TCCCell* A2 = nullptr;
};

// With no current row to start from, the call returns an empty record instead of throwing, and the
// server isn't contacted. This holds for the single cell and for the column.
TEST_F(DrillDownTest, AClosedDataSetOrNoGridSendsNothing) {
    AnswerDrillDown();
    for (const bool Single : {true, false}) {
        SCOPED_TRACE(Single);
        const TCCDrillDownRecord R = Sheet.getDrillDownClientObjectName(Single, false);
        EXPECT_EQ(R.ClientObjectName, "");
        EXPECT_EQ(R.FunctionName, "");
        // No extra-section grid at all.
        EXPECT_EQ(Sheet.getDrillDownClientObjectName(Single, true).ClientObjectName, "");
    }
    EXPECT_EQ(Server.RequestCount(), 0u);
}

TEST_F(DrillDownTest, SingleSendsExactlyTheSelectedCell) {
    AnswerDrillDown();
    OpenOnRow(2);
    const TCCDrillDownRecord R = Sheet.getDrillDownClientObjectName(true, false);
    EXPECT_EQ(R.ClientObjectName, "ZCIncomeDocument");
    EXPECT_EQ(R.FunctionName, "Доходы");

    ASSERT_EQ(Server.RequestCount(), 1u);
    const std::string Sent = Server.LastRequest();
    // The copy's cell is a new one: its identifier is its own.
    const std::size_t At = Sent.find("CC_GUID=\"");
    ASSERT_NE(At, std::string::npos);
    // The offset 9 is the length of the attribute name with its equals sign and opening quote, and
    // 33 the length of an identifier. It is cut from the request because it can't be known in
    // advance.
    const std::string GUID = Sent.substr(At + 9, 33);
    EXPECT_NE(GUID, A2->CC_GUID());
    // The request holds a separate sheet with the one cell: its header fields are empty and its
    // other sections have no content. The sheet's second cell mustn't appear.
    EXPECT_EQ(Sent,
              R"(<FUNCTION action="getDrillDownInfo">)"
              R"(<SHEET VERSION="" NAME="" CAPTION_RULE="" CAPTION="" AUTOCAPTION="0" PARENTTEMPLATE="" BUDGET_ID="">)"
              R"(<CELL><CELL AMOUNT="20" CALC="" CC_GUID=")" + GUID + R"(" FORMULA="">)"
              R"(<DIM><DIM NAME="Строка" VAL="2"/><DIM NAME="Колонка" TEXT="A"/></DIM></CELL></CELL>)"
              R"(<CELLPATTERN/><DIMENSION/><FUNCTION/><FACT/>)"
              R"(<SETTINGS><![CDATA[<SETTINGS><HEADER/><PARAMS/><AMOUNT/></SETTINGS>]]></SETTINGS>)"
              R"(<PROPERTY><![CDATA[<PROPERTY/>]]></PROPERTY></SHEET></FUNCTION>)");
    // Reading the current row must not move the cursor.
    EXPECT_EQ(DataSet->FieldByName("DATA_ID")->AsString(), "2");
    // The sheet itself keeps its cells.
    EXPECT_EQ(Sheet.Cells().Count(), 2);
}

TEST_F(DrillDownTest, ARowWithoutACellSendsACellWithoutDimensions) {
    AnswerDrillDown();
    OpenOnRow(3);
    Sheet.getDrillDownClientObjectName(true, false);
    // A row without a cell still sends one, empty, rather than leaving the list without an entry.
    EXPECT_EQ(SentCells(Server.LastRequest()), (std::vector<std::string>{" "}));
}

TEST_F(DrillDownTest, TheWholeColumnWalksTheRowsAndComesBack) {
    AnswerDrillDown();
    OpenOnRow(2);
    int Scrolls = 0;
    // Attached after the dataset has been opened and positioned, so the counter starts at 0 for
    // the walk itself.
    DataSet->AfterScroll = [&Scrolls](TDataSet*) { ++Scrolls; };
    Sheet.getDrillDownClientObjectName(false, false);
    // Each data row's own cell; row 3 has none there and goes without dimensions or amount.
    EXPECT_EQ(SentCells(Server.LastRequest()),
              (std::vector<std::string>{"Строка=1;Колонка=A 10", "Строка=2;Колонка=A 20", " "}));
    EXPECT_EQ(DataSet->FieldByName("DATA_ID")->AsString(), "2");
    // The walk passes over the rows and returns to row 2 without the handler noticing, so a screen
    // that reacts to scrolling stays still.
    EXPECT_EQ(Scrolls, 0);
    EXPECT_FALSE(DataSet->ControlsDisabled());
    // A normal step must be reported again, which proves that the handler was put back after the
    // walk.
    DataSet->Next();
    EXPECT_EQ(Scrolls, 1);
}

TEST_F(DrillDownTest, TheExtraSectionSendsTheCurrentConstantOnly) {
    AnswerDrillDown(R"(<ROOT CLIENTOBJECT="ZCRateReference"/>)");
    Sheet.AddExtraSectionCell("Ставка", "1");
    Sheet.AddExtraSectionCell("Норма", "2");
    Sheet.SetNewExtraSectionValue("Норма", "0,5");
    ConstantsRig Constants({"Ставка", "Норма"});
    Sheet.SetGridExtraSection(Constants.Grid);
    // The second record of the constants grid is "Норма", and it is the current row that chooses
    // the constant.
    Constants.Grid->DataSet()->Open();
    Constants.Grid->DataSet()->SetRecNo(2);

    // The first argument asks for the whole column, but in the extra section one constant is sent
    // regardless.
    const TCCDrillDownRecord R = Sheet.getDrillDownClientObjectName(false, true);
    EXPECT_EQ(R.ClientObjectName, "ZCRateReference");
    // The reply has no FUNCTIONNAME, which gives an empty name and not an error.
    EXPECT_EQ(R.FunctionName, "");
    EXPECT_EQ(SentCells(Server.LastRequest()), (std::vector<std::string>{"Блок констант=Норма 0,5"}));
}

TEST_F(DrillDownTest, AServerFailurePropagates) {
    Server.On().Name("FUNCTION").Action("getDrillDownInfo").Fail(3002, "3002 Нет расшифровки");
    OpenOnRow(1);
    // The column variant is used because it moves the cursor and disables the controls; both have
    // to be restored on the way out through an exception too.
    EXPECT_THROW(Sheet.getDrillDownClientObjectName(false, false), ENError);
    EXPECT_EQ(DataSet->FieldByName("DATA_ID")->AsString(), "1");
    EXPECT_FALSE(DataSet->ControlsDisabled());
}

} // namespace
