// Data-aware controls bound to a store's data set, as a document form binds
// them: they show the current record while the user moves, take what the
// user enters into the data set (in edit state) and leave it to the post.

#include "platform/db/DBCtrls.h"

#include "platform/db/NDataSet.h"
#include "platform/db/NDataStore.h"
#include "platform/xml/Xmlutils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

// The rows thin out on purpose of the tests that walk them: the second lacks KD_CODE, SRC_DATE and
// REMARK, the third has nothing but ID and CAPTION. A missing attribute reads as null, so
// CHECK_SUBJECT goes 1, 0, null as the user moves down.
const char* const LinesXml =
    "<LINES>"
    "<ROW ID=\"1\" CAPTION=\"Налог на доходы\" KD_CODE=\"18210102010011000110\" "
    "CHECK_SUBJECT=\"1\" AMOUNT=\"1234.5\" SRC_DATE=\"2016-07-01\" REMARK=\"строка 1\"/>"
    "<ROW ID=\"2\" CAPTION=\"Акцизы\" CHECK_SUBJECT=\"0\" AMOUNT=\"20\"/>"
    "<ROW ID=\"3\" CAPTION=\"Прочие\"/>"
    "</LINES>";

// Builds a fresh chain for each test: store, data set, data source, then the controls made by
// Bound. A test drives a control as the user would, posts through the data set and checks the
// store at the far end.
class DBCtrlsTest : public ::testing::Test {
protected:
    // The steps depend on their order. Definitions come before activation and rows after it; the
    // data set opens once it has its store; the label waits for Open, because the default fields
    // do not exist until then.
    void SetUp() override {
        Store->AddFieldDef("ID", ftLargeint);
        Store->AddFieldDef("CAPTION", ftString, 20);
        Store->AddFieldDef("KD_CODE", ftString, 100);
        Store->AddFieldDef("CHECK_SUBJECT", ftLargeint);
        Store->AddFieldDef("AMOUNT", ftBCD, 2);
        Store->AddFieldDef("SRC_DATE", ftDate);
        Store->AddFieldDef("REMARK", ftMemo);
        Store->SetActive(true);
        Store->PutXMLData(Xmlutils::LoadFromXML(LinesXml));
        DS->SetDataStore(Store);
        DS->Open();
        DS->FieldByName("CAPTION")->SetDisplayLabel("Наименование КВД");
        Source->SetDataSet(DS);
    }

    // Reads the store directly, past the data set and the control, so a test can tell a posted
    // value from one that is still being edited. Rows count from 0: row 0 is the record with ID 1.
    std::string Stored(int Row, const char* Field) {
        return Store->GetAsString(Row, Store->GetFieldIndex(Field));
    }

    // Puts a new control on the shared panel and binds it to the source and one field. Root owns
    // the control, so a test need not free it. Repeated calls give separate controls over the same
    // data set, which then move together.
    template <class T> T* Bound(const char* Field) {
        T* Control = NewComponent<T>(&Root);
        Control->SetParent(Panel);
        Control->SetDataSource(Source);
        Control->SetDataField(Field);
        return Control;
    }

    // Stands first because the initialisers below take its address. As owner it destroys the
    // components that are still alive when the fixture goes.
    TComponent Root{nullptr};
    TNDataStore* Store = NewComponent<TNDataStore>(&Root);
    TNDataSet* DS = NewComponent<TNDataSet>(&Root);
    TDataSource* Source = NewComponent<TDataSource>(&Root);
    // The window the controls stand on (focus moves within one window).
    TCustomControl* Panel = NewComponent<TCustomControl>(&Root);
};

