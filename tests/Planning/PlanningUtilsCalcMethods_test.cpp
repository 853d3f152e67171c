/*
 * Covers how descriptions of calculation methods are fetched, cached and read, and how requests to
 * run a method are built. GetCalcMethodInfoXML asks the server for a class description and keeps a
 * usable reply for the whole process; GetCalcMethodsInfo goes through a list of class names and
 * gathers their types, caption and manual flag into a TCalcMethodInfo. A ScriptedServer stands in
 * for the real one, and its request count shows whether an answer came from the cache. The
 * remaining tests cover the class name lookup in the planning store and the request XML, which is
 * built without sending anything.
 */
#include "Planning/PlanningUtils.h"

#include "platform/rtl/Exceptions.h"
#include "platform/server/Nerror.h"
#include "platform/sys/Planning_dm.h"
#include "platform/xml/Xmlutils.h"
#include "support/ScriptedServer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace {

using ::testing::ElementsAre;

// The description cache lives as long as the process: every test asks for
// class names of its own.
std::string GetInfoRequest(const std::string& ClassName) {
    // The name goes into the text unescaped, so this helper suits only class names without XML
    // special characters.
    return R"(<PLCALCMETHODACTORPROCESSOR action="getinfo" JAVACLASS_NAME=")" + ClassName +
           R"("/>)";
}

// Builds a reply with a single description under the root; Manual is "1" where manual row
// operations are to be allowed.
std::string Description(const std::string& Type, const std::string& Caption,
                        const std::string& Manual = "0") {
    return R"(<ROOT><CALCMETHOD_INFO CALCMETHODTYPE=")" + Type + R"(" CAPTION=")" + Caption +
           R"(" ALLOW_MANUAL_ROW_OPERATIONS=")" + Manual + R"("/></ROOT>)";
}

// The reply is tied to the class name, so one server can describe several classes. It is not
// limited to one use, which means a needless second request would be answered and must be caught
// by checking the requests.
void Describe(ScriptedServer& Server, const std::string& ClassName, const std::string& Reply) {
    Server.On()
        .Name("PLCALCMETHODACTORPROCESSOR")
        .Action("getinfo")
        .Attr("JAVACLASS_NAME", ClassName)
        .Reply(Reply);
}

TEST(CalcMethods, OneGetinfoRequestPerClassForTheProcess) {
    ScriptedServer Server;
    Describe(Server, "ru.zelcor.once.Method1", Description("ZC_METHOD1", "Метод 1", "1"));
    TCalcMethodInfo First;
    PlanningUtils::GetCalcMethodsInfo("ru.zelcor.once.Method1", First);
    TCalcMethodInfo Second;
    PlanningUtils::GetCalcMethodsInfo("ru.zelcor.once.Method1", Second);
    // Two calls but one request: the second was answered from the cache.
    Server.ExpectRequests({GetInfoRequest("ru.zelcor.once.Method1")});
    // The result read from the cache has to be as complete as the one read from the server.
    for (const TCalcMethodInfo* Info : {&First, &Second}) {
        EXPECT_TRUE(Info->InfoLoaded);
        EXPECT_TRUE(Info->AllowManualRowOperations);
        EXPECT_EQ(Info->MethodCaption, "Метод 1");
        EXPECT_THAT(Info->CalcMethodType, ElementsAre(cmtZcMethod1));
    }
}

