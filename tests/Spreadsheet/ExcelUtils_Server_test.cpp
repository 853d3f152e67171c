// What a calculation book asks of the server and the host: the template
// workbook in a system parameter, the normatives of a territory, and the
// pickers it opens as children of its host object.

#include "CalcBookFixture.h"

#include "support/ScriptedServer.h"

#include "Spreadsheet/ExcelUtils.h"
#include "platform/host/Clientobject.h"
#include "platform/host/Kernel.h"
#include "platform/rtl/Base64.h"
#include "platform/rtl/Exceptions.h"
#include "platform/server/ServerChannel.h"
#include "platform/sys/Sys_dm.h"
#include "platform/xml/Xmlutils.h"
#include "server/AppServer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace ExcelUtils;
using ::testing::ElementsAre;

const std::string TemplateKey = "planning.xl.default_calc_template";

// Builds the exact request expected for a save. The value sits in a CDATA section, and the
// parameter name is spelled out in the literal, so it has to be kept equal to TemplateKey.
std::string SaveRequest(const std::string& Value) {
    return R"(<REFERENCE ref_name="SYSPARAM" action="perform" NAME="planning.xl.default_calc_template">)"
           "<SYSPARAM><PARAM_VALUE><![CDATA[" +
           Value + "]]></PARAM_VALUE></SYSPARAM></REFERENCE>";
}

// The system data module reads parameters afresh from the server, as the host has it.
struct TServerSysParams {
    // The cache is emptied before the reader is installed, so a value left by an earlier test
    // cannot answer in place of the server. SysDM is shared by the tests, which is why the
    // destructor takes the handler away and clears the cache again.
    TServerSysParams() {
        SysDM().ClearSysParams();
        SysDM().OnRefreshSysParam = TSysDM::ReadSysParamFromServer;
    }
    ~TServerSysParams() {
        SysDM().OnRefreshSysParam = nullptr;
        SysDM().ClearSysParams();
    }
};

TEST(ExcelUtilsServer, TheWorkbookIsSavedAsBase64InASystemParameter) {
    ScriptedServer Server;
    Server.On().RefName("SYSPARAM").Action("perform").Reply("<SYSPARAM/>");
    TCalcBook Book;
    SaveBookToSysParam(Book.Container, TemplateKey);
    // A container without a workbook is saved as an empty value, not skipped: the second expected
    // request has empty CDATA.
    TNOleContainer Empty(nullptr);
    SaveBookToSysParam(Empty, TemplateKey);
    Server.ExpectRequests({SaveRequest(EncodeBase64(Book.Container.SaveToVariant())), SaveRequest("")});
}

// A server refusal must come through as ENError and not be swallowed, or the caller would believe
// the template had been stored.
TEST(ExcelUtilsServer, ARefusedSaveReachesTheCaller) {
    ScriptedServer Server;
    Server.On().RefName("SYSPARAM").Fail("0500 Ошибка сервера приложений: диск заполнен");
    TCalcBook Book;
    EXPECT_THROW(SaveBookToSysParam(Book.Container, TemplateKey), ENError);
}

// Runs the whole round trip against an in-memory server: two saves under one name, then a load
// into a fresh container. The server, its channel and the parameter reader must all be in place
// before the first save.
TEST(ExcelUtilsServer, ASavedWorkbookLoadsBackFromTheEmbeddedServer) {
    auto Server = std::make_shared<TAppServer>(":memory:");
    ScopedServerChannel Installed(Server);
    TServerSysParams Params;
    TCalcBook Book;
    Book.At("C5").SetValue(175);
    SaveBookToSysParam(Book.Container, TemplateKey);
    Book.At("C5").SetValue(180);
    SaveBookToSysParam(Book.Container, TemplateKey);

    // One parameter, its value the last book saved.
    const std::vector<XmlElement> Stored = Server->ListRecords("SYSPARAM", {{"NAME", TemplateKey}});
    // The second save updates the existing record instead of adding another, so there is one
    // record and its version is 2.
    ASSERT_EQ(Stored.size(), 1u);
    EXPECT_EQ(Stored[0].GetAttribute("VERSION"), "2");
    EXPECT_EQ(Stored[0].GetAttribute("VALUE"), EncodeBase64(Book.Container.SaveToVariant()));

    TNOleContainer Loaded(nullptr);
    ASSERT_TRUE(LoadBookFromSysParam(Loaded, TemplateKey));
    const Excel::Worksheet S = Loaded.OleObject().Worksheets().Item(1);
    EXPECT_EQ(S.Name(), "Расчет");
    EXPECT_DOUBLE_EQ(S.Range("C5").Value().AsDouble(), 180);
    // The total is recalculated from the loaded cells. The fixture's amounts add up to 600 and the
    // changed C5 makes it 680, so the other rows hold 500 and C5 began at 100.
    EXPECT_DOUBLE_EQ(S.Range("Итого").Cells(1, 3).Value().AsDouble(), 680);
    EXPECT_TRUE(IsCalcSheet(S));
}

