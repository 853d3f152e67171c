// The converter: columns classified, functions and user columns added, cell
// values copied.

#include "Spreadsheet/CCCalcTableConverter_Object.h"

#include "Analysis/CCConversionResult.h"
#include "Analysis/CCErrors.h"
#include "Analysis/CCFunction_Object.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ScopeGuards.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/sys/Analysis_dm.h"
#include "platform/vcl/Dialogs.h"
#include "platform/xml/Xmlutils.h"

#include <algorithm>
#include <vector>

namespace {

// The key under which the old column's caption is handed to a function's dialog among its
// parameters.
constexpr const char* FormCaptionParam = "Заголовок формы";

// The values of a comma text, each in double quotes, joined by ",".
std::string QuotedValues(const std::string& Data, int& Count) {
    // Only the values are used and the names are dropped: a=X,b=Y gives "X","Y" and a Count of 2.
    // An empty text gives an empty result and 0.
    TStringList Pairs;
    Pairs.SetCommaText(Data);
    Count = Pairs.Count();
    std::string Result;
    for (int I = 0; I < Pairs.Count(); ++I)
        Result += (I ? "," : "") + std::string("\"") + Pairs.ValueFromIndex(I) + "\"";
    return Result;
}

// Name=value lines of a comma text as dimensions, appended to Dimensions.
void AddLines(TCCDimensions& Dimensions, const std::string& Lines) {
    TStringList List;
    List.SetCommaText(Lines);
    for (int I = 0; I < List.Count(); ++I) {
        auto Dimension = std::make_unique<TCCDimension>(List.Names(I));
        Dimension->SetValue(List.ValueFromIndex(I));
        Dimensions.Add(std::move(Dimension));
    }
}

// The names the conversion reads from a grant book for its stage columns.
constexpr const char* BookNameRanges[] = {"ИмяСправочника", "ИмяЭтапа1Таб", "ИмяЭтапа2Таб",
                                          "ИмяЭтапа3Таб",   "ИмяЭтапа4Таб", "ИмяЭтапа5Таб"};

} // namespace

namespace CCCalcTableConverter_Object {

// Finds a child name that is still free under Owner, so that one function can be created for
// several columns. If FunctionID_12 and FunctionID_12_2 exist, the result is FunctionID_12_3.
// Without an owner the plain name is returned.
std::string FunctionChildName(IClientObject* Owner, const std::string& FuncID) {
    const std::string Base = "FunctionID_" + FuncID;
    std::string Name = Base;
    for (int N = 2; Owner && Owner->Get_Children(Name); ++N)
        Name = Base + "_" + IntToStr(N);
    return Name;
}

// The wording follows the number of values in Data: none gives a general sentence, one the
// singular and more the plural.
std::string MandatoryParamsMessage(const std::string& Caption, const std::string& Data) {
    int Count = 0;
    const std::string Names = QuotedValues(Data, Count);
    std::string Text = "Ошибка при создании колонки \"" + Caption + "\".";
    if (Names.empty())
        return Text + "Ошибка задания обязательного параметра.";
    if (Count > 1)
        return Text + "Параметры " + Names + " являются обязательными для заполнения.";
    return Text + "Параметр " + Names + " является обязательным для заполнения.";
}

std::string WrongParamsMessage(const std::string& Caption, const std::string& Data, const std::string& Text) {
    int Count = 0;
    const std::string Names = QuotedValues(Data, Count);
    return "Ошибка при создании колонки \"" + Caption + "\".\r\nНеверное заполнение параметров" +
           (Count == 0 ? std::string(".") : " " + Names + ".") + "\r\n" + Text;
}

} // namespace CCCalcTableConverter_Object

using namespace CCCalcTableConverter_Object;