TEST_F(DBCtrlsTest, AnEditShowsTheFieldWhileTheUserMoves) {
    auto* Edit = Bound<TDBEdit>("CAPTION");
    EXPECT_EQ(Edit->Text(), "Налог на доходы");
    EXPECT_EQ(Edit->Field(), DS->FieldByName("CAPTION"));
    // The test sets no limit itself; 20 is the size CAPTION was defined with, taken over by
    // binding.
    EXPECT_EQ(Edit->MaxLength(), 20);
    DS->Next();
    EXPECT_EQ(Edit->Text(), "Акцизы");
    DS->Last();
    EXPECT_EQ(Edit->Text(), "Прочие");
    DS->Edit();
    // A value set in code reaches the bound edit at once, before any post, and Cancel brings the
    // stored text back.
    DS->FieldByName("CAPTION")->SetAsString("Прочие доходы");
    EXPECT_EQ(Edit->Text(), "Прочие доходы");
    DS->Cancel();
    EXPECT_EQ(Edit->Text(), "Прочие");
}

TEST_F(DBCtrlsTest, WhatTheUserTypesReachesTheFieldAndThePost) {
    auto* Edit = Bound<TTzDBEdit>("CAPTION");
    std::vector<std::string> Changes;
    // The handler records the moment at which the field itself changes, which is later than the
    // typing.
    DS->FieldByName("CAPTION")->OnChange = [&](TField* F) { Changes.push_back(F->AsString()); };
    EXPECT_TRUE(Edit->TypeByUser("Налог на прибыль"));
    EXPECT_EQ(DS->State(), dsEdit);
    // The field takes the text when the record is updated, as on leaving the edit.
    EXPECT_TRUE(Changes.empty());
    // Post first makes the edit hand over its text, so the handler fires here, once, and the new
    // text goes on to the store.
    DS->Post();
    EXPECT_EQ(Changes, (Strings{"Налог на прибыль"}));
    EXPECT_EQ(Stored(0, "CAPTION"), "Налог на прибыль");
    EXPECT_EQ(Edit->Text(), "Налог на прибыль");
}

TEST_F(DBCtrlsTest, LeavingTheEditWritesTheField) {
    auto* Edit = Bound<TDBEdit>("CAPTION");
    // The second control is there to give the focus somewhere to go.
    auto* Other = Bound<TDBEdit>("KD_CODE");
    Edit->TypeByUser("Госпошлина");
    EXPECT_EQ(DS->FieldByName("CAPTION")->AsString(), "Налог на доходы");
    // Losing the focus writes the text to the field but does not post it: the data set stays in
    // edit state.
    Other->SetFocus();
    EXPECT_EQ(DS->FieldByName("CAPTION")->AsString(), "Госпошлина");
    EXPECT_EQ(DS->State(), dsEdit);
    // Moving on posts the edit.
    DS->Next();
    EXPECT_EQ(Stored(0, "CAPTION"), "Госпошлина");
}

TEST_F(DBCtrlsTest, TypedTextIsCutAtTheFieldSize) {
    auto* Edit = Bound<TDBEdit>("CAPTION");
    // The typed text has 30 characters and the field takes 20, so it ends after \"физи\". The
    // limit counts characters, not bytes: the 20 kept here take 37 bytes in UTF-8.
    Edit->TypeByUser("Налог на доходы физических лиц");
    DS->Post();
    EXPECT_EQ(Stored(0, "CAPTION"), "Налог на доходы физи");
}

