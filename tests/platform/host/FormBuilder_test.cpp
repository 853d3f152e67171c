/*
 * Checks the builder that turns a table of rows into controls, labels, pages, actions and menus. A
 * row names the pointer to fill, and the type of that pointer decides which class is made. One
 * sample form covers the rows of a record form, including check boxes tied to attributes of the
 * record. The other tests use a bare component as owner and a panel as parent. Order matters
 * throughout: fields, flags and page controls must exist before the rows that refer to them.
 */
#include "platform/host/FormBuilder.h"

#include "platform/db/DBCtrls.h"
#include "platform/host/Stdobjectform.h"
#include "platform/xml/Xmlutils.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;

// A record form described by one table, as the reference books describe theirs.
class TSampleForm : public TStdSimpleDocDBForm {
public:
    // The fields are declared first because the labels take their captions from them. The body
    // runs after the members below have received their null defaults, so the pointers filled here
    // are not overwritten.
    explicit TSampleForm(TComponent* AOwner) : TStdSimpleDocDBForm(AOwner) {
        SetName("frmSample");
        AddDocField(ftString, "CAPTION", 100, true, "Наименование");
        AddDocField(ftLargeint, "ORG_ID", 0, false, "Организация");
        AddDocField(ftString, "NOTE", 255, false, "Примечание");
        // The builder is a local object and can go once the rows are done, since the controls
        // belong to the form. The three arguments are the owner, the parent and the data source.
        TFormBuilder B(this, this, ds_Doc);
        // The table of flags is attached before the rows, because a row with an attribute joins it
        // while being built. The handler of the check box captures the form, which owns that box
        // and so lives as long as it does.
        B.Flags(Flags).Rows({
            {.Control = edtCaption, .Name = "edtCaption", .Field = "CAPTION", .At = {8, 24, 504},
             .Label = lblCaption, .Anchors = AnchorsLTR},
            {.Control = edtOrg, .Name = "edtOrg", .Field = "ORG_ID", .At = {8, 68, 300},
             .Label = lblOrg, .Picker = {"ORG", "ID", "CAPTION", "MULTISELECT=1"}},
            {.Control = edtNote, .Name = "edtNote", .Field = "NOTE", .At = {8, 112, 504, 50},
             .Label = TControlSlot::Of<TTzFieldLabel>()},
            {.Control = cmbKind, .Name = "cmbKind", .At = {8, 180, 200}, .Label = lblKind,
             .LabelCaption = "Вид:", .Items = {"Первый", "Второй"}},
            {.Control = chkActive, .Name = "chkActive", .Caption = "Действует", .At = {8, 210, 240},
             .Attribute = "IS_ACTIVE", .OnClick = [this](TObject*) { ++Clicks; }},
            {.Control = chkLocked, .Name = "chkLocked", .Caption = "Закрыт", .At = {8, 230, 240},
             .Attribute = "IS_LOCKED", .Visible = false},
        });
    }

    TTzFieldLabel* lblCaption = nullptr;
    TTzDBEdit* edtCaption = nullptr;
    TTzFieldLabel* lblOrg = nullptr;
    TDBReferenceEdit* edtOrg = nullptr;
    TDBMemo* edtNote = nullptr;
    TLabel* lblKind = nullptr;
    TComboBox* cmbKind = nullptr;
    TCheckBox* chkActive = nullptr;
    TCheckBox* chkLocked = nullptr;
    // Links the check boxes to their attributes, in the order of the rows.
    TRecordFlags Flags;
    int Clicks = 0;
};

TEST(FormBuilder, RowsFillTheHandlesWithControlsOfTheirClass) {
    auto Form = MakeForm<TSampleForm>();
    TSampleForm& F = *Form;
    // The checks below dereference this pointer, so a row that failed to fill it must stop the
    // test here.
    ASSERT_NE(F.edtCaption, nullptr);
    EXPECT_EQ(F.edtCaption->Name(), "edtCaption");
    EXPECT_EQ(F.edtCaption->Parent(), &F);
    EXPECT_EQ(F.edtCaption->Owner(), &F);
    EXPECT_EQ(F.edtCaption->DataSource(), F.ds_Doc);
    EXPECT_EQ(F.edtCaption->DataField(), "CAPTION");
    EXPECT_EQ(F.edtCaption->Anchors(), AnchorsLTR);
    // A height left out is the control's own.
    EXPECT_EQ(F.edtCaption->Left(), 8);
    EXPECT_EQ(F.edtCaption->Top(), 24);
    EXPECT_EQ(F.edtCaption->Width(), 504);
    // The row gives left, top and width only, so 21 comes from the edit. The note gives a fourth
    // number, 50, and that one is applied.
    EXPECT_EQ(F.edtCaption->Height(), 21);
    EXPECT_EQ(F.edtNote->Height(), 50);
    EXPECT_EQ(F.FindComponent("edtNote"), F.edtNote);
}

