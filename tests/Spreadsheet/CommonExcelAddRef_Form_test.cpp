// The add-column dialog base: the column's parameter text and its quoting,
// the record loaded from a REFSID, the registry keys, the automatic caption
// against the user's own, the saved choices and a column reopened through
// REFPARAMS, and the dialog as its opener sees it.

#include "Spreadsheet/CommonExcelAddRef_Form.h"

#include "AddRefTestKit.h"
#include "Spreadsheet/ExcelAddRef_Object.h"
#include "Spreadsheet/ZelcorSpreadsheet.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using namespace AddRefTestKit;
using ::testing::ElementsAre;

// The inner text lists the record's attributes in their order and ends with REFNAME; a pair that
// holds a blank is quoted as a whole. RefSIDValue then turns that text into one entry: when it
// holds commas it is wrapped in quotes and the quotes inside are doubled, while the bare
// REFNAME=X_XL_REF passes unchanged.
TEST(ColumnParamsText, MakesTheInnerTextAndItsQuotedEntry) {
    struct Case {
        const char* Name;
        std::vector<std::pair<std::string, std::string>> Attributes;
        const char* RefName;
        const char* Inner;
        const char* Value;
    };
    const Case Cases[] = {
        {"commas make the entry quoted",
         {{"CAPTION", "Доходы"}, {"PL_OBJPROP_ID", "7"}},
         "ZC_INVPROJ_XL_REF",
         "CAPTION=Доходы,PL_OBJPROP_ID=7,REFNAME=ZC_INVPROJ_XL_REF",
         "\"CAPTION=Доходы,PL_OBJPROP_ID=7,REFNAME=ZC_INVPROJ_XL_REF\""},
        {"a blank quotes the pair, the entry doubles the quotes",
         {{"CAPTION", "Справочные данные"}},
         "PARAMVAL_XL_REF",
         "\"CAPTION=Справочные данные\",REFNAME=PARAMVAL_XL_REF",
         "\"\"\"CAPTION=Справочные данные\"\",REFNAME=PARAMVAL_XL_REF\""},
        {"an empty value leaves its name out",
         {{"CAPTION", "Итог"}, {"ZC_FUND_ID", ""}, {"ZC_VER_ID", "3"}},
         "ZC_SUBFINDOC_XL_REF",
         "CAPTION=Итог,ZC_VER_ID=3,REFNAME=ZC_SUBFINDOC_XL_REF",
         "\"CAPTION=Итог,ZC_VER_ID=3,REFNAME=ZC_SUBFINDOC_XL_REF\""},
        {"only REFNAME needs no quotes", {}, "X_XL_REF", "REFNAME=X_XL_REF", "REFNAME=X_XL_REF"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        XmlElement Record = Xmlutils::CreateDocumentWithRoot("TEMP");
        // The order of these calls fixes the order of the expected text. Empty values are set too,
        // so leaving ZC_FUND_ID out is the work of ColumnParamsText and not of this loop.
        for (const auto& [Name, Value] : C.Attributes)
            Record.SetAttribute(Name, Value);
        const std::string Inner = CommonExcelAddRef_Form::ColumnParamsText(Record, C.RefName);
        EXPECT_EQ(Inner, C.Inner);
        // Takes the text made above rather than C.Inner, so a wrong inner text fails both checks.
        EXPECT_EQ(CommonExcelAddRef_Form::RefSIDValue(Inner), C.Value);
    }
}

// An empty attribute is left out of the text but still holds its place in the record: GROUP_KVD,
// set empty first and filled only after UNIT_ID, comes out before UNIT_ID.
TEST(ColumnParamsText, AttributeReplacedLaterKeepsItsPlace) {
    XmlElement Record = Xmlutils::CreateDocumentWithRoot("TEMP");
    Record.SetAttribute("CAPTION", "А");
    Record.SetAttribute("GROUP_KVD", "");
    Record.SetAttribute("UNIT_ID", "2");
    Record.SetAttribute("GROUP_KVD", "1");
    EXPECT_EQ(CommonExcelAddRef_Form::ColumnParamsText(Record, "R"),
              "CAPTION=А,GROUP_KVD=1,UNIT_ID=2,REFNAME=R");
}

class CommonExcelAddRefTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each entry is an ID and a name split by a bar. Choosing "7" puts the ID into
        // PL_OBJPROP_ID and the name "Доходы" into the automatic caption.
        S.Records.Set("PL_OBJPROP", {"7|Доходы", "9|Вместимость"});
    }
    // Without Params the dialog opens for a new column. S.Dialog is the reference object through
    // which an opener sees the form returned here.
    TZCInvProjExcelAddRefForm& OpenInvProj(const std::string& Params = "") {
        return S.Open<TZCInvProjExcelAddRefForm>("ZC_INVPROJ_XL_REF", Params);
    }
    TAddRefSession S;
};

