// The calculation sheets and Excel books of the value columns: the helpers
// made for the accepted filter, their links and the columns' sub-menus.

#include "Indicators/ZCParamValList_Form.h"

#include "Analysis/CCUtils.h"
#include "Planning/ZC_Utils.h"
#include "platform/rtl/ScopeGuards.h"
#include "platform/rtl/SysUtils.h"
#include "platform/spreadsheet/Ssutils.h"
#include "platform/xml/Xmlutils.h"

namespace {

using ZCParamValHelpers::ParamValHelperFactory;

// The full name of a template picker is this prefix plus the column index, so column 17 gives a
// name ending in "PARAM_ID=17". XLEditClick builds it and NotifyEvent cuts the index off again by
// the prefix's length. NotifyEvent recognises the picker by the leading
// "SPREADSHEET_TEMPLATE_REF", so a new prefix must still start with that.
const std::string TemplatePickerPrefix = "SPREADSHEET_TEMPLATE_REF_PARAM_ID=";

// The index of a column as the helpers' names and links write it.
std::string ColumnIndex(int N) {
    return IntToStr(N);
}

} // namespace

bool TfrmZCParamValList::IsCustomCalcEnabled() const {
    return Ssutils::IsCustomCalcEnabled();
}

// Slot 0 is never handed out, which lets callers use 0 for "no such column". The result is also
// null for a valid column whose helper has not been made, so callers must test it.
IParamValSheetHelper* TfrmZCParamValList::SheetHelper(int Index) const {
    return Index >= 1 && Index <= ParamValNPColumn ? SSHelper[static_cast<size_t>(Index)].get()
                                                    : nullptr;
}

IParamValBookHelper* TfrmZCParamValList::BookHelper(int Index) const {
    return Index >= 1 && Index <= ParamValNPColumn ? XLHelper[static_cast<size_t>(Index)].get()
                                                    : nullptr;
}

// ---- Excel books ----

