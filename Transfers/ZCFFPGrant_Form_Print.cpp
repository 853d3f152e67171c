// What the workstation makes of a saved grant besides documents: the
// additional normative records of the reference book "Нормативы отчислений",
// and the printed register over the three planning years (the lines grid,
// the parts' calculation sheets and a header), filled into the register
// template by the report component.

#include "Transfers/ZCFFPGrant_Form.h"

#include "Planning/ZC_Utils.h"
#include "Spreadsheet/GridReporter.h"
#include "Transfers/ZCFFPGrantReporter.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/server/Servintf.h"
#include "platform/spreadsheet/Spreadsheetdoc.h"
#include "platform/sys/Utils.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"
#include "platform/xml/Xmlutils.h"

#include <filesystem>
#include <initializer_list>
#include <optional>
#include <unordered_map>
#include <vector>


// ---- Normative records ----

void TfrmZCFFPGrantList::actCreateNormAssignExecute(TObject*) {
    if (HasUnsavedChanges() &&
        MessageDlg("В АРМ есть несохраненные изменения.\rНесохраненные изменения НЕ будут "
                   "учитываться при создании нормативов.",
                   mtWarning, mbOKCancel) != mrOk)
        return;
    const int Answer =
        MessageDlg("Заменять встречающиеся записи в справочнике \"Нормативы отчислений\"?",
                   mtWarning, mbYesNoCancel);
    if (Answer == mrCancel)
        return;
    const XmlElement Request = Xmlutils::CreateDocumentWithRoot("ZC_FFPGRANT");
    Request.SetAttributes({{"action", "create_normassign"},
                           {"ZC_FFPGRANT_ID", VarToStr(FID)},
                           {"FL_EXCHANGE_RECORD", Answer == mrYes ? "True" : "False"},
                           {"PERIOD", IntToStr(StrToInt64Def(VarToStr(FOldPeriodValue), -1))}});
    const XmlDocument Reply = Servintf::ParseResult(Servintf::ExecXML(Request));
    const XmlElement Root = Reply.DocumentElement();
    const int Count = Root ? StrToIntDef(Root.GetAttribute("COUNT_NORMS_PUT"), 0) : 0;
    if (Count > 0)
        MessageDlg("В справочнике \"Нормативы отчислений\" создано записей: " + IntToStr(Count),
                   mtInformation, {mbOK});
    else
        MessageDlg("В справочнике \"Нормативы отчислений\" не создано ни одной записи.", mtWarning,
                   {mbOK});
}

// ---- The register ----

void TfrmZCFFPGrantList::actPrintUpdate(TObject*) {
    int Visible = 0;
    for (const auto& Column : frEditor->Grid->Columns())
        if (Column->Visible())
            ++Visible;
    actPrint->SetEnabled(Visible > 1);
}

void TfrmZCFFPGrantList::actPrintExecute(TObject*) {
    if (HasUnsavedChanges()) {
        if (Utils::ShowMessage("Чтобы продолжить печать необходимо сохранить сделанные "
                               "изменения. Сохранить?",
                               MB_OKCANCEL) == IDCANCEL)
            return;
        frEditor->SaveAction->Execute();
        // Not saved (a question of the checks declined): the years the print
        // goes through would ask to drop the edits, and one year could print twice.
        if (HasUnsavedChanges())
            return;
    }
    const int Start = edtPeriod->ItemIndex();
    // With no year chosen the walk over the years would never come back to it.
    if (Start < 0)
        throw Exception("Не указан период планирования!");

    const XmlElement Root = Xmlutils::CreateDocumentWithRoot("REP_CUSTOMCALC");
    const int Years = edtPeriod->Items()->Count();
    int I = Start;
    do {
        AddPeriodPrintData(Root);
        I = I + 1 < Years ? I + 1 : 0;
        edtPeriod->SetItemIndex(I);
        edtPeriodClick(edtPeriod);
    } while (I != Start);
    Root.SetAttribute("action", "print");

    TzExcelRep->SetTemplateFolder(
        (std::filesystem::path(Application()->ExeName()).parent_path() / "Reports").string());
    TzExcelRep->SetTemplateName("ARMFFPReport.xlt");
    Servintf::ExecJobXML(
        Root, [this](const std::string& Result, const ENError* E) { PrintJobDone(Result, E); },
        this, true);
}

void TfrmZCFFPGrantList::PrintJobDone(const std::string& Result, const ENError* E) {
    if (E != nullptr)
        throw *E;
    TzExcelRep->RunReport(0, Result);
}

