/*
 * Exercises functions, their parameters and the input and output mappings that tie sheet
 * dimensions to those parameters. Parameters come from a server request, mappings from XML text or
 * from builders that match dimensions or parameters against the function's own. Reading a function
 * list from XML ties these together, as each function read sends a request for its parameters. The
 * fixture replaces both outside sources: dimension lookups are set to a small table, and a
 * scripted server answers requests. Replies must be scripted before the load that needs them.
 */
#include "Analysis/CCFunction_Object.h"

#include "Analysis/CCErrors.h"
#include "platform/rtl/Exceptions.h"
#include "platform/server/Nerror.h"
#include "platform/xml/Xmlutils.h"
#include "tests/support/Fixtures.h"
#include "tests/support/ScriptedServer.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace {

// The dimension reference book as the host's data module answers it.
class FunctionTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Being static, the table can be used by the lambdas without capture and outlives them.
        // Both lookups answer an empty string for an unknown key, so tests may use dimensions such
        // as "Вид работ" that are not listed.
        static const std::map<std::string, std::string> Names = {
            {"1010", "Бюджет"}, {"1020", "Год"}, {"1030", "Код дохода"}, {"1040", "Вид"}};
        CCDimension_Object::TDimensionLookups Lookups;
        Lookups.NameByID = [](const std::string& ID) {
            const auto Found = Names.find(ID);
            return Found == Names.end() ? std::string() : Found->second;
        };
        Lookups.IDByName = [](const std::string& Name) {
            for (const auto& [ID, N] : Names)
                if (N == Name)
                    return ID;
            return std::string();
        };
        CCDimension_Object::SetDimensionLookups(std::move(Lookups));
    }
    // The lookups are shared state outside the fixture, so they are reset here to keep one test's
    // table from reaching the next.
    void TearDown() override { CCDimension_Object::SetDimensionLookups({}); }

    ScriptedServer Server;
};

// Names and orders are pasted in without escaping, so callers must pass text that is valid inside
// an XML attribute. ID and caption are the same for all elements; tests tell parameters apart by
// name.
std::string Answer(const std::vector<std::pair<std::string, std::string>>& OrdersAndNames) {
    std::string Text = "<ROOT>";
    for (const auto& [Order, Name] : OrdersAndNames)
        Text += "<FUNCDIMENSION ORDER=\"" + Order + "\" NAME=\"" + Name +
                "\" ID=\"1010\" CAPTION=\"К\"/>";
    return Text + "</ROOT>";
}

std::vector<std::string> ParamNames(const TCCFuncParams& Params) {
    std::vector<std::string> Result;
    for (int I = 0; I < Params.Count(); ++I)
        Result.push_back(Params.Get(I)->Name());
    return Result;
}

std::unique_ptr<TCCDimension> Dim(const std::string& Name, const std::string& Value) {
    auto D = std::make_unique<TCCDimension>(Name);
    D->SetValue(Value);
    return D;
}

// Appends to the caller's list and returns that same list, so a call can be nested in a builder's
// argument. Calling it twice on one list adds to the earlier content.
TCCDimensions& Fill(TCCDimensions& List,
                    const std::vector<std::pair<std::string, std::string>>& Dims) {
    for (const auto& [Name, Value] : Dims)
        List.Add(Dim(Name, Value));
    return List;
}

// A function whose parameters P_BUDGET, P_YEAR stand for "Бюджет" and "Год".
void GiveParams(TCCFunction& F) {
    for (const auto& [Param, Name] : std::vector<std::pair<std::string, std::string>>{
             {"P_BUDGET", "Бюджет"}, {"P_YEAR", "Год"}}) {
        // Just the name of the parameter's dimension is set, which is what the builders match
        // sheet dimensions against.
        auto P = std::make_unique<TCCFuncParam>(Param);
        P->FuncDimension().SetName(Name);
        F.FuncParams().Add(std::move(P));
    }
}

// ---- getFuncDims ------------------------------------------------------------------