TEST_F(DBCtrlsTest, ReadOnlyWhenTheFieldOrTheControlOrTheDataSetIs) {
    // Each case sets one cause alone, so a refusal can come from that cause and no other.
    struct Case {
        const char* name;
        bool ownReadOnly;
        bool fieldReadOnly;
        bool closed;
    };
    const Case cases[] = {
        {"the control's own flag", true, false, false},
        {"the field", false, true, false},
        {"a closed data set", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* Edit = Bound<TDBEdit>("CAPTION");
        Edit->SetReadOnly(c.ownReadOnly);
        DS->FieldByName("CAPTION")->SetReadOnly(c.fieldReadOnly);
        // Closing drops the default fields, so the edit loses its field and shows empty text.
        if (c.closed)
            DS->Close();
        EXPECT_TRUE(Edit->ReadOnly());
        // A read-only edit throws on typing, unlike an edit without auto-edit, which returns
        // false.
        EXPECT_THROW(Edit->TypeByUser("x"), EInvalidOperation);
        EXPECT_NE(DS->State(), dsEdit);
        if (c.closed) {
            EXPECT_EQ(Edit->Text(), "");
            // Opening creates new field objects. The label set in SetUp went with the old ones and
            // has to be set again, and a field pointer kept from before the close would no longer
            // be valid.
            DS->Open();
            DS->FieldByName("CAPTION")->SetDisplayLabel("Наименование КВД");
        }
        // The field is looked up again here because the closed case has replaced it. Both flags
        // are cleared so that the next case starts from an editable control.
        DS->FieldByName("CAPTION")->SetReadOnly(false);
        Edit->SetReadOnly(false);
        EXPECT_FALSE(Edit->ReadOnly());
        // Frees this round's edit so that the next case does not run with several edits bound to
        // CAPTION.
        Edit->Free();
    }
}

TEST_F(DBCtrlsTest, WithoutAutoEditTypingIsRefused) {
    auto* Edit = Bound<TDBEdit>("CAPTION");
    // Typing may no longer start an edit by itself. It is refused with false and the old text
    // stays until the program calls Edit.
    Source->SetAutoEdit(false);
    EXPECT_FALSE(Edit->TypeByUser("Другое"));
    EXPECT_EQ(DS->State(), dsBrowse);
    EXPECT_EQ(Edit->Text(), "Налог на доходы");
    DS->Edit();
    EXPECT_TRUE(Edit->TypeByUser("Другое"));
    DS->Post();
    EXPECT_EQ(Stored(0, "CAPTION"), "Другое");
}

TEST_F(DBCtrlsTest, AMemoKeepsItsLines) {
    auto* Memo = Bound<TDBMemo>("REMARK");
    EXPECT_EQ(Memo->Text(), "строка 1");
    // The line break goes into the store as the same two characters, CR and LF.
    Memo->TypeByUser("первая\r\nвторая");
    DS->Post();
    EXPECT_EQ(Stored(0, "REMARK"), "первая\r\nвторая");
    DS->Next();
    // The second record has no REMARK, and a null memo has no lines at all, not one empty line.
    EXPECT_EQ(Memo->Lines()->Count(), 0);
}

TEST_F(DBCtrlsTest, ADateEditShowsAndTakesShortDates) {
    auto* Date = Bound<TDBDateEdit>("SRC_DATE");
    // Ten characters are just enough for a date such as 01.07.2016.
    Date->SetMaxLength(10);
    EXPECT_EQ(Date->Text(), "01.07.2016");
    EXPECT_EQ(Date->Date(), EncodeDate(2016, 7, 1));
    DS->Next();
    EXPECT_EQ(Date->Text(), "");
    // A null date reads as the zero date, so the text tells more clearly than the value that
    // nothing is entered.
    EXPECT_EQ(double(Date->Date()), 0.0);

    // The user types day, month, year; the store receives year, month, day.
    Date->TypeByUser("15.03.2017");
    DS->Post();
    EXPECT_EQ(Stored(1, "SRC_DATE"), "2017-03-15");

    // February 2017 has 28 days, yet the typing is accepted: the conversion happens, and fails, at
    // Post. The record stays current, so the empty text typed next replaces the bad one and posts
    // as null.
    Date->TypeByUser("31.02.2017");
    EXPECT_THROW(DS->Post(), EConvertError);
    Date->TypeByUser("");
    DS->Post();
    EXPECT_TRUE(Store->IsNull(1, Store->GetFieldIndex("SRC_DATE")));
}

TEST_F(DBCtrlsTest, ANumberEditTakesItsValue) {
    auto* Num = Bound<TTzDBNumEdit>("AMOUNT");
    // Currency counts in ten-thousandths, so 1234.5 is the raw value 12345000.
    EXPECT_EQ(Num->Value(), Currency::FromRaw(12345000));
    DS->Last();
    // The last record has no AMOUNT, and null shows as zero money.
    EXPECT_EQ(Num->Value(), Currency());
    // The comma is the user's decimal separator; the store keeps a point.
    Num->TypeByUser("12,5");
    DS->Post();
    EXPECT_EQ(Stored(2, "AMOUNT"), "12.5");
}

TEST_F(DBCtrlsTest, ACheckBoxMapsItsValues) {
    auto* Check = Bound<TDBCheckBox>("CHECK_SUBJECT");
    Check->SetValueChecked("1");
    Check->SetValueUnchecked("0");
    struct Case {
        const char* name;
        bool allowGrayed;
        std::vector<TCheckBoxState> states;
    };
    // The states follow the three rows, whose values are 1, 0 and null. The two cases differ in
    // the third row.
    const Case cases[] = {
        {"null is unchecked", false, {cbChecked, cbUnchecked, cbUnchecked}},
        {"null is grayed", true, {cbChecked, cbUnchecked, cbGrayed}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Check->SetAllowGrayed(c.allowGrayed);
        std::vector<TCheckBoxState> States;
        for (DS->First(); !DS->Eof(); DS->Next())
            States.push_back(Check->State());
        EXPECT_EQ(States, c.states);
    }
    // The last case left graying on, while the clicks below count on two states.
    Check->SetAllowGrayed(false);

    DS->First();
    Check->ClickByUser();
    EXPECT_FALSE(Check->Checked());
    EXPECT_EQ(DS->State(), dsEdit);
    DS->Post();
    EXPECT_EQ(Stored(0, "CHECK_SUBJECT"), "0");
    // This record holds null, which now shows as unchecked, so one click checks the box and stores
    // 1.
    DS->Last();
    Check->ClickByUser();
    DS->Post();
    EXPECT_EQ(Stored(2, "CHECK_SUBJECT"), "1");

    DS->FieldByName("CHECK_SUBJECT")->SetReadOnly(true);
    // On a read-only field a click is ignored without an exception, and the data set does not
    // enter edit state.
    Check->ClickByUser();
    EXPECT_TRUE(Check->Checked());
    EXPECT_EQ(DS->State(), dsBrowse);
}

TEST_F(DBCtrlsTest, AComboBoxChoosesTheFieldText) {
    auto* Combo = Bound<TDBComboBox>("CAPTION");
    Combo->SetStyle(csDropDownList);
    Combo->Items()->Add("Акцизы");
    Combo->Items()->Add("Налог на доходы");
    Combo->Items()->Add("Прочие");
    DS->Next();
    // The index is found by matching the field's text with the items: the second record holds
    // \"Акцизы\", which is item 0.
    EXPECT_EQ(Combo->ItemIndex(), 0);
    DS->Prior();
    EXPECT_EQ(Combo->ItemIndex(), 1);
    // The choice puts the data set in edit state and gives the field the text of item 2, not its
    // number.
    Combo->SelectByUser(2);
    EXPECT_EQ(DS->State(), dsEdit);
    DS->Post();
    EXPECT_EQ(Stored(0, "CAPTION"), "Прочие");
}

TEST_F(DBCtrlsTest, AFieldLabelShowsTheDisplayLabel) {
    auto* Label = Bound<TTzFieldLabel>("CAPTION");
    EXPECT_EQ(Label->Caption(), "Наименование КВД");
    DS->FieldByName("CAPTION")->SetDisplayLabel("КВД");
    EXPECT_EQ(Label->Caption(), "КВД");
    // KD_CODE was given no display label, so its field name stands in for one.
    Label->SetDataField("KD_CODE");
    EXPECT_EQ(Label->Caption(), "KD_CODE");
    // An unknown field name is accepted without an exception. The label then has no field to
    // follow, and its own caption survives the move to the next record.
    Label->SetDataField("NOSUCH");
    Label->SetCaption("Своя");
    DS->Next();
    EXPECT_EQ(Label->Caption(), "Своя");
}

TEST_F(DBCtrlsTest, ControlsOutliveTheirDataSource) {
    auto* Edit = Bound<TDBEdit>("CAPTION");
    // Freeing the source clears the edit's link to it, so the edit has no field and refuses
    // typing. The fixture's Source pointer must not be used after this.
    Source->Free();
    EXPECT_EQ(Edit->DataSource(), nullptr);
    EXPECT_EQ(Edit->Field(), nullptr);
    EXPECT_THROW(Edit->TypeByUser("x"), EInvalidOperation);
}

} // namespace
