// The column list of a calculation book (the class that edits a column, the
// marks for deletion, the edits through "MODIFIEDREF" and the three result
// fields) and the template record document.

#include "Spreadsheet/ZCExcelRefReferenceList_Form.h"
#include "Spreadsheet/ZCExcelTemplateDocument_Form.h"

#include "AddRefTestKit.h"
#include "Spreadsheet/ZCInvProjExcelAddRef_Form.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace AddRefTestKit;
using ::testing::ElementsAre;

// The stored reference name is not enough to choose the dialog: ZC_ASS_XL_REF splits by
// DOCUMENTCLASS_ID 8 or 9, and ZC_SUBFINDOC_XL_REF by PARAM_ID 121 or 122. PARAMVAL_XL_REF stays
// the same with either number present, and a negative PARAM_ID is a valid one.
TEST(ColumnRefName, DecidesTheDialogOfAColumn) {
    struct Case {
        const char* Params;
        const char* Class;
    };
    const Case Cases[] = {
        {"CAPTION=a,DOCUMENTCLASS_ID=8,REFNAME=ZC_ASS_XL_REF", "ZC_ASSREQ_XL_REF"},
        {"CAPTION=a,DOCUMENTCLASS_ID=9,REFNAME=ZC_ASS_XL_REF", "ZC_ASSREF_XL_REF"},
        {"DOCUMENTCLASS_ID=3,PARAM_ID=121,REFNAME=PARAMVAL_XL_REF", "PARAMVAL_XL_REF"},
        {"PARAM_ID=121,REFNAME=ZC_SUBFINDOC_XL_REF", "ZC_SUBVENTION_XL_REF"},
        {"PARAM_ID=122,REFNAME=ZC_SUBFINDOC_XL_REF", "ZC_SUBSIDY_XL_REF"},
        {"PARAM_ID=5,REFNAME=PARAMVAL_XL_REF", "PARAMVAL_XL_REF"},
        {"PARAM_ID=-3,REFNAME=PARAMVAL_XL_REF", "PARAMVAL_XL_REF"},
        {"CAPTION=a,GROUPKIF=1,REFNAME=PLANINDOCUMENT", "PLANINDOC_XL_REF"},
        {"REFNAME=PLANINREF", "PLANINREF_XL_REF"},
        {"CAPTION=a,REFNAME=ZC_INVPROJ_XL_REF", "ZC_INVPROJ_XL_REF"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Params);
        EXPECT_EQ(TfrmZCExcelRefReferenceList::ColumnRefName(C.Params), C.Class);
    }
    // Both numbers must be whole. "x" and "1.5" raise a conversion error even though the reference
    // name here has no use for them, so a damaged column is not given a wrong dialog.
    EXPECT_THROW(TfrmZCExcelRefReferenceList::ColumnRefName("DOCUMENTCLASS_ID=x,REFNAME=A"),
                 EConvertError);
    EXPECT_THROW(TfrmZCExcelRefReferenceList::ColumnRefName("PARAM_ID=1.5,REFNAME=A"), EConvertError);
}

// The address in the last brackets is what ties a list entry to its column, so it must survive a
// new name. "Доходы (тыс. руб.) (F:F)" keeps "(F:F)" and loses the unit in the earlier brackets.
// With no address, the old text is appended whole: "НалогиСумма".
TEST(RenamedCaption, KeepsTheColumnAddress) {
    struct Case {
        const char* New;
        const char* Old;
        const char* Result;
    };
    const Case Cases[] = {
        {"Налоги", "Доходы (тыс. руб.) (F:F)", "Налоги (F:F)"},
        {"Налоги", "Сумма (C:C)", "Налоги (C:C)"},
        {"Налоги", "Сумма", "НалогиСумма"},
        {"Налоги", "Очень длинный заголовок колонки (AA:AA)", "Налоги (AA:AA)"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Old);
        EXPECT_EQ(ZCExcelRefReferenceList_Form::RenamedCaption(C.New, C.Old), C.Result);
    }
}