TEST_F(FunctionTest, LoadFromServerSendsTheRequestAndReadsParametersInOrder) {
    Server.On()
        .Name("FUNCTION")
        .Action("getFuncDims")
        .ReplyFixture("Analysis/getfuncdims_reply.xml");
    TCCFunction F;
    F.SetFuncID("77");
    F.loadFromServer();
    Server.ExpectRequests({R"(<FUNCTION FUNC_ID="77" action="getFuncDims"/>)"});
    // Index 1 below relies on this order: P_KD stands between the other two.
    EXPECT_EQ(ParamNames(F.FuncParams()), (std::vector<std::string>{"P_BUDGET", "P_KD", "P_YEAR"}));
    const TCCDimension& D = F.FuncParams().Get(1)->FuncDimension();
    EXPECT_EQ(D.DimensionID(), "1030");
    EXPECT_EQ(D.Name(), "Код дохода");
    EXPECT_EQ(D.Value(), "Код дохода");
    EXPECT_EQ(F.getDimensionNameByFuncParamName("P_YEAR"), "Год");
    // Parameter names are compared with case, and an unknown name gives an empty string.
    EXPECT_EQ(F.getDimensionNameByFuncParamName("p_year"), "");
}

TEST_F(FunctionTest, OrderNumbersSelectParameters) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> answer;
        std::vector<std::string> params;
    };
    // Order is plain decimal text compared as a number, so 9 comes before 10. Gaps do no harm:
    // orders 1 and 3 both load. Signs, blanks and leading zeros drop the element, and so does
    // 2147483648, one above the largest signed 32-bit value.
    const Case Cases[] = {
        {"ascending by number", {{"2", "C"}, {"0", "A"}, {"1", "B"}}, {"A", "B", "C"}},
        {"numbers, not text", {{"10", "K"}, {"9", "J"}}, {"J", "K"}},
        {"a repeated order takes its first element",
         {{"1", "first"}, {"1", "second"}, {"3", "third"}},
         {"first", "third"}},
        {"leading zero, sign, blank, not a number, empty",
         {{"01", "a"}, {"-1", "b"}, {"+1", "c"}, {" 1", "d"}, {"x", "e"}, {"", "f"}},
         {}},
        {"the largest order", {{"2147483647", "max"}, {"2147483648", "over"}}, {"max"}},
        {"no dimensions", {}, {}},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.name);
        // A server per case keeps the reply scripted for one case from answering the next.
        ScriptedServer Local;
        Local.On().Name("FUNCTION").Reply(Answer(c.answer));
        TCCFunction F;
        F.loadFromServer();
        EXPECT_EQ(ParamNames(F.FuncParams()), c.params);
    }
}

// FUNCDIMENSION inside GROUP is passed over even though its order 0 would have placed it first.
TEST_F(FunctionTest, OnlyDirectChildrenOfTheAnswerCount) {
    Server.On()
        .Name("FUNCTION")
        .Reply(
            R"(<ROOT><GROUP><FUNCDIMENSION ORDER="0" NAME="deep"/></GROUP><FUNCDIMENSION ORDER="1" NAME="top"/></ROOT>)");
    TCCFunction F;
    F.loadFromServer();
    EXPECT_EQ(ParamNames(F.FuncParams()), (std::vector<std::string>{"top"}));
}

// An empty answer counts as a function without parameters and clears the old ones. It must not be
// confused with a broken answer, which raises an error and keeps them.
TEST_F(FunctionTest, EmptyAnswerEmptiesTheParameters) {
    Server.On().Name("FUNCTION").Reply("");
    TCCFunction F;
    GiveParams(F);
    F.loadFromServer();
    EXPECT_EQ(F.FuncParams().Count(), 0);
}

TEST_F(FunctionTest, FailedRequestPropagatesAndLeavesTheFunctionAlone) {
    Server.On().Name("FUNCTION").Fail(3001, "3001 Функция не найдена");
    TCCFunction F;
    F.SetFuncID("5");
    GiveParams(F);
    try {
        F.loadFromServer();
        // Without this line the test would pass silently if no exception came.
        FAIL() << "no error";
    } catch (const ENError& E) {
        EXPECT_EQ(E.Code(), 3001);
        EXPECT_EQ(E.Msg(), "3001 Функция не найдена");
    }
    // The old parameters survive because they are replaced after a good answer has arrived, not
    // before the request.
    EXPECT_EQ(ParamNames(F.FuncParams()), (std::vector<std::string>{"P_BUDGET", "P_YEAR"}));
}

