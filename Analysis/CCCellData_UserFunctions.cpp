// The sheet object: user functions (a server function filling a new user
// column or constant) and the drill-down request for a selected cell.

#include "Analysis/CCCellData_Object.h"

#include "Analysis/CCDataSetWalk.h"
#include "Analysis/CCErrors.h"
#include "platform/db/DB.h"
#include "platform/db/NDBGrid.h"
#include "platform/db/NDataSet.h"
#include "platform/db/NDataStore.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ScopeGuards.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/server/RequestXML.h"
#include "platform/server/Servintf.h"
#include "platform/xml/Xmlutils.h"

#include <utility>

namespace {

// The identifiers of a dependency-index text, one per line.
std::vector<std::string> LinesOf(const std::string& Text) {
    std::vector<std::string> Result;
    std::size_t Start = 0;
    while (Start < Text.size()) {
        std::size_t End = Text.find('\n', Start);
        if (End == std::string::npos)
            End = Text.size();
        std::string Line = Text.substr(Start, End - Start);
        if (!Line.empty() && Line.back() == '\r')
            Line.pop_back();
        if (!Line.empty())
            Result.push_back(std::move(Line));
        Start = End + 1;
    }
    return Result;
}

// A one-dimension list: a copy of Dimension valued Value.
std::unique_ptr<TCCDimensions> ValuedCopy(const TCCDimension& Dimension, const std::string& Value) {
    auto Copy = std::make_unique<TCCDimension>();
    Copy->Assign(&Dimension);
    Copy->SetValue(Value);
    auto List = std::make_unique<TCCDimensions>();
    List->Add(std::move(Copy));
    return List;
}

// The rows of the data store behind the extra-section grid.
int ExtraSectionRecordCount(const TNDBGrid* Grid) {
    const auto* DataSet = Grid ? dynamic_cast<const TNDataSet*>(Grid->DataSet()) : nullptr;
    if (!DataSet || !DataSet->DataStore())
        throw Exception("Таблица блока констант не подключена: константу функции добавить нельзя.");
    return DataSet->DataStore()->GetRecordCount();
}

// The store row of the data set's current record.
int StoreRecordIndex(const TDataSet& DataSet) {
    if (const auto* Own = dynamic_cast<const TNDataSet*>(&DataSet))
        return Own->GetCurrentRecordIndex();
    return DataSet.RecNo() - 1;
}

std::string DataIDText(const TDataSet& DataSet) {
    const TField* Field = DataSet.FindField("DATA_ID");
    return Field ? Field->AsString() : std::string();
}

// TCCException 1001 when a column or constant of Cells (totals aside) already carries Name.
void CheckOutputNameFree(const TCCCells& Cells, const std::string& Name, bool ExtraSection) {
    for (int32_t I = 0; I < Cells.Count(); ++I) {
        const TCCCell* Cell = Cells.Get(I);
        if (Cell->IsTotalCell())
            continue;
        const TCCDimensions& Dimensions = Cell->Dimensions();
        for (int32_t J = 0; J < Dimensions.Count(); ++J) {
            const TCCDimension* D = Dimensions.Get(J);
            if ((D->DimensionType() == dtColumn || D->IsExtraSectionDimension()) && D->Value() == Name)
                throw CCErrors::UserFunctionNameTaken(ExtraSection, Name, Cell->IsExtraSectionCell());
        }
    }
}

} // namespace

// ---- User functions ------------------------------------------------------------

std::unique_ptr<TCCCellData> TCCCellData::createBackup() const {
    auto Backup = std::make_unique<TCCCellData>(FDocumentClientObject);
    Backup->Assign(this);
    // Assign copies no function versions or dependency index.
    for (int32_t I = 0; I < FFunctions->Count(); ++I)
        if (const std::string& Version = FFunctions->Get(I)->Version(); !Version.empty())
            Backup->FFunctions->Get(I)->SetVersion(Version);
    Backup->FCellRelations->Assign(FCellRelations.get());
    Backup->FBudgetID = FBudgetID;
    Backup->FIsExtraSectionOnly = FIsExtraSectionOnly;
    return Backup;
}

