/*
 * Turns plain descriptions of the grant sheets into column coordinates with formulas and function
 * texts, and writes them as text into a parameter list. Each builder fills local coordinate lists,
 * Main for the sheet's columns and Extra for the extra section, and saves them at the end. Running
 * counters number the columns and functions, and formulas name other columns by letters, so a
 * column has to be added before a formula can refer to it. Totals by fund rest on hidden negative
 * columns: AddChildBudgetBlock supplies column -1, which the formulas of AddSubordinateValues
 * need.
 */
#include "Transfers/ZCFFPGrantCellTemplates.h"

#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/spreadsheet/Ssutils.h"

#include <map>

namespace ZCFFPGrantCellTemplates {

namespace {

// The key of the rows that total a budget's subordinates (level 5).
const char* const ChildRowKey = ",5";

// Comma text of a single item: an entry holding a comma, a quote or a space comes back in quotes,
// so a surrounding list reads it as one entry. The row key starts with a comma, so ",5==0" would
// otherwise fall apart into two entries.
std::string OneEntry(const std::string& Entry) {
    TStringList List;
    List.Add(Entry);
    return List.CommaText();
}

// "7" becomes "007", an empty code "000", and a code of three or more characters passes uncut. The
// length test must come first: 3 - size() is unsigned and would wrap to a huge count for a longer
// code.
std::string PadCode(const std::string& Code) {
    return Code.size() >= 3 ? Code : std::string(3 - Code.size(), '0') + Code;
}

// For "D" this gives =SUM(%PRIMARY_SHEET%!$D$1:$D$65536), the whole column on the main page,
// independent of the row being calculated.
std::string ColumnSum(const std::string& L) {
    return "=SUM(%PRIMARY_SHEET%!$" + L + "$1:$" + L + "$65536)";
}

} // namespace

// ---- Coordinates ----

std::string Letters(int32_t Column) {
    return Ssutils::getNameByIndex(Column + 1);
}

std::string CellOf(const TSSCoord& Coord) {
    return Letters(Coord.Column()) + "1";
}

std::string HiddenRef(int N) {
    return "%-" + IntToStr(N) + "%";
}

// ---- Function texts ----

std::string FuncText(int FuncNo, const std::string& Caption, const std::string& ID,
                     const std::string& Params) {
    // Params is itself comma text. Added here as one entry, it is quoted by the outer CommaText
    // and its own quotes are doubled, so nested values keep their commas and spaces.
    TStringList List;
    List.Add("NAME=FUNC_NAME_" + IntToStr(FuncNo));
    if (!Caption.empty())
        List.Add("CAPTION=" + Caption);
    if (!ID.empty())
        List.Add("ID=" + ID);
    if (!Params.empty())
        List.Add("PARAMS=" + Params);
    return List.CommaText();
}

void SetCustomFunc(TSSCoord& Coord, int FuncNo, const std::string& Caption) {
    Coord.SetFunc(FuncText(FuncNo, Caption, "FUNC_CUSTOM"));
}

TNormative ReadNormative(const XmlElement& Norm) {
    TNormative N;
    N.Caption = Norm.GetAttribute("CAPTION");
    N.KD = Norm.GetAttribute("KD_CODE");
    N.KADMD = Norm.GetAttribute("KADMD_CODE");
    N.KESD = Norm.GetAttribute("KESD_CODE");
    // The line number later picks the custom value fields through NormTotalFieldName, so it must
    // differ between the normatives of one sheet.
    N.LineNumber = StrToIntDef(Norm.GetAttribute("LINE_NUMBER"), 1);
    return N;
}

// Takes every child element without checking its tag. No children give an empty vector, which the
// sheet builders treat differently from a null pointer: they still add the grant column, while
// null gives the single total column.
std::vector<TNormative> ReadNormatives(const XmlElement& Norms) {
    std::vector<TNormative> Result;
    for (XmlElement Norm = Norms.FirstChildElement(); Norm; Norm = Norm.NextSiblingElement())
        Result.push_back(ReadNormative(Norm));
    return Result;
}

// Codes "82", "10102" and "110" give "Caption (082.10102.110)"; KD is used as it stands.
std::string NormCaption(const TNormative& Norm) {
    return Norm.Caption + " (" + PadCode(Norm.KADMD) + "." + Norm.KD + "." + PadCode(Norm.KESD) +
           ")";
}

std::string NormTotalFieldName(int LineNumber, int Offset) {
    return "NORM" + IntToStr(LineNumber + Offset) + "_TOTAL";
}

namespace {

// Name=Value parameters, those with an empty value left out.
std::string ParamsText(std::initializer_list<std::pair<const char*, std::string>> Params) {
    TStringList List;
    for (const auto& [Name, Value] : Params)
        if (!Value.empty())
            List.Add(std::string(Name) + "=" + Value);
    return List.CommaText();
}

} // namespace

// The function's caption is read from the coordinate, so the column needs its caption before this
// call. LineKind 0 is sent as "0", which is not empty and so survives ParamsText; empty filter
// values or codes are dropped from the parameters.
void SetPlanInLineSumsFunc(TSSCoord& Coord, int FuncNo, int LineKind, const TNormative& Norm,
                           const TFilterValues& Filter) {
    Coord.SetFunc(FuncText(FuncNo, Coord.Caption(), "FUNC_ZCFFP_PLANINLINESUMS",
                           ParamsText({{"NAME_ZC_VER", Filter.Version},
                                       {"NAME_ZC_FUND", Filter.Fund},
                                       {"NAME_COMBOBOX", Filter.Period},
                                       {"NAME_SP_VERTREE", Filter.IncVersion},
                                       {"NAME_STRING", IntToStr(LineKind)},
                                       {"NAME_KD", Norm.KD},
                                       {"NAME_KESD", Norm.KESD},
                                       {"NAME_KADMD", Norm.KADMD}})));
}

// Sends only the period, the kind and the KD code; version, fund and the other two codes play no
// part. NAME_STRING carries the kind of normative here, where SetPlanInLineSumsFunc puts the line
// kind.
void SetPlanInNormAssignFunc(TSSCoord& Coord, int FuncNo, const std::string& NormKind,
                             const TNormative& Norm, const TFilterValues& Filter) {
    Coord.SetFunc(FuncText(FuncNo, Coord.Caption(), "FUNC_ZCFFP_PLANINNORMASSIGN",
                           ParamsText({{"NAME_COMBOBOX", Filter.Period},
                                       {"NAME_STRING", NormKind},
                                       {"NAME_KD", Norm.KD}})));
}

// ---- Shared blocks ----

void AddChildBudgetBlock(TSSCoords& Main, int FuncNo) {
    TSSCoord& Level = Main.Add(1, "Уровень бюджета");
    // The same name appears in the PARAMS text of the hidden column below, so the two have to be
    // changed together.
    Level.SetKeyName("NAME_BUDGLEVEL");
    Level.SetKeyField("BUDGET_LEVEL");
    Level.SetKeyDBField("BUDGET_LEVEL");
    Level.SetVisible(false);
    TSSCoord& Children = Main.Add(-1, "Подчинённые бюджеты");
    Children.SetVisible(false);
    Children.SetFunc("NAME=FUNC_NAME_" + IntToStr(FuncNo) + ",\"CAPTION=Подчинённые бюджеты\"," +
                     "ID=FUNC_PL_BUDGLEVEL_CHILDREN,\"PARAMS=NAME_BUDGLEVEL=5\"");
}

// Needs AddChildBudgetBlock on the same Main, because the sums match rows by hidden column -1.
// HiddenNo must be 2 or more and unique within Main. Value is still used after the Add below, so
// Main has to keep references to earlier coordinates valid while it grows.
void AddSubordinateValues(TSSCoords& Main, TSSCoord& Value, int HiddenNo, int FuncNo) {
    const std::string Caption = Value.Caption() + ". Значения подведомственных.";
    // C is the matching column, S the hidden copy and V the visible value. In a level 5 row, Value
    // adds up S over the rows whose column -1 equals that of the row being calculated.
    const std::string C = HiddenRef(1);
    const std::string S = HiddenRef(HiddenNo);
    const std::string V = Letters(Value.Column());

    TSSCoord& Sub = Main.Add(-HiddenNo, Caption);
    Sub.SetVisible(false);
    // Written by hand like the stored sheets' texts; a quote in a normative's
    // caption is doubled so that it does not end the entry.
    Sub.SetFunc("NAME=FUNC_NAME_" + IntToStr(FuncNo) + "," +
                AnsiQuotedStr("CAPTION=" + Caption, '"') + ",ID=FUNC_CUSTOM");
    // In ordinary rows the hidden column just repeats the visible one: for Value in column 2 the
    // formula is "=C1".
    Sub.SetFormula("=" + V + "1");
    // The entry is the key, "=" and then the formula, so ",5==0" means "=0" in level 5 rows.
    // Without it the hidden column would repeat the subtotal, which is itself summed from the
    // hidden column, and the formulas would refer to each other in a circle.
    Sub.SetRowFormulas(OneEntry(std::string(ChildRowKey) + "==0"));

    // The apostrophe after the first $65536 is kept: stored sheets carry it.
    Value.SetRowFormulas(OneEntry(std::string(ChildRowKey) + "=" + "=SUMIF(" + C + "$1:" + C +
                                  "$65536';CONCATENATE(\"=\";" + C + "%ROW_INDEX%);" + S +
                                  "$1:" + S + "$65536)"));
    // A style is a list inside the row entry, hence the two nested OneEntry calls.
    Value.SetRowStyle(
        OneEntry(std::string(ChildRowKey) + "=" + OneEntry("STYLE_FONT_STYLE=STYLE_FONT_STYLE_BOLD")));
    // Subtotal rows have 0 in the hidden column and drop out here. With values 10 and 20 and their
    // subtotal 30, the hidden values are 10, 20 and 0, and the total is 30, not 60.
    Value.SetTotalsFormula("=SUMIF(%PRIMARY_SHEET%!$" + S + "$1:$" + S +
                           "$65536;\"<>0\";%PRIMARY_SHEET%!$" + V + "$1:$" + V + "$65536)");
}

// ---- Part sheets ----

void BuildPartCellTemplates(const TPartSheet& Sheet, TStrings& List) {
    // The order of the Add calls is the order of the columns. The rank, stage and by-fund parts
    // are optional, so letters are taken from the added coordinates and never written as
    // constants.
    TSSCoords Main, Extra;
    const std::string P = IntToStr(Sheet.PartNo);
    const std::string Part = Sheet.PartName + "|";
    // C is the last used column: the first value column is 2, as column 1 belongs to the budget
    // level key. N numbers the functions and, at the same time, the hidden columns. By fund the
    // child block takes 1, so the values start at hidden column -2 and do not collide with -1.
    int C = 1, N = 0;
    auto Subordinate = [&](TSSCoord& Value) {
        // Advances even when nothing is added, so without totals by fund the numbers have gaps but
        // do not repeat.
        ++N;
        if (Sheet.ByFund)
            AddSubordinateValues(Main, Value, N, N);
    };

    TSSCoord& Before =
        Main.Add(++C, "Уровень расчетной бюджетной обеспеченности до получения дотации из ФФП");
    Before.SetReadOnly(true);
    Before.SetAmountField(Sheet.ProvisionBefore);
    if (Sheet.ByFund)
        AddChildBudgetBlock(Main, ++N);
    if (Sheet.Ranks) {
        Main.Add(++C, "Ранг (место) до выравнивания", true, "RankBeforeLevelling_Calc", "");
        Main.Add(++C, "Ранг (место) после выравнивания", true, "RankAfterLevelling_Calc", "");
    }
    // Uses hidden column -2 when totals are by fund, as the child block has already taken number
    // 1.
    Subordinate(Main.Add(++C, Part + "Объем недостающих средств до выравнивания",
                         "LEVELLING" + P + "_TOTAL", ""));

    const std::string Level = "Уровень расчетной бюджетной обеспеченности после получения дотаций";
    std::string Sum;
    if (Sheet.ShowsStages) {
        // Adds a grant column and its level column for one stage and appends the grant to the
        // total's formula. Only the grant gets subordinate values, since a level of provision is
        // not an amount to add up.
        auto AddPair = [&](const TPartSheet::TStage& Stage) {
            const std::string Caption = Part + Stage.Name + "|";
            TSSCoord& Grant = Main.Add(++C, Caption + "Дотации", Stage.GrantField, "");
            const std::string GrantRef = CellOf(Grant);
            Subordinate(Grant);
            Main.Add(++C, Caption + Level, Stage.LevelField, "");
            // Each grant is rounded before adding. 10.004 and 20.004 give 30.00, while rounding
            // their sum would give 30.01. Without ranks, two stages have their grants in columns 4
            // and 6, and the text becomes ROUND(E1;2)+ROUND(G1;2).
            Sum += (Sum.empty() ? "" : "+") + std::string("ROUND(") + GrantRef + ";2)";
        };
        // There is room for one stage here, so at most one in the list may be marked active.
        const TPartSheet::TStage* Active = nullptr;
        for (const TPartSheet::TStage& Stage : Sheet.Stages) {
            if (Stage.Active)
                Active = &Stage;
            else
                AddPair(Stage);
        }
        // The active stage comes last, whatever its number.
        if (Active != nullptr)
            AddPair(*Active);
    } else if (!Sheet.Stages.empty()) {
        // Without shown stages only the first entry counts, and its name stays out of the
        // captions.
        const TPartSheet::TStage& Pair = Sheet.Stages.front();
        TSSCoord& Grant = Main.Add(++C, Part + "Дотации", Pair.GrantField, "");
        Sum = "ROUND(" + CellOf(Grant) + "; 2)";
        Subordinate(Grant);
        Main.Add(++C, Part + Level, Pair.LevelField, "");
    }

    TSSCoord& Total =
        Main.Add(++C, Part + "Итоговая сумма дотаций", "=" + Sum, "PART" + P + "_SUM", "");
    // The sum is calculated from the grant columns, so the user can't type over it.
    Total.SetReadOnly(true);
    Subordinate(Total);

    // Extra counts its own columns from 0, but the function numbers go on from N, so a number is
    // not used twice across the two lists.
    SetCustomFunc(Extra.Add(0, false, "PARTLEVELLING" + P), ++N, "Критерий выравнивания");
    SetCustomFunc(Extra.Add(1, "PARTAMOUNT" + P, ""), ++N, "Объем средств");
    // Columns 0 and 1 are taken above; the tab's stage amounts follow from 2.
    int E = 1;
    for (const TPartSheet::TTabField& Field : Sheet.TabFields)
        SetCustomFunc(Extra.Add(++E, true, Field.Name), ++N, Field.Caption);

    Main.SaveToString(List, CellTemplatesEntry);
    Extra.SaveToString(List, ExtraSectionEntry);
}

// ---- The additional-normative sheet ----

void BuildAddNormCellTemplates(const std::vector<TNormative>* Norms, bool ByFund,
                               const TFilterValues& Filter, TStrings& List) {
    TSSCoords Main;
    // No normatives at all: one column with the fund's total value, and no extra section.
    if (Norms == nullptr) {
        Main.Add(2, "Значение", "ADITIONALNORM_TOTAL", "");
        Main.SaveToString(List, CellTemplatesEntry);
        return;
    }
    // N numbers the hidden columns and F the functions. They are separate because the plan-in
    // functions take a number from F without adding a hidden column.
    int C = 1, N = 0, F = 0;
    auto Subordinate = [&](TSSCoord& Value) {
        ++F;
        ++N;
        if (ByFund)
            AddSubordinateValues(Main, Value, N, F);
    };
    // The block takes function 0 and hidden column -1, so N moves to 1 and the grant's Subordinate
    // call below gets column -2 with function 1.
    if (ByFund) {
        AddChildBudgetBlock(Main, F);
        ++N;
    }
    TSSCoord& Grant = Main.Add(++C, "Объем дотаций", "LineFundAmount", "");
    Grant.SetReadOnly(true);
    Subordinate(Grant);
    // G stays on the grant column for every normative, while Previous moves on to the last
    // remaining amount. A grant of 100 with 30 and then 20 replaced leaves 70 and then 50.
    const std::string G = Letters(Grant.Column());
    std::string Previous = G;
    std::string Sum;
    int Handled = 0;

    for (const TNormative& Norm : *Norms) {
        const std::string H = "Средства по дополнительному нормативу|" + NormCaption(Norm) + "|";
        // Adds a read-only column under the normative's heading. PropertyType 0 means the
        // coordinate keeps the type it was created with.
        auto Column = [&](const std::string& Caption, int PropertyType) -> TSSCoord& {
            TSSCoord& Coord = Main.Add(++C, H + Caption);
            Coord.SetReadOnly(true);
            if (PropertyType != 0)
                Coord.SetPropertyType(PropertyType);
            return Coord;
        };

        TSSCoord& Revenue = Column("Прогнозируемая сумма поступлений в бюджетную систему РФ на "
                                   "территории муниципального образования",
                                   0);
        SetPlanInLineSumsFunc(Revenue, ++F, 0, Norm, Filter);
        Subordinate(Revenue);
        const std::string A = Letters(Revenue.Column());

        TSSCoord& Local = Column("Прогнозируемая сумма поступлений в местный бюджет", 0);
        SetPlanInLineSumsFunc(Local, ++F, 1, Norm, Filter);

        TSSCoord& Subject = Column("Норматив отчисления в бюджет субъекта РФ", 4);
        SetPlanInNormAssignFunc(Subject, ++F, "NORM_SUBJECT", Norm, Filter);
        const std::string B = Letters(Subject.Column());

        TSSCoord& Municipal = Column("Норматив отчисления в бюджет муниципального образования", 4);
        SetPlanInNormAssignFunc(Municipal, ++F, "-1", Norm, Filter);
        Subordinate(Municipal);

        TSSCoord& Computed = Column("Расчетный дополнительно передаваемый норматив отчислений от "
                                    "налога в местный бюджет в счет дотации",
                                    4);
        // The rate that would replace the whole grant: grant 50 and revenue 200 give 0.25. A zero
        // or negative revenue gives 0, so there is no division by zero.
        Computed.SetFormula("=IF(SIGN(" + A + "1)>0;" + G + "1/" + A + "1;0)");
        Subordinate(Computed);
        const std::string Cn = Letters(Computed.Column());

        // The computed rate is capped by the subject's own: with 0.25 computed and 0.2 for the
        // subject the limit is 0.2.
        Column("Предельный дополнительный норматив", 4)
            .SetFormula("=MIN(" + Cn + "1;" + B + "1)");

        // The one editable column of a normative. It has no formula, its value lives in the bound
        // field, and the amounts to its right follow from it.
        TSSCoord& Final = Main.Add(++C, H + "Итоговый дополнительный норматив",
                                   NormTotalFieldName(Norm.LineNumber, 0), "");
        Final.SetReadOnly(false);
        Final.SetPropertyType(4);
        const std::string D = Letters(Final.Column());

        TSSCoord& Replaced =
            Main.Add(++C, H + "Расчетная сумма дотации, заменяемая дополнительными нормативами",
                     NormTotalFieldName(Norm.LineNumber, 1), "");
        Replaced.SetReadOnly(true);
        // Revenue times the final rate: 200 at 0.2 replaces 40 of the grant.
        Replaced.SetFormula("=" + A + "1*" + D + "1");
        Subordinate(Replaced);
        const std::string E = Letters(Replaced.Column());

        TSSCoord& Remaining = Column("Объем дотаций после замены дополнительным нормативом", 0);
        // Starts from what the previous normative left, or from the grant for the first one: 50
        // less 40 leaves 10.
        Remaining.SetFormula("=" + Previous + "1-" + E + "1");

        Previous = Letters(Remaining.Column());
        ++Handled;
        Sum += (Sum.empty() ? "" : "+") + E + "1";
    }
    // With a single normative this column would only repeat its replaced amount, so it appears
    // from two on.
    if (Handled > 1) {
        TSSCoord& Total = Main.Add(++C, "Средства по дополнительному нормативу|Общий объем "
                                        "дотаций, заменяемый дополнительными нормативами");
        Total.SetReadOnly(true);
        Total.SetFormula("=" + Sum);
    }
    Main.SaveToString(List, CellTemplatesEntry);
}

// ---- The additional-normative sheet, regional variant ----

namespace {

// Main rows become columns of the sheet, Extra rows go into the extra section, and each list has
// its own numbering.
enum class TRowList { Main, Extra };
// Default leaves the totals alone, Sum totals the column and makes that total available to
// formulas, Hidden hides the footer and clears its formula.
enum class TRowTotals { Default, Sum, Hidden };

// Describes one row of the table below. Name is more than a label: it is the key for letters and
// coordinates, and the builder picks functions and formulas by it, so a changed name needs the
// same change there and in RegionalField.
struct TRegionalRow {
    const char* Name;
    const char* Caption;
    TRowList List;
    int PropertyType;
    bool ReadOnly;
    TRowTotals Totals;
};

// Rows 3 to 12 of each normative, in order; row 2 (the grant) is shared.
const TRegionalRow RegionalRows[] = {
    {"3",
     "Прогноз поступлений налога в консолидированный бюджет субъекта РФ на территории "
     "муниципального образования",
     TRowList::Main, 2, true, TRowTotals::Sum},
    {"4", "Норматив отчисления в бюджет субъекта РФ", TRowList::Main, 4, true, TRowTotals::Hidden},
    {"5", "Норматив отчисления в местный бюджет", TRowList::Main, 4, true, TRowTotals::Hidden},
    {"6",
     "Прогноз поступлений налога в местный бюджет согласно единым нормативам отчислений",
     TRowList::Main, 2, true, TRowTotals::Default},
    {"6.1", "Предельное значение передаваемого в МО налога", TRowList::Extra, 2, false,
     TRowTotals::Default},
    {"6.2", "Автоматически подобранный для большей части МО норматив", TRowList::Extra, 4, true,
     TRowTotals::Default},
    {"7", "Сумма дотации, заменяемая дополн. нормативами отчислений от налога", TRowList::Main, 2,
     true, TRowTotals::Sum},
    {"7.1", "Автоматически подобранное значение дополнительного норматива", TRowList::Main, 4,
     true, TRowTotals::Hidden},
    {"8",
     "Распределение остатка суммы превышения НДФЛ по дополнительному нормативу отчислений",
     TRowList::Main, 2, false, TRowTotals::Sum},
    {"8.1",
     "Разница между суммой дотации, заменяемой доп. нормативом, и  предельным значением "
     "передаваемого в МО налога",
     TRowList::Extra, 2, true, TRowTotals::Default},
    {"8.2", "Нераспределяемый остаток", TRowList::Extra, 2, true, TRowTotals::Default},
    {"9", "Итоговая сумма дотации, подлежащая замене дополнительным нормативом", TRowList::Main, 2,
     true, TRowTotals::Default},
    {"10",
     "Расчетный дополнительно передаваемый норматив отчислений от налога в местный бюджет в "
     "счет дотации",
     TRowList::Main, 4, true, TRowTotals::Hidden},
    {"10.1", "Итоговый дифференцированный норматив", TRowList::Main, 4, true, TRowTotals::Hidden},
    {"11", "Объем дотаций после замены дополнительным нормативом", TRowList::Main, 2, true,
     TRowTotals::Default},
    {"12",
     "Прогноз поступлений налога в местный бюджет с учетом дополнительного норматива отчислений",
     TRowList::Main, 2, true, TRowTotals::Default},
};

// The custom value a row is bound to.
std::string RegionalField(const std::string& Row, const TNormative& Norm) {
    // Rows 6.1 and 8.2 are bound to names without a line number; rows 9 and 10 take the
    // normative's amount and rate. The other rows get an empty field name.
    if (Row == "6.1")
        return "TENPERCENT";
    if (Row == "8.2")
        return "REST";
    if (Row == "9")
        return NormTotalFieldName(Norm.LineNumber, 1);
    if (Row == "10")
        return NormTotalFieldName(Norm.LineNumber, 0);
    return {};
}

} // namespace

void BuildRegionalAddNormCellTemplates(const std::vector<TNormative>* Norms,
                                       const TFilterValues& Filter, TStrings& List) {
    TSSCoords Main, Extra;
    if (Norms == nullptr) {
        Main.Add(2, "Значение", "ADITIONALNORM_TOTAL", "");
        Main.SaveToString(List, CellTemplatesEntry);
        // The extra section is written even though it is empty, so both entries go into List in
        // this case too.
        Extra.SaveToString(List, ExtraSectionEntry);
        return;
    }
    // Entries are overwritten for each normative, so a formula refers to the columns of its own
    // normative; "2", the grant, stays. The lookups use at(), which throws for a row not yet
    // added, so the table must list a row before the rows that refer to it.
    std::map<std::string, std::string> Let; // row name -> letters
    auto L = [&](const char* Row) { return Let.at(Row) + "1"; };
    // The cell of a row's total on the totals page. Only rows with TRowTotals::Sum are entered
    // under this key; for row 7 of the first normative it is "$%PRIMARY_SHEET%_Итоги!H1".
    auto T = [&](const char* Row) { return Let.at(std::string("Итог.") + Row) + "1"; };
    // Extra rows are addressed on the page БК, one below the other in column B, so the letters are
    // turned back into a number that serves as the row.
    auto B = [&](const char* Row) {
        return "$БК!$B$" + IntToStr(Ssutils::getIndexByName(Let.at(Row)));
    };

    // C is already 2 because the grant takes that column, and E starts at -1 so that the first
    // extra row becomes 0.
    int C = 2, E = -1, F = 0;
    TSSCoord& Grant = Main.Add(2, "Объем дотаций", "LineFundAmount", "");
    Grant.SetReadOnly(true);
    Let["2"] = Letters(2);

    for (const TNormative& Norm : *Norms) {
        const std::string NC = NormCaption(Norm);
        // Keeps this normative's coordinates within reach, because row 7 completes row 6.2, which
        // was added before it.
        std::map<std::string, TSSCoord*> Coord;
        for (const TRegionalRow& Row : RegionalRows) {
            TSSCoord* Item;
            if (Row.List == TRowList::Main) {
                Item = &Main.Add(++C, NC + "|" + Row.Caption);
                Let[Row.Name] = Letters(C);
            } else {
                Item = &Extra.Add(++E);
                Let[Row.Name] = Letters(E);
            }
            Coord[Row.Name] = Item;
            Item->SetAmountField(RegionalField(Row.Name, Norm));
            Item->SetPropertyType(Row.PropertyType);
            Item->SetReadOnly(Row.ReadOnly);
            if (Row.List == TRowList::Extra)
                SetCustomFunc(*Item, E, Row.Caption);

            // Example for the formulas below: grant 150, row 3 is 2000, row 5 is 0.15, row 6 is
            // 300, row 7 is 150 and -10 is entered in row 8. Row 9 is then 140, row 10 is 140/2000
            // = 0.07, row 10.1 is 0.22, row 11 is 10 and row 12 is 440, which is also 0.22 of
            // 2000.
            const std::string Name = Row.Name;
            if (Name == "3" || Name == "6")
                SetPlanInLineSumsFunc(*Item, ++F, Name == "3" ? 0 : 1, Norm, Filter);
            else if (Name == "4" || Name == "5")
                SetPlanInNormAssignFunc(*Item, ++F, Name == "4" ? "NORM_SUBJECT" : "-1", Norm,
                                        Filter);
            // Must come before the formulas, since row 7 refers to its own total and row 8.1 to
            // the total of row 7.
            if (Row.Totals == TRowTotals::Sum) {
                Item->SetTotalsFormula(ColumnSum(Let[Name]));
                Let["Итог." + Name] = "$%PRIMARY_SHEET%_Итоги!" + Let[Name];
            } else if (Row.Totals == TRowTotals::Hidden) {
                Item->SetHideFooter(true);
                Item->SetTotalsFormula("");
            }

            if (Name == "7") {
                // Without a local normative there is no revenue to replace
                // the grant with: nothing is replaced, rather than a division by zero.
                const std::string Replaced = L("6") + "*" + B("6.2") + "/" + L("5");
                // Row 6 divided by the local rate is the whole base, here 300/0.15 = 2000. A
                // fitted rate of 0.1 makes 200 of it, which is cut to the grant when that is only
                // 150.
                Item->SetFormula("=IF(" + L("5") + "<>0;IF(" + Replaced + ">" + L("2") + ";" +
                                 L("2") + ";" + Replaced + ");0)");
                // Set from here and not at row 6.2 itself, because the condition needs the total
                // of row 7, known only now.
                Coord["6.2"]->SetFormula("=AUTOFIT(" + B("6.2") + ";0;0.001;0.7;" + T("7") + ">" +
                                         B("6.1") + ")");
            } else if (Name == "7.1")
                Item->SetFormula("=IF(" + L("3") + "<>0;" + L("7") + "/" + L("3") +
                                 ";999999999999)");
            else if (Name == "8.1")
                Item->SetFormula("=" + T("7") + "-" + B("6.1"));
            else if (Name == "8.2")
                Item->SetFormula("=ROUND(" + B("8.1") + "+" + T("8") + ";2)");
            else if (Name == "9")
                Item->SetFormula("=" + L("7") + "+" + L("8"));
            else if (Name == "10")
                Item->SetFormula("=IF(" + L("3") + "<>0;" + L("9") + "/" + L("3") +
                                 ";999999999999)");
            else if (Name == "10.1")
                Item->SetFormula("=" + L("5") + "+" + L("10"));
            else if (Name == "11")
                Item->SetFormula("=" + L("2") + "-" + L("9"));
            else if (Name == "12")
                Item->SetFormula("=" + L("6") + "+" + L("9"));
        }
    }
    Main.SaveToString(List, CellTemplatesEntry);
    Extra.SaveToString(List, ExtraSectionEntry);
}

// ---- Fund amount, negative transfer, budget provision ----

void BuildFundAmountCellTemplates(const std::vector<int>& NamedParts, TStrings& List) {
    // The function number equals the column number throughout. Named parts 1 and 3 take columns 2
    // and 3 and the fields PARTAMOUNT1 and PARTAMOUNT3: the column follows the position, the field
    // follows the part's number.
    TSSCoords Extra;
    SetCustomFunc(Extra.Add(0, "FUND_AMOUNT", ""), 0, "Объем фонда");
    SetCustomFunc(Extra.Add(1, true, "NEGTRANSFERTAMOUNT_SUM"), 1, "Отрицательный трансферт");
    int E = 1;
    for (int Part : NamedParts) {
        TSSCoord& Item = Extra.Add(++E);
        Item.SetReadOnly(true);
        Item.SetAmountField("PARTAMOUNT" + IntToStr(Part));
        SetCustomFunc(Item, E, "Объем части фонда/этапа распределения " + IntToStr(Part));
    }
    Extra.SaveToString(List, ExtraSectionEntry);
}

void BuildSubordinateCellTemplates(bool ByFund, TStrings& List) {
    // List gets no entry at all in this case, not even an empty one.
    if (!ByFund)
        return;
    TSSCoords Main;
    // The block comes first with function 1 and hidden column -1; the values of column 2 then use
    // hidden column -2 and function 2.
    AddChildBudgetBlock(Main, 1);
    AddSubordinateValues(Main, Main.Add(2), 2, 2);
    Main.SaveToString(List, CellTemplatesEntry);
}

} // namespace ZCFFPGrantCellTemplates
