/*
 * Drives a list frame embedded in a fund's document form, with the fund's normatives kept as rows
 * of a store the form owns. The fixture loads a fund with two lines and shows it; the tests then
 * press the frame's buttons as a user would. New and Edit open a line document as a child of the
 * fund, and its OK button writes the row back to the store through the frame's before-row events.
 * The lines leave the form again only when the fund's own XML is written, so none of this needs
 * the server. A line document is reached by its child name, such as ZC_FUND_LINE1_line_new.
 */
#include "platform/host/Listframe.h"

#include "HostSample.h"
#include "platform/xml/Xmlutils.h"
#include "support/ScriptedServer.h"
#include "support/ScriptedUser.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using namespace HostSample;
using ::testing::ElementsAre;

// One additional normative, edited alone; it is saved with its fund, so its
// save only validates.
class TNormLineForm : public TStdSimpleDocDBForm {
public:
    explicit TNormLineForm(TComponent* AOwner) : TStdSimpleDocDBForm(AOwner) {
        AddDocField(ftString, "CAPTION", 255, true, "Наименование КВД");
        AddDocField(ftString, "KD_CODE", 100, true, "КВД");
    }
    std::string ClassName() const override { return "TNormLineForm"; }
    void Save() override { Validate(); }
};

class TNormLineDocument : public TStdDocument {
protected:
    // The base initialisation runs first, then the form is bound to ZC_FUND_LINE1, the same name
    // the list frame is given, so a row element can serve as this document's record as it stands.
    void InternalInit() override {
        TStdDocument::InternalInit();
        CreateForm<TNormLineForm>()->Init("ZC_FUND_LINE1", this);
    }
};

// A fund with its normatives in a list frame over the form's own store.
class TFundWithNormsForm : public TSampleFundDocumentForm {
public:
    explicit TFundWithNormsForm(TComponent* AOwner) : TSampleFundDocumentForm(AOwner) {
        ndsNorms = NewComponent<TNDataStore>(this);
        ndsNorms->SetName("ndsNorms");
        ndsNorms->AddFieldDef("CAPTION", ftString, 255);
        ndsNorms->AddFieldDef("KD_CODE", ftString, 100);
        ndsNorms->AddFieldDef("LINE_NUMBER", ftLargeint);
        // The index on KD_CODE refuses a second row with the same code. As it is also the store's
        // index field, the rows are walked in code order: 10010302230010000110 comes before
        // 18210102010011000110 although the record lists them the other way round.
        ndsNorms->IndexDefs().Add("KD_CODE", "KD_CODE", true);
        ndsNorms->SetIndexFields("KD_CODE");
        // The exception is what stops the insert, and its text is what the user gets to read, so a
        // handler that merely returned would lose both.
        ndsNorms->OnIndexViolation = [](TNDataStore*, TNIndexDef*) {
            throw Exception("Строка с таким КВД уже существует");
        };
        // Fields, index and violation handler are all in place before the store is activated and
        // the data set and frame are attached to it.
        ndsNorms->SetActive(true);
        cdsNorms = NewComponent<TNDataSet>(this);
        cdsNorms->SetName("cdsNorms");
        cdsNorms->SetDataStore(ndsNorms);
        frNorms = NewControl<Tfr_List>(this);
        frNorms->SetName("frNorms");
        frNorms->SetParent(this);
        frNorms->SetDataSet(cdsNorms);
    }
    std::string ClassName() const override { return "TFundWithNormsForm"; }

    // The base Init takes AObj first; the frame is then given GetObj(), so that line documents are
    // opened as children of the same fund. lskChildDocument selects that way of opening.
    void Init(const std::string& AProcessorName, IClientObject* AObj, const std::string& AParams) override {
        TSampleFundDocumentForm::Init(AProcessorName, AObj, AParams);
        frNorms->Init("ZC_FUND_LINE1", GetObj(), "", false, lskChildDocument, "ID", "", "VERSION", false,
                      nullptr, true);
    }
    // The wrapper and its rows share the tag ZC_FUND_LINE1. Searching from the fund element finds
    // the wrapper first, and the frame reads the rows inside it.
    void XMLToForm(const XmlElement& Element) override {
        TSampleFundDocumentForm::XMLToForm(Element);
        frNorms->PutXMLData(Element.FirstElementByTagName("ZC_FUND_LINE1"));
    }
    // Mirrors XMLToForm: the base writes the fund's attributes, then a wrapper element is appended
    // and the frame fills it with rows of the same tag.
    void FormToXML(const XmlElement& Element) override {
        TSampleFundDocumentForm::FormToXML(Element);
        frNorms->GetXMLData(Element.AppendElement("ZC_FUND_LINE1"), "ZC_FUND_LINE1");
    }

