/*
 * Makes a fund editor straight from its form class, finds the controls it creates at run time, and
 * composes request texts. Page, row and column numbers become component names through the form's
 * own naming functions, and one checked lookup turns a name into a typed reference. The clear and
 * remove requests share one builder and differ in the action alone; the parts-amounts request has
 * its own shape. ResetSystem changes the shared system state, so a test that relies on budget 70
 * calls it before the code that reads the budget.
 */
#pragma once
// What the fund document tests share: a fund editor made as its object makes
// it, reaching its run-time controls by name, and the requests its checks send.

#include "References/ZCFundDocument_Form.h"
#include "support/Fixtures.h"
#include "platform/rtl/SysUtils.h"
#include "platform/sys/Sys_dm.h"
#include "platform/vcl/Forms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <string>

namespace FundDocumentTestKit {

inline constexpr int64_t BudgetID = 70;

// The budget of the fixtures; no system parameter set.
inline void ResetSystem() {
    SysDM().Reset();
    SysDM().SetBudgetID(BudgetID);
}

inline std::unique_ptr<TfrmZCFundDocument> NewFundForm() {
    auto Form = MakeForm<TfrmZCFundDocument>();
    // Init runs before the form is handed out, so callers receive an editor that already has its
    // class name.
    Form->Init("ZC_FUND", nullptr);
    return Form;
}

// The cast fails both for a missing name and for a control of another type, so either case ends in
// the exception below and not in a null dereference.
template <class T> T& Control(TComponent& Form, const std::string& Name) {
    auto* Found = dynamic_cast<T*>(Form.FindComponent(Name));
    if (Found == nullptr)
        throw Exception("no control " + Name);
    return *Found;
}

// The parts table (Page 0) or part page Page.
inline std::string Container(int Page) {
    return Page == 0 ? "tabParts" : "tabParts_" + IntToStr(Page);
}
inline TTzMaskEdit& PartName(TComponent& Form, int Page, int Row) {
    return Control<TTzMaskEdit>(Form, ZCFundDocument_Form::PartControlName(Container(Page), Row, 1, "TTzMaskEdit"));
}
inline TCheckBox& PartCheck(TComponent& Form, int Page, int Row, int Column = 1) {
    return Control<TCheckBox>(Form, ZCFundDocument_Form::PartControlName(Container(Page), Row, Column, "TCheckBox"));
}
inline TTzNumEdit& PartShare(TComponent& Form, int Page, int Row) {
    return Control<TTzNumEdit>(Form, ZCFundDocument_Form::PartControlName(Container(Page), Row, 1, "TTzNumEdit"));
}
// Pages count from 1 here: 0 is not mapped to the parts table as in Container, but would look for
// "tabParts_0".
inline TTabSheet& PartPage(TComponent& Form, int Page) {
    return Control<TTabSheet>(Form, "tabParts_" + IntToStr(Page));
}
// Indicator column N (1..70) of a caption tab.
inline TTzMaskEdit& CaptionEdit(TComponent& Form, const std::string& Tab, int N) {
    // N counts from 1 and both name indexes from 0, ten columns to a group: N = 23 gives (2, 2)
    // and N = 70 gives (9, 6).
    return Control<TTzMaskEdit>(Form, ZCFundDocument_Form::CaptionEditName(Tab, (N - 1) % 10, (N - 1) / 10));
}

// "First,First+1,...,Last" without the columns listed in Except.
inline std::string Columns(int First, int Last, std::initializer_list<int> Except = {}) {
    // Columns(1, 5, {2, 4}) gives "1,3,5". The comma depends on the text so far and not on N, so
    // leaving out First puts no comma in front. First above Last gives an empty text.
    std::string Text;
    for (int N = First; N <= Last; ++N) {
        if (std::find(Except.begin(), Except.end(), N) != Except.end())
            continue;
        if (!Text.empty())
            Text += ',';
        Text += IntToStr(N);
    }
    return Text;
}

inline std::string FundRequest(const std::string& Action, const std::string& FundID, int Type,
                               const std::string& CalcParams) {
    // The values go into the attributes as they are, without XML escaping, so callers pass text
    // that is already valid inside double quotes.
    return "<ZC_FUND action=\"" + Action + "\" ZC_FUND_ID=\"" + FundID + "\" ZC_PARAMVALTYPE_ID=\"" +
           IntToStr(Type) + "\" CALCPARAMS=\"" + CalcParams + "\"/>";
}
inline std::string ClearCheck(const std::string& FundID, int Type, const std::string& CalcParams) {
    return FundRequest("check_can_clear_control", FundID, Type, CalcParams);
}
inline std::string RemoveValues(const std::string& FundID, int Type, const std::string& CalcParams) {
    return FundRequest("remove_controls_param_values", FundID, Type, CalcParams);
}
inline std::string RemoveBooks(const std::string& FundID, int Type, const std::string& CalcParams) {
    return FundRequest("remove_controls_calc_book", FundID, Type, CalcParams);
}
inline std::string PartsAmounts(const std::string& FundID, int Part) {
    return "<ZC_FUND action=\"check_fund_parts_amounts\" ZC_FUND_ID=\"" + FundID +
           "\" FUND_PART_NUMBER=\"" + IntToStr(Part) + "\"/>";
}

} // namespace FundDocumentTestKit
