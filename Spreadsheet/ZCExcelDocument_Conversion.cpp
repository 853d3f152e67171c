// TfrmZCExcelDocument: converting the legacy calculation book into a
// calculation sheet of the host's spreadsheet package, shown in the child
// "CCCONVERTER_FORM" for the user to accept.

#include "Spreadsheet/ZCExcelDocument_Form.h"

#include "Analysis/CCConversionResult.h"
#include "Analysis/CCUtils.h"
#include "Spreadsheet/CCCalcTableConverter_Object.h"
#include "Spreadsheet/CCObsoleteDataEqualizer_Object.h"
#include "Spreadsheet/CCWorksheetExpounder_Object.h"
#include "platform/spreadsheet/Ssutils.h"
#include "platform/sys/Lumoutils.h"
#include "platform/vcl/Dialogs.h"

using namespace ZCExcelDocument_Form;

namespace {

// The child that shows a book converted into a calculation sheet.
constexpr std::string_view ConverterChildName = "CCCONVERTER_FORM";

// The interface is asked of the object's owner, not of the object itself. The result can be null,
// so callers test it and go on with empty strings.
ComPtr<ICustomCalcConversionResult> ConversionResultOf(IClientObject* Obj) {
    if (!Obj)
        return {};
    return ComPtr<IClientObject>(Obj->Owner()).As<ICustomCalcConversionResult>();
}

} // namespace

// Packs the parameter ID as a name=value list: an FParamID of 15 gives PARAM_ID=15.
std::string TfrmZCExcelDocument::ConversionParams() const {
    TStringList Params;
    Params.SetValues("PARAM_ID", FParamID);
    return Params.CommaText();
}

void TfrmZCExcelDocument::FillConversionMenu() {
    // Called only for its exception: without a calc sheet the menu is not filled.
    GetCalcSheet();
    const ComPtr<ICustomCalcConversionResult> Owner = ConversionResultOf(GetObj());
    const std::string Templates = Owner ? Owner->getTemplate(ConversionParams()) : std::string();
    CCUtils::FillCalcTemplatesMenu(mnuCustomCalcConversion, Templates, false,
                                   [this](TObject* Sender) { actCustomCalcConversionExecute(Sender); });
}

// The menu is rebuilt each time it opens, so the templates match the current FParamID.
void TfrmZCExcelDocument::mnuCustomCalcConversionPopup(TObject*) { FillConversionMenu(); }

void TfrmZCExcelDocument::actCustomCalcConversionUpdate(TObject*) {
    actCustomCalcConversion->SetEnabled(!IsContainerEmpty() && Ssutils::IsCustomCalcEnabled());
}

// Runs from a menu item, which names the template, or from the toolbar button, which does not. The
// converted book goes to the child document, and the workbook in the container is not replaced.
void TfrmZCExcelDocument::actCustomCalcConversionExecute(TObject* Sender) {
    Lumoutils::TWaitCursor Wait;
    std::string Template;
    if (const auto* Item = dynamic_cast<const TMenuItem*>(Sender)) {
        // The menu routine keeps the template name as the item's hint.
        Template = Item->Hint();
    } else {
        FillConversionMenu();
        TMenuItem* Items = mnuCustomCalcConversion->Items();
        // A single template is taken without asking. With none or several the button's menu drops
        // down and this call ends; the user's choice comes back here with the menu item as Sender.
        if (Items->Count() != 1) {
            if (auto* Button = dynamic_cast<TToolButton*>(FindComponent("btnCustomCalcConversion")))
                Button->CheckMenuDropdown();
            return;
        }
        Template = Items->Items(0)->Hint();
    }

    // Throws when the book has no calc sheet, before the owner is asked for anything.
    const std::string Params = ExcelUtils::GetBookRangeIDs(GetCalcSheet(), true, std::string());
    const ComPtr<ICustomCalcConversionResult> Owner = ConversionResultOf(GetObj());
    const std::string Head = Owner ? Owner->getDocumentHead() : std::string();
    TCCWorksheetExpounder Reader(XLContainer->OleObject());
    TCCObsoleteDataEqualizer Equalizer(Params, Head);
    std::string CalcBook = Owner ? Owner->getCalcBook(Template, ConversionParams()) : std::string();
    // The equalizer gets the template name before it is handed to the converter on the next line.
    Equalizer.SetNewTemplate(Template);
    CalcBook = TCCCalcTableConverter(GetObj(), CalcBook, Equalizer, Reader).getConvertedCellData();

    // The child is looked up by its fixed name, so a repeated conversion reuses the open result
    // instead of creating a second one.
    ComPtr<IDocument> Result = GetObj()->Get_Children(std::string(ConverterChildName)).As<IDocument>();
    if (!Result) {
        Result = GetObj()->Kernel().CreateObject("CELLDATADOC", GetObj(), std::string(ConverterChildName),
                                                 std::string());
        if (!Result)
            throw Exception("Объект не загружен");
        Result->SetXMLData(CalcBook);
    } else if (Ask("Результат предыдущей конвертации еще открыт. Заменить его результатом новой "
                   "конвертации?",
                   MB_YESNO | MB_ICONQUESTION) == IDYES) {
        // An open result is not lost unasked.
        Result->SetXMLData(CalcBook);
    }
    // Reached after a refusal too, in which case the child still shows the earlier result.
    Result->Show();
}