TEST(CalcMethods, AFailedRequestCachesNothing) {
    ScriptedServer Server;
    // Registered ahead of the description and limited to one use: the first request fails, and
    // later ones fall through to the description below.
    Server.On().Name("PLCALCMETHODACTORPROCESSOR").Once().Fail(3001, "3001 Сервер недоступен");
    Describe(Server, "ru.zelcor.fail.Method", Description("COEF", "Коэффициенты"));
    TCalcMethodInfo Info;
    EXPECT_THROW(PlanningUtils::GetCalcMethodsInfo("ru.zelcor.fail.Method", Info), ENError);
    EXPECT_FALSE(Info.InfoLoaded);
    PlanningUtils::GetCalcMethodsInfo("ru.zelcor.fail.Method", Info);
    // The third call adds no request. The failure counts one, the successful retry one, and this
    // call is served from the cache, which gives the 2 below.
    PlanningUtils::GetCalcMethodsInfo("ru.zelcor.fail.Method", Info);
    EXPECT_EQ(Server.RequestCount(), 2u);
    EXPECT_TRUE(Info.InfoLoaded);
    EXPECT_THAT(Info.CalcMethodType, ElementsAre(cmtCoef));
}

TEST(CalcMethods, EmptyReplyIsNotCached) {
    ScriptedServer Server;
    Server.On().Name("PLCALCMETHODACTORPROCESSOR").Reply("");
    EXPECT_FALSE(PlanningUtils::GetCalcMethodInfoXML("ru.zelcor.empty.Method"));
    // A repeated call asks again, so an empty reply does not block a description that the server
    // can give later.
    EXPECT_FALSE(PlanningUtils::GetCalcMethodInfoXML("ru.zelcor.empty.Method"));
    EXPECT_EQ(Server.RequestCount(), 2u);
}

TEST(CalcMethods, EmptyClassNameAsksNothing) {
    ScriptedServer Server;
    EXPECT_FALSE(PlanningUtils::GetCalcMethodInfoXML(""));
    TCalcMethodInfo Info;
    // Set beforehand so that the check below proves the call resets the flag even when it has no
    // name to look up.
    Info.InfoLoaded = true;
    PlanningUtils::GetCalcMethodsInfo("", Info);
    EXPECT_FALSE(Info.InfoLoaded);
    EXPECT_EQ(Server.RequestCount(), 0u);
}

TEST(CalcMethods, ClassNameIsEscapedAndEachCallGetsItsOwnCopy) {
    ScriptedServer Server;
    // Holds the characters that must be escaped inside an attribute; the server rule matches the
    // name in its plain form.
    const std::string Name = R"(ru.zelcor.A&"B"<C>)";
    Describe(Server, Name, Description("OBJ", "Объекты"));
    XmlElement First = PlanningUtils::GetCalcMethodInfoXML(Name);
    ASSERT_TRUE(First);
    // Changes the caller's copy only. If the cached element itself were handed out, the second
    // call would return "changed".
    First.FirstChildElement("CALCMETHOD_INFO").SetAttribute("CAPTION", "changed");
    const XmlElement Second = PlanningUtils::GetCalcMethodInfoXML(Name);
    EXPECT_EQ(Second.FirstChildElement("CALCMETHOD_INFO").GetAttribute("CAPTION"), "Объекты");
    // The single entry shows both the escaping and that the second copy came from the cache.
    Server.ExpectRequests(
        {R"(<PLCALCMETHODACTORPROCESSOR action="getinfo" JAVACLASS_NAME="ru.zelcor.A&amp;&quot;B&quot;&lt;C&gt;"/>)"});
}

TEST(CalcMethods, TypeNamesAreReadUpperCased) {
    struct Case {
        const char* type;
        TCalcMethodTypes expected;
    };
    // The last two rows are in lower and mixed case and must give the same types as the upper case
    // names.
    const Case cases[] = {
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
        {"coef_soul", cmtCoefSoul},
        {"Goods_Base", cmtGoodsBase},
    };
    ScriptedServer Server;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        // Each type gets a class name of its own, otherwise a description cached by an earlier row
        // would be read again.
        const std::string Name = std::string("ru.zelcor.types.") + c.type;
        Describe(Server, Name, Description(c.type, c.type));
        TCalcMethodInfo Info;
        PlanningUtils::GetCalcMethodsInfo(Name, Info);
        EXPECT_TRUE(Info.InfoLoaded);
        EXPECT_THAT(Info.CalcMethodType, ElementsAre(c.expected));
    }
    // The numbers are pinned as well as the names, so inserting or reordering enumerators shows up
    // here.
    EXPECT_EQ(static_cast<int>(cmtCoefSoul), 13);
    EXPECT_EQ(static_cast<int>(cmtUnknown), 7);
}