TEST_F(FunctionTest, AnswerThatIsNoXmlFailsAndLeavesTheFunctionAlone) {
    Server.On().Name("FUNCTION").Reply("<ROOT>");
    TCCFunction F;
    GiveParams(F);
    // The unclosed element raises the same exception type as a server failure, so callers can
    // handle both in one place.
    EXPECT_THROW(F.loadFromServer(), ENError);
    EXPECT_EQ(F.FuncParams().Count(), 2);
}

// ---- The FUNCTION element ----------------------------------------------------------

TEST_F(FunctionTest, FunctionListRoundTripWithOneRequestPerFunction) {
    // Replies are told apart by FUNC_ID, since the list read below asks once for each of the two
    // functions.
    Server.On()
        .Name("FUNCTION")
        .Attr("FUNC_ID", "77")
        .ReplyFixture("Analysis/getfuncdims_reply.xml");
    Server.On().Name("FUNCTION").Attr("FUNC_ID", "78").Reply("<ROOT/>");
    TCCFunctions Functions;
    {
        auto F = std::make_unique<TCCFunction>();
        F->SetName("Доходы");
        F->SetFuncID("77");
        F->SetVersion("3");
        GiveParams(*F);
        TCCDimensions Corrs;
        // Both dimensions are without a value but still form pairs, because each has a parameter
        // of its own in GiveParams.
        F->addCorrsToMapIn(Fill(Corrs, {{"Бюджет", ""}, {"Год", ""}}));
        auto Const = std::make_unique<TCCCorrelation>();
        // A DIMCONST holds just a parameter and a value, so the name "1" checked after the read
        // does not come from the saved text.
        Const->Dimensions().Add(Dim("1", "101"));
        Const->FuncParam().SetName("P_KD");
        F->MapIn().CorrConsts().Add(std::move(Const));
        TCCDimensions Out;
        F->addConstsToMapOut(Fill(Out, {{"Вид", "Итог"}}));
        Functions.Add(std::move(F));
        auto G = std::make_unique<TCCFunction>();
        G->SetName("Пусто");
        G->SetFuncID("78");
        Functions.Add(std::move(G));
    }
    const XmlElement Sheet = Xmlutils::CreateDocumentWithRoot("SHEET");
    Functions.saveToXML(Sheet);
    EXPECT_EQ(Sheet.Xml(), ReadFixture("Analysis/functions_saved.xml"));

    TCCFunctions Read;
    Read.loadFromXML(Sheet.FirstChildElement("FUNCTION"));
    // Requests go out in list order, during the read itself. Saving sent none, or they would show
    // here.
    Server.ExpectRequests({R"(<FUNCTION FUNC_ID="77" action="getFuncDims"/>)",
                           R"(<FUNCTION FUNC_ID="78" action="getFuncDims"/>)"});
    ASSERT_EQ(Read.Count(), 2);
    const TCCFunction* F = Read.Get("Доходы");
    ASSERT_NE(F, nullptr);
    EXPECT_EQ(F->Version(), "3");
    EXPECT_EQ(F->FuncID(), "77");
    // The function was saved with two parameters and comes back with three: the list is taken from
    // the server's answer, and P_KD was not among those set above.
    EXPECT_EQ(ParamNames(F->FuncParams()),
              (std::vector<std::string>{"P_BUDGET", "P_KD", "P_YEAR"}));
    ASSERT_EQ(F->MapIn().Corrs().Count(), 2);
    EXPECT_EQ(F->MapIn().Corrs().Get(1)->FuncParam().Name(), "P_YEAR");
    EXPECT_EQ(F->MapIn().Corrs().Get(1)->Dimensions().Get(0)->Name(), "Год");
    // Looked up by name when read.
    EXPECT_EQ(F->MapIn().Corrs().Get(1)->Dimensions().Get(0)->DimensionID(), "1020");
    ASSERT_EQ(F->MapIn().CorrConsts().Count(), 1);
    EXPECT_EQ(F->MapIn().CorrConsts().Get(0)->Dimensions().Get(0)->Name(), "1");
    EXPECT_EQ(F->MapIn().CorrConsts().Get(0)->Dimensions().Get(0)->Value(), "101");
    EXPECT_EQ(F->MapIn().CorrConsts().Get(0)->FuncParam().Name(), "P_KD");
    ASSERT_EQ(F->MapOut().CorrConsts().Count(), 1);
    EXPECT_EQ(F->MapOut().CorrConsts().Get(0)->Dimensions().Get(0)->Value(), "Итог");
    EXPECT_EQ(F->MapOut().CorrConsts().Get(0)->FuncParam().Name(), "");
    EXPECT_EQ(Read.Get("Пусто")->FuncParams().Count(), 0);

    // The second save gives the same text, but for the version never set,
    // which reads back as "0".
    const XmlElement Again = Xmlutils::CreateDocumentWithRoot("SHEET");
    Read.saveToXML(Again);
    std::string Expected = Sheet.Xml();
    // The first function has version "3", so the search finds the second one's empty attribute.
    // The 13 characters replaced are CC_VERSION, the equals sign and two quotes.
    Expected.replace(Expected.find("CC_VERSION=\"\""), 13, "CC_VERSION=\"0\"");
    EXPECT_EQ(Again.Xml(), Expected);
}

