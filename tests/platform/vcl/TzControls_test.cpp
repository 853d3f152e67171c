/*
 * Checks the numeric and masked edits and then whole forms built from code. Controls get their
 * values in two ways: setters such as SetAsString convert and clamp what they are given, while
 * TypeByUser acts as typing and may refuse the text and leave the old one. The numeric edit keeps
 * a Currency value apart from the text it shows, so both are compared. The session test runs
 * ShowModal with a ScriptedUser, whose answers must be queued beforehand because the call returns
 * only when the form closes.
 */
#include "platform/vcl/TzControls.h"

#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/StrUtils.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"
#include "tests/support/ScriptedUser.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using ::testing::ElementsAre;

namespace {

struct TzTest : ::testing::Test {
    std::unique_ptr<TForm> form = MakeForm<TForm>();

    // The form owns the control even when another control is its parent, so the returned pointer
    // must not be deleted and stays good as long as the form lives.
    template <class T> T* Add(const std::string& name, TWinControl* parent = nullptr) {
        T* c = NewControl<T>(form.get());
        c->SetName(name);
        c->SetParent(parent != nullptr ? parent : form.get());
        return c;
    }
};

// ---- TTzNumEdit ----

TEST_F(TzTest, NumEditTextAndStringForms) {
    auto* num = Add<TTzNumEdit>("num");
    EXPECT_EQ(num->Text(), "0,00");
    EXPECT_EQ(num->Decimals(), 2);
    EXPECT_EQ(num->Accuracy(), 2);
    // Raw counts ten-thousandths: 12,5 is 125000. Two decimals limit only the text, so 0,1234
    // shows as 0,12 but keeps raw 1234. Spaces are skipped, a point and a comma both separate
    // decimals, and text without a number gives zero.
    struct Case {
        const char* input;
        const char* text;
        const char* asString;
        int64_t raw;
    } cases[] = {
        {"12,5", "12,50", "12,5", 125000},
        {"12.5", "12,50", "12,5", 125000},
        {"1 234,5", "1234,50", "1234,5", 12345000},
        {"-3", "-3,00", "-3", -30000},
        {"0,1234", "0,12", "0,1234", 1234},
        {"", "0,00", "0", 0},
        {"abc", "0,00", "0", 0},
        {",5", "0,50", "0,5", 5000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        num->SetAsString(c.input);
        EXPECT_EQ(num->Text(), c.text);
        EXPECT_EQ(num->GetAsString(), c.asString);
        EXPECT_EQ(num->GetAsCurrency().Raw(), c.raw);
    }
    num->SetText("7,25"); // text in code reads as a number
    EXPECT_EQ(num->Value(), Currency::FromRaw(72500));
    num->SetAsCurrency(Currency(100));
    EXPECT_DOUBLE_EQ(num->AsFloat(), 100.0);
    EXPECT_EQ(num->AsInteger(), 100);
}

TEST_F(TzTest, NumEditFollowsTheDecimalSeparatorOfTheSettings) {
    auto* num = Add<TTzNumEdit>("num");
    // A global setting; it changes the output to a point, while 2,75 is still read with its comma.
    FormatSettings().DecimalSeparator = '.';
    num->SetAsString("2,75");
    EXPECT_EQ(num->Text(), "2.75");
    EXPECT_EQ(num->GetAsString(), "2.75");
    ResetFormatSettings();
}

TEST_F(TzTest, NumEditBounds) {
    auto* num = Add<TTzNumEdit>("percent");
    num->SetMaxValue(100);
    // No minimum is set, yet -5 becomes 0: once the bounds differ, the default minimum of 0
    // applies.
    struct Case {
        const char* input;
        int64_t whole;
    } cases[] = {{"150", 100}, {"-5", 0}, {"55", 55}, {"100", 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        num->SetAsString(c.input);
        EXPECT_EQ(num->AsInteger(), c.whole);
    }
    num->SetMaxValue(10); // the value stays until set again
    EXPECT_EQ(num->AsInteger(), 100);
    num->SetMinValue(10); // equal bounds: no limit
    num->SetAsInteger(5000);
    EXPECT_EQ(num->AsInteger(), 5000);
}

TEST_F(TzTest, NumEditIntegerModeRoundsAndRefusesFractions) {
    auto* year = Add<TTzNumEdit>("edtYear");
    year->SetNumType(ntInteger);
    year->SetDigits(4);
    year->SetDecimals(2); // ignored in integer mode
    EXPECT_EQ(year->Decimals(), 0);
    // Halves go away from zero: 2016,5 becomes 2017 and, below, -2,5 becomes -3.
    year->SetAsCurrency(Currency(2016.5));
    EXPECT_EQ(year->Text(), "2017");
    year->SetAsString("-2,5");
    EXPECT_EQ(year->AsInteger(), -3);

    // The rows depend on each other: a refused text leaves the previous value, so 2016 from the
    // first row is expected until -1 is accepted. Four digits are allowed, which refuses 20165.
    struct Case {
        const char* typed;
        bool accepted;
        const char* text;
    } cases[] = {
        {"2016", true, "2016"},  {"20165", false, "2016"}, {"12,5", false, "2016"},
        {"20a6", false, "2016"}, {"-1", true, "-1"},       {"", true, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(year->TypeByUser(c.typed), c.accepted);
        EXPECT_EQ(year->Text(), c.text);
    }
}

TEST_F(TzTest, NumEditIntegerModeKeepsTheExtremesOfMoneyWhole) {
    auto* amount = Add<TTzNumEdit>("edtAmount");
    amount->SetNumType(ntInteger);
    // The largest Currency is 922337203685477,5807. Rounding up would need raw
    // 9223372036854780000, beyond the 64-bit limit of 9223372036854775807, so the fraction is cut
    // instead; the smallest value mirrors this.
    struct Case {
        const char* name;
        Currency value;
        int64_t whole;
    } cases[] = {
        {"largest", Currency::MaxValue(), 922337203685477},
        {"smallest", Currency::MinValue(), -922337203685477},
        {"just below half", Currency::FromRaw(4999), 0},
        {"half", Currency::FromRaw(5000), 1},
        {"minus half", Currency::FromRaw(-5000), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        amount->SetAsCurrency(c.value);
        EXPECT_EQ(amount->AsInteger(), c.whole);
        // The stored value is rounded too, not just the integer read from it.
        EXPECT_EQ(amount->AsCurrency(), Currency(c.whole));
    }
}

TEST_F(TzTest, NumEditDecimalTypingFollowsAccuracyDigitsAndBounds) {
    auto* amount = Add<TTzNumEdit>("edtFund1");
    amount->SetDigits(10);
    amount->SetAccuracy(4);
    amount->SetDecimals(4);
    // Digits limits the part before the separator to 10 and Accuracy the part after it to 4, so
    // eleven digits and 1,23456 are refused. As before, a refused row expects the text of the last
    // accepted one.
    struct Case {
        const char* typed;
        bool accepted;
        const char* text;
    } cases[] = {
        {"1234567890,1234", true, "1234567890,1234"},
        {"12345678901", false, "1234567890,1234"},
        {"1,23456", false, "1234567890,1234"},
        {"1.5", true, "1,5000"},
        {"1,2,3", false, "1,5000"},
        {"-7,25", true, "-7,2500"},
        {",", false, "-7,2500"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(amount->TypeByUser(c.typed), c.accepted);
        EXPECT_EQ(amount->Text(), c.text);
    }
    auto* percent = Add<TTzNumEdit>("percent");
    percent->SetMaxValue(100);
    EXPECT_FALSE(percent->TypeByUser("-1")); // the bounds allow no minus
    // Too large a number is accepted and then clamped, unlike the minus, which is refused
    // outright.
    EXPECT_TRUE(percent->TypeByUser("250"));
    EXPECT_EQ(percent->AsInteger(), 100);
    percent->SetReadOnly(true);
    EXPECT_THROW(percent->TypeByUser("5"), EInvalidOperation);
}

TEST_F(TzTest, NumEditFiresOnChangeWhenTheValueChanges) {
    auto* num = Add<TTzNumEdit>("num");
    int changes = 0;
    num->OnChange = [&](TObject*) { ++changes; };
    num->SetAsCurrency(Currency(5));
    num->SetAsString("5,00"); // the same value
    EXPECT_EQ(changes, 1);
    // The value stays 5, but 5,00 turns into 5, and a change of text alone is enough for the
    // event.
    num->SetDecimals(0);
    EXPECT_EQ(num->Text(), "5");
    EXPECT_EQ(changes, 2);             // the text changed
    num->SetAsCurrency(Currency(5.2)); // same text "5", new value
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(num->Value(), Currency::FromRaw(52000));
}

TEST_F(TzTest, NumEditExitRunsWhenTheFocusLeaves) {
    auto* levelling = Add<TTzNumEdit>("edtLevelling1");
    auto* other = Add<TEdit>("other");
    Currency entered, left;
    levelling->OnEnter = [&](TObject*) { entered = levelling->Value(); };
    levelling->OnExit = [&](TObject*) { left = levelling->Value(); };
    levelling->SetAsString("1,5");
    EXPECT_TRUE(levelling->TypeByUser("2,25")); // typing focuses it first
    // OnExit runs inside this call and already sees 2,25, whereas OnEnter saw 1,5 because focus
    // came before the typing.
    other->SetFocus();
    EXPECT_EQ(entered, Currency::FromRaw(15000));
    EXPECT_EQ(left, Currency::FromRaw(22500));
}

// ---- TTzMaskEdit ----

TEST_F(TzTest, MaskEditWithTimeMask) {
    auto* time = Add<TTzMaskEdit>("edtTime");
    time->SetMaxLength(5);
    time->SetMask("99:99");
    EXPECT_EQ(time->EditMask(), "99:99");
    EXPECT_EQ(time->Text(), "  :  ");
    EXPECT_TRUE(time->TypeByUser("0930"));
    EXPECT_EQ(time->Text(), "09:30");
    time->SelectAll();
    EXPECT_EQ(time->SelLength(), 5);
    time->SetSelLength(0);
    EXPECT_EQ(time->SelLength(), 0);
    EXPECT_EQ(time->ClassName(), "TTzMaskEdit");
}

// ---- A form built at run time ----

// Builds a caption tab as the fund editor does: 7 columns of 10 edits in a
// scroll box, each named <tab>_<row>_<col> and tagged with its column number.
void BuildCaptionTab(TForm& form, TWinControl& box, const std::string& tab) {
    // Two columns fit the box: for a width of 412 this gives (412 - 12) / 2 = 200.
    const int width = (box.Width() - 8 - 4) / 2;
    int n = 0;
    for (int c = 0; c < 7; ++c)
        for (int r = 0; r < 10; ++r) {
            // Counts down each column first, so n is c * 10 + r + 1.
            ++n;
            auto* edit = NewControl<TTzMaskEdit>(&form);
            edit->SetParent(&box);
            edit->SetWidth(width);
            edit->SetLeft((width + 4) * c + 4);
            edit->SetTop((edit->Height() + 4) * r + 16);
            edit->SetName(tab + "_" + std::to_string(r) + "_" + std::to_string(c));
            edit->SetMaxLength(512);
            edit->SetTag(n);
            // Captures the pointer by value, because the local variable is gone when the event
            // fires.
            edit->OnExit = [edit](TObject*) { edit->SetSelLength(0); };
        }
}

TEST_F(TzTest, CaptionTabOfSeventyEdits) {
    auto* box = Add<TFrame>("sb_tabIBR");
    box->SetBounds(0, 0, 412, 300);
    BuildCaptionTab(*form, *box, "tabIBR");
    EXPECT_EQ(box->ControlCount(), 70);
    auto* col4 = dynamic_cast<TTzMaskEdit*>(form->FindComponent("tabIBR_3_0"));
    ASSERT_NE(col4, nullptr);
    EXPECT_EQ(col4->Tag(), 4);
    // The lookup ignores case. Row 2 of column 2 has tag 2 * 10 + 2 + 1 = 23.
    auto* col23 = dynamic_cast<TTzMaskEdit*>(form->FindComponent("TABIBR_2_2"));
    ASSERT_NE(col23, nullptr);
    EXPECT_EQ(col23->Tag(), 23);
    EXPECT_EQ(col23->Width(), 200);
    // 204 * 2 + 4 = 412, exactly the width of the box, so the third column starts outside it and
    // the scroll bar is needed.
    EXPECT_EQ(col23->Left(), 412);
    EXPECT_EQ(col23->Top(), 2 * 25 + 16);
    EXPECT_TRUE(box->HorzScrollBar()->IsScrollBarVisible());
    // The list written from the edits, in indicator-column order.
    col4->TypeByUser("  Доходы  ");
    std::vector<std::string> captions;
    // The same loop order as in BuildCaptionTab, so captions[3] is the edit with tag 4.
    for (int c = 0; c < 7; ++c)
        for (int r = 0; r < 10; ++r)
            captions.push_back(
                Trim(dynamic_cast<TCustomEdit*>(form->FindComponent("tabIBR_" + std::to_string(r) +
                                                                    "_" + std::to_string(c)))
                         ->Text()));
    EXPECT_EQ(captions[3], "Доходы");
    EXPECT_EQ(captions.size(), 70u);
}

TEST_F(TzTest, SampleFormSession) {
    ScriptedUser user;
    form->SetCaption("Параметры фонда");
    auto* pnlTop = Add<TGroupBox>("pnlTop");
    pnlTop->SetAlign(alTop);
    auto* lblName = Add<TLabel>("lblName", pnlTop);
    lblName->SetCaption("Наименование:");
    auto* edtName = Add<TEdit>("edtName", pnlTop);
    lblName->SetFocusControl(edtName);
    auto* chkStage = Add<TCheckBox>("chkStage", pnlTop);
    auto* pnlParts = Add<TGroupBox>("pnlParts");
    pnlParts->SetAlign(alClient);
    auto* edtPart = Add<TTzNumEdit>("edtPart", pnlParts);
    edtPart->SetMaxValue(100);
    auto* cmbPeriod = Add<TComboBox>("cmbPeriod", pnlParts);
    cmbPeriod->SetStyle(csDropDownList);
    for (const char* s : {"1-й год планирования", "2-й год планирования", "3-й год планирования"})
        cmbPeriod->Items()->Add(s);
    auto* btnOk = Add<TButton>("btnOk");
    btnOk->SetModalResult(mrOk);
    btnOk->SetDefault(true);
    Add<TButton>("btnCancel")->SetModalResult(mrCancel);

    // Handlers as the system's forms assign them.
    std::vector<std::string> log;
    // Setting Checked from code also runs this when the state changes; the combo box below reports
    // only choices by the user.
    chkStage->OnClick = [&](TObject*) {
        pnlParts->SetVisible(chkStage->Checked());
        log.push_back(std::string("stage ") + (chkStage->Checked() ? "on" : "off"));
    };
    cmbPeriod->OnChange = [&](TObject*) {
        log.push_back("period " + std::to_string(cmbPeriod->ItemIndex()));
    };
    edtName->OnChange = [&](TObject*) { log.push_back("name " + edtName->Text()); };
    // By now the button has set the form's result to mrOk; mrNone takes it back and keeps the form
    // open.
    btnOk->OnClick = [&](TObject*) {
        if (edtPart->Value() == Currency())
            if (MessageDlg("Доля не указана. Продолжить?", mtConfirmation, mbYesNo, 0) != mrYes)
                form->SetModalResult(mrNone);
    };

    // Walking the parents' controls in their order.
    std::vector<std::string> top;
    for (int i = 0; i < pnlTop->ControlCount(); ++i)
        top.push_back(pnlTop->Controls(i)->ClassName() + ":" + pnlTop->Controls(i)->Name());
    EXPECT_THAT(top, ElementsAre("TLabel:lblName", "TEdit:edtName", "TCheckBox:chkStage"));

    chkStage->SetChecked(false); // unchanged: no click
    chkStage->SetChecked(true);
    cmbPeriod->SetItemIndex(0); // code: no change event

    // Only stored here; the callback runs inside ShowModal below, while the form is on screen.
    user.AnswerModal("TForm", [&](TCustomForm& f) {
        EXPECT_TRUE(edtPart->Showing());
        ScriptedUser::Find<TEdit>(f, "edtName").TypeByUser("Фонд 2016");
        ScriptedUser::Find<TComboBox>(f, "cmbPeriod").SelectByUser(2);
        // Unchecks the box, and its handler hides pnlParts. edtPart inside is then not showing and
        // refuses the focus; the second click below brings it back so that it can be typed into.
        ScriptedUser::Find<TCheckBox>(f, "chkStage").ClickByUser();
        EXPECT_FALSE(edtPart->Showing());
        EXPECT_THROW(edtPart->SetFocus(), EInvalidOperation);
        ScriptedUser::Find<TCheckBox>(f, "chkStage").ClickByUser();
        ScriptedUser::Find<TTzNumEdit>(f, "edtPart").TypeByUser("35");
        // The key goes to edtPart, typed into last, and from there reaches btnOk, which closes the
        // form; mrNone then leaves that result alone.
        f.ActiveControl()->KeyByUser(VK_RETURN); // the default button
        return mrNone;
    });
    // The share is given, so no question comes.
    EXPECT_EQ(form->ShowModal(), mrOk);
    EXPECT_THAT(log,
                ElementsAre("stage on", "name Фонд 2016", "period 2", "stage off", "stage on"));
    EXPECT_EQ(edtPart->AsInteger(), 35);
    EXPECT_EQ(cmbPeriod->Text(), "3-й год планирования");

    // Without the share the user is asked and declines: the form stays.
    edtPart->SetAsCurrency(Currency());
    // The first click meets IDNO and the form stays open; the second meets IDYES and closes it
    // with mrOk.
    user.AnswerModal([&](TCustomForm&) {
        btnOk->ClickByUser();
        EXPECT_EQ(form->ModalResult(), mrNone);
        btnOk->ClickByUser();
        return mrNone;
    });
    user.AnswerMessage(IDNO, "Доля не указана").AnswerMessage(IDYES, "Доля не указана");
    EXPECT_EQ(form->ShowModal(), mrOk);
    EXPECT_EQ(user.Shown().back().Flags, MB_YESNO | MB_ICONQUESTION);
}

} // namespace