// Opens the list as a child object of an opener and scripts the dialog that edits a column. The
// tests then compare the rows on screen with the fields DELETED, MODIFIED and ID_MODIFIED, which
// carry the user's changes back.
class ColumnListTest : public ::testing::Test {
protected:
    // Record 9 is called "Вместимость" while the column that uses it is captioned "Места", so an
    // edit that takes the name from the record can be told from one that keeps the old caption.
    void SetUp() override { S.Records.Set("PL_OBJPROP", {"7|Доходы", "9|Вместимость"}); }

    // Five columns: three of investment projects, two of indicator values.
    TfrmZCExcelRefReferenceList& OpenList(bool Empty = false) {
        std::string Rows;
        if (!Empty) {
            XmlElement Refs = Xmlutils::CreateDocumentWithRoot("REFS");
            const char* Columns[][2] = {
                {"CAPTION=Доходы,PL_OBJPROP_ID=7,REFNAME=ZC_INVPROJ_XL_REF", "Доходы (тыс. руб.) (F:F)"},
                {"CAPTION=Места,PL_OBJPROP_ID=9,REFNAME=ZC_INVPROJ_XL_REF", "Места (G:G)"},
                {"CAPTION=Итог,PL_OBJPROP_ID=7,REFNAME=ZC_INVPROJ_XL_REF", "Итог (H:H)"},
                {"CAPTION=ИНП,PARAM_ID=-2,REFNAME=PARAMVAL_XL_REF", "ИНП (I:I)"},
                {"CAPTION=НП,PARAM_ID=-3,REFNAME=PARAMVAL_XL_REF", "НП (J:J)"},
            };
            for (const auto& Column : Columns) {
                XmlElement Ref = Refs.AppendElement("REF");
                // ID holds the column's whole parameter text, not a number. It identifies the
                // column in the result fields and is also what the edit dialog is filled from;
                // CAPTION is the text on screen with the address.
                Ref.SetAttribute("ID", Column[0]);
                Ref.SetAttribute("CAPTION", Column[1]);
            }
            Rows = Refs.Xml();
        }
        TStringList Params;
        Params.Add("CAPTION=Справочные колонки");
        Params.Add("MULTISELECT=1");
        Params.Add("ROWS=" + Rows);
        // The rows are XML with commas and quotes of their own, so the parameters go through
        // CommaText, which quotes such an entry. List keeps the object behind the returned form.
        List = S.Kernel.CreateChildObject("ZCEXCELREFREFERENCE", S.Opener.Get(), "DelRef",
                                          Params.CommaText());
        return *FormOf<TfrmZCExcelRefReferenceList>(List.Get());
    }
    // Walks the data set from the start and puts it back on the first record. A position chosen
    // before the call is lost, so GoTo has to come after it.
    static std::vector<std::string> Shown(TfrmZCExcelRefReferenceList& Form) {
        std::vector<std::string> Result;
        for (Form.cds->First(); !Form.cds->Eof(); Form.cds->Next())
            Result.push_back(Form.cdsCAPTION->AsString());
        Form.cds->First();
        return Result;
    }
    // RecNo counts from 1 in the order shown on screen, without the rows already marked as
    // deleted.
    static void GoTo(TfrmZCExcelRefReferenceList& Form, int RecNo) {
        Form.cds->First();
        for (int I = 1; I < RecNo; ++I)
            Form.cds->Next();
    }
    // The user changes the column's property in its dialog and confirms it;
    // Meanwhile runs while the dialog is open.
    void AnswerEdit(const std::string& Property, std::function<void()> Meanwhile = nullptr) {
        S.User.AnswerModal("TZCInvProjExcelAddRefForm", [this, Property, Meanwhile](TCustomForm& F) {
            auto& Dialog = dynamic_cast<TZCInvProjExcelAddRefForm&>(F);
            // The parameters are noted before the choice is made, so DialogParams shows what the
            // dialog was opened with and not what the user turned it into.
            DialogParams.push_back(Dialog.ParamText());
            S.Choose(Dialog.edtPLObjProp, Property);
            if (Meanwhile)
                Meanwhile();
            ScriptedUser::Press(*Dialog.btnOK);
            return Dialog.ModalResult();
        });
    }
    static std::string Field(TfrmZCExcelRefReferenceList& Form, const std::string& Name) {
        return VarToStr(Form.GetFieldValues(Name));
    }