// One choice in the picker fills both the ID and the caption. REFSID gives the record as a quoted
// entry, whereas S.ColumnParams() in the later tests gives the same text without the outer quotes.
TEST_F(CommonExcelAddRefTest, RecordBecomesTheQuotedColumnText) {
    TZCInvProjExcelAddRefForm& Form = OpenInvProj();
    EXPECT_EQ(Form.Caption(), "Новая справочная колонка");
    S.Choose(Form.edtPLObjProp, "7");
    EXPECT_EQ(Form.cds_Doc_CAPTION->AsString(), "Доходы");
    EXPECT_EQ(VarToStr(S.Dialog->Get_FieldValues("REFSID")),
              "\"CAPTION=Доходы,PL_OBJPROP_ID=7,REFNAME=ZC_INVPROJ_XL_REF\"");
    EXPECT_EQ(S.Dialog->Get_FieldNames(), "REFSID");
    // Field names are matched with their case, and an unknown name gives an Empty variant instead
    // of raising.
    EXPECT_TRUE(VarIsEmpty(S.Dialog->Get_FieldValues("refsid")));
    EXPECT_TRUE(VarIsEmpty(S.Dialog->Get_FieldValues("ID")));
}

// Select by any field but REFSID is expected to return false and leave the record alone. The
// loaded caption "Налоги" is kept although ID 9 is named "Вместимость", which appears only as the
// picker's text.
TEST_F(CommonExcelAddRefTest, SelectLoadsAColumnTextAndIgnoresOtherFields) {
    TZCInvProjExcelAddRefForm& Form = OpenInvProj();
    EXPECT_FALSE(S.Dialog->Select("ID", Variant("7")));
    EXPECT_TRUE(Form.cds_Doc_PL_OBJPROP_ID->IsNull());
    EXPECT_TRUE(S.Dialog->Select(
        "REFSID", Variant("CAPTION=Налоги,PL_OBJPROP_ID=9,REFNAME=ZC_INVPROJ_XL_REF")));
    EXPECT_EQ(Form.cds_Doc_CAPTION->AsString(), "Налоги");
    EXPECT_EQ(Form.cds_Doc_PL_OBJPROP_ID->AsString(), "9");
    EXPECT_EQ(Form.edtPLObjProp->Text(), "Вместимость");
    EXPECT_EQ(S.ColumnParams(), "CAPTION=Налоги,PL_OBJPROP_ID=9,REFNAME=ZC_INVPROJ_XL_REF");
}