void TfrmZCParamValList::CreateExcelHelpers() {
    // The old helpers go first, even when the factory below cannot make new ones. Every book
    // lookup then gives null instead of a helper of the previous filter.
    FreeExcelHelpers();
    const TParamValHelperFactory& Factory = ParamValHelperFactory();
    if (!Factory.NewBookHelper)
        return;
    const std::string Type = IntToStr(FParamValTypeID);
    const bool Investment = FParamValTypeID == 5;
    TDataSet* Rows = frEditor->cdsLines;
    for (int N = 1; N <= ParamValNPColumn; ++N) {
        TParamValBookSpec Spec;
        // The keys are the accepted filter values, not what the edits show. They are fixed when
        // the helper is made, so a newly accepted filter needs this method to run again, as
        // RefreshParamValList does.
        Spec.Keys = {FOldFundValue, FOldVerValue, Variant(Type), FOldDeptAffiliationValue};
        Spec.CalcParamID = ColumnIndex(N);
        Spec.TemplateKey = Investment ? "zelcor.xl.paramval_type5_template"
                                      : "zelcor.xl.default_paramval_template";
        Spec.Headers = {{"ИмяСправочника", "CAPTION"},
                        {"ИмяСтолбца", "PARAMNAME"},
                        {"Фонд", "ZC_FUND_NAME"},
                        {"Версия", "ZC_VER_NAME"}};
        Spec.ColumnHeaders = {{"КолонкаБюджета", "ZCBudget_LU"}};
        Spec.KeyFields = "ZC_BUDGET_ID";
        // In type 5 a row is identified by budget and investment project together, so the header,
        // the row key and the extra column have to be added as a set.
        if (Investment) {
            Spec.Headers.emplace_back("Отрасль", "PL_DEPTAFFILIATION_NAME");
            Spec.ColumnHeaders.emplace_back("КолонкаИнвестиционныйПроект", "ZCInvestmentProject_LU");
            Spec.KeyFields += ",ZC_INVESTMENT_PROJECT_ID";
            Spec.Params = "ADD_INVESTMENT_PROJECT_COLUMN=1";
        }
        // Follows the same rule as GetFieldNameByIndex: column 3 writes to PARAMVAL3_TOTAL, and
        // the last slot writes to NPAMOUNT in type 2 and has no amount field in the other types.
        const std::string Amount =
            N <= ParamValColumnCount ? "PARAMVAL" + IntToStr(N) + "_TOTAL"
                                     : (FParamValTypeID == 2 ? "NPAMOUNT" : std::string());
        Spec.AmtColumns = {{"Сумма", Amount}};
        // NotifyEvent recognises a closed book by the "CalcBook" start of its name. Numbered books
        // have no underscore ("CalcBook17"), while the two amount books do ("CalcBook_IBR"), and
        // ExcelBookClosed tells them apart by that.
        Spec.ObjectName = "CalcBook" + ColumnIndex(N);
        XLHelper[static_cast<size_t>(N)] = Factory.NewBookHelper(GetObj(), Rows, Spec);
    }
    // Builds the book of a whole-row amount: it fills VALAMOUNT instead of an indicator column,
    // and its fourth key is null because it does not depend on the department affiliation.
    const auto AmountBook = [&](const char* Index) {
        TParamValBookSpec Spec;
        Spec.Keys = {FOldFundValue, FOldVerValue, Variant(Type), Variant::MakeNull()};
        Spec.CalcParamID = Index;
        Spec.TemplateKey = "zelcor.xl.default_paramval_template";
        Spec.Headers = {{"ИмяСправочника", "CAPTION"}, {"Фонд", "ZC_FUND_NAME"}, {"Версия", "ZC_VER_NAME"}};
        Spec.ColumnHeaders = {{"КолонкаБюджета", "ZCBudget_LU"}};
        Spec.AmtColumns = {{"Сумма", "VALAMOUNT"}};
        Spec.KeyFields = "ZC_BUDGET_ID";
        Spec.ObjectName = std::string("CalcBook_") + Index;
        return Factory.NewBookHelper(GetObj(), Rows, Spec);
    };
    // At most one amount book exists: IBR for type 1, INP for type 2. For other types both
    // pointers stay null from the clean-up above.
    if (FParamValTypeID == 1)
        XLHelperIBR = AmountBook("IBR");
    else if (FParamValTypeID == 2)
        XLHelperINP = AmountBook("INP");
}

void TfrmZCParamValList::FreeExcelHelpers() {
    // FChangedBooks holds raw pointers to the helpers destroyed below, so it is emptied before
    // they go.
    FChangedBooks.clear();
    for (auto& Helper : XLHelper)
        Helper.reset();
    XLHelperIBR.reset();
    XLHelperINP.reset();
}

// ---- Calculation sheets ----

void TfrmZCParamValList::CreateSpreadSheetHelpers() {
    FreeSpreadSheetHelpers();
    const TParamValHelperFactory& Factory = ParamValHelperFactory();
    if (!Factory.NewSheetHelper)
        return;
    // For type 2 and column 17 the name is "ZC_PARAMVAL:PARAMVALTYPE=2_17". NotifyEvent takes the
    // index from behind the first underscore after the colon, so no other underscore may come
    // between them.
    const std::string Prefix = "ZC_PARAMVAL:PARAMVALTYPE=" + IntToStr(FParamValTypeID) + "_";
    TDataSet* Rows = frEditor->cdsLines;
    for (int N = 1; N <= ParamValNPColumn; ++N)
        SSHelper[static_cast<size_t>(N)] = Factory.NewSheetHelper(GetObj(), Rows, Prefix + ColumnIndex(N));
    // Unlike the Excel books, both amount sheets are made whatever the type is.
    SSHelperIBR = Factory.NewSheetHelper(GetObj(), Rows, Prefix + "IBR");
    SSHelperINP = Factory.NewSheetHelper(GetObj(), Rows, Prefix + "INP");
    FSSHelpersInited = true;
}