    TNDataStore* ndsNorms;
    TNDataSet* cdsNorms;
    Tfr_List* frNorms;
};

class TFundWithNormsDocument : public TStdDocument {
protected:
    void InternalInit() override {
        TStdDocument::InternalInit();
        CreateForm<TFundWithNormsForm>()->Init("ZC_FUND", this, "");
    }
};

class ListFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        Kernel.RegisterClass("OPENER", [this] { return ComPtr<IClientObject>(MakeComObject<TOpenerModule>(&Journal)); });
        Kernel.RegisterClass("ZC_FUND", [] { return ComPtr<IClientObject>(MakeComObject<TFundWithNormsDocument>()); });
        Kernel.RegisterClass("ZC_FUND_LINE1", [] { return ComPtr<IClientObject>(MakeComObject<TNormLineDocument>()); });
        Opener = Kernel.CreateTopLevelObject("OPENER", "");
        Fund = Kernel.CreateObject("ZC_FUND", Opener.Get(), "fund_doc", "");
        // The record is set before Show. Its second line has no LINE_NUMBER, and the codes stand
        // in descending order, which lets the tests tell stored order from index order.
        Fund->SetXMLData(R"(<ZC_FUND ID="5" VERSION="1" CAPTION="Фонд">)"
                         R"(<ZC_FUND_LINE1><ZC_FUND_LINE1 CAPTION="НДФЛ" KD_CODE="18210102010011000110" LINE_NUMBER="1"/>)"
                         R"(<ZC_FUND_LINE1 CAPTION="Акцизы" KD_CODE="10010302230010000110"/></ZC_FUND_LINE1></ZC_FUND>)");
        Fund->Show();
        // A borrowed pointer: the frame belongs to the fund's form, so it is valid only as long as
        // the fund document lives.
        Frame = FormOf<TFundWithNormsForm>(Fund.Get())->frNorms;
    }
    // The references are dropped before the kernel is cleared, the child fund ahead of the opener
    // it was created under.
    void TearDown() override {
        Fund = nullptr;
        Opener = nullptr;
        Kernel.Clear();
    }

    // The line document the frame opened under that child name.
    TNormLineForm* LineForm(const std::string& ChildName) {
        // The reference returned by Get_Children ends with this statement, so the form pointer
        // relies on the fund still holding the child. It must not be used after the line document
        // has been closed and released.
        return FormOf<TNormLineForm>(Fund->Get_Children(ChildName).Get());
    }
    // Walks the frame's own data set, so it moves the cursor. A test that needs a particular row
    // has to Locate it after calling this.
    std::vector<std::string> Codes() {
        std::vector<std::string> Result;
        TNDataSet* Lines = Frame->DataSet();
        for (Lines->First(); !Lines->Eof(); Lines->Next())
            Result.push_back(Lines->FieldByName("KD_CODE")->AsString());
        return Result;
    }

    // Members are destroyed in reverse order, so the scripted server and user outlive the kernel
    // and the objects, and Journal outlives the opener that holds its address.
    ScriptedServer Server;
    ScriptedUser User;
    TKernel Kernel;
    TJournal Journal;
    ComPtr<IClientObject> Opener;
    ComPtr<IDocument> Fund;
    Tfr_List* Frame = nullptr;
};

TEST_F(ListFrameTest, LinesComeWithTheRecordAndGoBackWithIt) {
    EXPECT_THAT(Codes(), ElementsAre("10010302230010000110", "18210102010011000110"));
    // The rows are written in the order they were loaded, not in index order. The missing
    // LINE_NUMBER stays missing, while the fund's own absent fields come out as empty attributes.
    EXPECT_EQ(Fund->XMLData(),
              R"(<ZC_FUND ID="5" VERSION="1" CAPTION="Фонд" DESCRIPTION="" NO_BUDGPROVISION="">)"
              R"(<ZC_FUND_LINE1><ZC_FUND_LINE1 CAPTION="НДФЛ" KD_CODE="18210102010011000110" LINE_NUMBER="1"/>)"
              R"(<ZC_FUND_LINE1 CAPTION="Акцизы" KD_CODE="10010302230010000110"/></ZC_FUND_LINE1></ZC_FUND>)");
}