// The key is the dialog's class name without its T, then an underscore and DOCUMENTCLASS_ID if the
// parameters give one, then a number for some references: 121 for subventions, 122 for subsidies,
// 9 for ZC_ASSREF. A subsidy with class 3 therefore ends in "_3122". The number tells apart
// references that share a dialog class.
TEST_F(CommonExcelAddRefTest, RegistryKeyFollowsTheDocumentClass) {
    struct Case {
        const char* Class;
        const char* Params;
        const char* Key;
    };
    const Case Cases[] = {
        {"PARAMVAL_XL_REF", "_PARAMVAL_XL_REF,DOCUMENTCLASS_ID=9", "frmParamValExcelAddRef_9"},
        {"PARAMVAL_XL_REF", "", "frmParamValExcelAddRef"},
        {"ZC_SUBVENTION_XL_REF", "", "frmZCSubFinDocExcelAddRef121"},
        {"ZC_SUBSIDY_XL_REF", "", "frmZCSubFinDocExcelAddRef122"},
        {"ZC_SUBSIDY_XL_REF", "DOCUMENTCLASS_ID=3", "frmZCSubFinDocExcelAddRef_3122"},
        {"ZC_ASSREF_XL_REF", "", "frmAssExcelAddRef9"},
        {"ZC_INVPROJ_XL_REF", "", "ZCInvProjExcelAddRefForm"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(std::string(C.Class) + " " + C.Params);
        // Opened as the common base, since the cases lead to different dialog classes.
        TfrmCommonExcelAddRef& Form = S.Open<TfrmCommonExcelAddRef>(C.Class, C.Params);
        EXPECT_EQ(Form.GetFormRegistryKey(), C.Key);
    }
}

// Where two references share a dialog, the REFNAME in the column text is the dialog's:
// ZC_SUBVENTION_XL_REF and ZC_SUBSIDY_XL_REF both write ZC_SUBFINDOC_XL_REF, so REFNAME alone does
// not tell which of them made the column.
TEST_F(CommonExcelAddRefTest, EveryReferenceOpensTheDialogOfItsSource) {
    struct Case {
        const char* Class;
        const char* Dialog;
        const char* RefName;
    };
    const Case Cases[] = {
        {"PARAMVAL_XL_REF", "TfrmParamValExcelAddRef", "PARAMVAL_XL_REF"},
        {"SRCPARAMVAL_XL_REF", "TfrmSrcParamValExcelAddRef", "SRCPARAMVAL_XL_REF"},
        {"ARM_FFP_XL_REF", "TfrmARMFFPExcelAddRef", "ARM_FFP_XL_REF"},
        {"PLANINREF_XL_REF", "TfrmPlanInRefExcelAddRef", "PLANINREF_XL_REF"},
        {"PLANINDOCUMENT_XL_REF", "TfrmPlanInDocExcelAddRef", "PLANINDOCUMENT_XL_REF"},
        {"PLANINPROGDOC_XL_REF", "TfrmPlanInProgDocExcelAddRef", "PLANINPROGDOC_XL_REF"},
        {"ZC_SUBVENTION_XL_REF", "TfrmZCSubFinDocExcelAddRef", "ZC_SUBFINDOC_XL_REF"},
        {"ZC_SUBSIDY_XL_REF", "TfrmZCSubFinDocExcelAddRef", "ZC_SUBFINDOC_XL_REF"},
        {"ZC_ASSREQ_XL_REF", "TfrmAssExcelAddRef", "ZC_ASS_XL_REF"},
        {"ZC_ASSREF_XL_REF", "TfrmAssExcelAddRef", "ZC_ASS_XL_REF"},
        {"ZC_INVPROJ_XL_REF", "TZCInvProjExcelAddRefForm", "ZC_INVPROJ_XL_REF"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Class);
        TfrmCommonExcelAddRef& Form = S.Open<TfrmCommonExcelAddRef>(C.Class);
        EXPECT_EQ(Form.ClassName(), C.Dialog);
        EXPECT_EQ(Form.GetRefName(), C.RefName);
        // The two trailing blanks are part of the expected name.
        EXPECT_EQ(Form.ProcessorName(), "DELREF  ");
        EXPECT_THAT(S.ColumnParams(), ::testing::EndsWith(std::string("REFNAME=") + C.RefName));
    }
}

// Closing with true saves the choice and the typed caption. The reopened dialog restores the
// choice but shows the automatic caption; the saved one appears when the edit is first entered.
TEST_F(CommonExcelAddRefTest, SavedCaptionIsOfferedOnceOnEnteringTheEdit) {
    {
        TZCInvProjExcelAddRefForm& Form = OpenInvProj();
        S.Choose(Form.edtPLObjProp, "7");
        TAddRefSession::TypeCaption(Form, "Мой заголовок");
        TAddRefSession::Close(Form, true);
    }
    TZCInvProjExcelAddRefForm& Form = OpenInvProj();
    EXPECT_EQ(Form.cds_Doc_PL_OBJPROP_ID->AsString(), "7");
    EXPECT_EQ(Form.edtCaption->Text(), "Доходы");
    Form.edtCaptionEnter(Form.edtCaption);
    EXPECT_EQ(Form.edtCaption->Text(), "Мой заголовок");
    // Entering the edit a second time must leave this text alone; offering the saved caption again
    // would overwrite what the user typed.
    Form.edtCaption->SetText("Другой");
    Form.edtCaptionEnter(Form.edtCaption);
    EXPECT_EQ(Form.edtCaption->Text(), "Другой");
}

// A typed caption stops the automatic one: choosing "9" leaves "Свой" in place.
TEST_F(CommonExcelAddRefTest, UsersCaptionStaysUntilCleared) {
    TZCInvProjExcelAddRefForm& Form = OpenInvProj();
    S.Choose(Form.edtPLObjProp, "7");
    TAddRefSession::TypeCaption(Form, "Свой");
    S.Choose(Form.edtPLObjProp, "9");
    EXPECT_EQ(Form.cds_Doc_CAPTION->AsString(), "Свой");
    // Clearing the edit hands the caption back to the dialog, but nothing is filled in at once.
    // The check finds the field empty until the next choice writes "Доходы".
    TAddRefSession::TypeCaption(Form, "");
    EXPECT_EQ(TAddRefSession::CheckMessage(Form), "Поле \"Заголовок\" должно быть заполнено");
    S.Choose(Form.edtPLObjProp, "7");
    EXPECT_EQ(Form.cds_Doc_CAPTION->AsString(), "Доходы");
    EXPECT_EQ(TAddRefSession::CheckMessage(Form), "");
}

TEST_F(CommonExcelAddRefTest, RequiredFieldOfTheDialogIsChecked) {
    TZCInvProjExcelAddRefForm& Form = OpenInvProj();
    // The caption is typed so that the check gets past it and stops at the empty picker.
    TAddRefSession::TypeCaption(Form, "Без показателя");
    EXPECT_EQ(TAddRefSession::CheckMessage(Form), "Поле \"Показатель\" должно быть заполнено");
}

TEST_F(CommonExcelAddRefTest, ColumnGivenByRefParamsIgnoresSavedChoices) {
    {
        TZCInvProjExcelAddRefForm& Form = OpenInvProj();
        S.Choose(Form.edtPLObjProp, "7");
        // Leaves "7" among the saved choices, which a dialog opened without parameters would
        // restore.
        TAddRefSession::Close(Form, true);
    }
    TStringList Params;
    // The XML holds blanks and quotes, so CommaText() quotes the whole REFPARAMS entry and it
    // arrives as one parameter.
    Params.Add("REFPARAMS=<REFS><REF CAPTION=\"Старый заголовок\" PL_OBJPROP_ID=\"9\" "
               "REFNAME=\"ZC_INVPROJ_XL_REF\"/></REFS>");
    TZCInvProjExcelAddRefForm& Form = OpenInvProj(Params.CommaText());
    EXPECT_EQ(Form.cds_Doc_PL_OBJPROP_ID->AsString(), "9");
    // The caption stored in the REF gives way to the automatic one made from the reopened ID,
    // unlike a text loaded through Select.
    EXPECT_EQ(Form.cds_Doc_CAPTION->AsString(), "Вместимость");
    EXPECT_EQ(Form.AutoCaption(), "Вместимость");
}

// The XML breaks off inside the REF tag, and the exception must come out of the opening itself.
// The outer quotes keep the blank inside a single entry.
TEST_F(CommonExcelAddRefTest, MalformedRefParamsFailsTheOpening) {
    EXPECT_THROW(OpenInvProj("\"REFPARAMS=<REFS><REF\""), Exception);
}

TEST_F(CommonExcelAddRefTest, OpenerHearsTheConfirmedColumn) {
    TZCInvProjExcelAddRefForm& Form = OpenInvProj();
    S.Choose(Form.edtPLObjProp, "9");
    // The answer is set before Show, because the modal form is answered while Show runs.
    S.User.AnswerModal("TZCInvProjExcelAddRefForm", [](TCustomForm& F) {
        ScriptedUser::Press(ScriptedUser::Find<TButton>(F, "btnOK"));
        return F.ModalResult();
    });
    S.Dialog->Show();
    EXPECT_THAT(S.Events, ElementsAre("0 NewRef ID="));
    EXPECT_EQ(S.ColumnParams(), "CAPTION=Вместимость,PL_OBJPROP_ID=9,REFNAME=ZC_INVPROJ_XL_REF");
}

// A refused OK leaves the form open, so the script has to cancel it. After that the opener has
// heard no event and its child "NewRef" is gone.
TEST_F(CommonExcelAddRefTest, RefusedOrCancelledDialogReturnsNothing) {
    TZCInvProjExcelAddRefForm& Form = OpenInvProj();
    TAddRefSession::TypeCaption(Form, "Без показателя");
    S.User.AnswerModal("TZCInvProjExcelAddRefForm", [](TCustomForm& F) {
        EXPECT_FALSE(ScriptedUser::Press(ScriptedUser::Find<TButton>(F, "btnOK")));
        return int(mrCancel);
    });
    S.Dialog->Show();
    EXPECT_TRUE(S.Events.empty());
    EXPECT_FALSE(S.Dialog->Get_Active());
    EXPECT_FALSE(S.Opener->Get_Children("NewRef"));
    // The form's own caption is recorded when it is shown, ahead of the message raised by the OK
    // button.
    EXPECT_THAT(S.User.ShownTexts(), ElementsAre("Новая справочная колонка",
                                                "Поле \"Показатель\" должно быть заполнено"));
}

// Set in both directions, since the mode has to follow the flag back to editing as well.
TEST_F(CommonExcelAddRefTest, ReadOnlyReferencePutsTheDialogInViewMode) {
    TZCInvProjExcelAddRefForm& Form = OpenInvProj();
    S.Dialog->Set_ReadOnly(true);
    EXPECT_EQ(Form.GetCurMode(), cmView);
    S.Dialog->Set_ReadOnly(false);
    EXPECT_EQ(Form.GetCurMode(), cmEdit);
}

TEST(SpreadsheetClasses, EveryColumnClassIsRegistered) {
    ZelcorClasses::TClassRegistry Registry;
    ZelcorSpreadsheet::RegisterSpreadsheetClasses(Registry);
    for (const char* Name :
         {"TParamValRefExcelReference", "TSrcParamValRefExcelReference", "TARMFFPRefExcelReference",
          "TPlanInRefExcelReference", "TPlanInDocRefExcelReference", "TPlanInProgDocRefExcelReference",
          "TZCSubventionExcelAddRefReference", "TZCSubsidyExcelAddRefReference",
          "TAssReqExcelAddRefReference", "TAssRefExcelAddRefReference", "TZCInvProjRefExcelReference",
          "TZCExcelTemplateDocument", "TZCExcelRefReference"}) {
        SCOPED_TRACE(Name);
        EXPECT_TRUE(Registry.IsRegistered(Name));
    }
    // The count catches a class registered beyond the names listed above; a new class needs both
    // its name there and a higher number here.
    EXPECT_EQ(Registry.Count(), 13u);
}

} // namespace