TCCCalcTableConverter::TCCCalcTableConverter(IClientObject* AObj, const std::string& CellData,
                                             TCCObsoleteDataEqualizer& ObsoleteDataEqualizer,
                                             TCCWorksheetExpounder& WorksheetExpounder)
    : FObj(AObj), FObsoleteDataEqualizer(ObsoleteDataEqualizer), FWorksheetExpounder(WorksheetExpounder) {
    XmlElement Sheet;
    if (!CellData.empty())
        Sheet = Xmlutils::LoadFromXML(CellData);
    // An empty text, or one that yields no element, starts the conversion from a new, default cell
    // data object.
    FCellData = Sheet ? std::make_unique<TCCCellData>(Sheet) : std::make_unique<TCCCellData>();
}

TCCCalcTableConverter::~TCCCalcTableConverter() = default;

// Works in three stages: the old columns are sorted by kind, functions and user columns are added
// to the sheet, and then values are copied. The columns must all be added before the first value
// is copied, because a formula may refer to a column further right, whose cell has to be found by
// then.
std::string TCCCalcTableConverter::getConvertedCellData() {
    const std::string Captions = FWorksheetExpounder.getCaptions();
    TStringList TemplateColumns;
    TStringList FunctionColumns;
    TStringList UserColumns;
    classifyColumns(Captions, TemplateColumns, FunctionColumns, UserColumns);
    // Maps old column letters to new dimension names and is filled by addUserColumn; clearing it
    // keeps the names of an earlier run out of this one.
    FNewColumnsDimensions.Clear();
    const int32_t Added = addFunctions(FunctionColumns, UserColumns);
    // This is the number of function columns found, not of those added, so the column lookups get
    // the count of the old sheet even when a function failed.
    const int32_t Functions = FunctionColumns.Count();
    // The sheet's columns are final from here on.
    FColumnDimensions.clear();
    FUniqueColumnCells.reset();
    // Values and formulas are copied for user and template columns only; function columns are
    // added but not filled here.
    convertColumns(UserColumns, Captions, Functions);
    convertColumns(TemplateColumns, Captions, Functions);
    if (Added != Functions)
        ShowMessage("Внимание! При добавлении функций произошли ошибки, в результате которых в расчетную "
                    "таблицу было сконвертировано " +
                    IntToStr(Added) + " из " + IntToStr(Functions) +
                    " функций. В связи с этим некоторые ссылки в формулах могут быть потеряны.");
    return FCellData->XMLData().Xml();
}

void TCCCalcTableConverter::classifyColumns(const std::string& Captions, TStringList& TemplateColumns,
                                            TStringList& FunctionColumns, TStringList& UserColumns) const {
    TStringList List;
    List.SetCommaText(Captions);
    // Columns count from 1, and an empty caption is skipped without shifting the others: Name,,Sum
    // gives the lines A=Name and C=Sum.
    for (int I = 1; I <= List.Count(); ++I) {
        const std::string& Caption = List[I - 1];
        if (Caption.empty())
            continue;
        const std::string Line = CCUtils::ColumnIndexToLetters(I) + "=" + Caption;
        // The template test comes first, so a template column is not treated as a function
        // whatever its function number. A number of 0 still counts as a function; only negative
        // ones mean none.
        if (FObsoleteDataEqualizer.isTemplateColumn(I, Caption))
            TemplateColumns.Add(Line);
        else if (FObsoleteDataEqualizer.getFuncID(I) >= 0)
            FunctionColumns.Add(Line);
        else
            UserColumns.Add(Line);
    }
}

int32_t TCCCalcTableConverter::addFunctions(const TStringList& FunctionColumns, const TStringList& UserColumns) {
    struct TColumn {
        int32_t Number;
        std::string Letters;
        std::string Caption;
        bool Function;
    };
    std::vector<TColumn> Columns;
    // Merges both lists for sorting; comparing the list's address records which of them a column
    // came from.
    for (const auto* List : {&FunctionColumns, &UserColumns})
        for (int I = 0; I < List->Count(); ++I)
            Columns.push_back({CCUtils::ColumnLettersToIndex(List->Names(I)), List->Names(I),
                               List->ValueFromIndex(I), List == &FunctionColumns});
    // In column order, so that the user dimensions are numbered as the old columns stand.
    std::stable_sort(Columns.begin(), Columns.end(),
                     [](const TColumn& A, const TColumn& B) { return A.Number < B.Number; });
    int32_t Count = 0;
    for (const TColumn& Column : Columns) {
        // The result for a user column is not counted, because the total is compared with the
        // number of function columns only.
        if (!Column.Function)
            addCustomColumn(Column.Letters, Column.Caption);
        else if (addFunctionColumn(Column.Letters, Column.Caption))
            ++Count;
    }
    return Count;
}

