// A column's calculation sheet as the workstation describes it to the
// spreadsheet package (the value column and, for a fund that totals by fund,
// the rows of the budgets of level 5 summing their subordinates; the texts
// follow the grant sheets' cell-template conventions, but the key column and
// the hidden columns sit where each indicator type's sheet has them), the
// parameters and head the sheets and books ask for, and the conversion of a
// column's old Excel book into a sheet.

#include "Indicators/ZCParamValList_Form.h"

#include "Transfers/ZCFFPGrantCellTemplates.h"
#include "platform/rtl/SysUtils.h"
#include "platform/spreadsheet/Sscoord_object.h"
#include "platform/sys/Planning_dm.h"
#include "platform/sys/Sys_dm.h"
#include "platform/xml/Xmlutils.h"

namespace {

// Where a type's sheet keeps its columns.
struct TSheetLayout {
    int Value;     // the value column V
    int LevelKey;  // the budget-level key column K
    // The number F goes to the hidden values function and F + 1 to the children function, so a
    // layout starting at 5 uses 5 and 6.
    int FirstFunc; // the first function number F
};

// CommaText quotes an entry that contains commas, spaces or quotes, so lists can be nested: the
// entries "a b" and "c" give "a b",c with the quotes kept. Each level of nesting needs one
// CommaTextOf here and one parse by the reader.
std::string CommaTextOf(std::initializer_list<std::string> Entries) {
    TStringList List;
    for (const std::string& Entry : Entries)
        List.Add(Entry);
    return List.CommaText();
}

// From "PARAM_ID=12,X=1" the name PARAM_ID gives "12". A missing name gives an empty string, which
// the callers take as no column asked for.
std::string ParamOf(const std::string& Params, const char* Name) {
    TStringList List;
    List.SetCommaText(Params);
    return List.Values(Name);
}

} // namespace

std::string TfrmZCParamValList::GetTemplateCaption() const {
    switch (FParamValTypeID) {
    case 1:
        return "Шаблон зелькор индексов бюджетных расходов";
    case 2:
        return "Шаблон зелькор индекс налогового потенциала";
    case 3:
        return "Шаблон зелькор расчетный коэффициент";
    case 4:
        return "Шаблон зелькор расчетный показатель";
    case 5:
        return "Шаблон зелькор расчетный показатель ФР";
    default:
        // Any other type has no caption, so GetTemplate can then answer with an empty template
        // name.
        return std::string();
    }
}

TfrmZCParamValList::TSheetColumn TfrmZCParamValList::SheetColumnOf(const std::string& Index) const {
    // These two work on the row's amount, where the result and its base are the same field.
    if (Index == "IBR" || Index == "INP")
        return {SheetHelperOf(Index), "VALAMOUNT", "VALAMOUNT"};
    // An index that is not a number becomes 0.
    const int N = static_cast<int>(StrToIntDef(Index, 0));
    const std::string Field = GetFieldNameByIndex(N);
    // The base of an indicator column is its value as loaded.
    return {SheetHelper(N), Field, N <= ParamValColumnCount ? GetBaseFieldName(Field) : Field};
}

std::string TfrmZCParamValList::ColumnTitle(const std::string& Field) const {
    // The lookup does not throw, so a field without a grid column gives an empty title.
    if (TColumnEh* Column = frEditor->Grid->ColumnByNameWithoutException(Field))
        return Column->Title()->Caption();
    return std::string();
}