TEST_F(FunctionTest, ItemWithoutMappingsOrVersion) {
    TCCFunction F;
    F.loadFromXML(Xmlutils::LoadFromXML(R"(<FUNCTION NAME="F" FUNC_ID="1"/>)"));
    // A missing version reads as "0", while a function that was not read from XML has an empty
    // one, as the last check shows.
    EXPECT_EQ(F.Version(), "0");
    EXPECT_EQ(F.MapIn().Corrs().Count(), 0);
    EXPECT_EQ(F.MapIn().CorrConsts().Count(), 0);
    EXPECT_EQ(F.MapOut().CorrConsts().Count(), 0);
    EXPECT_EQ(TCCFunction().Version(), "");
}

TEST_F(FunctionTest, MalformedMappingTextLeavesTheMapping) {
    TCCFunction F;
    auto Const = std::make_unique<TCCCorrelation>();
    Const->FuncParam().SetName("KEPT");
    F.MapIn().CorrConsts().Add(std::move(Const));
    // The attributes hold escaped XML. MAPPING unescapes to a cut-off text and MAPPINGOUT to a
    // well-formed one with the wrong root; neither raises an error, and the constant set before
    // the read remains.
    F.loadFromXML(Xmlutils::LoadFromXML(
        R"(<FUNCTION NAME="F" MAPPING="&lt;MAP&gt;&lt;DIM" MAPPINGOUT="&lt;OTHER/&gt;"/>)"));
    ASSERT_EQ(F.MapIn().CorrConsts().Count(), 1);
    EXPECT_EQ(F.MapIn().CorrConsts().Get(0)->FuncParam().Name(), "KEPT");
    EXPECT_EQ(F.MapOut().Corrs().Count(), 0);
}

TEST_F(FunctionTest, OtherElementNamesAreIgnored) {
    TCCFunction F;
    F.SetName("Было");
    F.loadFromXML(Xmlutils::LoadFromXML(R"(<FUNC NAME="Стало"/>)"));
    EXPECT_EQ(F.Name(), "Было");
    TCCFunctions List;
    // Unlike the fact list, this reader passes over comments and foreign elements. As no function
    // is read, no request is sent either.
    List.loadFromXML(Xmlutils::LoadFromXML(R"(<FUNCTION><TASK NAME="x"/><!-- c --></FUNCTION>)"));
    EXPECT_EQ(List.Count(), 0);
    EXPECT_EQ(Server.RequestCount(), 0u);
}

TEST_F(FunctionTest, FailingRequestStopsTheListRead) {
    Server.On().Name("FUNCTION").Attr("FUNC_ID", "1").Reply("<ROOT/>");
    Server.On().Name("FUNCTION").Attr("FUNC_ID", "2").Fail(3002, "3002 Нет доступа");
    TCCFunctions List;
    EXPECT_THROW(
        List.loadFromXML(Xmlutils::LoadFromXML(
            R"(<FUNCTION><FUNCTION FUNC_ID="1"/><FUNCTION FUNC_ID="2"/><FUNCTION FUNC_ID="3"/></FUNCTION>)")),
        ENError);
    // There is no rollback: the function read before the failure stays, and the one whose request
    // failed is not added. A caller that catches the error holds a partly filled list.
    ASSERT_EQ(List.Count(), 1);
    EXPECT_EQ(List.Get(0)->FuncID(), "1");
}

