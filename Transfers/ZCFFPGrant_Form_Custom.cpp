// The sheet-level values the workstation's calculation sheets read and write
// (fund and part amounts, levelling criteria, ten per cent, rest, the
// negative-transfer sum, a part's stage amounts), the parameters they ask
// for, and the conversion of legacy Excel books into sheets.

#include "Transfers/ZCFFPGrant_Form.h"

#include "Transfers/ZCFFPGrantSheetHelper.h"

#include "platform/rtl/Classes.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/spreadsheet/Ssutils.h"
#include "platform/sys/Planning_dm.h"
#include "platform/sys/Sys_dm.h"
#include "platform/sys/Utils.h"
#include "platform/vcl/Dialogs.h"
#include "platform/xml/Xmlutils.h"

namespace {

// The number 1..5 that Name adds to Prefix; 0 when it is not exactly that.
int NumberedName(const std::string& Name, const std::string& Prefix) {
    // The whole name is compared, so "PARTAMOUNT3" with the prefix "PARTAMOUNT" gives 3, while
    // "PARTAMOUNT6" and "PARTAMOUNT03" give 0.
    for (int N = 1; N <= TfrmZCFFPGrantList::PartCount; ++N)
        if (Name == Prefix + IntToStr(N))
            return N;
    return 0;
}

} // namespace

// Maps a sheet's field name to the edit that holds the value. Both getCustomValues and
// setCustomValues go through it, so a name added here becomes readable and writable at once. Null
// means that no edit stands behind the name.
TTzNumEdit* TfrmZCFFPGrantList::CustomValueEdit(const std::string& FieldName) const {
    // The word may stand anywhere in the name, and this branch returns either way:
    // "PARTLEVELLING9" ends here as null and does not reach the tests below.
    if (FieldName.find("PARTLEVELLING") != std::string::npos) {
        const int N = NumberedName(FieldName, "PARTLEVELLING");
        // The number counts from 1 and the array from 0: PARTLEVELLING1 is edtLevelling[0].
        return N > 0 ? edtLevelling[static_cast<size_t>(N - 1)] : nullptr;
    }
    if (FieldName.find("PARTAMOUNT") != std::string::npos) {
        const int N = NumberedName(FieldName, "PARTAMOUNT");
        return N > 0 ? edtFund[static_cast<size_t>(N - 1)] : nullptr;
    }
    if (FieldName == "TENPERCENT")
        return edt10Percent;
    if (FieldName == "REST")
        return edtRest;
    if (FieldName == "FUND_AMOUNT")
        return edtFundAmount;
    return nullptr;
}

// The name is looked up in the edits first, then as the negative-transfer sum, then as a field in
// the current record of the data set of part FGlobalPartNo. The first match wins.
std::string TfrmZCFFPGrantList::getCustomValues(int32_t, const std::string& FieldName) {
    if (TTzNumEdit* Edit = CustomValueEdit(FieldName))
        return Edit->GetAsString();
    // A part name with a number out of range must end here with an empty text. Further down it
    // would be taken for a stage field and answered with "0", a valid amount.
    if (FieldName.find("PARTLEVELLING") != std::string::npos ||
        FieldName.find("PARTAMOUNT") != std::string::npos)
        return {};
    if (FieldName == "NEGTRANSFERTAMOUNT_SUM")
        return CurrToStr(FNegTransfertAmountSum);
    // A stage amount of the part whose calculation was started last.
    if (FGlobalPartNo >= 1 && FGlobalPartNo <= PartCount) {
        const size_t I = static_cast<size_t>(FGlobalPartNo - 1);
        // A part whose group is hidden is not consulted, so its stage amounts read as "0", the
        // same as an unknown field.
        if (gbxFund[I]->Visible())
            if (const TField* Field = cdsFund[I]->FindField(FieldName))
                return Field->AsString();
    }
    return "0";
}

// Names without an edit are ignored without a message. This covers NEGTRANSFERTAMOUNT_SUM and the
// stage amounts, which getCustomValues can read but which cannot be written through here.
void TfrmZCFFPGrantList::setCustomValues(const std::string& FieldName, const std::string& Value) {
    TTzNumEdit* Edit = CustomValueEdit(FieldName);
    if (Edit == nullptr)
        return;
    // Halves of the fifth decimal go to even, as the amounts are stored.
    Currency Amount;
    // The default separators are tried first, then the point, so where the decimal separator is a
    // comma both "12,5" and "12.5" are read as 12.5. Only when both attempts fail is the value
    // refused.
    if (!TryStrToCurr(Trim(Value), Amount) &&
        !TryStrToCurr(Trim(Value), Amount, Ssutils::FormatSettingsWithPoint())) {
        Utils::ShowMessage("Значение \"" + Value + "\" расчетного листа для " + FieldName +
                               " не является числом; прежнее значение " + Edit->GetAsString() +
                               " сохранено",
                           MB_OK | MB_ICONWARNING);
        return;
    }
    Edit->SetAsCurrency(Amount);
}

