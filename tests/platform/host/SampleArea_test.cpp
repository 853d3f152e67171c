// A document form that builds its controls from the record, as the fund's
// parts are built: one tab per part with its amount edit, a check box that
// shows or hides the parts, a combo box that chooses the part shown and a
// total that follows the amounts.

#include "HostSample.h"
#include "platform/vcl/ComCtrls.h"
#include "support/ScriptedServer.h"
#include "support/ScriptedUser.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using namespace HostSample;
using ::testing::ElementsAre;

// Sheets, amount edits and combo box items are made in step, one of each per PART, so one
// zero-based index addresses all three.
class TPartsForm : public TSampleFundDocumentForm {
public:
    explicit TPartsForm(TComponent* AOwner) : TSampleFundDocumentForm(AOwner) {
        pcParts = NewControl<TPageControl>(this);
        pcParts->SetName("pcParts");
        pcParts->SetParent(this);
        chkShowParts = NewControl<TCheckBox>(this);
        chkShowParts->SetName("chkShowParts");
        chkShowParts->SetParent(this);
        chkShowParts->SetCaption("Части фонда");
        // ShowParts works from the state of the box after the click, so the tabs always match the
        // tick.
        chkShowParts->OnClick = [this](TObject*) { ShowParts(chkShowParts->Checked()); };
        cmbPart = NewControl<TComboBox>(this);
        cmbPart->SetName("cmbPart");
        cmbPart->SetParent(this);
        cmbPart->SetStyle(csDropDownList);
        // The item index is used directly as a page index, which holds because XMLToForm adds the
        // items in the order of the sheets.
        cmbPart->OnChange = [this](TObject*) { pcParts->SetActivePageIndex(cmbPart->ItemIndex()); };
        lblTotal = NewControl<TLabel>(this);
        lblTotal->SetName("lblTotal");
        lblTotal->SetParent(this);
    }
    std::string ClassName() const override { return "TPartsForm"; }

    // The names count from 1, so the second PART yields tsPart2 and edtPartAmount2. Amount() and
    // the tests find the controls by these names.
    void XMLToForm(const XmlElement& Element) override {
        TSampleFundDocumentForm::XMLToForm(Element);
        int N = 0;
        for (XmlElement Part = Element.FirstChildElement("PART"); Part; Part = Part.NextSiblingElement("PART")) {
            ++N;
            auto* Sheet = NewControl<TTabSheet>(this);
            Sheet->SetName("tsPart" + std::to_string(N));
            Sheet->SetPageControl(pcParts);
            Sheet->SetCaption(Part.GetAttribute("CAPTION"));
            // Owned by the form but placed on the sheet: ownership lets the form's FindComponent
            // find the edit by name, the parent decides where it is shown.
            auto* Amount = NewControl<TEdit>(this);
            Amount->SetName("edtPartAmount" + std::to_string(N));
            Amount->SetParent(Sheet);
            Amount->SetText(Part.GetAttribute("AMOUNT"));
            // Attached after the text is set, so filling the edit does not recalculate the total
            // part by part; the single call at the end does it.
            Amount->OnChange = [this](TObject*) { UpdateTotal(); };
            cmbPart->Items()->Add(Part.GetAttribute("CAPTION"));
        }
        // A record without parts has no page to activate and leaves the check box clear.
        if (N > 0)
            pcParts->SetActivePageIndex(0);
        chkShowParts->SetChecked(N > 0);
        UpdateTotal();
    }
    // Goes through the pages themselves, not the visible tabs, so hiding the parts does not drop
    // them from the record.
    void FormToXML(const XmlElement& Element) override {
        TSampleFundDocumentForm::FormToXML(Element);
        for (int I = 0; I < pcParts->PageCount(); ++I) {
            XmlElement Part = Element.AppendElement("PART");
            Part.SetAttribute("CAPTION", pcParts->Pages(I)->Caption());
            Part.SetAttribute("AMOUNT", Amount(I)->Text());
        }
    }

    // Takes a zero-based index and looks for the name numbered one higher. It gives nullptr when
    // there is no such edit; the loops here use the result unchecked, as they stay below PageCount
    // and each page has its edit.
    TEdit* Amount(int Index) const {
        return dynamic_cast<TEdit*>(FindComponent("edtPartAmount" + std::to_string(Index + 1)));
    }
    void ShowParts(bool Value) {
        for (int I = 0; I < pcParts->PageCount(); ++I)
            pcParts->Pages(I)->SetTabVisible(Value);
    }
    // Empty or non-numeric text counts as 0, so a half-typed amount does not break the sum.
    // Amounts of 100 and 250 give "Итого: 350".
    void UpdateTotal() {
        int64_t Total = 0;
        for (int I = 0; I < pcParts->PageCount(); ++I)
            Total += StrToInt64Def(Amount(I)->Text(), 0);
        lblTotal->SetCaption("Итого: " + IntToStr(Total));
    }