    // The session is declared before List, so the list object is released while the session it
    // came from still exists.
    TAddRefSession S;
    ComPtr<IReference> List;
    std::vector<std::string> DialogParams;
};

TEST_F(ColumnListTest, ListsTheColumnsOfTheBook) {
    TfrmZCExcelRefReferenceList& Form = OpenList();
    EXPECT_EQ(Form.Caption(), "Справочные колонки");
    // In the order of the columns' texts, the list's index.
    EXPECT_THAT(Shown(Form), ElementsAre("Доходы (тыс. руб.) (F:F)", "ИНП (I:I)", "Итог (H:H)",
                                         "Места (G:G)", "НП (J:J)"));
    EXPECT_FALSE(Form.NewAction->Visible());
    EXPECT_FALSE(Form.RefreshAction->Visible());
    // The update handler is called directly, since nothing else refreshes the action in a test.
    Form.SelectActionUpdate(nullptr);
    EXPECT_TRUE(Form.SelectAction->Enabled());
    // An untouched list answers null and not an empty text, which lets the opener tell that there
    // is nothing to do.
    EXPECT_TRUE(VarIsNull(Form.GetFieldValues("DELETED")));
    EXPECT_TRUE(VarIsNull(Form.GetFieldValues("ID")));
}

// With no rows and no deletions there is nothing to hand back, so the choice is disabled.
// EveryColumnMarkedStillAllowsTheChoice covers an empty screen that does have something to return.
TEST_F(ColumnListTest, EmptyRowsGiveAnEmptyList) {
    TfrmZCExcelRefReferenceList& Form = OpenList(true);
    EXPECT_TRUE(Shown(Form).empty());
    Form.SelectActionUpdate(nullptr);
    EXPECT_FALSE(Form.SelectAction->Enabled());
}

// Rows 2 and 4 are "ИНП" and "Места". They vanish from the screen, and DELETED returns their
// parameter texts, each in quotes because of its commas. "Места" comes first there, as it did in
// the loaded rows, not as on screen.
TEST_F(ColumnListTest, MarkedColumnsAreHiddenAndReturned) {
    TfrmZCExcelRefReferenceList& Form = OpenList();
    GoTo(Form, 2);
    Form.Grid->SelectedRows().SetCurrentRowSelected(true);
    GoTo(Form, 4);
    Form.Grid->SelectedRows().SetCurrentRowSelected(true);
    Form.DeleteActionExecute(nullptr);
    EXPECT_THAT(Shown(Form), ElementsAre("Доходы (тыс. руб.) (F:F)", "Итог (H:H)", "НП (J:J)"));
    EXPECT_EQ(Field(Form, "DELETED"),
              "\"CAPTION=Места,PL_OBJPROP_ID=9,REFNAME=ZC_INVPROJ_XL_REF\","
              "\"CAPTION=ИНП,PARAM_ID=-2,REFNAME=PARAMVAL_XL_REF\"");
    EXPECT_TRUE(VarIsNull(Form.GetFieldValues("MODIFIED")));
    EXPECT_TRUE(VarIsNull(Form.GetFieldValues("ID_MODIFIED")));
    // Without marks the current column goes.
    GoTo(Form, 1);
    Form.DeleteActionExecute(nullptr);
    EXPECT_THAT(Shown(Form), ElementsAre("Итог (H:H)", "НП (J:J)"));
}