TEST(CalcMethods, SeveralNamesGiveOneTypePerRecognisedMethod) {
    ScriptedServer Server;
    Describe(Server, "ru.zelcor.many.A", Description("SOUL", "Подушевой", "1"));
    Describe(Server, "ru.zelcor.many.B", Description("NO_SUCH_TYPE", "Неизвестный"));
    Describe(Server, "ru.zelcor.many.C", "<ROOT><OTHER_INFO/></ROOT>");
    Describe(Server, "ru.zelcor.many.D", Description("GOODS", "Товары", "0"));
    TCalcMethodInfo Info;
    // Five old entries, more than the names can produce, so any left over from before the call
    // would be seen.
    Info.CalcMethodType = {cmtOther, cmtOther, cmtOther, cmtOther, cmtOther};
    PlanningUtils::GetCalcMethodsInfo(
        "ru.zelcor.many.A,ru.zelcor.many.B ru.zelcor.many.C,ru.zelcor.many.D", Info);
    // The names are separated by commas or a blank. B has an unknown type and C has no
    // description, so neither adds an entry and the result is shorter than the list of names: four
    // names, two types. Types can therefore not be matched to names by position.
    EXPECT_TRUE(Info.InfoLoaded);
    EXPECT_THAT(Info.CalcMethodType, ElementsAre(cmtSoul, cmtGoods));
    // Caption and manual flag are overwritten by each description in turn, so D's "0" wins over
    // A's "1".
    EXPECT_EQ(Info.MethodCaption, "Товары");
    EXPECT_FALSE(Info.AllowManualRowOperations);
    EXPECT_EQ(Server.RequestCount(), 4u);
}

TEST(CalcMethods, NothingRecognisedLeavesTheTypesAsPassed) {
    ScriptedServer Server;
    Describe(Server, "ru.zelcor.none.A", Description("XYZ", "Первый", "1"));
    Describe(Server, "ru.zelcor.none.B", "<ROOT/>");
    TCalcMethodInfo Info;
    Info.CalcMethodType = {cmtPlanning, cmtObj};
    Info.MethodCaption = "before";
    PlanningUtils::GetCalcMethodsInfo("ru.zelcor.none.A,ru.zelcor.none.B", Info);
    // Loaded means that at least one type was recognised. Caption and manual flag are taken from a
    // description even when its type is unknown, so those two fields change although the flag
    // stays false and the old types remain.
    EXPECT_FALSE(Info.InfoLoaded);
    EXPECT_THAT(Info.CalcMethodType, ElementsAre(cmtPlanning, cmtObj));
    EXPECT_EQ(Info.MethodCaption, "Первый") << "the last method with a description";
    EXPECT_TRUE(Info.AllowManualRowOperations);
}

TEST(CalcMethods, OnlyTheFirstDescriptionIsRead) {
    ScriptedServer Server;
    // The first description is nested one level deeper than the second. It is still the one read,
    // so the search follows document order through all levels and not just the root's children.
    Describe(Server, "ru.zelcor.first.A",
             R"(<ROOT><LIST><CALCMETHOD_INFO CALCMETHODTYPE="COEF" CAPTION="Первый"/></LIST>)"
             R"(<CALCMETHOD_INFO CALCMETHODTYPE="OBJ" CAPTION="Второй"/></ROOT>)");
    TCalcMethodInfo Info;
    PlanningUtils::GetCalcMethodsInfo("ru.zelcor.first.A", Info);
    EXPECT_THAT(Info.CalcMethodType, ElementsAre(cmtCoef));
    EXPECT_EQ(Info.MethodCaption, "Первый");
}