// Each asked line has the form name=KEY: the key selects the value, and the name is handed back
// unchanged. With budget 7, "A=BUDGET_ID" is answered as "A=7".
std::string TfrmZCFFPGrantList::GetCustomParams(const std::string& Params) {
    TStringList Asked;
    Asked.SetCommaText(Params);
    TStringList Result;
    for (int I = 0; I < Asked.Count(); ++I) {
        const std::string& Line = Asked.Strings(I);
        const size_t Eq = Line.find('=');
        // A line without "=", without a name or without a key is left out of the answer. An
        // unknown key is different: its line comes back with an empty value.
        if (Eq == std::string::npos || Eq == 0 || Eq + 1 == Line.size())
            continue;
        const std::string Key = Line.substr(Eq + 1);
        std::string Value;
        if (Key == "BUDGET_ID")
            Value = IntToStr(SysDM().BudgetID());
        else if (Key == "ZC_FUND_ID")
            Value = VarToStr(edtZCFund->Value());
        else if (Key == "ZC_FUND_ID_CAPTION")
            Value = VarToStr(
                PlanningDM().ndsZCFund->LookupValues("CAPTION", Variant(VarToStr(edtZCFund->Value()))));
        else if (Key == "ZC_VER_ID")
            Value = VarToStr(edtZCVer->Value());
        else if (Key == "ZC_VER_ID_CAPTION") {
            // The lookup below needs loaded records, so the version store goes through the refetch
            // before its caption is searched for.
            TRefDataModule::RefetchEmptyStores({PlanningDM().ndsZCVer});
            Value = VarToStr(
                PlanningDM().ndsZCVer->LookupValues("CAPTION", Variant(VarToStr(edtZCVer->Value()))));
        } else if (Key == "PERIOD_CAPTION")
            Value = edtPeriod->Text();
        else if (Key == "PART_AMOUNT" || Key == "PART_LEVELLING") {
            // The check guards the array index. With no valid current part the value stays empty,
            // yet the line is still answered.
            if (FGlobalPartNo >= 1 && FGlobalPartNo <= PartCount) {
                const size_t P = static_cast<size_t>(FGlobalPartNo - 1);
                Value = (Key == "PART_AMOUNT" ? edtFund[P] : edtLevelling[P])->GetAsString();
            }
        } else if (Key == "FUND_AMOUNT")
            Value = edtFundAmount->GetAsString();
        else if (Key == "PART_CAPTION")
            Value = GetPartName(FGlobalPartNo);
        Result.Add(Line.substr(0, Eq) + "=" + Value);
    }
    // CommaText quotes values that contain spaces or commas, such as captions, so that the list
    // can be split again at the right places.
    return Result.CommaText();
}

// ---- The conversion of legacy books ----

std::string TfrmZCFFPGrantList::getCalcBook(const std::string& Template, const std::string& Params) {
    // A part sheet's captions run part | stage | value, the levels the
    // legacy part books' columns are translated into.
    static const std::vector<std::string> PartLevels = {"Этап", "Часть", "Значение"};
    // PARAM_ID names the sheet. "ARM_PART2_SUM" passes the test below and gets the part levels,
    // while "ARM_ADITIONALNORM" is handed over with an empty list of levels.
    const std::string SheetName = Utils::InvokeParam(Params, "PARAM_ID");
    const bool PartSheet = SheetName.starts_with("ARM_PART") && SheetName.ends_with("_SUM");
    return FConversionSheets.Hand(Params, GetCalcBook(Template, Params, false),
                                  PartSheet ? PartLevels : std::vector<std::string>());
}

void TfrmZCFFPGrantList::setCalcBook(const std::string& CalcBook, const std::string& Params) {
    // A PARAM_ID without a sheet helper ends the call: the book is dropped and the editor is not
    // marked as modified.
    IFFPGrantCalcSheet* Helper = GetSheetHelper(Utils::InvokeParam(Params, "PARAM_ID"));
    if (Helper == nullptr)
        return;
    // A text that is not XML hands no sheet over: the helper falls back to
    // the sheet document it has open.
    const XmlDocument Document = XmlDocument::Create();
    XmlElement Sheet;
    if (Document.LoadXML(FConversionSheets.Take(Params, CalcBook)))
        Sheet = Document.DocumentElement();
    Helper->XLEditClosed(Sheet);
    frEditor->SetModified(true);
}

std::string TfrmZCFFPGrantList::getTemplate(const std::string& Params) {
    const std::string SheetName = Utils::InvokeParam(Params, "PARAM_ID");
    // A template is given only for a sheet that belongs to a known piece whose Excel helper exists
    // at the moment.
    const std::optional<TFFPGrantPiece> Piece = GetXLPieceByField(SheetName);
    if (!Piece || !XLHelper(*Piece))
        return {};
    std::string TemplateName;
    // The finder is optional. When it is not set or finds nothing, the name falls back to the one
    // for the sheet.
    if (const auto& Finder = ZCFFPGrantSheetHelper::LegacyTemplateFinder())
        TemplateName = Finder(*this, *Piece, getDocumentHead());
    if (TemplateName.empty())
        TemplateName = GetSheetTemplateName(SheetName);
    if (TemplateName.empty())
        return {};
    TStringList Result;
    Result.Add("1=" + TemplateName);
    return Result.CommaText();
}

std::string TfrmZCFFPGrantList::getDocumentHead() {
    return GetObj() != nullptr ? GetObj()->Name() : std::string();
}
