// The indicator types: the list that views and edits them and creates or
// deletes none, and the editor of one type with its captions and record.

#include "Indicators/ZCParamValTypeDocument_Form.h"
#include "Indicators/ZCParamValTypeList_Form.h"

#include "IndicatorsTestKit.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using namespace IndicatorsTestKit;
using ::testing::ElementsAre;

// Holds the type editor opened last in Doc. The list tests work on the module or picker instead
// and leave Doc empty, so DocForm may be called only after OpenDocument.
class ParamValTypeTest : public IndicatorsTest {
protected:
    // Runs the action's update first, because the enabled state is worked out there; reading
    // Enabled alone would give whatever an earlier update had left.
    static bool Enabled(TAction* Action) {
        Action->Update();
        return Action->Enabled();
    }
    // Params selects the mode: empty text edits, "DocAction=View" views and "DocAction=Insert"
    // creates. The new document replaces the one in Doc, so a form reference taken earlier must
    // not be used afterwards.
    ComPtr<IDocument> OpenDocument(const std::string& Params = "") {
        Doc = Kernel.CreateObject("ZC_PARAMVALTYPE", nullptr, "", Params);
        return Doc;
    }
    // Looks the form up from Doc on each call, so it follows the document when a test opens a
    // second one.
    TfrmZCParamValTypeDocument& DocForm() {
        return *FormOf<TfrmZCParamValTypeDocument>(Doc.As<IClientObject>().Get());
    }

    ComPtr<IDocument> Doc;
};

TEST_F(ParamValTypeTest, ListShowsTheTypesOfThePlanningStore) {
    ShowModule("ZC_PARAMVALTYPE");
    TfrmParamValTypeList& F = *FormOf<TfrmParamValTypeList>(Module.Get());
    EXPECT_EQ(F.Caption(), "Типы справочников показателей");
    EXPECT_EQ(F.DataStore(), PlanningDM().ndsZCParamValType);
    EXPECT_EQ(F.EditorName(), "ZC_PARAMVALTYPE");
    EXPECT_FALSE(F.IsReference());
    std::vector<std::string> Columns;
    for (TColumnEh* C : F.Grid->VisibleColumns())
        Columns.push_back(C->FieldName() + ":" + C->Title()->Caption() + ":" +
                          std::to_string(C->Field()->DisplayWidth()));
    // Each entry joins field, title and display width, so one comparison also fixes the order of
    // the columns.
    EXPECT_THAT(Columns, ElementsAre("CAPTION:Название:40", "DESCRIPTION:Описание:40"));
    EXPECT_EQ(F.cds->RecordCount(), 2);
}

TEST_F(ParamValTypeTest, ListOffersNoWayToCreateOrDeleteAType) {
    // Both ways of opening the list are tried, since only the picker reports itself as a
    // reference.
    for (const bool Picker : {false, true}) {
        SCOPED_TRACE(Picker ? "picker" : "module");
        ComPtr<IClientObject> Obj = Picker ? MakePicker("ZC_PARAMVALTYPE", "types").As<IClientObject>()
                                           : ShowModule("ZC_PARAMVALTYPE");
        Obj->Show();
        TfrmParamValTypeList& F = *FormOf<TfrmParamValTypeList>(Obj.Get());
        EXPECT_EQ(F.IsReference(), Picker);
        for (TAction* Action : {F.NewAction, F.NewCopyAction, F.DeleteAction}) {
            SCOPED_TRACE(Action->Name());
            EXPECT_FALSE(Action->Visible());
            EXPECT_FALSE(Enabled(Action));
        }
        EXPECT_TRUE(Enabled(F.EditAction));
        // Executing the actions directly shows that hiding them is not the only barrier: no
        // request leaves and no message appears.
        F.NewAction->Execute();
        F.DeleteAction->Execute();
        EXPECT_EQ(Server.RequestCount(), 0u);
        EXPECT_TRUE(User.Shown().empty());
    }
}