XmlElement TCCCellData::createUserFunction(const std::string& AData, const std::string& AFuncID,
                                           bool ExtraSection) {
    if (AData.empty())
        return {};
    const std::unique_ptr<TCCCellData> Backup = createBackup();
    // Swapping cannot fail, so a failed run surely leaves the sheet as it was.
    TScopeFailure Rollback([&] { SwapContent(*Backup); });
    // Text that is not XML holds no task: the sheet comes back unchanged.
    const XmlDocument Document = XmlDocument::Create();
    Document.LoadXML(AData);
    std::string FuncID = AFuncID;
    for (const std::string& Index : getTaskIndexes(Document))
        for (const XmlElement& Task : getTasksByIndex(Document, "ROOT/TASK", Index))
            runUserFunctionTask(Task, FuncID, ExtraSection);
    return XMLData();
}

XmlElement TCCCellData::createExtraSectionFunction(const std::string& AData, const std::string& AFuncID) {
    return createUserFunction(AData, AFuncID, true);
}

void TCCCellData::runUserFunctionTask(const XmlElement& Task, std::string& FuncID, bool ExtraSection) {
    // An identifier of 1000 or more asks to replace; later tasks see it reduced.
    bool Replaces = false;
    if (const int64_t ID = StrToInt64Def(FuncID, -1); ID >= 1000) {
        FuncID = IntToStr(ID - 1000);
        Replaces = true;
    }
    const std::string FunctionName = Task.GetAttribute("FunctionName");
    const bool Updates = Replaces || !FunctionName.empty();

    auto Function = std::make_unique<TCCFunction>();
    // A replacing task without "FunctionName" updates the sheet's nameless function, if any.
    TCCFunction* Existing = Updates ? FFunctions->Get(FunctionName) : nullptr;
    if (Existing)
        Function->Assign(Existing);
    if (!Updates || Replaces) {
        Function->SetFuncID(FuncID);
        Function->loadFromServer();
    }

    const std::string OldName = Function->Name();
    const std::string NewName = Trim(Task.GetAttribute("Caption"));
    Function->SetName(NewName);

    addTaskParamsToFunction(*Function, Task, true);
    if (OldName != NewName)
        CheckOutputNameFree(*FCells, NewName, ExtraSection);

    const std::string Mark = Function->FuncID() == "0" ? std::string() : std::string("-1");
    // A new function has no name yet: renaming "" would give its caption to
    // every empty column value of the sheet.
    if (!OldName.empty())
        renameUserFunctionOutput(*Function, OldName, NewName, Mark, ExtraSection);

    if (!Updates && ExtraSection) {
        const std::string Number = IntToStr(ExtraSectionRecordCount(FGridExtraSection) + 1);
        const TCCDimension* Constant = AddExtraSectionCell(NewName, Number);
        Function->addConstsToMapOut(*ValuedCopy(*Constant, NewName));
    } else if (!Updates) {
        const std::string ColumnName = getNewUserDimensionName("");
        const TCCDimension* Column = createUserDimension(ColumnName, NewName, Mark);
        Function->addConstsToMapOut(*ValuedCopy(*Column, NewName));
        TStringList Lines;
        Lines.Add(ColumnName + "=" + NewName);
        FAmountCoords->Add("", true, Lines.CommaText());
        syncFooterCells();
    }

    if (!Updates) {
        FFunctions->Add(std::move(Function));
    } else if (Existing) {
        Existing->Assign(Function.get());
        Existing->SetVersion("");
    }
}

