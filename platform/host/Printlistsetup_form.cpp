/*
 * Chooses the columns of a printed register and writes a grid's rows into the request as elements.
 * The dialog stores the field names of the unchecked boxes as one comma text under a settings key,
 * and DataSetToElement reads that entry back through HiddenColumns to drop the same fields from
 * header and rows alike. The two meet only when the dialog is given the key PrintSetupKey builds,
 * since DataSetToElement builds it itself from the form's own key.
 */
#include "platform/host/Printlistsetup_form.h"

#include "platform/host/FormBuilder.h"
#include "platform/rtl/Bcd.h"
#include "platform/rtl/ScopeGuards.h"
#include "platform/rtl/SysUtils.h"
#include "platform/sys/UserSettings.h"
#include "platform/sys/Utils.h"

namespace {

constexpr const char* HiddenEntry = "HIDDEN_COLUMNS";

// The decimals of a numeric field's display pattern.
int DisplayDecimals(const TNumericField& Field) {
    // Counts all characters after the first point: "#,##0.00" gives 8 - 5 - 1 = 2, and a pattern
    // without a point gives 0.
    const std::string& Pattern = Field.DisplayFormat();
    const size_t Point = Pattern.find('.');
    return Point == std::string::npos ? 0 : static_cast<int>(Pattern.size() - Point - 1);
}

} // namespace

TPrintListSetupForm::TPrintListSetupForm(TComponent* AOwner, TDBGridEh* AGrid, const std::string& ARegistryKey)
    : TForm(AOwner), FRegistryKey(ARegistryKey) {
    SetName("PrintListSetupForm");
    SetCaption("Настройка печати");
    const std::vector<std::string> Hidden = Printlistsetup_form::HiddenColumns(FRegistryKey);
    TFormBuilder B(this, this);
    int Top = 8;
    int I = 0;
    for (const auto& Column : AGrid->Columns()) {
        // A column the grid does not show gets no box, so btnOKClick never stores its name.
        if (!Column->Visible())
            continue;
        TCheckBox* Box = nullptr;
        B.Rows({{.Control = Box, .Name = "chkColumn" + IntToStr(++I), .Caption = Column->Title()->Caption(),
                 .At = {8, Top, 300}}});
        // The store keeps exclusions, so a column it has never heard of starts checked and prints.
        Box->SetChecked(std::find(Hidden.begin(), Hidden.end(), Column->FieldName()) == Hidden.end());
        Columns.emplace_back(Column->FieldName(), Box);
        Top += 24;
    }
    // Top has moved 24 per box: after three columns it is 80 and the buttons stand at 88.
    B.Rows({{.Control = btnOK, .Name = "btnOK", .Caption = "OK", .At = {8, Top + 8, 90, 25},
             .OnClick = [this](TObject* S) { btnOKClick(S); }},
            {.Control = btnCancel, .Name = "btnCancel", .Caption = "Отмена", .At = {106, Top + 8, 90, 25}}});
    btnCancel->SetModalResult(mrCancel);
    btnCancel->SetCancel(true);
}

void TPrintListSetupForm::btnOKClick(TObject*) {
    TStringList Hidden;
    for (const auto& [Field, Box] : Columns)
        if (!Box->Checked())
            Hidden.Add(Field);
    // Replaces the whole entry, and does so before the modal result ends the dialog, so the new
    // choice is already stored when ShowModal returns.
    UserSettings().WriteString(FRegistryKey, HiddenEntry, Hidden.CommaText());
    SetModalResult(mrOk);
}