TEST_F(ParamValTypeTest, EditorCaptionsNameTheType) {
    Server.On().Name("REFERENCE").RefName("ZC_PARAMVALTYPE").Action("read").Reply(
        R"(<ZC_PARAMVALTYPE ID="2" VERSION="4" CAPTION="Индекс налогового потенциала" DESCRIPTION="ИНП"/>)");
    struct Case {
        const char* Name;
        std::string Params;
        bool Load;
        std::string Caption;
        bool ReadOnly;
    };
    const Case Cases[] = {
        {"editing", "", true, "Редактирование показателя \"Индекс налогового потенциала\"", false},
        {"viewing", "DocAction=View", true, "Просмотр показателя \"Индекс налогового потенциала\"", true},
        {"new", "DocAction=Insert", false, "Новый показатель", false},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        OpenDocument(C.Params);
        // An existing type is read from the server under ID 2, while a new one starts from empty
        // XML and needs no reply.
        if (C.Load)
            Doc->Load(2);
        else
            Doc->SetXMLData("");
        Doc->Show();
        EXPECT_EQ(DocForm().Caption(), C.Caption);
        EXPECT_EQ(DocForm().edtCaption->ReadOnly(), C.ReadOnly);
        EXPECT_EQ(DocForm().lblCaption->Caption(), "Наименование");
        // Equal limits mean that the height of the form is fixed, whatever the value is.
        EXPECT_EQ(DocForm().Constraints()->MinHeight(), DocForm().Constraints()->MaxHeight());
        DocForm().Close();
    }
}

TEST_F(ParamValTypeTest, ExistingTypeIsSavedUnderItsIdentifierANewOneWithout) {
    Server.On().Name("REFERENCE").RefName("ZC_PARAMVALTYPE").Action("read").Reply(
        R"(<ZC_PARAMVALTYPE ID="2" VERSION="4" CAPTION="Индекс налогового потенциала" DESCRIPTION="ИНП"/>)");
    Server.On().Name("REFERENCE").RefName("ZC_PARAMVALTYPE").Action("perform").Reply(
        R"(<ZC_PARAMVALTYPE ID="2" VERSION="5"/>)");
    OpenDocument();
    Doc->Load(2);
    Doc->Show();
    ASSERT_TRUE(DocForm().edtDescription->TypeByUser("ИНП и НП"));
    DocForm().edtDescription->DoExit();
    // Drops the read made by Load, so that the comparison below sees the save alone.
    Server.Clear();
    ASSERT_TRUE(ScriptedUser::Press(*DocForm().btnOK));
    // The untouched caption travels with the changed description, and the VERSION that was read is
    // not sent back.
    Server.ExpectRequests({R"(<REFERENCE ref_name="ZC_PARAMVALTYPE" action="perform">)"
                           R"(<ZC_PARAMVALTYPE CAPTION="Индекс налогового потенциала" DESCRIPTION="ИНП и НП" ID="2"/>)"
                           R"(</REFERENCE>)"});

    OpenDocument("DocAction=Insert");
    Doc->SetXMLData("");
    Doc->Show();
    ASSERT_TRUE(DocForm().edtCaption->TypeByUser("Прочие показатели"));
    DocForm().edtCaption->DoExit();
    Server.Clear();
    ASSERT_TRUE(ScriptedUser::Press(*DocForm().btnOK));
    // With no ID in the record the server is asked for a new type; the description left blank is
    // still sent, as an empty attribute.
    Server.ExpectRequests({R"(<REFERENCE ref_name="ZC_PARAMVALTYPE" action="perform">)"
                           R"(<ZC_PARAMVALTYPE CAPTION="Прочие показатели" DESCRIPTION=""/></REFERENCE>)"});
}

TEST_F(ParamValTypeTest, TypeWithoutANameIsNotSaved) {
    OpenDocument("DocAction=Insert");
    Doc->SetXMLData("");
    Doc->Show();
    // The press reports failure, the message quotes the label of the edit, and the form stays open
    // for the user to fill in the name.
    EXPECT_FALSE(ScriptedUser::Press(*DocForm().btnOK));
    EXPECT_EQ(Server.RequestCount(), 0u);
    EXPECT_THAT(User.ShownTexts(), ElementsAre("Поле \"Наименование\" должно быть заполнено"));
    EXPECT_TRUE(DocForm().Visible());
}

} // namespace