// FSSHelpersInited is left as it is, so a set flag does not prove that a given helper exists;
// users of the helpers test the pointer too.
void TfrmZCParamValList::FreeSpreadSheetHelpers() {
    for (auto& Helper : SSHelper)
        Helper.reset();
    SSHelperIBR.reset();
    SSHelperINP.reset();
}

// Joins the accepted filter into the common start of the links, each part closed by a semicolon.
// Type 2, fund 15, version 3 and year index 1 give "ZCPARAMVAL=2;15;3;1;". A year that is no
// number is written as -1.
std::string TfrmZCParamValList::CalcSheetLinkBase() const {
    std::string Base = "ZCPARAMVAL=" + IntToStr(FParamValTypeID) + ";" + VarToStr(FOldFundValue) +
                       ";" + VarToStr(FOldVerValue) + ";" +
                       IntToStr(StrToInt64Def(VarToStr(FOldPeriodValue), -1)) + ";";
    // The optional parts follow the visibility of their edits, so the same filter values give a
    // different link when an edit is shown or hidden. An empty expense type is left out altogether
    // rather than written as an empty part.
    if (edtDeptAffiliation->Visible())
        Base += VarToStr(FOldDeptAffiliationValue) + ";";
    if (edtExpenseType->Visible() && !VarIsNull(FOldExpenseTypeValue))
        Base += VarToStr(FOldExpenseTypeValue) + ";";
    return Base;
}

// Links are not kept up to date by themselves, so the methods that ask a sheet for its book or
// templates call this first. Repeating it is harmless: the links are built anew from the accepted
// filter.
void TfrmZCParamValList::SetCalcSheetLinks() {
    const std::string Base = CalcSheetLinkBase();
    for (int N = 1; N <= ParamValNPColumn; ++N)
        if (IParamValSheetHelper* Helper = SSHelper[static_cast<size_t>(N)].get())
            Helper->SetLink(Base + ColumnIndex(N));
    // The base already ends in a semicolon, so these links have an empty part before the name
    // ("...;1;;IBR"), whereas column 17 gives "...;1;17".
    if (SSHelperIBR)
        SSHelperIBR->SetLink(Base + ";IBR");
    if (SSHelperINP)
        SSHelperINP->SetLink(Base + ";INP");
}

// ---- The columns of the sheets ----

IParamValSheetHelper* TfrmZCParamValList::SheetHelperOf(const std::string& Index) const {
    if (Index == "IBR")
        return SSHelperIBR.get();
    if (Index == "INP")
        return SSHelperINP.get();
    // Text that is no number, the empty string included, becomes 0, which SheetHelper answers with
    // null.
    return SheetHelper(static_cast<int>(StrToIntDef(Index, 0)));
}

IParamValBookHelper* TfrmZCParamValList::BookHelperOf(const std::string& Index) const {
    if (Index == "IBR")
        return XLHelperIBR.get();
    if (Index == "INP")
        return XLHelperINP.get();
    return BookHelper(static_cast<int>(StrToIntDef(Index, 0)));
}

// Gives the dataset field that holds a column's value, or an empty string when the column has none
// in the current type.
std::string TfrmZCParamValList::GetFieldNameByIndex(int N) const {
    if (N >= 1 && N <= ParamValColumnCount)
        return "PARAMVAL" + IntToStr(N) + "_TOTAL";
    if (N == ParamValNPColumn && FParamValTypeID == 2)
        return "NPAMOUNT";
    return std::string();
}

// The caption is looked up for the accepted fund, with -1 standing for none, so it matches the
// loaded rows even while the fund edit shows something else.
std::string TfrmZCParamValList::GetColumnCaption(int N) const {
    if (N >= 1 && N <= ParamValColumnCount)
        return ZC_Utils::GetFundLineCaption(N, FParamValTypeID, StrToInt64Def(VarToStr(FOldFundValue), -1));
    if (N == ParamValNPColumn && FParamValTypeID == 2)
        return "Объем НП";
    return std::string();
}