TEST_F(ListFrameTest, NewLineIsTypedInItsDocumentAndAdded) {
    std::vector<std::string> Seen;
    // Records the row as it is just before it enters the store. No row exists yet at that point,
    // so the identifier passed is -1.
    Frame->OnBeforeAddRow = [&](TObject*, const XmlElement& Row, int64_t RowID, bool&) {
        Seen.push_back(Row.Xml() + " " + std::to_string(RowID));
    };
    ASSERT_TRUE(ScriptedUser::Press(*Frame->NewButton));
    TNormLineForm* Line = LineForm("ZC_FUND_LINE1_line_new");
    ASSERT_NE(Line, nullptr);
    EXPECT_EQ(Line->DocAction(), "Insert");
    EXPECT_EQ(Line->RecordElement().GetAttribute("DocAction"), "Insert");
    Line->cds_Doc->Edit();
    Line->cds_Doc->FieldByName("CAPTION")->SetAsString("Госпошлина");
    Line->cds_Doc->FieldByName("KD_CODE")->SetAsString("18210803010011000110");
    ASSERT_TRUE(ScriptedUser::Press(*Line->btnOK));

    // DocAction was set on the document's record but is not part of the row handed to the store.
    EXPECT_THAT(Seen, ElementsAre(R"(<ZC_FUND_LINE1 CAPTION="Госпошлина" KD_CODE="18210803010011000110"/> -1)"));
    EXPECT_THAT(Codes(), ElementsAre("10010302230010000110", "18210102010011000110", "18210803010011000110"));
    EXPECT_EQ(Frame->DataSet()->FieldByName("KD_CODE")->AsString(), "18210803010011000110");
    EXPECT_TRUE(Frame->Modified());
    EXPECT_EQ(Server.RequestCount(), 0u);
    // A successful OK also releases the child, so the fixed name with the suffix new is free for
    // the next line.
    EXPECT_FALSE(Fund->Get_Children("ZC_FUND_LINE1_line_new"));
}

TEST_F(ListFrameTest, NewLineDocumentGetsTheContextTheFormAdds) {
    // The handler runs before the line document receives its record, which is why ZC_FUND_ID is
    // already in the record element, ahead of DocAction.
    Frame->OnGetXML = [&](TObject*, const XmlElement& Row) { Row.SetAttribute("ZC_FUND_ID", "7"); };
    ASSERT_TRUE(ScriptedUser::Press(*Frame->NewButton));
    TNormLineForm* Line = LineForm("ZC_FUND_LINE1_line_new");
    ASSERT_NE(Line, nullptr);
    EXPECT_EQ(Line->RecordElement().Xml(), R"(<ZC_FUND_LINE1 ZC_FUND_ID="7" DocAction="Insert"/>)");
}

// The typed code equals that of the first loaded line. The store's handler throws during the
// press, so Press returns false, the message is shown, two rows remain and the form stays open for
// a correction.
TEST_F(ListFrameTest, DuplicateLineIsRefusedByTheStoreAndTheDocumentStaysOpen) {
    ASSERT_TRUE(ScriptedUser::Press(*Frame->NewButton));
    TNormLineForm* Line = LineForm("ZC_FUND_LINE1_line_new");
    ASSERT_NE(Line, nullptr);
    Line->cds_Doc->Edit();
    Line->cds_Doc->FieldByName("CAPTION")->SetAsString("Ещё НДФЛ");
    Line->cds_Doc->FieldByName("KD_CODE")->SetAsString("18210102010011000110");
    EXPECT_FALSE(ScriptedUser::Press(*Line->btnOK));

    EXPECT_THAT(User.ShownTexts(), ElementsAre("Строка с таким КВД уже существует"));
    EXPECT_EQ(Codes().size(), 2u);
    EXPECT_TRUE(Line->Visible());
}

