// TfrmZCSubFinDocDocument: the document's calculation sheet: the action and
// its template menu, opening or computing a sheet, taking one back, the
// document head the sheet asks for, and the events of the sheet's children.

#include "Transfers/ZCSubFinDocDocument_Form.h"

#include "Analysis/CCUtils.h"
#include "Planning/PlanningUtils_Precision.h"
#include "Transfers/ZCSubFinDocUtils.h"
#include "platform/host/Client_utils.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/ScopeGuards.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/sys/Planning_dm.h"
#include "platform/sys/Sys_dm.h"
#include "platform/xml/Xmlutils.h"

namespace {

// Given to the picker when it is created and compared again in NotifyEvent, so a chosen template
// is recognised only while both use this one name.
constexpr const char* TemplatePickerName = "SPREADSHEET_TEMPLATE_REF";
constexpr const char* FactTable = "ZC_SUBFINDOC";

// Replaces the first "%s" of Pattern with Value.
void FillPlaceholder(std::string& Pattern, const std::string& Value) {
    // A pattern without "%s" stays as it is, so a caption with no placeholders passes through
    // GetFormCaption unchanged.
    if (const auto At = Pattern.find("%s"); At != std::string::npos)
        Pattern.replace(At, 2, Value);
}

} // namespace

// True only when custom calculation is enabled and the helper has a sheet. The link is set before
// HasCalcBook is asked, so that the helper answers for the current link.
bool TfrmZCSubFinDocDocument::IsCustomCalcCurrentSheetEnabled() {
    const bool Enabled = IsCustomCalcEnabled();
    SetCalcSheetLink(SSHelper.get());
    const bool HasSheet = SSHelper->HasCalcBook();
    return Enabled && HasSheet;
}

void TfrmZCSubFinDocDocument::UpdateXLEditButton() {
    TToolButton* Button = frLines->btn_User1;
    Button->SetAction(actXLEdit);
    // Without custom calculation the button gets the action but no menu here, and a click ends in
    // the field checks of actXLEditExecute.
    if (!IsCustomCalcEnabled())
        return;
    Button->SetStyle(tbsDropDown);
    Button->SetDropdownMenu(mnuXLEdit);
}

// Serves the tool button and the items of its menu alike, and tells them apart by the type of
// Sender. An item with a Tag of 0 or more carries its template's name in Hint and opens that sheet
// at once. An item with a negative Tag shows the template picker, whose choice comes back later
// through NotifyEvent.
void TfrmZCSubFinDocDocument::actXLEditExecute(TObject* Sender) {
    if (!IsCustomCalcEnabled()) {
        Client_utils::RequireField(cds_Doc_DOC_NUMBER);
        Client_utils::RequireField(cds_Doc_DOC_DATE);
        return;
    }
    const auto* Item = dynamic_cast<TMenuItem*>(Sender);
    if (Item == nullptr) {
        // The button itself: a document with a sheet reaches it through the menu.
        if (!IsCustomCalcCurrentSheetEnabled())
            frLines->btn_User1->CheckMenuDropdown();
        return;
    }
    if (Item->Tag() > -1) {
        GetCalcBook(Item->Hint(), std::string(), true);
        return;
    }
    // A picker that is still among the children is shown again, so no second child is created
    // under the same name.
    if (ComPtr<IClientObject> Picker = GetObj()->Get_Children(TemplatePickerName)) {
        Picker->Show();
        return;
    }
    std::string Categories = "401";
    if (DocumentClassID() == "121")
        Categories += ",407";
    else if (DocumentClassID() == "122")
        Categories += ",408";
    // The inner quotes keep the category list together as one parameter. For class 121 the text is
    // SUBSYSTYPE=4, "VIEW_CATEGORIES=401,407"; unquoted, the comma before 407 would split it.
    const ComPtr<IReference> Picker = GetObj()->Kernel().CreateChildObject(
        "SP_DOC_TEMPLATE", GetObj(), TemplatePickerName,
        "SUBSYSTYPE=4, \"VIEW_CATEGORIES=" + Categories + "\"");
    if (Picker)
        Picker->Show();
}

// The menu is filled again at each opening, because the templates on offer are asked for with the
// record's present data.
void TfrmZCSubFinDocDocument::mnuXLEditPopup(TObject*) {
    SetCalcSheetLink(SSHelper.get());
    const std::string Templates = SSHelper->GetMenuTemplates(GetXMLData());
    CCUtils::FillCalcTemplatesMenu(mnuXLEdit, Templates, true,
                                   [this](TObject* Sender) { actXLEditExecute(Sender); });
}