std::string TfrmZCParamValList::TemplateMenuXML() const {
    const XmlElement Data = Xmlutils::CreateDocumentWithRoot("ZC_PARAMVAL");
    Data.SetAttribute("PARAMVALTYPE_ID", IntToStr(FParamValTypeID));
    return Data.Xml();
}

bool TfrmZCParamValList::IsCustomCalcCurrentSheetEnabled(const std::string& Index) {
    if (Index.empty())
        return false;
    // The sheet must be linked to the accepted filter before HasCalcBook is asked, or the answer
    // could concern an earlier one.
    SetCalcSheetLinks();
    IParamValSheetHelper* Helper = SheetHelperOf(Index);
    return IsCustomCalcEnabled() && Helper != nullptr && Helper->HasCalcBook();
}

// ---- The template sub-menu of a column ----

void TfrmZCParamValList::BuildTemplateSubMenu(TMenuItem* Item, const std::string& Index) {
    // 1. Without calculation sheets the column items have no templates.
    if (!FSSHelpersInited)
        return;
    // 2, 3.
    SetCalcSheetLinks();
    // The IBR and INP menu items carry tag 0, which names no helper, so they are resolved by their
    // index text. Numbered columns are resolved by the item's tag.
    IParamValSheetHelper* Sheet = SheetHelperOf(Index == "IBR" || Index == "INP" ? Index : IntToStr(Item->Tag()));
    IParamValBookHelper* Book = BookHelperOf(Index == "IBR" || Index == "INP" ? Index : IntToStr(Item->Tag()));
    if (Sheet == nullptr)
        return;
    // 4.
    TStringList Templates;
    Templates.SetCommaText(Sheet->GetMenuTemplates(TemplateMenuXML()));
    // 5. An old Excel book is offered as the current sheet.
    if (!IsCustomCalcCurrentSheetEnabled(Index) && Book != nullptr && Book->HasCalcBook()) {
        // Reached only when the column has no current calculation sheet but does have an Excel
        // book. The entry named "2" is overwritten if the list already has one and otherwise put
        // first, so it does not appear twice.
        const std::string Current = "Текущий лист ранее произведенных расчетов";
        if (const int At = Templates.IndexOfName("2"); At >= 0)
            Templates.SetStrings(At, "2=" + Current);
        else
            Templates.Insert(0, "2=" + Current);
    }
    // 6.
    TNotifyEvent OnClick = [this](TObject* S) { mnuXLEditClick(S); };
    // These two need handlers of their own because mnuXLEditClick derives the index from the tag,
    // and theirs is 0.
    if (Index == "IBR")
        OnClick = [this](TObject* S) { mnuXLEditIBRClick(S); };
    else if (Index == "INP")
        OnClick = [this](TObject* S) { mnuXLEditINPClick(S); };
    // The filling routine works on a popup menu, not on a single item, so it fills a temporary
    // one. Its items do not outlive this method, hence the copies made below.
    TPopupMenu Scratch(nullptr);
    CCUtils::FillCalcTemplatesMenu(&Scratch, Templates.CommaText(), true, OnClick);
    // 7.
    for (int I = 0; I < Scratch.Items()->Count(); ++I) {
        const TMenuItem* From = Scratch.Items()->Items(I);
        auto* Copy = NewComponent<TMenuItem>(this);
        Copy->SetCaption(From->Caption());
        // The hint is more than display text: the click handlers pass it to XLEditClick as the
        // template name, so it must be copied unchanged.
        Copy->SetHint(From->Hint());
        Copy->SetDefault(From->Default());
        Copy->SetEnabled(From->Enabled());
        Copy->OnClick = From->OnClick;
        // The copy takes the tag of the column item, not of the scratch item: a click under column
        // 17 must reach XLEditClick with index "17".
        Copy->SetTag(Item->Tag());
        Item->Add(Copy);
    }
}

void TfrmZCParamValList::mnuXLEditClick(TObject* Sender) {
    if (const auto* Item = dynamic_cast<const TMenuItem*>(Sender))
        XLEditClick(Item->Hint(), IntToStr(Item->Tag()));
}