TEST_F(ListFrameTest, EditedLineReplacesTheStoredOne) {
    ASSERT_TRUE(Frame->DataSet()->Locate("KD_CODE", Variant("18210102010011000110")));
    // Read while the cursor is on the located row; the identifier becomes part of the child name,
    // so a row with identifier 1 would open ZC_FUND_LINE1_line_1.
    const int64_t RowID = Frame->DataSet()->GetCurrentRowID();
    std::vector<std::string> Seen;
    Frame->OnGetXML = [&](TObject*, const XmlElement& Row) { Row.SetAttribute("EXTRA", "1"); };
    Frame->OnBeforeUpdateRow = [&](TObject*, const XmlElement& Row, int64_t ID, bool&) {
        // The comparison is printed as 1 or 0, so the expected text ending in 1 proves that the
        // handler was given the identifier of the edited row.
        Seen.push_back(Row.GetAttribute("CAPTION") + " " + std::to_string(ID == RowID));
    };
    ASSERT_TRUE(ScriptedUser::Press(*Frame->EditButton));
    const std::string Child = "ZC_FUND_LINE1_line_" + std::to_string(RowID);
    TNormLineForm* Line = LineForm(Child);
    ASSERT_NE(Line, nullptr);
    EXPECT_EQ(Line->RecordElement().GetAttribute("EXTRA"), "1");
    EXPECT_EQ(Line->cds_Doc->FieldByName("CAPTION")->AsString(), "НДФЛ");
    Line->cds_Doc->Edit();
    Line->cds_Doc->FieldByName("CAPTION")->SetAsString("НДФЛ с доходов");
    ASSERT_TRUE(ScriptedUser::Press(*Line->btnOK));

    EXPECT_THAT(Seen, ElementsAre("НДФЛ с доходов 1"));
    ASSERT_TRUE(Frame->DataSet()->Locate("KD_CODE", Variant("18210102010011000110")));
    EXPECT_EQ(Frame->DataSet()->FieldByName("CAPTION")->AsString(), "НДФЛ с доходов");
    // The line document has only CAPTION and KD_CODE. The update writes those into the row and
    // leaves LINE_NUMBER at 1.
    EXPECT_EQ(Frame->DataSet()->FieldByName("LINE_NUMBER")->AsString(), "1") << "fields the document lacks stay";
}

TEST_F(ListFrameTest, RefusedUpdateAndDeleteKeepTheLines) {
    bool AllowDelete = false;
    // AllowDelete is captured by reference, so one handler refuses the first press and permits the
    // second. A refusal is not an error: Press still returns true and both lines stay.
    Frame->OnBeforeDeleteRow = [&](TObject*, const XmlElement& Row, int64_t, bool& Allow) {
        EXPECT_EQ(Row.TagName(), "ZC_FUND_LINE1");
        Allow = AllowDelete;
    };
    ASSERT_TRUE(ScriptedUser::Press(*Frame->DeleteButton));
    EXPECT_EQ(Codes().size(), 2u);
    AllowDelete = true;
    ASSERT_TRUE(ScriptedUser::Press(*Frame->DeleteButton));
    EXPECT_EQ(Codes().size(), 1u);
    EXPECT_TRUE(Frame->Modified());
}

// Cancel must leave no trace: the row count and the modified flag are as before, and the child is
// released.
TEST_F(ListFrameTest, CancelledLineDocumentChangesNothing) {
    ASSERT_TRUE(ScriptedUser::Press(*Frame->NewButton));
    TNormLineForm* Line = LineForm("ZC_FUND_LINE1_line_new");
    ASSERT_NE(Line, nullptr);
    ASSERT_TRUE(ScriptedUser::Press(*Line->btnCancel));
    EXPECT_EQ(Codes().size(), 2u);
    EXPECT_FALSE(Frame->Modified());
    EXPECT_FALSE(Fund->Get_Children("ZC_FUND_LINE1_line_new"));
}

TEST_F(ListFrameTest, ActionsFollowTheLinesAndTheReadOnlyFlag) {
    struct Case {
        const char* Name;
        bool ReadOnly;
        bool Empty;
        bool New, Edit, Delete;
    };
    const std::vector<Case> Cases = {
        {"lines to edit", false, false, true, true, true},
        {"no lines", false, true, true, false, false},
        {"read-only", true, false, false, false, false},
    };
    // The cases run in order on one frame. An empty element passed to PutXMLData clears the lines,
    // after which New alone is enabled, as Edit and Delete need a row.
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        if (C.Empty)
            Frame->PutXMLData(XmlElement());
        Frame->SetReadOnly(C.ReadOnly);
        // Enabled states are worked out when the actions are updated, so the update is forced
        // before they are read.
        Frame->Actions->UpdateAll();
        EXPECT_EQ(Frame->NewAction->Enabled(), C.New);
        EXPECT_EQ(Frame->EditAction->Enabled(), C.Edit);
        EXPECT_EQ(Frame->DeleteAction->Enabled(), C.Delete);
        EXPECT_FALSE(Frame->SetupAction->Visible());
    }
}

TEST_F(ListFrameTest, FrameWorksForTheFormsHostObject) {
    // The cast brings the IDocument reference to the interface type GetObj returns, so that like
    // pointers are compared.
    EXPECT_EQ(Frame->GetObj(), static_cast<IClientObject*>(Fund.Get()));
    EXPECT_EQ(Frame->ParentStdForm(), FormOf<TFundWithNormsForm>(Fund.Get()));
    Frame->SetParamText("1");
    EXPECT_EQ(Frame->ParamText(), "1");
    EXPECT_EQ(Frame->EditorName(), "ZC_FUND_LINE1");
}

} // namespace