TEST(FormBuilder, LabelsNameTheirControlAbove) {
    auto Form = MakeForm<TSampleForm>();
    TSampleForm& F = *Form;
    // The note's label was requested by class alone, with no pointer to fill, so it is looked up
    // by name. That name is formed from its control's: edtNote gives lblNote. The kind has no
    // field to supply a caption, so its row states one.
    struct Case {
        const char* name;
        TCustomLabel* label;
        TWinControl* control;
        const char* caption;
    } cases[] = {
        {"lblCaption", F.lblCaption, F.edtCaption, "Наименование"},
        {"lblOrg", F.lblOrg, F.edtOrg, "Организация"},
        {"lblNote", dynamic_cast<TCustomLabel*>(F.FindComponent("lblNote")), F.edtNote, "Примечание"},
        {"lblKind", F.lblKind, F.cmbKind, "Вид:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.label, nullptr);
        EXPECT_EQ(c.label->Name(), c.name);
        EXPECT_EQ(c.label->Caption(), c.caption);
        EXPECT_EQ(c.label->FocusControl(), c.control);
        EXPECT_EQ(c.label->Left(), c.control->Left());
        // The label stands 16 above its control and on the same left edge: for the caption edit at
        // 24 it is at 8.
        EXPECT_EQ(c.label->Top(), c.control->Top() - 16);
    }
    // The label is made just before its control.
    const auto IndexOf = [&F](const TComponent* C) {
        for (int I = 0; I < F.ComponentCount(); ++I)
            if (F.Components(I) == C)
                return I;
        return -1;
    };
    EXPECT_EQ(IndexOf(F.lblCaption) + 1, IndexOf(F.edtCaption));
}

TEST(FormBuilder, KindsTakeTheirOptions) {
    auto Form = MakeForm<TSampleForm>();
    TSampleForm& F = *Form;
    // The four texts of the picker are, in order, the reference, its key field, the field to show
    // and the parameters passed on.
    EXPECT_EQ(F.edtOrg->RefName(), "ORG");
    EXPECT_EQ(F.edtOrg->KeyFieldName(), "ID");
    EXPECT_EQ(F.edtOrg->ResultFieldName(), "CAPTION");
    EXPECT_EQ(F.edtOrg->ReferenceParams(), "MULTISELECT=1");
    EXPECT_EQ(F.cmbKind->Style(), csDropDownList);
    EXPECT_EQ(F.cmbKind->Items()->Count(), 2);
    // The first item is selected without being asked for, so a list that has items does not start
    // blank.
    EXPECT_EQ(F.cmbKind->ItemIndex(), 0);
    EXPECT_EQ(F.chkActive->Caption(), "Действует");
    EXPECT_FALSE(F.chkLocked->Visible());
    // Setting the state from code runs the click handler as well, so filling a form from a record
    // can trigger it too.
    F.chkActive->SetChecked(true);
    EXPECT_EQ(F.Clicks, 1);
}

TEST(FormBuilder, RecordFlagsReadAndWriteTheirAttributesInOrder) {
    auto Form = MakeForm<TSampleForm>();
    TSampleForm& F = *Form;
    struct Case {
        const char* name;
        const char* record;
        bool active;
        bool locked;
        const char* written;
    } cases[] = {
        {"both set", R"(<R IS_ACTIVE="1" IS_LOCKED="1"/>)", true, true,
         R"(<R IS_ACTIVE="1" IS_LOCKED="1"/>)"},
        {"anything but 1 clears", R"(<R IS_ACTIVE="yes" IS_LOCKED="0"/>)", false, false,
         R"(<R IS_ACTIVE="0" IS_LOCKED="0"/>)"},
        {"missing clears", R"(<R/>)", false, false, R"(<R IS_ACTIVE="0" IS_LOCKED="0"/>)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The form is shared by the cases, so reading must also clear boxes that the case before
        // had set. Exactly "1" sets a box; "yes", "0" and a missing attribute clear it.
        F.Flags.ReadFrom(Xmlutils::LoadFromXML(c.record));
        EXPECT_EQ(F.chkActive->Checked(), c.active);
        EXPECT_EQ(F.chkLocked->Checked(), c.locked);
        const XmlElement Out = Xmlutils::CreateDocumentWithRoot("R");
        F.Flags.WriteTo(Out);
        // The whole text is compared, so the order of the attributes counts and follows the rows.
        // A cleared box is written as "0" and not left out, and the hidden box is written like the
        // visible one.
        EXPECT_EQ(Out.Xml(), c.written);
    }
}

TEST(FormBuilder, LabelsBesideSitOnTheControlsRow) {
    TComponent Root(nullptr);
    auto* Panel = NewControl<TPanel>(&Root);
    TReferenceEdit* edtBudget = nullptr;
    TLabel* lblBudget = nullptr;
    // The first number is the distance from the control back to its label, the second the width of
    // the label. With the edit at 136 and 32 the label starts at 136 - 128 = 8, and its top is 4
    // lower than the edit's, at 36.
    TFormBuilder(&Root, Panel).LabelsBeside(128, 120).Rows({
        {.Control = edtBudget, .Name = "edtBudget", .At = {136, 32, 300}, .Label = lblBudget,
         .LabelCaption = "Бюджет:", .Picker = {"BUDGET"}},
    });
    EXPECT_EQ(edtBudget->Parent(), Panel);
    EXPECT_EQ(lblBudget->Parent(), Panel);
    EXPECT_EQ(lblBudget->Left(), 8);
    EXPECT_EQ(lblBudget->Top(), 36);
    EXPECT_EQ(lblBudget->Width(), 120);
    EXPECT_EQ(edtBudget->RefName(), "BUDGET");
}

TEST(FormBuilder, PagesGoOnTheirPageControl) {
    TComponent Root(nullptr);
    auto* Form = NewControl<TPanel>(&Root);
    TPageControl* pg = nullptr;
    TTabSheet* tabA = nullptr;
    TTabSheet* tabB = nullptr;
    TFormBuilder B(&Root, Form);
    // The page control needs its own call, because its pointer is null until the row has been
    // built, and On takes that pointer as the new parent.
    B.Rows({{.Control = pg, .Name = "pg", .Align = alClient}});
    B.On(pg).Rows({{.Control = tabA, .Name = "tabA", .Caption = "Первая"},
                   {.Control = tabB, .Name = "tabB", .Caption = "Вторая"}});
    // The page is fetched by index below, so the count has to be right first.
    ASSERT_EQ(pg->PageCount(), 2);
    EXPECT_EQ(pg->Pages(0), tabA);
    EXPECT_EQ(tabB->PageControl(), pg);
    EXPECT_EQ(tabB->Caption(), "Вторая");
    EXPECT_EQ(pg->Align(), alClient);
}

TEST(FormBuilder, ActionsAndMenus) {
    TComponent Root(nullptr);
    auto* Form = NewControl<TPanel>(&Root);
    auto* List = NewComponent<TActionList>(&Root);
    int Runs = 0;
    TFormBuilder B(&Root, Form);
    // The action is returned rather than stored through a row, so it can be handed to the menu
    // below. The handler captures the counter by reference, which must outlive any click.
    TAction* actRun = B.AddAction(List, {.Name = "actRun", .Caption = "Выполнить",
                                         .Hint = "Выполнить всё",
                                         .OnExecute = [&](TObject*) { ++Runs; }});
    TMenuItem* mnuRun = nullptr;
    // The menu item gets the address of the pointer, as opposed to the rows of controls, and may
    // leave it out, as the separator does. It has no caption of its own and shows the one of its
    // action.
    TPopupMenu* Menu = B.AddMenu("pmRun", {{.Handle = &mnuRun, .Name = "mnuRun", .Action = actRun,
                                            .Default = true},
                                           {.Name = "mnuLine", .Caption = cLineCaption}});
    EXPECT_EQ(actRun->Name(), "actRun");
    EXPECT_EQ(actRun->ActionList(), List);
    EXPECT_EQ(actRun->Hint(), "Выполнить всё");
    ASSERT_EQ(Menu->Items()->Count(), 2);
    EXPECT_EQ(Menu->Items()->Items(0), mnuRun);
    EXPECT_TRUE(mnuRun->Default());
    EXPECT_EQ(mnuRun->Caption(), "Выполнить");
    // The special caption turns an item into a separating line, which still counts as an item of
    // the menu.
    EXPECT_TRUE(Menu->Items()->Items(1)->IsLine());
    // The click has to pass through the linked action, since the item was given no handler.
    mnuRun->Click();
    EXPECT_EQ(Runs, 1);
}

TEST(FormBuilder, MistakesInTheTableAreRefused) {
    TComponent Root(nullptr);
    auto* Form = NewControl<TPanel>(&Root);
    TCheckBox* chk = nullptr;
    TFormBuilder B(&Root, Form);
    // A row without a control leaves the class to be made undecided, so it is refused and not
    // skipped.
    EXPECT_THROW(B.Rows({{.Name = "nothing"}}), EInvalidOperation);
    // A flag of the record needs the table of flags it joins.
    EXPECT_THROW(B.Rows({{.Control = chk, .Name = "chk", .Attribute = "IS_X"}}), EInvalidOperation);
    // A missing parent is refused by the constructor itself, before a row can be given.
    EXPECT_THROW(TFormBuilder(&Root, nullptr), EInvalidOperation);
}

} // namespace