// ---- Mappings ----------------------------------------------------------------------

TEST_F(FunctionTest, MapTextOfAnInputMapping) {
    TCCMapping Map(mtInput);
    // An input mapping takes DIM and DIMCONST and skips OUTCONST, which belongs to output
    // mappings. That leaves two pairs and one constant out of four elements.
    Map.loadFromString(
        R"(<MAP><DIMCONST FUNC_DIM="P_KD" FUNCDIM_VALUE="101"/><DIM CT_DIM="Год" FUNC_DIM="P_YEAR"/>)"
        R"(<OUTCONST CT_DIM="Вид" CTDIM_VALUE="1"/><DIM CT_DIM="Бюджет" FUNC_DIM="P_BUDGET"/></MAP>)");
    EXPECT_EQ(Map.Corrs().Count(), 2);
    EXPECT_EQ(Map.CorrConsts().Count(), 1);
    // Pairs first, then constants, whatever the order read.
    EXPECT_EQ(
        Map.saveToString(),
        R"(<MAP><DIM CT_DIM="Год" FUNC_DIM="P_YEAR"/><DIM CT_DIM="Бюджет" FUNC_DIM="P_BUDGET"/>)"
        R"(<DIMCONST FUNC_DIM="P_KD" FUNCDIM_VALUE="101"/></MAP>)");
    EXPECT_EQ(TCCMapping(mtOutput).saveToString(), "<MAP/>");
    TCCMapping Other(mtOutput);
    // The root must be MAP; under another name even a valid DIM is ignored, without an error.
    Other.loadFromString(R"(<NOTMAP><DIM CT_DIM="Год" FUNC_DIM="P"/></NOTMAP>)");
    EXPECT_EQ(Other.Corrs().Count(), 0);
}

TEST_F(FunctionTest, InputPairsRefuseAValuedDimensionWithoutParameter) {
    TCCFunction F;
    GiveParams(F);
    TCCDimensions Old;
    F.addCorrsToMapIn(Fill(Old, {{"Бюджет", ""}}));
    TCCDimensions Dims;
    Fill(Dims, {{"Год", "2024"}, {"Вид работ", "Ремонт"}});
    try {
        // "Год" has the parameter P_YEAR and would make a pair, but "Вид работ" has a value and no
        // parameter, so the call throws. Dropping it quietly would lose the user's value.
        F.addCorrsToMapIn(Dims);
        FAIL() << "no error";
    } catch (const TCCException& E) {
        EXPECT_EQ(E.ErrorCode(), 1011);
        EXPECT_EQ(E.ErrorType(), etError);
        EXPECT_EQ(E.Data(), "Вид работ=Ремонт");
        EXPECT_EQ(E.Message(),
                  "Невозможно создать входящий мапинг, т.к. не найден параметр функции, "
                  "соответствующий измерению с именем \"Вид работ\" и значением \"Ремонт\"");
    }
    // The mapping built before stays.
    ASSERT_EQ(F.MapIn().Corrs().Count(), 1);
    EXPECT_EQ(F.MapIn().Corrs().Get(0)->FuncParam().Name(), "P_BUDGET");
}