// Describes the column as text parameters, hands them to the column's helper and returns the
// resulting sheet as XML. The result is empty when the index, the helper, the type's layout or the
// sheet itself is missing. With AShow false the sheet is opened and closed at once, without the
// user.
std::string TfrmZCParamValList::GetCalcBook(const std::string& Template, const std::string& Params, bool AShow) {
    // 1, 2.
    SetCalcSheetLinks();
    const std::string Index = ParamOf(Params, "PARAM_ID");
    if (Index.empty())
        return std::string();
    // 3.
    const TSheetColumn Column = SheetColumnOf(Index);
    // A column without a sheet helper has nothing to edit, so the call ends before any description
    // is built.
    if (Column.Helper == nullptr)
        return std::string();
    // 4.
    TSheetLayout Layout{};
    // The positions must agree with the templates themselves: a wrong column number would put
    // values or level keys into another column of the sheet.
    if (FParamValTypeID == 1 || FParamValTypeID == 2)
        Layout = {3, 1, 1};
    else if (FParamValTypeID == 3 || FParamValTypeID == 4)
        Layout = {2, 1, 1};
    else if (FParamValTypeID == 5) {
        // Type 5 has several templates with different columns, told apart by system parameters.
        // The severance template keeps the level key in column 3 and numbers its functions from 5;
        // a template matching neither parameter gets key column 2 and starts at 1.
        if (Template == SysDM().GetSysParamValue("ss.templates.zc.paramval5.severance"))
            Layout = {4, 3, 5};
        else if (Template == SysDM().GetSysParamValue("ss.templates.zc.paramval5_sumrank"))
            Layout = {4, 3, 2};
        else
            Layout = {4, 2, 1};
    } else {
        return std::string();
    }
    // 5.
    const bool Std = Column.Helper->IsStdTemplate(Template, TemplateMenuXML());
    // 6.
    TSSCoords Coords;
    // This reference is used again in step 7, after further Add calls, so the collection must not
    // move its elements as it grows.
    TSSCoord& Value = Coords.Add(Layout.Value, "Значение", Column.ResultField, Column.BaseField);
    Value.SetTotalsFieldName(Column.ResultField);
    // 7. Rows of budget level 5 sum their subordinate budgets, in bold.
    if (FCalcTotalByFund && Std) {
        using namespace ZCFFPGrantCellTemplates;
        const std::string L = Letters(Layout.Value);
        // The commas skip the positions before the key column: LevelKey 1 gives ",5" and LevelKey
        // 3 gives ",,,5". The row rules below start with this key and so apply to budgets of level
        // 5 only.
        const std::string Key = std::string(static_cast<size_t>(Layout.LevelKey), ',') + "5";
        TSSCoord& Level = Coords.Add(Layout.LevelKey, "Уровень бюджета");
        Level.SetKeyName("NAME_BUDGLEVEL");
        Level.SetKeyField("BUDGET_LEVEL");
        Level.SetKeyDBField("BUDGET_LEVEL");
        // The level is there for the row rules to test, not for the user to see.
        Level.SetVisible(false);
        // The numbers -1 and -2 are what %-1% and %-2% refer to in the formulas below, so
        // renumbering these columns means changing the formulas too.
        TSSCoord& Values = Coords.Add(-1, "Значения подведомственных");
        Values.SetVisible(false);
        Values.SetFunc(FuncText(Layout.FirstFunc, "Значения подведомственных", "FUNC_CUSTOM",
                                "NAME_CHECKBOX_FLAG=1,NAME_BUDGLEVEL_NORM=2,NAME_YEAR=0"));
        // Ordinary rows repeat their value here, starting from the first cell of the value column.
        Values.SetFormula("=" + L + "1");
        // The first "=" ends the key and the second begins the formula, so ",5==0" gives level 5
        // rows the formula "=0". That keeps their sums out of this column, which the totals
        // formula relies on.
        Values.SetRowFormulas(CommaTextOf({Key + "==0"}));
        TSSCoord& Children = Coords.Add(-2, "Подчинённые бюджеты");
        Children.SetVisible(false);
        // The level's parameter goes in quotes of its own, as the package's functions are written.
        Children.SetFunc(FuncText(Layout.FirstFunc + 1, "Подчинённые бюджеты", "FUNC_PL_BUDGLEVEL_CHILDREN") +
                         ",\"PARAMS=NAME_BUDGLEVEL=5\"");
        Value.SetRowFormulas(CommaTextOf(
            {Key + "=" + "=SUMIF(%-2%$1:%-2%$65536';CONCATENATE(\"=\";%-2%%ROW_INDEX%);%-1%$1:%-1%$65536)"}));
        // The style is a list of its own inside the row rule, hence the inner CommaTextOf; without
        // it a second style entry would be read as another rule.
        Value.SetRowStyle(CommaTextOf({Key + "=" + CommaTextOf({"STYLE_FONT_STYLE=STYLE_FONT_STYLE_BOLD"})}));
        // Adds up the value column only where column -1 is not 0. With budgets of 10 and 20 under
        // a level 5 row showing 30, column -1 holds 10, 20 and 0, so the total is 30 and not 60.
        Value.SetTotalsFormula("=SUMIF(%PRIMARY_SHEET%!$%-1%$1:$%-1%$65536;\"<>0\";%PRIMARY_SHEET%!$" + L +
                               "$1:$" + L + "$65536)");
    }
    // 8.
    TStringList SheetParams;
    // Takes the columns as they stand at this moment, so every setting on them has to be made
    // before it.
    Coords.SaveToString(SheetParams, "CELL_TEMPLATES");
    // 9. The sheet's NAME_COLUMN_CAPTION: the column's title.
    SheetParams.SetValues("PARAMFIELDS",
                          CommaTextOf({CommaTextOf({"CAPTION=Название колонки", "NAME=NAME_COLUMN_CAPTION",
                                                    "FIELD=COLUMN_CAPTION",
                                                    "VALUE=" + ColumnTitle(Column.ResultField)})}));
    // 10.
    if (!Std && FParamValTypeID >= 1 && FParamValTypeID <= 4)
        SheetParams.SetValues("CAPTION_RULE",
                              "%ED_NAME%. Фонд: \"%ZC_FUND_ID_CAPTION%\" Версия: \"%ZC_VER_ID_CAPTION%\" Период "
                              "планирования: \"%PERIOD_CAPTION%\", Наименование рассчитываемого показателя: "
                              "\"%NAME_COLUMN_CAPTION%\"");
    // 11.
    Column.Helper->SetFactTable("ZCPARAMVAL");
    // The fact table is set beforehand, and all the parameters travel as one comma text that the
    // receiver has to split again.
    Column.Helper->XLEdit(Template, SheetParams.CommaText(), AShow, std::string());
    // 12.
    if (!AShow)
        Column.Helper->XLEditClosed(XmlElement());
    // 13.
    std::string Result;
    // A helper that holds no sheet leaves the result empty. The sheet is read before ClearChanges,
    // so the returned text does not depend on that call.
    if (Column.Helper->HasLocalCalcBook())
        if (const XmlElement Sheet = Column.Helper->GetCalcBook())
            Result = Sheet.Xml();
    // 14. A sheet prepared without the user leaves no changes behind.
    if (!AShow)
        Column.Helper->ClearChanges();
    return Result;
}