void TfrmZCParamValList::mnuXLEditIBRClick(TObject* Sender) {
    if (const auto* Item = dynamic_cast<const TMenuItem*>(Sender))
        XLEditClick(Item->Hint(), "IBR");
}

void TfrmZCParamValList::mnuXLEditINPClick(TObject* Sender) {
    if (const auto* Item = dynamic_cast<const TMenuItem*>(Sender))
        XLEditClick(Item->Hint(), "INP");
}

void TfrmZCParamValList::XLEditClick(const std::string& Template, const std::string& Index) {
    if (Index.empty())
        return;
    SetCalcSheetLinks();
    // A named template opens the calculation at once with, for example, "PARAM_ID=17". Only the
    // entry for all templates goes on to the picker.
    if (Template != AllTemplatesCaption) {
        GetCalcBook(Template, "PARAM_ID=" + Index, true);
        return;
    }
    // The template picker; its pick comes back through NotifyEvent.
    IClientObject* Obj = GetObj();
    if (Obj == nullptr)
        return;
    const std::string ChildName = TemplatePickerPrefix + Index;
    // The child name contains the column index, so a picker already open for this column is shown
    // again instead of being created twice.
    ComPtr<IClientObject> Child = Obj->Get_Children(ChildName);
    if (!Child) {
        // The second category depends on the type: type 2 gives "401,403". The list holds a comma,
        // so the whole parameter is quoted below to stay one item.
        const std::string Categories = "401,40" + IntToStr(FParamValTypeID + 1);
        Child = Obj->Kernel().CreateChildObject("SP_DOC_TEMPLATE", Obj, ChildName,
                                                "SUBSYSTYPE=4, \"VIEW_CATEGORIES=" + Categories + "\"");
    }
    if (Child)
        Child->Show();
}

// ---- Results coming back ----

void TfrmZCParamValList::NotifyEvent(IClientObject* Sender, int EventCode, const Variant& Data, bool& Processed) {
    // A missing sender gives an empty name, which matches none of the prefixes, so such an event
    // only reaches the inherited handler.
    const std::string Name = Sender != nullptr ? Sender->Name() : std::string();
    // A. Calculation sheets: "ZC_PARAMVAL:PARAMVALTYPE=<type>_<index>".
    if (Name.starts_with("ZC_PARAMVAL:")) {
        // Skips the 12 characters of "ZC_PARAMVAL:" and then everything through the first
        // underscore: "PARAMVALTYPE=2_17" leaves "17" and "PARAMVALTYPE=1_IBR" leaves "IBR".
        std::string Index = Name.substr(12);
        if (const size_t At = Index.find('_'); At != std::string::npos)
            Index.erase(0, At + 1);
        if (IParamValSheetHelper* Helper = SheetHelperOf(Index)) {
            // A result marks the rows as modified so that the user is asked about saving; a
            // cancelled sheet leaves that mark alone.
            if (EventCode == hecResult) {
                Helper->XLEditClosed(XmlElement());
                frEditor->SetModified(true);
            } else if (EventCode == hecCancelled) {
                Helper->CloseCancel();
            }
            // The flags are read again after the helper has handled the event, since closing a
            // sheet may change whether a book exists. Ordinary indicator columns have no such
            // flag.
            if (Helper == SSHelperIBR.get())
                FHasIBRCalcBook = Helper->HasCalcBook();
            else if (Helper == SSHelperINP.get())
                FHasINPCalcBook = Helper->HasCalcBook();
            else if (Helper == SSHelper[ParamValNPColumn].get())
                FHasNPCalcBook = Helper->HasCalcBook();
        }
    }
    // B. Excel books.
    if (Name.starts_with("CalcBook") && EventCode == hecResult)
        ExcelBookClosed(Sender, Name);
    // C. The template picked for a column.
    if (EventCode == hecResult && Name.starts_with("SPREADSHEET_TEMPLATE_REF"))
        if (const ComPtr<IReference> Picker = ComPtr<IClientObject>(Sender).As<IReference>()) {
            const std::string Index = Name.size() > TemplatePickerPrefix.size()
                                          ? Name.substr(TemplatePickerPrefix.size())
                                          : std::string();
            // The same call XLEditClick makes for a named template, so a picked template behaves
            // like one clicked in the sub-menu.
            GetCalcBook(VarToStr(Picker->Get_FieldValues("NAME")), "PARAM_ID=" + Index, true);
        }
    // D.
    TStdCustomForm::NotifyEvent(Sender, EventCode, Data, Processed);
}