// The parameter is put straight into the SysDM cache, so no server is involved. An empty value is
// an ordinary "no template" and returns false, while an unusable one raises. In each case the
// workbook already in the container must survive.
TEST(ExcelUtilsServer, AnEmptyOrBrokenParameterLeavesTheContainerAlone) {
    struct Case {
        const char* name;
        std::string value;
        bool raises;
    };
    // The two broken values fail at different stages: the asterisk is outside the base64 alphabet,
    // so decoding stops there, while the last value decodes properly but its bytes are no
    // workbook.
    const Case cases[] = {
        {"not set", "", false},
        {"not base64", "UEsDBBQ*AAgACAAAACEA", true},
        {"base64 of no workbook", EncodeBase64(std::string_view("не книга")), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SysDM().ClearSysParams();
        SysDM().SetSysParam(TemplateKey, c.value);
        TCalcBook Book;
        Book.At("C5").SetValue(175);
        if (c.raises)
            EXPECT_THROW(LoadBookFromSysParam(Book.Container, TemplateKey), Exception);
        else
            EXPECT_FALSE(LoadBookFromSysParam(Book.Container, TemplateKey));
        // The 175 written before the load is still there, so a failed load must not empty the
        // container before the new content has proved readable.
        EXPECT_DOUBLE_EQ(Book.At("C5").Value().AsDouble(), 175);
    }
    EXPECT_THROW(DecodeBase64("UEsDBBQ*AAgACAAAACEA"), EConvertError);
    SysDM().ClearSysParams();
}

TEST(ExcelUtilsServer, TheNormativesOfATerritoryComeFromTheReplysAttributes) {
    ScriptedServer Server;
    Server.On()
        .Name("PLANINDOC")
        .Action("get_values_by_territory")
        .Reply(R"(<PLANINDOC NORM_OUTBUDG="0" NORM_SUBJECT="0.65" NORM_MUNICIPAL="0.35" NORM_COLONY="0.1"/>)");
    // The code contains a quote and angle brackets to show that they are escaped in the request
    // attribute; unescaped they would break the XML.
    const TIncomeNormatives N = GetIncomeNormatives("182\"<10102010>", 22, 2025);
    Server.ExpectRequests({R"(<PLANINDOC action="get_values_by_territory" KD_CODE="182&quot;&lt;10102010&gt;" TERRITORY_ID="22" FINYEAR="2025"/>)"});
    EXPECT_EQ(N.NormOutbudg, "0");
    EXPECT_EQ(N.NormSubject, "0.65");
    // The reply has no attribute for this field, and it comes back as an empty text. That differs
    // from NormOutbudg, where the server really sent "0", so callers can tell a missing rate from
    // a zero one.
    EXPECT_EQ(N.NormCity, "");
    EXPECT_EQ(N.NormMunicipal, "0.35");
    EXPECT_EQ(N.NormColony, "0.1");
}

TEST(ExcelUtilsServer, TheEmbeddedServerAnswersTheNormativesFromItsSeed) {
    auto Server = std::make_shared<TAppServer>(":memory:");
    ScopedServerChannel Installed(Server);
    Server->LoadSeed(std::string(ZELCOR_EXAMPLES) + "/seed");
    const TIncomeNormatives N = GetIncomeNormatives("10102010010000110", 22, 2025);
    EXPECT_EQ(N.NormSubject, "0.65");
    EXPECT_EQ(N.NormCity, "0.3");
    EXPECT_EQ(N.NormMunicipal, "0.35");
    EXPECT_EQ(N.NormOutbudg, "");
    EXPECT_EQ(N.NormColony, "");
    // An unknown territory is an error from the server, not a set of empty normatives.
    EXPECT_THROW(GetIncomeNormatives("10102010010000110", 999, 2025), ENError);
}

// A picker of the tests: counts its showings and tells whether it stays in play.
class TPickerDouble : public TClientObject, public virtual IReference {
public:
    int Shown = 0;
    bool Active = true;

    void Show() override { ++Shown; }
    bool Select() override { return false; }
    bool Select(const std::string&, const Variant&) override { return false; }
    std::string Get_FieldNames() override { return "ID"; }
    Variant Get_FieldValues(const std::string&) override { return Variant(); }
    bool Get_ReadOnly() override { return false; }
    void Set_ReadOnly(bool) override {}
    bool Get_Active() override { return Active; }

protected:
    // IReference is offered first and anything else is left to the base class. Without this step a
    // query for IReference would not find the double's implementation, and Show and Get_Active
    // could not be reached that way.
    void* GetInterface(const TGUID& Iid) override {
        if (void* P = OfferInterfaces<IReference>(this, Iid))
            return P;
        return TClientObject::GetInterface(Iid);
    }
};

class ExcelUtilsChildren : public ::testing::Test {
protected:
    void SetUp() override {
        // Classes are registered before the opener is created, because the kernel makes objects by
        // class name. Both picker classes share one factory that also records each instance in
        // Pickers.
        Kernel.RegisterClass("OPENER", [] { return ComPtr<IClientObject>(MakeComObject<TClientObject>()); });
        for (const char* Class : {"ZCEXCELREFREFERENCE", "ZCEXCELREFNEW"})
            Kernel.RegisterClass(Class, [this] {
                ComPtr<TPickerDouble> Picker(MakeComObject<TPickerDouble>());
                // The test keeps its own reference of the concrete type, so the counters stay
                // readable after the opener has let the child go.
                Pickers.push_back(Picker);
                return ComPtr<IClientObject>(Picker.Get());
            });
        Opener = Kernel.CreateTopLevelObject("OPENER", "");
    }
    // The test's references are dropped first, then the kernel is cleared, and the released
    // objects are processed last, when nothing here holds them any more.
    void TearDown() override {
        Pickers.clear();
        Opener = nullptr;
        Kernel.Clear();
        Clientobject::ProcessReleased();
    }

    TKernel Kernel;
    ComPtr<IClientObject> Opener;
    std::vector<ComPtr<TPickerDouble>> Pickers;
};

TEST_F(ExcelUtilsChildren, AChildIsShownAgainUntilItLeavesPlay) {
    // The second call finds a child named NewRef that is still active and shows it again. No new
    // picker is made and the new parameters are not applied, so MULTISELECT stays 1.
    ShowChildObject(Opener.Get(), "ZCEXCELREFNEW", "MULTISELECT=1", "NewRef");
    ShowChildObject(Opener.Get(), "ZCEXCELREFNEW", "MULTISELECT=0", "NewRef");
    ASSERT_EQ(Pickers.size(), 1u);
    EXPECT_EQ(Pickers[0]->Shown, 2);
    EXPECT_EQ(Pickers[0]->Params(), "MULTISELECT=1");
    EXPECT_EQ(Pickers[0]->Name(), "NewRef");

    // Closed without a choice: the name is let go and the next call starts afresh.
    Pickers[0]->Active = false;
    // For an inactive child this call only frees the name; no picker is opened in its place. It
    // takes one more call to create the second picker, which then receives the new parameters.
    ShowChildObject(Opener.Get(), "ZCEXCELREFNEW", "MULTISELECT=0", "NewRef");
    EXPECT_FALSE(Opener->Get_Children("NewRef"));
    ShowChildObject(Opener.Get(), "ZCEXCELREFNEW", "MULTISELECT=0", "NewRef");
    ASSERT_EQ(Pickers.size(), 2u);
    EXPECT_EQ(Pickers[1]->Params(), "MULTISELECT=0");
    EXPECT_EQ(Pickers[1]->Shown, 1);
}

// Rows follow the sorted REFSID texts, not the sheet. The text of column H begins with a quote,
// which sorts before the C of the other, so H comes ahead of F. The letters in brackets tell the
// user which column is meant.
TEST_F(ExcelUtilsChildren, TheColumnPickerListsTheReferenceColumnsInREFSIDOrder) {
    TCalcBook Book;
    const Excel::Worksheet S = Book.Sheet();
    S.Range("F3").SetValue("'Норматив");
    S.Range("H3").SetValue("'Налог на доходы");
    SetRangeIDValue(S.Range("F3"), "REFSID", "CAPTION=Норматив,REF=NORMASSIGN");
    SetRangeIDValue(S.Range("H3"), "REFSID", "\"CAPTION=Налог на доходы\",REF=PLANINLINE");

    GetRefColumnsXML(Opener.Get(), S, "ZCEXCELREFREFERENCE", "DelRef");
    // Unlike ShowChildObject, a repeated call does not reuse the child: a second picker is created
    // under the same name and shown once.
    GetRefColumnsXML(Opener.Get(), S, "ZCEXCELREFREFERENCE", "DelRef");
    ASSERT_EQ(Pickers.size(), 2u);
    EXPECT_EQ(Pickers[1]->Shown, 1);
    EXPECT_EQ(Pickers[1]->Name(), "DelRef");
    // The raw strings use the delimiter x because the text contains a closing bracket followed by
    // a quote, as in (H:H)", which would end a plain raw string early.
    const std::string Rows =
        R"x(<REFS><REF ID="&quot;CAPTION=Налог на доходы&quot;,REF=PLANINLINE" CAPTION="Налог на доходы (H:H)"/>)x"
        R"x(<REF ID="CAPTION=Норматив,REF=NORMASSIGN" CAPTION="Норматив (F:F)"/></REFS>)x";
    TStringList Expected;
    Expected.Add("CAPTION=Cправочные колонки");
    Expected.Add("MULTISELECT=1");
    Expected.Add("HEAD=Колонка");
    Expected.Add("ROWS=" + Rows);
    EXPECT_EQ(Pickers[0]->Params(), Expected.CommaText());
    TStringList Given;
    // The ROWS item holds quotes, commas and spaces of its own. Parsing the parameters back shows
    // that the picker receives the XML unaltered.
    Given.SetCommaText(Pickers[0]->Params());
    EXPECT_EQ(Given.Values("ROWS"), Rows);
}

TEST_F(ExcelUtilsChildren, NoColumnPickerOpensWithoutReferenceColumns) {
    TCalcBook Book;
    // A try block is used instead of EXPECT_THROW so that the message can be checked; ADD_FAILURE
    // reports the case where nothing was thrown.
    try {
        GetRefColumnsXML(Opener.Get(), Book.Sheet(), "ZCEXCELREFREFERENCE", "DelRef");
        ADD_FAILURE() << "opened";
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message(), "На расчетном листе нет колонок со справочными данными");
    }
    // Without its header range the search itself fails, and that error is wrapped in the
    // operation's wording. The plain "no columns" message above is passed on without such a
    // wrapper.
    Book.Book().Names().Item("Заголовок").Delete();
    try {
        GetRefColumnsXML(Opener.Get(), Book.Sheet(), "ZCEXCELREFREFERENCE", "DelRef");
        ADD_FAILURE() << "opened";
    } catch (const Exception& E) {
        EXPECT_THAT(E.Message(), ::testing::StartsWith("Ошибка при поиске справочных данных: \"Не найден диапазон \"Заголовок\""));
        EXPECT_THAT(E.Message(), ::testing::EndsWith("\".\rВозможна некорректная работа."));
    }
    // Both refusals come before any picker is created, so the opener is left without a half-made
    // child.
    EXPECT_TRUE(Pickers.empty());
}

} // namespace