std::string TfrmZCParamValList::GetTemplate(const std::string& Params) {
    // An index without a book (IBR in a type-2 window, a column past 71)
    // falls back to the type's own template.
    std::string Template;
    // The book's own template is used only if the index has a book and the factory supplies
    // NewTemplateOfBook; failing either, or if that call returns nothing, the caption below takes
    // its place.
    if (IParamValBookHelper* Book = BookHelperOf(ParamOf(Params, "PARAM_ID")))
        if (const auto& Equalize = ZCParamValHelpers::ParamValHelperFactory().NewTemplateOfBook)
            Template = Equalize(Book->GetCalcBookParams(), GetDocumentHead());
    if (Template.empty())
        Template = GetTemplateCaption();
    TStringList Result;
    // The answer is a list with the single name "1". A template name with spaces makes CommaText
    // quote the entry, so it should be read as comma text and not split by hand.
    Result.Add("1=" + Template);
    return Result.CommaText();
}

std::string TfrmZCParamValList::GetDocumentHead() {
    IClientObject* Obj = GetObj();
    // Without a client object the head is an empty string, not an error.
    return Obj != nullptr ? Obj->Name() : std::string();
}

void TfrmZCParamValList::SetCalcBook(const std::string& CalcBook, const std::string& Params) {
    const std::string Index = ParamOf(Params, "PARAM_ID");
    // Without a column index, or without a helper for it, the book is ignored and the window is
    // not marked as changed.
    if (Index.empty())
        return;
    IParamValSheetHelper* Helper = SheetHelperOf(Index);
    if (Helper == nullptr)
        return;
    // The text is parsed before the modified mark is set, so a book that cannot be read throws and
    // leaves the mark as it was.
    Helper->XLEditClosed(Xmlutils::LoadFromXML(CalcBook));
    // The sheet is held by the helper and not in a row, so the frame has to be told of the change
    // explicitly.
    frEditor->SetModified(true);
}