bool TCCCalcTableConverter::addUserColumn(const std::string& Letters, const std::string& Data,
                                          const std::string& FuncID, bool ReRead) {
    // Nothing to add leaves the sheet as it is.
    if (Data.empty())
        return false;
    // The name is asked for before the column is created. Finding it among the sheet's dimensions
    // afterwards is the proof that the column was added, whatever createUserFunction returned.
    const std::string Name = FCellData->getNewUserDimensionName(std::string());
    const XmlElement Sheet = FCellData->createUserFunction(Data, FuncID, false);
    // The returned sheet is loaded back only on request: addCustomColumn asks for it,
    // addFunctionColumn does not.
    if (ReRead && Sheet)
        FCellData->SetXMLData(Sheet);
    if (!FCellData->SheetDimensions().findByName(Name))
        return false;
    // Remembered under the old letters, so that getColumnDimensions can lead from the old column
    // to its new dimension.
    FNewColumnsDimensions.SetValues(Letters, Name);
    return true;
}

bool TCCCalcTableConverter::addCustomColumn(const std::string& Letters, const std::string& Caption) {
    const ComPtr<IReference> Obj = createFunctionObject("0");
    std::string Data;
    {
        // Closes the object on every way out of this block, also when the dialog throws, and
        // before the sheet is changed below.
        TScopeExit CloseDialog([&] { Obj->Close(true); });
        // An object without this interface leaves Data empty, and addUserColumn then returns
        // false.
        if (const ComPtr<ICustomCalcAddFunc> Dialog = Obj.As<ICustomCalcAddFunc>()) {
            TStringList Params;
            Params.SetValues(FormCaptionParam, Caption);
            Dialog->setParams(Params.CommaText());
            Data = Dialog->getFunctionData();
        }
    }
    try {
        return addUserColumn(Letters, Data, "0", true);
    } catch (const TCCException& E) {
        // A name already taken costs only this column: the user is told and the conversion goes
        // on. Other errors are passed on and end it.
        if (E.ErrorCode() != CCErrors::ecNameTaken)
            throw;
        ShowMessage("Ошибка при создании колонки с именем: \"" + E.Data() +
                    "\". Колонка с таким именем уже существует.");
        return false;
    }
}

bool TCCCalcTableConverter::addFunctionColumn(const std::string& Letters, const std::string& Caption) {
    const std::string ID = IntToStr(FObsoleteDataEqualizer.getFuncID(Letters));
    const ComPtr<IReference> Obj = createFunctionObject(ID);
    std::string Data;
    {
        TScopeExit CloseDialog([&] { Obj->Close(true); });
        if (const ComPtr<ICustomCalcAddFunc> Dialog = Obj.As<ICustomCalcAddFunc>()) {
            TStringList Params;
            // The old parameters are loaded before the caption is set, since loading replaces the
            // whole list and would remove it.
            Params.SetCommaText(FObsoleteDataEqualizer.getFuncParams(Letters));
            Params.SetValues(FormCaptionParam, Caption);
            Dialog->setParams(Params.CommaText());
            try {
                Data = Dialog->getFunctionData();
            } catch (const TCCException& E) {
                // Missing or wrong parameters are reported and the conversion goes on; other
                // errors are passed on.
                if (E.ErrorCode() == ecMandatoryParams)
                    ShowMessage(MandatoryParamsMessage(Caption, E.Data()));
                else if (E.ErrorCode() == ecWrongParams)
                    ShowMessage(WrongParamsMessage(Caption, E.Data(), E.Text()));
                else
                    throw;
                // Empty data makes addUserColumn return false, so the function is left out of the
                // count and shows up in the closing warning.
                Data.clear();
            }
        }
    }
    return addUserColumn(Letters, Data, ID, false);
}