    TPageControl* pcParts;
    TCheckBox* chkShowParts;
    TComboBox* cmbPart;
    TLabel* lblTotal;
};

class TPartsDocument : public TStdDocument {
protected:
    void InternalInit() override {
        TStdDocument::InternalInit();
        CreateForm<TPartsForm>()->Init("ZC_FUND", this);
    }
};

class SampleAreaTest : public ::testing::Test {
protected:
    void SetUp() override {
        Kernel.RegisterClass("ZC_FUND", [] { return ComPtr<IClientObject>(MakeComObject<TPartsDocument>()); });
        Doc = Kernel.CreateObject("ZC_FUND", nullptr, "", "");
        // The record goes in before Show; the form's controls come from it, so the tests can look
        // them up by name straight away.
        Doc->SetXMLData(R"(<ZC_FUND ID="5" VERSION="2" CAPTION="Фонд">)"
                        R"(<PART CAPTION="Часть 1" AMOUNT="100"/><PART CAPTION="Часть 2" AMOUNT="250"/></ZC_FUND>)");
        Doc->Show();
        Form = FormOf<TPartsForm>(Doc.Get());
    }

    ScriptedServer Server;
    ScriptedUser User;
    TKernel Kernel;
    ComPtr<IDocument> Doc;
    TPartsForm* Form = nullptr;
};

TEST_F(SampleAreaTest, ControlsMadeFromTheRecordAreFoundByName) {
    auto& Sheet = ScriptedUser::Find<TTabSheet>(*Form, "tsPart2");
    auto& Amount = ScriptedUser::Find<TEdit>(*Form, "edtPartAmount2");
    EXPECT_EQ(Sheet.Caption(), "Часть 2");
    EXPECT_EQ(Amount.Parent(), &Sheet);
    EXPECT_EQ(Amount.Text(), "250");
    EXPECT_EQ(Form->pcParts->PageCount(), 2);
    EXPECT_EQ(Form->lblTotal->Caption(), "Итого: 350");
}

TEST_F(SampleAreaTest, CheckBoxShowsAndHidesThePartTabs) {
    EXPECT_TRUE(Form->chkShowParts->Checked());
    EXPECT_EQ(Form->pcParts->VisibleTabCount(), 2);
    // Press toggles the box and runs its OnClick. With both tabs hidden no page is left to be
    // active, hence the null ActivePage.
    ASSERT_TRUE(ScriptedUser::Press(*Form->chkShowParts));
    EXPECT_EQ(Form->pcParts->VisibleTabCount(), 0);
    EXPECT_EQ(Form->pcParts->ActivePage(), nullptr);
    ASSERT_TRUE(ScriptedUser::Press(*Form->chkShowParts));
    EXPECT_EQ(Form->pcParts->VisibleTabCount(), 2);
}

TEST_F(SampleAreaTest, ChoosingAPartSelectsItsTab) {
    // Choosing item 1 fires the combo box's OnChange, which activates page 1, named tsPart2. The
    // second half picks a tab directly, without the combo box.
    Form->cmbPart->SelectByUser(1);
    EXPECT_EQ(Form->pcParts->ActivePage()->Name(), "tsPart2");
    Form->pcParts->SelectTabByUser(0);
    EXPECT_EQ(Form->pcParts->ActivePage()->Name(), "tsPart1");
}

TEST_F(SampleAreaTest, TypedAmountsReachTheTotalAndTheRecord) {
    // Typing runs the edit's OnChange, so the total becomes 120 + 250 = 370 at once, and the
    // record takes the amount from the same edit when it is written.
    ASSERT_TRUE(Form->Amount(0)->TypeByUser("120"));
    EXPECT_EQ(Form->lblTotal->Caption(), "Итого: 370");
    EXPECT_EQ(Doc->XMLData(),
              R"(<ZC_FUND ID="5" VERSION="2" CAPTION="Фонд" DESCRIPTION="" NO_BUDGPROVISION="">)"
              R"(<PART CAPTION="Часть 1" AMOUNT="120"/><PART CAPTION="Часть 2" AMOUNT="250"/></ZC_FUND>)");
}

} // namespace