// Each entry pairs the asker's own name with a key known here: "A=PERIOD,B=ZC_FUND_ID" with the
// first period and fund 15 gives "A=0,B=15".
std::string TfrmZCParamValList::GetCustomParams(const std::string& Params) {
    TPlanningDM& Planning = PlanningDM();
    const auto CaptionOf = [](TNDataStore* Store, const TReferenceEdit* Edit) {
        // An empty editor gives an empty caption without a lookup.
        return Edit->IsEmpty() ? std::string() : VarToStr(Store->LookupValues("CAPTION", Edit->Value()));
    };
    // Values come from the editors as they stand now, while the save uses the accepted filter. An
    // unknown key gives an empty value.
    const auto ValueOf = [&](const std::string& Key) -> std::string {
        if (Key == "BUDGET_ID")
            return IntToStr(SysDM().BudgetID());
        if (Key == "ED_NAME")
            return Caption();
        if (Key == "ZC_FUND_ID")
            return edtZCFund->ValueText();
        if (Key == "ZC_FUND_ID_CAPTION")
            return CaptionOf(Planning.ndsZCFund, edtZCFund);
        if (Key == "ZC_VER_ID")
            return edtZCVer->ValueText();
        if (Key == "ZC_VER_ID_CAPTION")
            return CaptionOf(Planning.ndsZCVer, edtZCVer);
        if (Key == "ZC_PARAMVALTYPE_ID")
            return IntToStr(FParamValTypeID);
        if (Key == "PL_DEPTAFFILIATION_ID")
            return edtDeptAffiliation->ValueText();
        if (Key == "PL_DEPTAFFILIATION_ID_CAPTION")
            return CaptionOf(Planning.ndsPlDeptAffiliation, edtDeptAffiliation);
        if (Key == "PERIOD")
            return IntToStr(edtPeriod->ItemIndex());
        // With nothing selected the index is -1, which must not be used to read the list; the
        // caption is then empty, while PERIOD itself answers "-1".
        if (Key == "PERIOD_CAPTION")
            return edtPeriod->ItemIndex() >= 0 ? (*edtPeriod->Items())[edtPeriod->ItemIndex()] : std::string();
        if (Key == "EXPENSETYPE_ID")
            return edtExpenseType->ValueText();
        if (Key == "EXPENSETYPE_ID_CAPTION")
            return edtExpenseType->Text(); // the host keeps no store of expense types here
        return std::string();
    };
    TStringList Asked;
    Asked.SetCommaText(Params);
    TStringList Answer;
    for (int I = 0; I < Asked.Count(); ++I) {
        const std::string Name = Asked.Names(I);
        const std::string Key = Asked.ValueFromIndex(I);
        // An entry lacking its name or its key is dropped, so the answer can be shorter than the
        // question; match it by name, not by position.
        if (!Name.empty() && !Key.empty())
            Answer.Add(Name + "=" + ValueOf(Key));
    }
    return Answer.CommaText();
}

// Writes the current editor values into the element it is given, each reference as both name and
// identifier.
void TfrmZCParamValList::GetHeadXML(const XmlElement& XML) {
    XML.SetAttribute("ZC_FUND_NAME", edtZCFund->Text());
    XML.SetAttribute("ZC_VER_NAME", edtZCVer->Text());
    XML.SetAttribute("ZC_FUND_ID", edtZCFund->ValueText());
    XML.SetAttribute("ZC_VER_ID", edtZCVer->ValueText());
    XML.SetAttribute("PERIOD", IntToStr(edtPeriod->ItemIndex()));
    XML.SetAttribute("PL_DEPTAFFILIATION_NAME", edtDeptAffiliation->Text());
    XML.SetAttribute("PL_DEPTAFFILIATION_ID", edtDeptAffiliation->ValueText());
    XML.SetAttribute("CAPTION", Caption());
    const std::string ParamID = XML.GetAttribute("PARAM_ID");
    // Only numbered columns get PARAMNAME: PARAM_ID "12" looks up the caption of column 12. For
    // IBR, INP or an element without PARAM_ID the attribute is not written.
    if (XML.HasAttribute("PARAM_ID") && ParamID != "IBR" && ParamID != "INP")
        XML.SetAttribute("PARAMNAME", GetColumnCaption(static_cast<int>(StrToIntDef(ParamID, 0))));
}

// Adds nothing to the element; this window supplies only the head.
void TfrmZCParamValList::GetDataXML(const XmlElement&) {}

// Ignores what it is given; a changed sheet comes back through SetCalcBook.
void TfrmZCParamValList::SetDataXML(const XmlElement&) {}
