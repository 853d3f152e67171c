// The parameter dialog of calculation method 1 as its opener drives it: the
// object made as the child "CALCMETHOD_REF", the stored parameters handed
// over by Select("PARAMS_XML", ...), the blocks enabled by the method number
// or by the stored parameters, the checks of a block, the parameter XML and
// its round trip; and the reference-handler answers of the dialogs' base.

#include "ErrorText.h"

#include "Planning/ZelcorClasses.h"
#include "Transfers/ZCMethod1_Form.h"
#include "Transfers/ZCMethod1_Object.h"
#include "platform/com/ComServer.h"
#include "platform/host/Clientobject.h"
#include "platform/host/Kernel.h"
#include "platform/rtl/Exceptions.h"
#include "platform/sys/Planning_dm.h"
#include "platform/sys/Sys_dm.h"
#include "platform/xml/Xmlutils.h"
#include "support/OpenerModule.h"
#include "support/ScriptedServer.h"
#include "support/ScriptedUser.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;

// A block with every value given: group 283, source 2, unit 3, kind 4,
// 1 March 2024 as a month, values for all budgets.
std::string Block(const std::string& Name, const std::string& BlockName) {
    // Tests compare the form's whole output with this text, so the attributes must stand in the
    // order in which the form writes them. BlockName goes in unescaped; a name with a quote or an
    // ampersand would break the XML.
    return "<" + Name +
           R"( ZC_SRCREFKIND_ID="283" PLANINREFSRC_ID="2" UNIT_ID="3" SRC_DATE="2024-03-01")"
           R"( DATE_KIND="1" BLOCK_NAME=")" +
           BlockName + R"(" FORM_TERRITORY="1" PLANINREFKIND_ID="4"/>)";
}

// Builds the path by which a real opener reaches the dialog: the method classes are registered,
// their factories go into the COM server, the kernel creates objects through it, and the dialog
// becomes a child of the opener module. The tests then talk to the dialog through its IReference,
// with Select to hand parameters in and Get_FieldValues to read them back, and look into the form
// itself for the state of its controls.
class Method1DialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        SysDM().Reset();
        // The dialog's default date comes from the working date, so it is fixed here; the year
        // 2024 in the expected XML depends on it.
        SysDM().SetWorkDate(EncodeDate(2024, 5, 17));
        // The store of methods leads from ID 241 to the class name that the getinfo request below
        // is answered for.
        PlanningDM().ndsPlCalcMethod->PutXMLData(Xmlutils::LoadFromXML(
            "<L>"
            R"(<R ID="241" CAPTION="Метод" JAVACLASS_NAME="test.zcmethod1.Population")"
            R"( CLIENTOBJECT_NAME="ZCMethod1Reference"/>)"
            "</L>"));
        // The window caption uses the CAPTION of this reply and not the one in the store, which is
        // why the two differ.
        Server.On()
            .Name("PLCALCMETHODACTORPROCESSOR")
            .Action("getinfo")
            .Attr("JAVACLASS_NAME", "test.zcmethod1.Population")
            .Reply(R"(<ROOT><CALCMETHOD_INFO CALCMETHODTYPE="ZC_METHOD1")"
                   R"( CAPTION="Распределение пропорционально численности")"
                   R"( ALLOW_MANUAL_ROW_OPERATIONS="0"/></ROOT>)");
        // The registry must be filled before CreateFactories, which passes its classes on to the
        // COM server. Without them the kernel could not make ZCMethod1Reference.
        ZCMethod1_Object::RegisterMethod1Classes(Registry);
        Registry.CreateFactories(Com);
        // The opener gets a pointer to Events and writes its notifications there, so the vector
        // has to outlive it.
        Kernel.RegisterClass("OPENER", [this] {
            return ComPtr<IClientObject>(MakeComObject<TestOpener::TOpenerModule>(&Events));
        });
        Opener = Kernel.CreateTopLevelObject("OPENER", "");
    }

    // The child goes before its opener, then the kernel's objects and those waiting to be
    // released. The shared data modules are emptied last, when the forms no longer need them.
    void TearDown() override {
        Dialog = nullptr;
        Opener = nullptr;
        Kernel.Clear();
        Clientobject::ProcessReleased();
        PlanningDM().ClearStores();
        SysDM().Reset();
    }

    // The dialog as the host makes it: the opener's parameter text and the
    // method's own ("METHOD").
    TfrmZCMethod1& Open(const std::string& Params) {
        Dialog =
            Kernel.CreateChildObject("ZCMethod1Reference", Opener.Get(), "CALCMETHOD_REF", Params);
        // The form belongs to the object held in Dialog. The reference returned is not to be used
        // once that object has been let go.
        return *TestOpener::FormOf<TfrmZCMethod1>(Dialog.Get());
    }

    // Gives the same four IDs as Block. The date is left out, so a test that compares the whole
    // XML has to set the month as well.
    static void Fill(TfrZCMethod1* Frame) {
        Frame->edtZCSrcRefKind->SetValue(Variant("283"));
        Frame->edtPlanInRefSrc->SetValue(Variant("2"));
        Frame->edtUnit->SetValue(Variant("3"));
        Frame->edtPlanInRefKind->SetValue(Variant("4"));
    }

    // Reading the field makes the form check its blocks and build the XML anew, so the call throws
    // when an enabled block lacks a value.
    std::string Params() { return VarToStr(Dialog->Get_FieldValues("PARAMS_XML")); }

    ScriptedServer Server;
    ScriptedUser User;
    ZelcorClasses::TClassRegistry Registry;
    TComServer Com;
    // The kernel keeps the address of Com, so Com is declared before it and destroyed after it.
    // Events likewise stands before Opener.
    TKernel Kernel{&Com};
    std::vector<std::string> Events;
    ComPtr<IClientObject> Opener;
    ComPtr<IReference> Dialog;
};