ComPtr<IReference> TCCCalcTableConverter::createFunctionObject(const std::string& FuncID) {
    // The server must know the function; its description itself is not kept.
    TCCFunction Description;
    Description.SetName(std::string());
    Description.SetFuncID(FuncID);
    Description.loadFromServer();

    const XmlDocument Document = XmlDocument::Create();
    const XmlElement Root = Document.CreateElement("ROOT");
    Document.AppendChild(Root);
    // The new object gets the function number and the sheet's dimensions as they stand now, not as
    // they were at the start of the conversion.
    Root.SetAttribute("FUNC_ID", FuncID);
    const XmlElement Dimensions = Document.CreateElement("DIMENSIONS");
    Root.AppendChild(Dimensions);
    FCellData->SheetDimensions().saveToXML(Dimensions);

    std::string Class;
    // The class is looked up only while the function list is open. A closed list, an unknown
    // function or an empty class name all lead to the general class below.
    if (TDataSet* Functions = AnalysisDM().cdsCCFunction; Functions && Functions->Active())
        Class = VarToStr(Functions->Lookup("ID", Variant(FuncID), "CC_CLIENTOBJECTNAME"));
    if (Class.empty())
        Class = "CCFUNCTION";

    // Creating the child goes through the owner's kernel, so a missing owner is refused before it
    // is used.
    if (!FObj)
        throw Exception("Объект не загружен");
    ComPtr<IReference> Obj =
        FObj->Kernel().CreateChildObject(Class, FObj, FunctionChildName(FObj, FuncID), Root.Xml());
    if (!Obj)
        throw Exception("Объект не загружен");
    Obj->SetOwner(FObj);
    // The caller has to close the object; both callers do so through a scope guard.
    return Obj;
}

// Joins the row's and the column's dimension lines into one set and looks for a standard cell that
// fits it. The result is null when there is none, so callers must test it; the cell itself stays
// with the cell data.
TCCCell* TCCCalcTableConverter::FindCell(const std::string& RowLines, const std::string& ColumnLines) const {
    // A set missing either part would match some other cell of the row or column.
    if (RowLines.empty() || ColumnLines.empty())
        return nullptr;
    TCCDimensions Dimensions;
    AddLines(Dimensions, RowLines);
    AddLines(Dimensions, ColumnLines);
    return FCellData->Cells().getSimilarCellByDimensions(Dimensions, ctStandart);
}

void TCCCalcTableConverter::convertColumns(const TStringList& Columns, const std::string& Captions,
                                           int32_t FuncCount) {
    for (int I = 0; I < Columns.Count(); ++I) {
        const std::string Letters = Columns.Names(I);
        const std::string Caption = Columns.ValueFromIndex(I);
        const std::string ColumnLines = getColumnDimensions(Letters, Caption, Captions, FuncCount);
        // A column that neither the tables nor the sheet can place is passed over without a
        // message.
        if (ColumnLines.empty())
            continue;
        TStringList Values;
        Values.SetCommaText(FWorksheetExpounder.getColumn(Letters));
        for (int R = 1; R <= Values.Count(); ++R) {
            // Values are numbered from the first row after the delta: with a delta of 5 the first
            // value belongs to row 6.
            const int32_t Row = FWorksheetExpounder.getRowDelta() + R;
            TCCCell* Cell = FindCell(FObsoleteDataEqualizer.getRow(Row), ColumnLines);
            // Rows without a matching cell, and cells under a read-only column, keep what the
            // sheet already holds.
            if (!Cell || isReadOnlyColumnCell(*Cell))
                continue;
            std::string Text = Values[R - 1];
            const std::string Formula =
                StartsStr("=", Text) ? translateFormula(Text, Row, FuncCount) : std::string();
            // Amount and formula exclude each other: a translated formula empties the amount, and
            // a plain value is stored with an empty formula, which replaces any the cell had.
            if (!Formula.empty())
                Text.clear();
            Cell->SetAmount(Text);
            Cell->SetFormula(Formula);
        }
    }
}