TEST_F(FunctionTest, MappingBuildersFromDimensions) {
    TCCFunction F;
    GiveParams(F);
    TCCDimensions Dims;
    Fill(Dims, {{"Год", "2024"}, {"Вид", ""}, {"Бюджет", "5"}});

    F.addCorrsToMapIn(Dims); // "Вид" has no value: left out
    ASSERT_EQ(F.MapIn().Corrs().Count(), 2);
    // Pairs follow the order of the given dimensions, not that of the function's parameters, where
    // P_BUDGET comes first.
    EXPECT_EQ(F.MapIn().Corrs().Get(0)->FuncParam().Name(), "P_YEAR");
    EXPECT_EQ(F.MapIn().Corrs().Get(0)->Dimensions().Get(0)->Value(), "2024");
    EXPECT_EQ(F.MapIn().Corrs().Get(1)->FuncParam().Name(), "P_BUDGET");

    F.addConstsToMapIn(Dims); // every group kept
    ASSERT_EQ(F.MapIn().CorrConsts().Count(), 3);
    // Index 1 is "Вид", which matches no parameter. As a constant it is kept with an empty
    // parameter name, whereas the pair builder above left it out.
    EXPECT_EQ(F.MapIn().CorrConsts().Get(1)->FuncParam().Name(), "");

    TCCDimensions Valued;
    Fill(Valued, {{"Вид работ", "Ремонт"}, {"Год", "2024"}});
    // The valued "Вид работ" makes addCorrsToMapIn throw; for output the same dimension is just
    // left out and "Год" remains.
    F.addCorrsToMapOut(Valued); // output pairs drop silently
    ASSERT_EQ(F.MapOut().Corrs().Count(), 1);
    EXPECT_EQ(F.MapOut().Corrs().Get(0)->FuncParam().Name(), "P_YEAR");

    // Replaces, never appends.
    F.addCorrsToMapOut(Valued);
    EXPECT_EQ(F.MapOut().Corrs().Count(), 1);
}

TEST_F(FunctionTest, OutputConstantsOfThreeDimensions) {
    TCCFunction F;
    TCCDimensions Dims;
    Fill(Dims, {{"Вид", "1"}, {"Год", "2024"}, {"Бюджет", "5"}});
    // All three dimensions go into one constant, unlike addConstsToMapIn, which made one constant
    // per dimension.
    F.addConstsToMapOut(Dims);
    ASSERT_EQ(F.MapOut().CorrConsts().Count(), 1);
    EXPECT_EQ(F.MapOut().CorrConsts().Get(0)->Dimensions().Count(), 3);
    const std::string Text = F.MapOut().saveToString();
    EXPECT_EQ(
        Text,
        R"(<MAP><OUTCONST CT_DIM="Вид" CTDIM_VALUE="1"/><OUTCONST CT_DIM="Год" CTDIM_VALUE="2024"/>)"
        R"(<OUTCONST CT_DIM="Бюджет" CTDIM_VALUE="5"/></MAP>)");
    TCCMapping Read(mtOutput);
    Read.loadFromString(Text);
    // The text does not record the grouping: one constant of three dimensions is written as three
    // OUTCONST elements and returns as three constants of one. Code that compares mappings before
    // and after a save must allow for this.
    ASSERT_EQ(Read.CorrConsts().Count(), 3);
    for (int I = 0; I < 3; ++I)
        EXPECT_EQ(Read.CorrConsts().Get(I)->Dimensions().Count(), 1);
    EXPECT_EQ(Read.CorrConsts().Get(2)->Dimensions().Get(0)->Name(), "Бюджет");
}

TEST_F(FunctionTest, MappingBuildersFromParameters) {
    TCCFunction F;
    GiveParams(F);
    TCCFuncParams Given;
    // Matching here goes by parameter name. P_OTHER is unknown to the function and is dropped
    // despite its value, while P_BUDGET is kept despite having none.
    for (const auto& [Name, Value] : std::vector<std::pair<std::string, std::string>>{
             {"P_YEAR", "2024"}, {"P_OTHER", "x"}, {"P_BUDGET", ""}}) {
        auto P = std::make_unique<TCCFuncParam>(Name);
        P->FuncDimension().SetName("Таск " + Name);
        P->FuncDimension().SetValue(Value);
        Given.Add(std::move(P));
    }
    F.addCorrsToMapIn(Given);
    F.addConstsToMapIn(Given);
    F.addCorrsToMapOut(Given);
    // The three builders share one rule for given parameters, so the same checks run over all
    // three lists.
    for (const TCCCorrelations* List :
         {&F.MapIn().Corrs(), &F.MapIn().CorrConsts(), &F.MapOut().Corrs()}) {
        ASSERT_EQ(List->Count(), 2);
        EXPECT_EQ(List->Get(0)->FuncParam().Name(), "P_YEAR");
        // The function's own parameter, with its own dimension ...
        EXPECT_EQ(List->Get(0)->FuncParam().FuncDimension().Name(), "Год");
        // ... beside the given one's dimension.
        EXPECT_EQ(List->Get(0)->Dimensions().Get(0)->Name(), "Таск P_YEAR");
        EXPECT_EQ(List->Get(0)->Dimensions().Get(0)->Value(), "2024");
        EXPECT_EQ(List->Get(1)->FuncParam().Name(), "P_BUDGET");
    }
}