TEST_F(ColumnListTest, EveryColumnMarkedStillAllowsTheChoice) {
    TfrmZCExcelRefReferenceList& Form = OpenList();
    Form.Grid->SelectedRows().SelectAll();
    Form.DeleteActionExecute(nullptr);
    EXPECT_TRUE(Shown(Form).empty());
    Form.SelectActionUpdate(nullptr);
    // The screen is empty, but five deletions wait to be returned. Disabling the choice here would
    // leave the user no way to remove the last columns.
    EXPECT_TRUE(Form.SelectAction->Enabled());
    Form.SelectAction->Execute();
    // The opener is told with an empty ID, since no row is left to be the current one. The
    // deletions are then read through the interface, as the opener would do it.
    EXPECT_THAT(S.Events, ElementsAre("0 DelRef ID="));
    TStringList Deleted;
    Deleted.SetCommaText(VarToStr(List->Get_FieldValues("DELETED")));
    EXPECT_EQ(Deleted.Count(), 5);
}

// Follows one edit from the stored text to the result fields. The caption takes the record's name
// and keeps "(F:F)"; MODIFIED gives the original text to find the column by, and ID_MODIFIED the
// new text to put in its place.
TEST_F(ColumnListTest, EditedColumnIsReturnedWithItsNewText) {
    TfrmZCExcelRefReferenceList& Form = OpenList();
    AnswerEdit("9");
    GoTo(Form, 1);
    Form.EditActionExecute(nullptr);
    ASSERT_EQ(DialogParams.size(), 1u);
    TStringList Opened;
    Opened.SetCommaText(DialogParams[0]);
    // The column's comma text is turned into attributes of one REF element. ParamText is itself a
    // comma text, so it is unpacked before REFPARAMS is compared.
    EXPECT_EQ(Opened.Values("REFPARAMS"),
              "<REFS><REF CAPTION=\"Доходы\" PL_OBJPROP_ID=\"7\" REFNAME=\"ZC_INVPROJ_XL_REF\"/></REFS>");
    EXPECT_THAT(Shown(Form), ElementsAre("Вместимость (F:F)", "ИНП (I:I)", "Итог (H:H)",
                                         "Места (G:G)", "НП (J:J)"));
    EXPECT_EQ(Field(Form, "MODIFIED"), "\"CAPTION=Доходы,PL_OBJPROP_ID=7,REFNAME=ZC_INVPROJ_XL_REF\"");
    EXPECT_EQ(Field(Form, "ID_MODIFIED"),
              "\"CAPTION=Вместимость,PL_OBJPROP_ID=9,REFNAME=ZC_INVPROJ_XL_REF\"");
    EXPECT_TRUE(VarIsNull(Form.GetFieldValues("DELETED")));
}

// The column goes from property 9 to 7 and back to 9. The second dialog must open with 7, the
// state after the first edit, while MODIFIED must still name the text stored in the book, because
// the opener knows no other.
TEST_F(ColumnListTest, SecondEditStartsFromTheFirst) {
    TfrmZCExcelRefReferenceList& Form = OpenList();
    AnswerEdit("7");
    GoTo(Form, 4);
    Form.EditActionExecute(nullptr);
    // The dialog of the first edit went; the second opens afresh.
    List->Set_Children("MODIFIEDREF", nullptr);
    Clientobject::ProcessReleased();
    AnswerEdit("9");
    // Row 4 is the same column again: the edited row keeps its place though its caption changed to
    // one that would sort higher.
    GoTo(Form, 4);
    Form.EditActionExecute(nullptr);
    ASSERT_EQ(DialogParams.size(), 2u);
    // The quotes are doubled because the XML is a quoted entry inside the dialog's comma text,
    // which is compared here without unpacking.
    EXPECT_THAT(DialogParams[1], ::testing::HasSubstr("CAPTION=\"\"Доходы\"\" PL_OBJPROP_ID=\"\"7\"\""));
    EXPECT_EQ(Field(Form, "MODIFIED"), "\"CAPTION=Места,PL_OBJPROP_ID=9,REFNAME=ZC_INVPROJ_XL_REF\"");
    EXPECT_EQ(Field(Form, "ID_MODIFIED"),
              "\"CAPTION=Вместимость,PL_OBJPROP_ID=9,REFNAME=ZC_INVPROJ_XL_REF\"");
    EXPECT_EQ(Shown(Form)[3], "Вместимость (G:G)");
}