// Runs the sheet of TemplateName and returns the local book's XML, or an empty string when the
// helper holds none. With AShow true the editor stays open and its results arrive later as an
// event in NotifyEvent. With AShow false everything ends within the call: compute, take the
// results, read the book, drop the changes, close the editor. The unnamed second parameter is
// ignored.
std::string TfrmZCSubFinDocDocument::GetCalcBook(const std::string& TemplateName,
                                                 const std::string&, bool AShow) {
    SetCalcSheetLink(SSHelper.get());
    SSHelper->SetFactTable(FactTable);

    // Three levels of comma text are nested here: the pairs of one dimension form a single item of
    // Dimensions, and that whole list is the value of PARAMFIELDS. CommaText quotes the inner
    // level each time, so the text must be unpacked level by level in the reverse order.
    TStringList Dimension;
    Dimension.SetValues("CAPTION", "Фонд");
    Dimension.SetValues("NAME", "NAME_ZC_FUND");
    Dimension.SetValues("FIELD", "ZC_FUND_ID");
    Dimension.SetValues("VALUE", edtFund->ValueText());
    TStringList Dimensions;
    Dimensions.Add(Dimension.CommaText());
    TStringList EditorParams;
    EditorParams.SetValues("PARAMFIELDS", Dimensions.CommaText());

    // A hidden editor is let go however the calculation ends: a later one
    // must start from the document, not from what this one still holds.
    TScopeExit ReleaseHidden([&] {
        if (AShow)
            return;
        if (const ComPtr<IDocument> Editor = SSHelper->GetOpenedSpreadSheet())
            Editor->Close(true);
    });
    SSHelper->XLEdit(TemplateName, EditorParams.CommaText(), AShow, std::string());
    // A hidden run has no closing event to wait for, so the results are taken here with the same
    // empty element that NotifyEvent passes for a shown sheet.
    if (!AShow)
        SSHelper->XLEditClosed(XmlElement());
    // Read before ClearChanges, so that the returned text does not depend on what that call leaves
    // in the helper.
    const std::string Result =
        SSHelper->HasLocalCalcBook() ? SSHelper->CalcBook().Xml() : std::string();
    if (!AShow)
        SSHelper->ClearChanges();
    return Result;
}

// Takes a finished sheet back into the document. The text is parsed first, so an unreadable one
// throws before the helper, the modified mark or the button is touched.
void TfrmZCSubFinDocDocument::SetCalcBook(const std::string& CalcBook, const std::string&) {
    const XmlElement Sheet = Xmlutils::LoadFromXML(CalcBook);
    if (!Sheet)
        throw Exception("Расчетный лист не прочитан: его текст пуст или не является XML");
    SetCalcSheetLink(SSHelper.get());
    SSHelper->XLEditClosed(Sheet);
    SetIsModified(true);
    UpdateXLEditButton();
}

// The sheet is computed hidden first; if that throws, nothing is handed to FConversionSheets.
// SetConversionBook is the counterpart: it calls Take with its own Params and applies what Take
// returns, not the CalcBook it was given.
std::string TfrmZCSubFinDocDocument::GetConversionBook(const std::string& TemplateName,
                                                       const std::string& Params) {
    return FConversionSheets.Hand(Params, GetCalcBook(TemplateName, Params, false));
}

void TfrmZCSubFinDocDocument::SetConversionBook(const std::string& CalcBook, const std::string& Params) {
    SetCalcBook(FConversionSheets.Take(Params, CalcBook), Params);
}

// Keeps the menu templates whose name part is "1". From "1=A,2=B,1=C" it returns "1=A,1=C", and
// with no such entry an empty string.
std::string TfrmZCSubFinDocDocument::GetCalcTemplate() {
    SetCalcSheetLink(SSHelper.get());
    TStringList Templates;
    Templates.SetCommaText(SSHelper->GetMenuTemplates(GetXMLData()));
    TStringList Standard;
    for (int I = 0; I < Templates.Count(); ++I)
        if (Templates.Names(I) == "1")
            Standard.Add(Templates[I]);
    return Standard.CommaText();
}

std::string TfrmZCSubFinDocDocument::GetDocumentObjectName() {
    return GetObj() != nullptr ? GetObj()->Name() : std::string();
}