TEST_F(FunctionTest, AssignKeepsTheVersion) {
    TCCFunction Source;
    Source.SetName("S");
    Source.SetFuncID("9");
    Source.SetVersion("5");
    GiveParams(Source);
    TCCDimensions In;
    Source.addCorrsToMapIn(Fill(In, {{"Год", "1"}}));
    TCCFunction Target;
    Target.SetVersion("2");
    Target.Assign(&Source);
    // Assign copies name, identifier, parameters and mappings, but the target's own version "2"
    // stays. Code that needs the source's version must set it separately.
    EXPECT_EQ(Target.Version(), "2");
    EXPECT_EQ(Target.Name(), "S");
    EXPECT_EQ(Target.FuncID(), "9");
    EXPECT_EQ(ParamNames(Target.FuncParams()), (std::vector<std::string>{"P_BUDGET", "P_YEAR"}));
    ASSERT_EQ(Target.MapIn().Corrs().Count(), 1);
    // The pairs are copies, so a later change to one function's mapping does not reach the other.
    EXPECT_NE(Target.MapIn().Corrs().Get(0), Source.MapIn().Corrs().Get(0));

    TCCDimensions Out;
    TCCFunction WithOut;
    // Copies the source and builds output constants from the given dimensions in the copy alone;
    // the source's output mapping is still empty at the end.
    WithOut.AssignWithNewMappingout(Source, Fill(Out, {{"Вид", "7"}}));
    ASSERT_EQ(WithOut.MapOut().CorrConsts().Count(), 1);
    EXPECT_EQ(WithOut.MapOut().CorrConsts().Get(0)->Dimensions().Get(0)->Value(), "7");
    EXPECT_EQ(Source.MapOut().CorrConsts().Count(), 0);
}

TEST_F(FunctionTest, FindFunctions) {
    TCCFunctions List;
    for (const auto& [Name, ID, Const] :
         std::vector<std::tuple<std::string, std::string, std::string>>{
             {"A", "1", "X"}, {"B", "2", "Y"}, {"B", "3", "Z"}}) {
        auto F = std::make_unique<TCCFunction>();
        F->SetName(Name);
        F->SetFuncID(ID);
        TCCDimensions Out;
        F->addConstsToMapOut(Fill(Out, {{"Вид", Const}}));
        List.Add(std::move(F));
    }
    // Two functions are called "B"; the search by name returns the first, with identifier 2. The
    // other one is reached by its FuncID.
    EXPECT_EQ(List.Get("B")->FuncID(), "2");
    EXPECT_EQ(List.Get("b"), nullptr);
    EXPECT_EQ(List.findByFuncID("3")->Name(), "B");
    EXPECT_EQ(List.findByFuncID("4"), nullptr);

    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> dims;
        const char* funcID; // null: none
    };
    // A function matches when its output constant is met by a dimension of the same name and
    // value. "Год" = "1" in the first row is surplus and does no harm, while "Год" = "Y" fails
    // because the value sits under the wrong name.
    const Case Cases[] = {
        {"same value", {{"Год", "1"}, {"Вид", "Y"}}, "2"},
        {"value differs in case", {{"Вид", "y"}}, nullptr},
        {"dimension missing", {{"Год", "Y"}}, nullptr},
        {"no dimensions", {}, nullptr},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.name);
        TCCDimensions Dims;
        const TCCFunction* Found = List.findByMappingout(Fill(Dims, c.dims));
        if (c.funcID)
            EXPECT_EQ(Found ? Found->FuncID() : "none", c.funcID);
        else
            EXPECT_EQ(Found, nullptr);
    }
}

// ---- Parameters ----------------------------------------------------------------------