// Leads from an old column to the dimensions of its new one, as name=value lines in a comma text,
// or empty when nothing fits. It tries in turn the columns added in this run, the cache, the
// equalizer's tables, a custom dimension and last a match by caption. Both the copying of values
// and the translation of references depend on it, so they agree on where a column went.
std::string TCCCalcTableConverter::getColumnDimensions(const std::string& Letters, const std::string& Caption,
                                                       const std::string& Captions, int32_t FuncCount) {
    // Added columns are answered before the cache and the tables, so a table entry for the same
    // letters cannot hide them.
    const int Added = FNewColumnsDimensions.IndexOfName(Letters);
    if (Added >= 0) {
        TStringList Line;
        Line.Add(FNewColumnsDimensions.ValueFromIndex(Added) + "=" + Caption);
        return Line.CommaText();
    }
    // The control character keeps the two parts apart; without it, A with the caption BC and AB
    // with the caption C would share one key.
    const std::string Key = Letters + '\x1f' + Caption;
    if (const auto Found = FColumnDimensions.find(Key); Found != FColumnDimensions.end())
        return Found->second;

    TStringList Names;
    for (const char* Name : BookNameRanges)
        Names.SetValues(Name, FWorksheetExpounder.getRange(Name));
    std::string Lines = FObsoleteDataEqualizer.getColumn(Letters, Captions, FuncCount, Names.CommaText());
    if (Lines.empty()) {
        // Tried only when the tables give no lines; the dimension found takes the old caption as
        // its value.
        if (const std::string D = FObsoleteDataEqualizer.getCustomDimensionByColumn(Letters, Captions);
            !D.empty()) {
            TStringList Line;
            Line.Add(D + "=" + Caption);
            Lines = Line.CommaText();
        }
    }
    if (Lines.empty()) {
        // A column the tables do not know: found by its caption among the sheet's columns.
        const std::string NewCaption = FObsoleteDataEqualizer.getNewCaptionByOldCaption(Caption);
        // Collected on first need and kept for later columns; getConvertedCellData drops it once
        // the columns are added, so it is then built from the final sheet.
        if (!FUniqueColumnCells)
            FUniqueColumnCells = FCellData->Cells().getUniqueCells(dtColumn);
        // The first cell with a matching column value wins, because filling Lines ends the loop.
        for (int32_t I = 0; I < FUniqueColumnCells->Count() && Lines.empty(); ++I) {
            const TCCDimensions& Dimensions = FUniqueColumnCells->Get(I)->Dimensions();
            bool Has = false;
            for (int32_t J = 0; J < Dimensions.Count() && !Has; ++J) {
                const TCCDimension* D = Dimensions.Get(J);
                Has = D->DimensionType() == dtColumn && !D->Value().empty() && D->Value() == NewCaption;
            }
            if (!Has)
                continue;
            TStringList Line;
            // Takes every column dimension of the cell that has a value, not just the one that
            // matched, so that a column under several headings is described in full.
            for (int32_t J = 0; J < Dimensions.Count(); ++J)
                if (const TCCDimension* D = Dimensions.Get(J); D->DimensionType() == dtColumn && !D->Value().empty())
                    Line.Add(D->Name() + "=" + D->Value());
            Lines = Line.CommaText();
        }
    }
    // An empty result is kept as well, so an unknown column is searched for once and not again for
    // each reference to it.
    FColumnDimensions.emplace(Key, Lines);
    return Lines;
}

// Only the filled column dimension with the highest record number decides: of numbers 3 and 7, the
// one with 7 is asked, and between equal numbers the first stays. A cell without such a dimension
// counts as writable.
bool TCCCalcTableConverter::isReadOnlyColumnCell(const TCCCell& Cell) const {
    const TCCDimension* Last = nullptr;
    const TCCDimensions& Dimensions = Cell.Dimensions();
    for (int32_t I = 0; I < Dimensions.Count(); ++I) {
        const TCCDimension* D = Dimensions.Get(I);
        if (D->DimensionType() != dtColumn || D->Value().empty())
            continue;
        if (!Last || D->RecordNumber() > Last->RecordNumber())
            Last = D;
    }
    return Last && Last->ReadOnlyDimension();
}