namespace {

// The cell parameters of the printed grid after the amount, in the order
// the register reads them: the format and the font.
std::string CellLook(const char* Format, const char* Style) {
    TStringList Params;
    Params.Add(std::string("FORMAT=") + Format);
    Params.Add("FONT_NAME=MS Sans Serif");
    Params.Add("FONT_SIZE=8");
    Params.Add("FONT_COLOR=0");
    Params.Add(std::string("FONT_STYLE=") + Style);
    return Params.CommaText();
}

// The amount, then the look (every cell of a column kind has the same one).
std::string CellParams(const std::string& Amount, const std::string& Look) {
    return TStrings::CommaTextOf("AMOUNT=" + Amount) + "," + Look;
}

bool IsAnyOf(const std::string& Name, std::initializer_list<const char*> Names) {
    for (const char* N : Names)
        if (Name == N)
            return true;
    return false;
}

// What the register prints beside every cell of a field: the field's amount
// in a look, or a fixed text (Look null).
struct TPrintCellKind {
    const std::string* Look = nullptr;
    const TField* Field = nullptr;
    std::string Fixed;
};

TPrintCellKind PrintCellKind(const TDataSet& Lines, const std::string& FieldName) {
    static const std::string AmountLook = CellLook("1;4;1", "0");
    static const std::string RankLook = CellLook("0;0;0", "0");
    if (IsAnyOf(FieldName, {"INP", "IBR", "LineFundAmount", "NPAMOUNT", "BUDGPROVISION_TOTAL",
                            "BudgProvision_Calc"}))
        return {&AmountLook, Lines.FindField(FieldName), {}};
    if (IsAnyOf(FieldName, {"RankBeforeLevelling_Calc", "RankAfterLevelling_Calc"}))
        return {&RankLook, Lines.FindField(FieldName), {}};
    if (FieldName == "TerritoryCode_Calc")
        return {nullptr, nullptr, "FORMAT=@"};
    return {};
}

// The parameters of the current record's cell.
std::string PrintCellParams(const TPrintCellKind& Kind) {
    if (Kind.Look == nullptr)
        return Kind.Fixed;
    const TField* Field = Kind.Field;
    return CellParams(
        CurrToStr(Field == nullptr || Field->IsNull() ? Currency() : Field->AsCurrency()),
        *Kind.Look);
}

} // namespace

void TfrmZCFFPGrantList::AddPeriodPrintData(const XmlElement& Root) {
    TGridReporter GridReporter;
    GridReporter.SetGrid(frEditor->Grid);
    GridReporter.SetShowTotals(true);
    // A field's kind is found once for the walk rather than at every record.
    GridReporter.SetOnGetGridCellParams([this,
                                         Kinds = std::unordered_map<std::string, TPrintCellKind>()](
                                            const std::string& FieldName) mutable {
        auto Found = Kinds.find(FieldName);
        if (Found == Kinds.end())
            Found = Kinds.emplace(FieldName, PrintCellKind(*frEditor->cdsLines, FieldName)).first;
        return PrintCellParams(Found->second);
    });
    GridReporter.SetOnGetGridFooterParams(
        [this](const std::string& FieldName, const std::string& Value) {
            return GetPrintFooterParams(FieldName, Value);
        });
    // The register drops the rest of the grid's columns: their cells are not even made.
    GridReporter.SetOnSelectGridColumns(ZCFFPGrantReporter::RegisterColumns);
    const XmlDocument Document = Root.OwnerDocument();
    TZCFFPGrantReporter Reporter;
    const XmlElement Grid = Document.CreateElement("TASK");
    GridReporter.GetPrintData(Grid);
    Reporter.addARMFFPReport(Grid);
    for (int P = 1; P <= PartCount; ++P)
        if (const XmlElement Part = GetPartPrintData(P))
            Reporter.addPartReport(Part.Xml());
    Reporter.addHeaderParams(GetPrintHeaderParams());
    const XmlElement Task = Root.AppendElement("TASK");
    Reporter.GetPrintData(Task);
    Task.SetAttribute("ID", IntToStr(edtPeriod->ItemIndex() + 1));
    Task.SetAttribute("CAPTION", edtPeriod->Text());
}