TEST(CalcMethods, ByteInArray) {
    const TCalcMethodArray Types = {cmtCoef, cmtUnknown};
    EXPECT_TRUE(PlanningUtils::ByteInArray(Types, cmtUnknown));
    EXPECT_FALSE(PlanningUtils::ByteInArray(Types, cmtObj));
    EXPECT_FALSE(PlanningUtils::ByteInArray({}, cmtZcMethod1));
}

TEST(CalcMethods, ClassNameFromThePlanningStore) {
    PlanningDM().ndsPlCalcMethod->PutXMLData(Xmlutils::LoadFromXML(
        R"(<ROWS><R ID="5" CAPTION="Метод" JAVACLASS_NAME="ru.zelcor.M5"/><R ID="6" CAPTION="Без класса"/></ROWS>)"));
    EXPECT_EQ(PlanningUtils::GetCalcMethodClassName(5), "ru.zelcor.M5");
    // A row without the attribute and an identifier without a row, as with 7 below, both give an
    // empty name, so the caller can't tell them apart.
    EXPECT_EQ(PlanningUtils::GetCalcMethodClassName(6), "");
    EXPECT_EQ(PlanningUtils::GetCalcMethodClassName(7), "");
    // The planning store is shared by the whole process; the rows are removed so that they don't
    // reach other tests.
    PlanningDM().ndsPlCalcMethod->Clear();
}

TEST(CalcMethods, BuildCalcMethodRequest) {
    struct Case {
        const char* name;
        const char* params;
        const char* document;
        const char* request;
    };
    // The document element comes before the parameters, although the parameters are the first
    // argument. An empty text leaves its element out altogether.
    const Case cases[] = {
        {"document then parameters", R"(<PARAMS K="1"/>)", R"(<ZC_DOC ID="7"><LINE/></ZC_DOC>)",
         R"(<PLCALCMETHODACTORPROCESSOR action="calc" JAVACLASS_NAME="ru.zelcor.M"><ZC_DOC ID="7"><LINE/></ZC_DOC><PARAMS K="1"/></PLCALCMETHODACTORPROCESSOR>)"},
        {"no document", R"(<PARAMS K="1"/>)", "",
         R"(<PLCALCMETHODACTORPROCESSOR action="calc" JAVACLASS_NAME="ru.zelcor.M"><PARAMS K="1"/></PLCALCMETHODACTORPROCESSOR>)"},
        {"no parameters", "", R"(<ZC_DOC/>)",
         R"(<PLCALCMETHODACTORPROCESSOR action="calc" JAVACLASS_NAME="ru.zelcor.M"><ZC_DOC/></PLCALCMETHODACTORPROCESSOR>)"},
        {"neither", "", "",
         R"(<PLCALCMETHODACTORPROCESSOR action="calc" JAVACLASS_NAME="ru.zelcor.M"/>)"},
    };
    ScriptedServer Server;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const XmlElement Request =
            PlanningUtils::BuildCalcMethodRequest(c.params, "ru.zelcor.M", "calc", c.document);
        EXPECT_EQ(Request.Xml(), c.request);
        // ExecCalcMethodActor returns the same request element and doesn't send it either; the
        // request count below covers both functions.
        EXPECT_EQ(
            PlanningUtils::ExecCalcMethodActor(c.params, "ru.zelcor.M", "calc", c.document).Xml(),
            c.request);
    }
    EXPECT_EQ(Server.RequestCount(), 0u) << "building sends nothing";
}

TEST(CalcMethods, BuildCalcMethodRequestRejectsTextThatIsNotXML) {
    // Empty text is allowed and skipped, but text that can't be parsed raises an exception,
    // whichever of the two arguments it comes in.
    EXPECT_THROW(PlanningUtils::BuildCalcMethodRequest("<PARAMS", "M", "calc", ""), Exception);
    EXPECT_THROW(PlanningUtils::BuildCalcMethodRequest("", "M", "calc", "not xml"), Exception);
}

} // namespace