void TfrmZCParamValList::ExcelBookClosed(IClientObject* Sender, const std::string& Name) {
    IParamValBookHelper* Helper = nullptr;
    // The amount books are matched by object name and taken over as they come, without the
    // modification check and the PARAM_ID lookup used for the column books.
    if (Name == "CalcBook_IBR" || Name == "CalcBook_INP") {
        Helper = Name == "CalcBook_IBR" ? XLHelperIBR.get() : XLHelperINP.get();
        if (Helper == nullptr)
            return;
        Helper->XLEditClosed(Sender, true);
        FChangedBooks.insert(Helper);
        frEditor->SetModified(true);
        return;
    }
    // A column book counts only if it offers both interfaces and was changed; otherwise the rows
    // are neither touched nor marked as modified.
    const ComPtr<IPlanInCalcBook> Book = ComPtr<IClientObject>(Sender).As<IPlanInCalcBook>();
    const ComPtr<IDocument> Document = ComPtr<IClientObject>(Sender).As<IDocument>();
    if (!Book || !Document || !Book->IsModified())
        return;
    XmlElement Root;
    try {
        Root = Xmlutils::LoadFromXML(Document->XMLData());
    } catch (const Exception&) {
        // A book whose text does not load is left alone.
        return;
    }
    // A PARAM_ID outside 1..71 names no helper: nothing is read beyond them.
    Helper = BookHelper(static_cast<int>(StrToIntDef(Root.GetAttribute("PARAM_ID"), 0)));
    // The column comes from the PARAM_ID stored in the book itself, not from the object's name. A
    // missing attribute counts as 0 and ends here too.
    if (Helper == nullptr)
        return;
    TNDataSet* Lines = frEditor->cdsLines;
    {
        // The calculated-fields handler is detached while the helper works on the rows, so it does
        // not run for each change. The guard puts it back and refreshes once, even when
        // XLEditClosed throws. The inner block makes that happen before the rows are marked as
        // modified.
        const TDataSetNotifyEvent CalcFields = Lines->OnCalcFields;
        Lines->OnCalcFields = nullptr;
        TScopeExit Attach([&] {
            Lines->OnCalcFields = CalcFields;
            Lines->Refresh();
        });
        Helper->XLEditClosed(Sender, true);
    }
    // Not reached when the helper throws, so a book that failed to close is not listed as changed.
    FChangedBooks.insert(Helper);
    frEditor->SetModified(true);
}

// ---- Actions ----

void TfrmZCParamValList::actXLEditUpdate(TObject*) {
    // Tests what the edits show now, not the accepted filter. Year index 0 is a valid choice, and
    // the department affiliation is required only while its edit is visible.
    actXLEdit->SetEnabled(!edtZCFund->IsEmpty() && !edtZCVer->IsEmpty() && edtPeriod->ItemIndex() >= 0 &&
                          (!edtDeptAffiliation->Visible() || !edtDeptAffiliation->IsEmpty()));
}

void TfrmZCParamValList::actXLRecalcUpdate(TObject*) {
    // With custom calculation on, the recalculation action is hidden; with it off, its state is
    // left as it was.
    if (!IsCustomCalcEnabled())
        return;
    actXLRecalc->SetVisible(false);
    actXLRecalc->SetEnabled(false);
}

void TfrmZCParamValList::mnuSelectXLEditColumnPopup(TObject*) {
    // The menu is rebuilt at each opening, so its template entries reflect books made or closed
    // since the last filter change.
    BuildXLEditMenu(mnuSelectXLEditColumn);
}