namespace Printlistsetup_form {

std::string PrintSetupKey(const std::string& FormRegistryKey) {
    return Utils::RegRootKeyPath() + "listFormsPrintSetup" + "\\" + FormRegistryKey;
}

std::vector<std::string> HiddenColumns(const std::string& Key) {
    TStringList List;
    // Reverses the CommaText written by the dialog, quoting included.
    List.SetCommaText(UserSettings().ReadString(Key, HiddenEntry));
    std::vector<std::string> Names;
    for (int I = 0; I < List.Count(); ++I)
        Names.push_back(List[I]);
    return Names;
}

void AppendRefEditFilter(const TRefEditCaptions& Edits, const XmlElement& R) {
    // The FILTERS element is added even when no edit holds a value.
    const XmlElement Filters = R.AppendElement("FILTERS");
    for (const auto& [Caption, Edit] : Edits) {
        if (Edit == nullptr || Edit->IsEmpty())
            continue;
        Filters.AppendElement("FILTER").SetAttributes({{"CAPTION", Caption}, {"VALUE", Edit->Text()}});
    }
}

void AppendTotals(const std::vector<std::string>& FieldNames, const XmlElement& R) {
    const XmlElement Totals = R.AppendElement("TOTALS");
    for (const std::string& Name : FieldNames)
        Totals.AppendElement("TOTAL").SetAttribute("FIELD", Name);
}

void DataSetToElement(const XmlElement& R, TDataSet* DataSet, TDBGridEh* Grid,
                      const std::string& FormRegistryKey, const std::string& Caption) {
    R.SetAttribute("CAPTION", Caption);
    const std::vector<std::string> Hidden = HiddenColumns(PrintSetupKey(FormRegistryKey));
    std::vector<const TColumnEh*> Printed;
    // This list fixes the numbering for header and cells. With three shown columns and the middle
    // one left out, COLUMN_COUNT is 2 and the others become 0 and 1, without a gap.
    for (const auto& Column : Grid->Columns())
        if (Column->Visible() && std::find(Hidden.begin(), Hidden.end(), Column->FieldName()) == Hidden.end())
            Printed.push_back(Column.get());
    const XmlElement Header = R.AppendElement("HEADER");
    Header.SetAttributes({{"COLUMN_COUNT", IntToStr(static_cast<int64_t>(Printed.size()))}, {"ROW_COUNT", "1"}});
    for (size_t I = 0; I < Printed.size(); ++I)
        Header.AppendElement("CELL").SetAttributes({{"ROW", "0"},
                                                    {"COLUMN", IntToStr(static_cast<int64_t>(I))},
                                                    {"WIDTH", IntToStr(Printed[I]->Width())},
                                                    {"CAPTION", Printed[I]->Title()->Caption()},
                                                    {"FIELD", Printed[I]->FieldName()}});
    const XmlElement Rows = R.AppendElement("ROWS");
    // A missing or closed data set still leaves a full header and an empty ROWS element.
    if (DataSet == nullptr || !DataSet->Active())
        return;
    // Declared before Back and therefore destroyed after it: the old position is restored while
    // the controls are still disabled, also when an exception leaves the loop.
    TControlsDisabled<TDataSet> Disabled(*DataSet);
    const TBookmark Current = DataSet->GetBookmark();
    TScopeExit Back([&] {
        if (DataSet->BookmarkValid(Current))
            DataSet->GotoBookmark(Current);
    });
    for (DataSet->First(); !DataSet->Eof(); DataSet->Next()) {
        const XmlElement Row = Rows.AppendElement("ROW");
        for (size_t I = 0; I < Printed.size(); ++I) {
            const XmlElement Cell = Row.AppendElement("COLUMN");
            Cell.SetAttribute("INDEX", IntToStr(static_cast<int64_t>(I)));
            // A column without a field keeps its cell with the INDEX alone, so the row has as many
            // cells as the header.
            const TField* Field = Printed[I]->Field();
            if (Field == nullptr)
                continue;
            const auto* Numeric = dynamic_cast<const TNumericField*>(Field);
            if (Numeric == nullptr) {
                Cell.SetAttribute("VALUE", Field->DisplayText());
                continue;
            }
            // A null number becomes an empty VALUE and gets no PARAMS, which keeps it distinct
            // from zero.
            const std::string Amount = Field->IsNull() ? std::string() : BcdToStr(Field->AsBCD(), FormatSettingsWithPoint());
            Cell.SetAttribute("VALUE", Amount);
            if (Amount.empty())
                continue;
            TStringList Params;
            // An amount of 1234.5 under the pattern "0.00" gives the entries AMOUNT=1234.5 and
            // FORMAT=1;2;1. VALUE keeps the unrounded number; the pattern only supplies the count
            // of decimals.
            Params.Add("AMOUNT=" + Amount);
            Params.Add("FORMAT=1;" + IntToStr(DisplayDecimals(*Numeric)) + ";1");
            Cell.SetAttribute("PARAMS", Params.CommaText());
        }
    }
}

void ShowPrintListSetup(TComponent* Owner, TDBGridEh* Grid, const std::string& Key) {
    const auto Form = MakeForm<TPrintListSetupForm>(Grid, Key);
    (void)Owner;
    Form->ShowModal();
}

} // namespace Printlistsetup_form