XmlElement TfrmZCFFPGrantList::GetPartPrintData(int PartNo) {
    if (!IsCustomCalcEnabled())
        return {};
    IFFPGrantCalcSheet* Helper =
        SSHelper(static_cast<TFFPGrantPiece>(static_cast<int>(TFFPGrantPiece::Part1) + PartNo - 1));
    SetHelpersLink();
    if (Helper == nullptr || !Helper->HasCalcBook())
        return {};
    XmlElement Result;
    {
        // The sheet goes without its changes however the reading ends.
        TScopeExit Drop([Helper] {
            Helper->CloseCancel();
            Helper->ClearChanges();
        });
        const ComPtr<IDocument> Document =
            PrepareCalcSheet("", "PARAM_ID=ARM_PART" + IntToStr(PartNo) + "_SUM", false, Helper);
        if (const ComPtr<ISpreadSheetDocument> Sheet = Document.As<ISpreadSheetDocument>()) {
            const std::string Text = Sheet->GetPrintData(true);
            if (!Text.empty())
                Result = Xmlutils::LoadFromXML(Text);
        }
    }
    return Result;
}

namespace {

// A part's stage amount as a share of the part amount in per cent, cut to
// two decimals; a part of 0 shares nothing out.
Currency StageShare(Currency Amount, Currency PartAmount) {
    if (PartAmount == Currency())
        return Currency();
    const __int128 Raw = static_cast<__int128>(Amount.Raw()) * 100 * 10000 / PartAmount.Raw();
    return Currency::FromRaw(static_cast<int64_t>(Raw - Raw % 100));
}

} // namespace

std::string TfrmZCFFPGrantList::GetPrintHeaderParams() {
    TStringList Lines;
    for (const char* Line : {"", "Расчет дотаций из ФФП", ""})
        Lines.Add(Line);
    Lines.Add("Фонд: " + edtZCFund->Text());
    Lines.Add("Версия зелькора: " + edtZCVer->Text());
    Lines.Add("Объем фонда: " + edtFundAmount->Text());
    Lines.Add("Период планирования: " + edtPeriod->Text());
    Lines.Add("");
    for (int I = 0; I < pcFund->PageCount(); ++I) {
        if (!pcFund->Pages(I)->TabVisible())
            continue;
        const int P = I + 1;
        const size_t Part = static_cast<size_t>(I);
        Lines.Add(Trim(PartsValue(0, P, "TTzMaskEdit")) + ": " + edtFund[Part]->Text());
        Lines.Add("Критерий выравнивания: " + edtLevelling[Part]->Text());
        if (!gbxFund[Part]->Visible())
            continue;
        for (const auto& Column : grdFund[Part]->Columns()) {
            if (!Column->Visible())
                continue;
            const TField* Field = cdsFund[Part]->FindField(Column->FieldName());
            if (Field == nullptr)
                continue;
            const Currency Amount = Field->IsNull() ? Currency() : Field->AsCurrency();
            Lines.Add(Column->Title()->Caption() + ": " + Field->Text() + " (" +
                      CurrToStr(StageShare(Amount, edtFund[Part]->Value())) + " %)");
        }
    }
    Lines.Add("");
    return Lines.CommaText();
}

namespace {

// A footer shows the column's total with the user's separators (blanks or
// non-breaking blanks between thousands, either decimal mark): read back
// as a number whatever they are; nullopt for a text that is no number.
std::optional<Currency> FooterAmount(const std::string& Text) {
    const TFormatSettings& Settings = FormatSettings();
    std::string Plain = Text;
    // The grouping marks: the user's, blanks, U+00A0 and U+202F.
    std::vector<std::string> Groupings{" ", "\xC2\xA0", "\xE2\x80\xAF"};
    if (!Settings.ThousandSeparator.empty() &&
        Settings.ThousandSeparator != std::string(1, Settings.DecimalSeparator))
        Groupings.push_back(Settings.ThousandSeparator);
    for (const std::string& Grouping : Groupings)
        Plain = StringReplace(Plain, Grouping, "", {rfReplaceAll});
    for (char& C : Plain)
        if (C == '.' || C == ',')
            C = Settings.DecimalSeparator;
    Currency Value;
    if (Plain.empty() || !TryStrToCurr(Plain, Value))
        return std::nullopt;
    return Value;
}

} // namespace

std::string TfrmZCFFPGrantList::GetPrintCellParams(const std::string& FieldName) {
    return PrintCellParams(PrintCellKind(*frEditor->cdsLines, FieldName));
}

std::string TfrmZCFFPGrantList::GetPrintFooterParams(const std::string&, const std::string& Value) {
    static const std::string TotalLook = CellLook("1;2;1", "1");
    static const std::string TotalTextLook = CellLook("0;0;0", "1");
    if (const std::optional<Currency> Amount = FooterAmount(Value))
        return CellParams(CurrToStr(*Amount), TotalLook);
    return CellParams(Value, TotalTextLook);
}