TEST_F(ColumnListTest, EditLandsOnTheColumnItWasOpenedFor) {
    TfrmZCExcelRefReferenceList& Form = OpenList();
    // The current row moves to "Места" while the dialog is open. The result must go to "Доходы",
    // the row the edit began on, so the form cannot rely on the cursor when the dialog returns.
    AnswerEdit("9", [&Form] { GoTo(Form, 4); });
    GoTo(Form, 1);
    Form.EditActionExecute(nullptr);
    EXPECT_THAT(Shown(Form), ElementsAre("Вместимость (F:F)", "ИНП (I:I)", "Итог (H:H)",
                                         "Места (G:G)", "НП (J:J)"));
    EXPECT_EQ(Field(Form, "MODIFIED"), "\"CAPTION=Доходы,PL_OBJPROP_ID=7,REFNAME=ZC_INVPROJ_XL_REF\"");
}

// After a cancel no child may remain under "MODIFIEDREF", and the column must not count as
// modified.
TEST_F(ColumnListTest, CancelledEditReleasesTheDialog) {
    TfrmZCExcelRefReferenceList& Form = OpenList();
    S.User.AnswerModal("TZCInvProjExcelAddRefForm", [](TCustomForm&) { return int(mrCancel); });
    Form.EditActionExecute(nullptr);
    EXPECT_FALSE(List->Get_Children("MODIFIEDREF"));
    EXPECT_TRUE(VarIsNull(Form.GetFieldValues("MODIFIED")));
}

// ---- Template record ----

TEST(ExcelTemplateDocument, TakesTheRecordAndStoresNothing) {
    TAddRefSession S;
    S.Records.Set("SP_CATEGORY", {"2|Расчеты"});
    ComPtr<IDocument> Doc =
        S.Kernel.CreateObject("ZC_EXCELTEMPLATEDOC", S.Opener.Get(), "ZC_EXCELTEMPLATEDOC_DOC", "");
    auto* Form = FormOf<TfrmZCExcelTemplateDocument>(Doc.Get());
    ASSERT_NE(Form, nullptr);
    EXPECT_EQ(Form->Caption(), "Новые внешние данные");
    Doc->SetXMLData(R"(<SP_DOC_TEMPLATE SUBSYSTYPE="3" DESCRIPTION="Шаблон ФФП" ZC_FUND_ID="5"/>)");
    // SUBSYSTYPE from the record narrows the categories on offer. It serves as a filter here and
    // does not come back in the resulting XML.
    EXPECT_EQ(Form->edtCategory->ReferenceParams(), "SUBSYSTYPE=3,SUBSYSTYPENOTENABLE=0");
    EXPECT_TRUE(Form->edtZCFund->ReadOnly());
    EXPECT_FALSE(Form->edtZCFund->TabStop());
    // The record brings no category, so the check refuses it until one is chosen.
    EXPECT_EQ(TAddRefSession::CheckMessage(*Form), "Поле \"Категория\" должно быть заполнено");
    S.Choose(Form->edtCategory, "2");
    Form->OKAction->Execute();
    EXPECT_EQ(S.Server.RequestCount(), 0u);
    EXPECT_THAT(S.Events, ElementsAre("0 ZC_EXCELTEMPLATEDOC_DOC"));
    // The result has its own root name and gains CATEGORY_ID, while the description and the fund
    // pass through unchanged.
    EXPECT_EQ(Canonical(Doc->XMLData()),
              Canonical(R"(<ZC_EXCELTEMPLATEDOC CATEGORY_ID="2" DESCRIPTION="Шаблон ФФП" ZC_FUND_ID="5"/>)"));
}

} // namespace