void TCCCellData::renameUserFunctionOutput(TCCFunction& Function, const std::string& OldName,
                                           const std::string& NewName, const std::string& Mark,
                                           bool ExtraSection) {
    auto Rename = [&](TCCDimensions& Dimensions) {
        bool Renamed = false;
        for (int32_t I = 0; I < Dimensions.Count(); ++I) {
            TCCDimension* D = Dimensions.Get(I);
            if (D->Value() != OldName ||
                !(D->DimensionType() == dtColumn || (ExtraSection && D->IsExtraSectionDimension())))
                continue;
            D->SetValue(NewName);
            Renamed = true;
        }
        return Renamed;
    };

    for (int32_t I = 0; I < FCells->Count(); ++I) {
        TCCCell* Cell = FCells->Get(I);
        if (!Rename(Cell->Dimensions()))
            continue;
        Cell->SetCalculatedValue(Mark);
        for (const std::string& GUID : LinesOf(getCellDirectRelations(Cell->CC_GUID())))
            if (TCCCell* Dependent = FCells->findByGUID(GUID))
                Dependent->SetCalculatedValue("-" + Dependent->Amount());
    }
    for (int32_t I = 0; I < FProperties->Count(); ++I)
        Rename(FProperties->Get(I)->Dimensions());
    TCCCorrelations& Constants = Function.MapOut().CorrConsts();
    for (int32_t I = 0; I < Constants.Count(); ++I)
        Rename(Constants.Get(I)->Dimensions());

    for (int32_t I = 0; I < FAmountCoords->Count(); ++I) {
        TCCCalcSheetCoord* Coord = FAmountCoords->Get(I);
        const TStringList& Lines = Coord->LineList();
        // A line without "=" has no value, and OldName is never empty.
        bool Hit = false;
        for (int J = 0; J < Lines.Count() && !Hit; ++J)
            Hit = Lines.ValueFromIndex(J) == OldName;
        if (!Hit)
            continue;
        std::vector<std::string> Renamed;
        for (int J = 0; J < Lines.Count(); ++J)
            Renamed.push_back(Lines.ValueFromIndex(J) == OldName ? Lines.Names(J) + "=" + NewName
                                                                 : Lines.Strings(J));
        Coord->ClearLines();
        for (const std::string& Text : Renamed)
            Coord->AddLine(Text);
    }
    // Constants are found by name: a renamed one must be found by its new name.
    if (ExtraSection)
        syncExtraSectionCells();
}

// ---- Drill-down ----------------------------------------------------------------

TCCDrillDownRecord TCCCellData::getDrillDownClientObjectName(bool Single, bool ExtraSection) const {
    if (ExtraSection)
        Single = true;
    TNDBGrid* Grid = ExtraSection ? FGridExtraSection : FGrid;
    TDataSet* DataSet = Grid ? Grid->DataSet() : nullptr;
    if (!DataSet || !DataSet->Active())
        return {};

    TCCCellData Copy(FDocumentClientObject);
    Copy.Assign(this);
    Copy.SetCells(nullptr);

    const TCellType Kind = ExtraSection ? ctExtraSection : ctStandart;
    std::string Field;
    if (!ExtraSection)
        if (const TField* Selected = Grid->SelectedField())
            Field = Selected->FieldName();
    // What stands in the copy for a grid cell: its dimensions and amount.
    auto AddCellAt = [&](const std::string& RowKey) {
        const TCCCell* Source = FRelations->findCellByGrid(Kind, RowKey, Field);
        auto Cell = std::make_unique<TCCCell>();
        Cell->SetDimensions(getDimensionsByFieldName(Kind, Field, RowKey));
        if (Source)
            Cell->SetAmount(Source->Amount());
        return Cell;
    };

    if (Single) {
        const std::string RowKey =
            ExtraSection ? IntToStr(StoreRecordIndex(*DataSet) + 1) : DataIDText(*DataSet);
        Copy.Cells().Add(AddCellAt(RowKey));
    } else {
        // The column of the selected field: one cell per data row, each as
        // the row has it, without an amount where the row has no cell (the
        // server decides what that means).
        CCDataSetWalk::TDataSetWalk Walk(*DataSet, true);
        for (DataSet->First(); !DataSet->Eof(); DataSet->Next())
            Copy.Cells().Add(AddCellAt(DataIDText(*DataSet)));
        Walk.End();
    }

    const XmlElement Request = RequestXML::Processor("FUNCTION", "getDrillDownInfo");
    Request.AppendChild(Copy.XMLData());
    const XmlElement Answer = Xmlutils::LoadFromXML(Servintf::ExecXML(Request));
    return {Answer.GetAttribute("CLIENTOBJECT"), Answer.GetAttribute("FUNCTIONNAME")};
}