TEST_F(Method1DialogTest, TheMethodNumberDecidesTheBlocks) {
    struct Case {
        const char* name;
        const char* method;
        std::string params;
    };
    // The expected texts differ only by BLOCK3, which the method number adds.
    const Case cases[] = {
        {"method 1: two blocks", "1",
         R"(<PARAMS_XML ID="">)" + Block("BLOCK1", "Численность") + Block("BLOCK2", "Норматив") +
             "</PARAMS_XML>"},
        {"method 2: three blocks", "2",
         R"(<PARAMS_XML ID="">)" + Block("BLOCK1", "Численность") + Block("BLOCK2", "Норматив") +
             Block("BLOCK3", "Дополнительный показатель") + "</PARAMS_XML>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TfrmZCMethod1& F = Open(std::string("PL_CALCMETHOD_ID=241,METHOD=") + c.method);
        EXPECT_EQ(F.Caption(),
                  "Параметры метода расчета \"Распределение пропорционально численности\"");
        EXPECT_EQ(F.PlCalcMethodId(), 241);
        // All three blocks are filled, the locked one too. For method 1 the missing BLOCK3
        // therefore comes from the lock and not from empty values.
        for (TfrZCMethod1* Frame : {F.fr1, F.fr2, F.fr3}) {
            Fill(Frame);
            // The default kind is the month, the default date the working date's month.
            Frame->frDateKind->cmbMonth->SetItemIndex(2);
            // The month list counts from 0, so index 2 is March. CalcDate turns it into a date,
            // which gives the 2024-03-01 of Block.
            Frame->frDateKind->CalcDate();
        }
        EXPECT_EQ(F.fr3->LockControls(), std::string(c.method) == "1");
        EXPECT_EQ(Params(), c.params);
        Dialog = nullptr;
        // The opener's entry for the child is a second reference besides Dialog. Both have to go
        // before a dialog of the same name is made again.
        Opener->Set_Children("CALCMETHOD_REF", nullptr);
        Clientobject::ProcessReleased();
    }
}

TEST_F(Method1DialogTest, StoredParametersEnableTheirBlocksWhateverTheMethod) {
    TfrmZCMethod1& F = Open("PL_CALCMETHOD_ID=241,METHOD=1");
    // By its number the method would enable blocks 1 and 2; the stored text names 1 and 3. The
    // element between them is no block and has to be passed over.
    const std::string Stored = R"(<PARAMS_XML ID="">)" + Block("BLOCK1", "Чужое имя") + "<OTHER/>" +
                               Block("BLOCK3", "") + "</PARAMS_XML>";
    ASSERT_TRUE(Dialog->Select("PARAMS_XML", Variant(Stored)));
    EXPECT_FALSE(F.fr1->LockControls());
    EXPECT_TRUE(F.fr2->LockControls());
    EXPECT_FALSE(F.fr3->LockControls());
    // A locked block is disabled as a whole, and its controls are read-only besides.
    EXPECT_FALSE(F.fr2->Enabled());
    EXPECT_TRUE(F.fr2->edtUnit->ReadOnly());
    EXPECT_EQ(F.fr1->BlockName(), "Численность") << "names come from the group boxes";
    // Neither the foreign name of block 1 nor the empty one of block 3 comes back, and the unknown
    // element is gone.
    EXPECT_EQ(Params(), R"(<PARAMS_XML ID="">)" + Block("BLOCK1", "Численность") +
                            Block("BLOCK3", "Дополнительный показатель") + "</PARAMS_XML>");
}

TEST_F(Method1DialogTest, TheOpenerReadsBackWhatItStoredAfterAConfirmation) {
    Open("PL_CALCMETHOD_ID=241,METHOD=2");
    // Method 2 would allow three blocks. Only two are stored, so the round trip must not add the
    // third.
    const std::string Stored = R"(<PARAMS_XML ID="">)" + Block("BLOCK1", "Численность") +
                               Block("BLOCK2", "Норматив") + "</PARAMS_XML>";
    ASSERT_TRUE(Dialog->Select("PARAMS_XML", Variant(Stored)));
    User.AnswerModal("TfrmZCMethod1", [](TCustomForm& Form) {
        // Runs the form's own OK action and returns the result that the action left, so a refusal
        // by the form would not pass as a confirmation.
        dynamic_cast<TfrmZCMethod1&>(Form).OKAction->Execute();
        return static_cast<int>(Form.ModalResult());
    });
    Dialog->Show();
    // The opener hears of the confirmation once, under the name by which it made the child.
    EXPECT_THAT(Events, ElementsAre("0 CALCMETHOD_REF ID="));
    EXPECT_EQ(Params(), Stored);
}

TEST_F(Method1DialogTest, MissingStoredValuesTakeTheirDefaults) {
    TfrmZCMethod1& F = Open("PL_CALCMETHOD_ID=241,METHOD=2");
    // BLOCK1 leaves out the kind of date and the territory, BLOCK2 has text in them that is no
    // number. Both have to end in the same defaults.
    ASSERT_TRUE(Dialog->Select(
        "PARAMS_XML",
        Variant(R"(<PARAMS_XML><BLOCK1 ZC_SRCREFKIND_ID="283" PLANINREFSRC_ID="2" UNIT_ID="3")"
                R"( SRC_DATE="2024-03-15" PLANINREFKIND_ID="4"/>)"
                R"(<BLOCK2 ZC_SRCREFKIND_ID="283" PLANINREFSRC_ID="2" UNIT_ID="3")"
                R"( DATE_KIND="x" FORM_TERRITORY="y" PLANINREFKIND_ID="4"/></PARAMS_XML>)")));
    // Index 0 differs from a fresh dialog, where the month is preset; this default applies to
    // stored parameters only.
    EXPECT_EQ(F.fr1->frDateKind->grpDateKind->ItemIndex(), 0) << "the year";
    EXPECT_EQ(F.fr1->rgBudgets->ItemIndex(), 1) << "all budgets";
    // The 15th stays as stored, although the kind of date is the year: loading does not move it to
    // the start of a period.
    EXPECT_EQ(F.fr1->cdsDataSetSRC_DATE->AsDateTime(), EncodeDate(2024, 3, 15));
    EXPECT_EQ(F.fr2->frDateKind->grpDateKind->ItemIndex(), 0);
    EXPECT_EQ(F.fr2->rgBudgets->ItemIndex(), 1);
    EXPECT_TRUE(F.fr2->cdsDataSetSRC_DATE->IsNull()) << "no stored date is no date";
    // Block 1 is complete, so the check gets as far as block 2 and stops at its missing date.
    EXPECT_EQ(ErrorText([this] { Params(); }), "Множитель: \"Норматив\"\rЗаполните поле: \"Дата\"");
}

TEST_F(Method1DialogTest, ABlockNamesItsFirstEmptyValue) {
    struct Case {
        const char* name;
        std::string attribute; // left empty
        std::string caption;
    };
    const Case cases[] = {
        {"indicator group", "ZC_SRCREFKIND_ID", "Группа показателей"},
        {"source", "PLANINREFSRC_ID", "Источник"},
        {"unit", "UNIT_ID", "Единица измерения"},
        {"date", "SRC_DATE", "Дата"},
        {"kind of reference data", "PLANINREFKIND_ID", "Тип справочных данных"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TfrmZCMethod1& F = Open("PL_CALCMETHOD_ID=241,METHOD=2");
        const XmlElement Stored =
            Xmlutils::LoadFromXML("<PARAMS_XML>" + Block("BLOCK1", "") + "</PARAMS_XML>");
        // XmlElement is a handle to a node, so the attribute set through the child shows up in
        // Stored.Xml() below, even though Stored is const.
        Stored.FirstChildElement().SetAttribute(c.attribute, "");
        ASSERT_TRUE(Dialog->Select("PARAMS_XML", Variant(Stored.Xml())));
        EXPECT_EQ(ErrorText([this] { Params(); }),
                  "Множитель: \"Численность\"\rЗаполните поле: \"" + c.caption + "\"");
        // Without a name the block names only the field.
        F.fr1->SetBlockName("  ");
        // The frame is called directly, past the form, so that the element it was given can be
        // looked at after the exception.
        const XmlElement Element = Xmlutils::CreateDocumentWithRoot("BLOCK1");
        EXPECT_EQ(ErrorText([&] { F.fr1->GetParamsXML(Element); }),
                  "Заполните поле: \"" + c.caption + "\"");
        // Where another value is the empty one, the indicator group is filled and could have been
        // written. Its absence shows that all values are checked before the first is stored.
        EXPECT_FALSE(Element.HasAttribute("ZC_SRCREFKIND_ID")) << "nothing is written";
        // With an empty handle the frame does nothing: the value is still missing, yet no
        // exception comes.
        F.fr1->GetParamsXML(XmlElement());
        Dialog = nullptr;
        Opener->Set_Children("CALCMETHOD_REF", nullptr);
        Clientobject::ProcessReleased();
    }
}

TEST_F(Method1DialogTest, TheFocusGoesToTheEmptyControl) {
    TfrmZCMethod1& F = Open("PL_CALCMETHOD_ID=241,METHOD=1");
    // A control can take the focus only in a visible form, so the form is shown before the check
    // runs.
    F.Show();
    Fill(F.fr1);
    // Block 2 is empty as well, but block 1 is checked first and so gets the focus.
    F.fr1->edtUnit->Clear();
    EXPECT_THROW(Params(), Exception);
    EXPECT_TRUE(F.fr1->edtUnit->Focused());
    F.Close();
}

TEST_F(Method1DialogTest, AMethodWithoutItsNumberIsRefused) {
    // The refusal comes while the object is being created, so Open throws and no dialog is left to
    // look at.
    EXPECT_EQ(ErrorText([this] { Open("PL_CALCMETHOD_ID=241"); }),
              "У клиентского объекта выбранного метода расчета не указан параметр \"METHOD\"");
}

TEST_F(Method1DialogTest, AnUnknownMethodStillOpens) {
    TfrmZCMethod1& F = Open("PL_CALCMETHOD_ID=999,METHOD=1");
    EXPECT_EQ(F.Caption(), "[Не удалось определить метод расчета]");
    // The unknown ID is kept as given; only the caption tells that the method was not found.
    EXPECT_EQ(F.PlCalcMethodId(), 999);
    Dialog = nullptr;
    Opener->Set_Children("CALCMETHOD_REF", nullptr);
    Clientobject::ProcessReleased();
    // Without an ID in the parameters the form reports -1 and opens all the same.
    EXPECT_EQ(Open("METHOD=1").PlCalcMethodId(), -1);
}

TEST_F(Method1DialogTest, TheBaseAnswersOnlyForItsExchangeField) {
    // The opener tries to rename the exchange field through its parameters. The form keeps its own
    // name for it, as the next line shows.
    TfrmZCMethod1& F = Open("PL_CALCMETHOD_ID=241,METHOD=1,PARAMS_XML=OTHER");
    EXPECT_EQ(F.ParamsXml(), "PARAMS_XML");
    Fill(F.fr1);
    // The name alone decides: the text is well-formed and names a block, but the field is not the
    // form's.
    EXPECT_FALSE(Dialog->Select("OTHER", Variant(R"(<OTHER><BLOCK2/></OTHER>)")));
    // Empty text is turned down with false, while the broken XML two checks further on throws.
    EXPECT_FALSE(Dialog->Select("PARAMS_XML", Variant("")));
    // Block 2 is open by the method number. Had one of the refused texts been taken, the blocks
    // would follow that text.
    EXPECT_FALSE(F.fr2->LockControls()) << "nothing taken";
    EXPECT_THROW(Dialog->Select("PARAMS_XML", Variant("<PARAMS_XML>")), Exception);
    // Reading a field that is not the exchange field gives an empty text and no exception.
    EXPECT_EQ(VarToStr(Dialog->Get_FieldValues("OTHER")), "");
    EXPECT_EQ(Dialog->Get_FieldNames(), "");

    F.SetRefReadOnly(true);
    // The read-only flag of the reference is turned into the mode of the form, and clearing it
    // leads back to editing.
    EXPECT_EQ(F.GetCurMode(), cmView);
    F.SetRefReadOnly(false);
    EXPECT_EQ(F.GetCurMode(), cmEdit);
    F.SetRefMultiSelect(true);
    EXPECT_TRUE(F.RefMultiSelect());
}

} // namespace