// Params is comma text of Name=Attribute pairs, and Result becomes the same names with the
// attributes' values. If the record's DOC_NUMBER is 15, "NUM=DOC_NUMBER" gives "NUM=15". The
// budget and the captions are special cases, taken from the system, the lookups or the editors;
// other attributes are read from the record's XML.
void TfrmZCSubFinDocDocument::FillDocumentHead(const std::string& Params, std::string& Result) {
    const XmlElement Record = Xmlutils::LoadFromXML(GetXMLData());
    TStringList Pairs;
    Pairs.SetCommaText(Params);
    TStringList Head;
    for (int I = 0; I < Pairs.Count(); ++I) {
        const std::string Name = Pairs.Names(I);
        const std::string Attribute = Pairs.ValueFromIndex(I);
        // An entry without "=" or with one side blank is dropped, so Result can hold fewer entries
        // than Params.
        if (Name.empty() || Attribute.empty())
            continue;
        std::string Value;
        if (Attribute == "BUDGET_ID")
            Value = IntToStr(SysDM().BudgetID());
        else if (Attribute == "ZC_FUND_ID_CAPTION")
            Value = VarToStr(
                ZCSubFinDocUtils::LookupByID(PlanningDM().cdsZCFund, edtFund->Value(), "CAPTION"));
        else if (Attribute == "ZC_VER_ID_CAPTION")
            Value = VarToStr(
                ZCSubFinDocUtils::LookupByID(PlanningDM().cdsZCVer, edtZCVer->Value(), "CAPTION"));
        else if (Attribute == "ESTIMATE_ID_CAPTION")
            Value = edtEstimate->Text();
        else if (Attribute == "PURPOSEFULGRANT_ID_CAPTION") {
            // A codes panel without this editor leaves the value empty.
            if (TDBReferenceEdit* Grant =
                    CodesPanel->FinRefEditComponent("PURPOSEFULGRANT_ID", false))
                Value = Grant->Text();
        } else if (Record)
            Value = Record.GetAttribute(Attribute);
        // Added whole: an empty value keeps its name.
        Head.Add(Name + "=" + Value);
    }
    Result = Head.CommaText();
}

void TfrmZCSubFinDocDocument::NotifyEvent(IClientObject* Sender, int EventCode, const Variant& Data,
                                          bool& Handled) {
    // The base class sees each event first, also one without a sender, which goes no further than
    // this.
    TStdDocDBForm::NotifyEvent(Sender, EventCode, Data, Handled);
    if (Sender == nullptr)
        return;
    const std::string Name = Sender->Name();
    if (EventCode == hecResult && SameText(Name, "CalcBook")) {
        SetIsModified(true);
        Handled = true;
        return;
    }
    if (EventCode == hecResult && SameText(Name, TemplatePickerName)) {
        if (const ComPtr<IReference> Picker = ComPtr<IClientObject>(Sender).As<IReference>()) {
            Handled = true;
            // The chosen template's sheet is opened visibly, so the text returned here is not
            // needed.
            GetCalcBook(VarToStr(Picker->Get_FieldValues("NAME")), std::string(), true);
        }
        return;
    }
    if (SSHelper && SameText(Name, SSHelper->ObjName())) {
        Handled = true;
        // A status that forbids updates never lets a sheet's results in.
        if (PlanningUtils::IsUpdateDisallowed(static_cast<int>(DispStatus()), DocumentClass()) ||
            EventCode == hecCancelled) {
            // While the status forbids updates, whatever event the sheet sends ends here, a result
            // included. Otherwise only a cancellation does, and events other than a cancellation
            // or a result are just marked as handled.
            SSHelper->CloseCancel();
            UpdateXLEditButton();
        } else if (EventCode == hecResult) {
            SSHelper->XLEditClosed(XmlElement());
            SetIsModified(true);
            UpdateXLEditButton();
        }
    }
}

// The order of the two calls matters, since each fills the first placeholder still left. With
// number 15, "No. %s of %s" becomes "No. 15 of %s", and the date then takes the second place.
std::string TfrmZCSubFinDocDocument::GetFormCaption(const XmlElement& Element, int Mode) {
    std::string Caption = TStdDocDBForm::GetFormCaption(Element, Mode);
    FillPlaceholder(Caption, cds_Doc_DOC_NUMBER->AsString());
    FillPlaceholder(Caption, cds_Doc_DOC_DATE->AsString());
    return Caption;
}

void TfrmZCSubFinDocDocument::FillDocumentHeadNamed(const std::string& Params, std::string& Result,
                                                    const std::string& EdName) {
    // The qualified name runs this class's version even if a derived class overrides it, so such
    // an override can call this method without endless recursion.
    TfrmZCSubFinDocDocument::FillDocumentHead(Params, Result);
    TStringList Asked;
    Asked.SetCommaText(Params);
    // When Params names ED_NAME itself, the head stays as FillDocumentHead built it and no second
    // entry is added.
    if (Asked.IndexOfName("ED_NAME") >= 0)
        return;
    TStringList Head;
    Head.SetCommaText(Result);
    Head.Add("ED_NAME=" + EdName);
    Result = Head.CommaText();
}

void TfrmZCSubFinDocDocument::SetDocumentSheetLink(TSpreadSheetHelper* Sheet) {
    Sheet->SetLink(SpreadSheetHelper::DocumentLink(ProcessorName(), ID()));
}