TEST_F(FunctionTest, ParametersRoundTripThroughFuncParams) {
    TCCFuncParams Params;
    auto P = std::make_unique<TCCFuncParam>("P_YEAR");
    // Loading by ID takes the name from the fixture's lookup, which is why NAME="Год" appears in
    // the saved text without being set here.
    P->FuncDimension().loadByID("1020");
    P->FuncDimension().SetValue("Год отчёта");
    Params.Add(std::move(P));
    const XmlElement Root = Xmlutils::CreateDocumentWithRoot("TASK");
    Params.saveToXML(Root);
    EXPECT_EQ(
        Root.Xml(),
        R"(<TASK><FUNCPARAMS><FUNCPARAM NAME="P_YEAR"><DIMENSION DIMENSION_ID="1020" NAME="Год" )"
        R"(VAL="Год отчёта" IS_VISIBLE="1" DIM_ORDER="0" READONLY="0"/></FUNCPARAM></FUNCPARAMS></TASK>)");
    TCCFuncParams Read;
    Read.Add(std::make_unique<TCCFuncParam>("OLD"));
    Read.loadFromXML(Root.FirstChildElement("FUNCPARAMS"));
    // "OLD" is gone: this read replaces the list, where the fact list appends.
    ASSERT_EQ(Read.Count(), 1);
    EXPECT_EQ(Read.Get("P_YEAR")->FuncDimension().Value(), "Год отчёта");
    EXPECT_EQ(Read.Get("P_YEAR")->FuncDimension().DimensionID(), "1020");
    // Another element name reads nothing.
    Read.loadFromXML(Root);
    EXPECT_EQ(Read.Count(), 1);
}

TEST_F(FunctionTest, ParameterStringForm) {
    // The form is nested: an entry is a comma text of Name=Value pairs, and the list is a comma
    // text of entries. Letting TStringList do the quoting at both levels keeps the quotes and
    // blanks of the inner XML intact.
    TStringList Entry;
    Entry.Add("ParamName=P_KD");
    Entry.Add(R"(Dimension=<DIMENSION DIMENSION_ID="1030" NAME="Код дохода" VAL="101"/>)");
    TStringList List;
    List.Add(Entry.CommaText());
    List.Add("ParamName=P_BAD,Dimension=<DIMENSION");
    TCCFuncParams Params;
    Params.Add(std::make_unique<TCCFuncParam>("OLD"));
    Params.loadFromString(List.CommaText());
    ASSERT_EQ(Params.Count(), 2);
    EXPECT_EQ(Params.Get(0)->Name(), "P_KD");
    EXPECT_EQ(Params.Get(0)->FuncDimension().Name(), "Код дохода");
    EXPECT_EQ(Params.Get(0)->FuncDimension().Value(), "101");
    EXPECT_EQ(Params.Get(1)->Name(), "P_BAD");
    // A cut-off dimension text does not cost the parameter: it is added under its name with an
    // empty dimension.
    EXPECT_EQ(Params.Get(1)->FuncDimension().Name(), "");
    // The result is the index of the new item, 2 after the two entries loaded above.
    EXPECT_EQ(Params.AddWithString("ParamName=P3"), 2);
    EXPECT_EQ(Params.saveToString(), "");
}

TEST_F(FunctionTest, Descriptions) {
    TCCFunction F;
    F.SetName("F");
    F.SetFuncID("7");
    // The expected text takes the identities from the live members, since they belong to this very
    // object and cannot be written as constants.
    EXPECT_EQ(F.Info(), "\"Name: F\",\"FuncID: 7\",\"FuncParams: $" +
                            CCUtils::ObjectIdentity(&F.FuncParams()) + "\",\"MapIn: $" +
                            CCUtils::ObjectIdentity(&F.MapIn()) + "\",\"MapOut: $" +
                            CCUtils::ObjectIdentity(&F.MapOut()) + "\"");
    EXPECT_EQ(F.MapOut().Info(),
              "\"MappingType: 1\",\"Corrs: $" + CCUtils::ObjectIdentity(&F.MapOut().Corrs()) +
                  "\",\"CorrConsts: $" + CCUtils::ObjectIdentity(&F.MapOut().CorrConsts()) + "\"");
}

} // namespace
