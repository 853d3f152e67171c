#include "Analysis/CCCell_Object.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Guid.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

namespace CCCell_Object {

std::string NewCC_GUID() {
    static constexpr char Digits[] = "0123456789ABCDEF";
    const TGUID G = CreateGUID();
    std::string Result;
    Result.reserve(33);
    Result += 'Z';
    auto Hex = [&Result](uint64_t Value, int Count) {
        for (int Shift = (Count - 1) * 4; Shift >= 0; Shift -= 4)
            Result += Digits[(Value >> Shift) & 0xF];
    };
    Hex(G.D1, 8);
    Hex(G.D2, 4);
    Hex(G.D3, 4);
    for (const uint8_t B : G.D4)
        Hex(B, 2);
    return Result;
}

} // namespace CCCell_Object

namespace {

TCellType KindOf(const TCCDimensions& Dimensions) {
    bool Extra = false;
    bool Total = false;
    for (int32_t I = 0; I < Dimensions.Count(); ++I) {
        const TCCDimension* D = Dimensions.Get(I);
        if (D->Value().empty())
            continue;
        Extra = Extra || D->IsExtraSectionDimension();
        Total = Total || D->IsTotalDimension();
    }
    if (Extra && Total)
        throw EAssertionFailed("Ячейка не может содержать измерения \"Блок констант\" и \"Итог\" одновременно!",
                               "Analysis\\CCCell_Object", __LINE__);
    return Extra ? ctExtraSection : (Total ? ctTotal : ctStandart);
}

void AppendComponent(std::string& Text, std::string_view Component) {
    Text += std::to_string(Component.size());
    Text += ':';
    Text += Component;
}

uint64_t Mix(uint64_t X) {
    X ^= X >> 33;
    X *= 0xFF51AFD7ED558CCDull;
    X ^= X >> 33;
    X *= 0xC4CEB9FE1A85EC53ull;
    X ^= X >> 33;
    return X;
}

// The distinct hashes of the name/value pairs of a set, sorted, into Pairs.
void PairsOf(const TCCDimensions& Dimensions, std::vector<uint64_t>& Pairs) {
    const std::hash<std::string_view> Hash;
    Pairs.clear();
    for (int32_t I = 0; I < Dimensions.Count(); ++I) {
        const TCCDimension* D = Dimensions.Get(I);
        Pairs.push_back(Mix(Mix(Hash(D->Name())) + Hash(D->Value())));
    }
    std::sort(Pairs.begin(), Pairs.end());
    Pairs.erase(std::unique(Pairs.begin(), Pairs.end()), Pairs.end());
}

uint64_t SetKeyOf(const std::vector<uint64_t>& Pairs) {
    uint64_t Key = 0x9E3779B97F4A7C15ull;
    for (const uint64_t Pair : Pairs)
        Key = Mix(Key + Pair);
    return Key;
}

// The full key of a set, with every component length-prefixed so that no two
// sets share one.
std::string DistinctFullKey(const TCCDimensions& Dimensions) {
    std::string Key;
    for (const TCCDimension* D : Dimensions.SortedDimensions()) {
        AppendComponent(Key, D->Name());
        AppendComponent(Key, D->Value());
    }
    return Key;
}

// Takes Cell off the bucket under Key, and the key off Index when the bucket empties.
template <class Index>
void Unindex(Index& Buckets, uint64_t Key, const TCCCell* Cell) {
    const auto Found = Buckets.find(Key);
    if (Found != Buckets.end() && Found->second.Remove(Cell))
        Buckets.erase(Found);
}

} // namespace

// ---- TCCCell -----------------------------------------------------------------

TCCCell::TCCCell() : FDimensions(std::make_unique<TCCDimensions>()), FCC_GUID(CCCell_Object::NewCC_GUID()) {
    FDimensions->SetObserver(this);
}

TCCCell::~TCCCell() {
    FDimensions->SetObserver(nullptr);
}

void TCCCell::DimensionsChanged() {
    if (FOwner)
        FOwner->CellDimensionsChanged();
}

void TCCCell::Assign(const TPersistent* Source) {
    const auto* C = dynamic_cast<const TCCCell*>(Source);
    if (!C) {
        TCCListItem::Assign(Source);
        return;
    }
    FAmount = C->FAmount;
    FFormula = C->FFormula;
    FVirginAmount = C->FVirginAmount;
    FVirginFormula = C->FVirginFormula;
    SetCC_GUID(C->FCC_GUID);
    FDimensions->Assign(C->FDimensions.get());
    FCalculatedValue = C->FCalculatedValue;
}

std::string TCCCell::Info() const {
    return CCUtils::InfoText(TCCListItem::Info(),
                             {"GUID: " + FCC_GUID, "Formula: " + FFormula, "VirginFormula: " + FVirginFormula,
                              "Amount: " + FAmount, "VirginAmount: " + FVirginAmount,
                              "Dimensions: $" + CCUtils::ObjectIdentity(FDimensions.get())});
}

void TCCCell::SetCC_GUID(const std::string& Value) {
    if (Value == FCC_GUID)
        return;
    const std::string Old = std::exchange(FCC_GUID, Value);
    if (FOwner)
        FOwner->CellGUIDChanged(this, Old);
}

void TCCCell::SetDimensions(std::unique_ptr<TCCDimensions> Value) {
    if (!Value)
        Value = std::make_unique<TCCDimensions>();
    FDimensions->SetObserver(nullptr);
    FDimensions = std::move(Value);
    FDimensions->SetObserver(this);
    DimensionsChanged();
}

void TCCCell::regenGUID() {
    SetCC_GUID(CCCell_Object::NewCC_GUID());
}

TCellType TCCCell::getCellType() const {
    return KindOf(*FDimensions);
}

bool TCCCell::IsExtraSectionCell() const {
    return getCellType() == ctExtraSection;
}

bool TCCCell::IsTotalCell() const {
    return getCellType() == ctTotal;
}

bool TCCCell::IsMainGroupCell() const {
    return getCellType() == ctStandart;
}

std::string TCCCell::getTotalRow() const {
    for (int32_t I = 0; I < FDimensions->Count(); ++I) {
        const TCCDimension* D = FDimensions->Get(I);
        if (D->IsTotalDimension() && !D->Value().empty())
            return D->Value();
    }
    return "-1";
}

bool TCCCell::IsSimilarDimension(const TCCDimension& ADimension) const {
    for (int32_t I = 0; I < FDimensions->Count(); ++I) {
        const TCCDimension* D = FDimensions->Get(I);
        if (D->Name() == ADimension.Name() && D->Value() == ADimension.Value())
            return true;
    }
    return false;
}

bool TCCCell::IsSimilarDimensions(const TCCDimensions& ADimensions) const {
    if (ADimensions.Count() == 0)
        return false;
    for (int32_t I = 0; I < ADimensions.Count(); ++I)
        if (!IsSimilarDimension(*ADimensions.Get(I)))
            return false;
    return true;
}

std::string TCCCell::getColumnCaptions() const {
    TStringList Entries;
    for (const TCCDimension* D : FDimensions->ColDims().SortedDimensions())
        Entries.Add(D->Name() + "=" + D->Value());
    return Entries.CommaText();
}

void TCCCell::loadFromXML(const XmlElement& XML) {
    struct TRead {
        std::string Name;
        std::string Value;
    };
    std::vector<TRead> Read;
    const XmlNode First = XML.FirstChild();
    if (First) {
        // The container's children, or (older form) CELL's own children.
        const bool Contained = First.HasChildNodes();
        const XmlElement Parent = Contained ? First.AsElement() : XML;
        for (XmlNode Node = Contained ? First.FirstChild() : First; Node; Node = Node.NextSibling()) {
            const XmlElement E = CCUtils::ChildAsElement(Node, Parent);
            const std::string Tag = E.TagName();
            if (Tag != "DIM" && Tag != "CELLDIMENSION")
                continue;
            std::string Value;
            for (const char* Attribute : {"VAL", "DIMENSIONVALUE", "TEXT", "DIMENSION_TEXT"}) {
                Value = E.GetAttribute(Attribute);
                if (!Value.empty())
                    break;
            }
            if (Value.empty())
                continue;
            std::string Name = E.GetAttribute("NAME");
            if (Name.empty())
                Name = E.GetAttribute("SHEETDIMENSION_NAME");
            Read.push_back(TRead{std::move(Name), std::move(Value)});
        }
    }

    FAmount = XML.GetAttribute("AMOUNT");
    FCalculatedValue = XML.GetAttribute("CALC");
    const std::string GUID = XML.GetAttribute("CC_GUID");
    SetCC_GUID(GUID.empty() ? CCCell_Object::NewCC_GUID() : GUID);
    FFormula = XML.GetAttribute("FORMULA");
    FDimensions->Clear();
    for (TRead& R : Read) {
        auto D = std::make_unique<TCCDimension>(R.Name);
        D->SetValue(R.Value);
        FDimensions->Add(std::move(D));
    }
}

void TCCCell::saveToXML(const XmlElement& XML) const {
    XML.SetAttribute("AMOUNT", FAmount);
    XML.SetAttribute("CALC", FCalculatedValue);
    XML.SetAttribute("CC_GUID", FCC_GUID);
    XML.SetAttribute("FORMULA", FFormula);
    const XmlElement Container = XML.AppendElement("DIM");
    for (int32_t I = 0; I < FDimensions->Count(); ++I) {
        const TCCDimension* D = FDimensions->Get(I);
        if (D->Value().empty())
            continue;
        const XmlElement E = Container.AppendElement("DIM");
        E.SetAttribute("NAME", D->Name());
        const bool AsText =
            D->DimensionType() == dtColumn || D->IsExtraSectionDimension() || D->IsTotalDimension();
        E.SetAttribute(AsText ? "TEXT" : "VAL", D->Value());
    }
}

// ---- TCCCells ----------------------------------------------------------------

TCCCells::TCCCells() : TCCList(&CCListItemClass<TCCCell>) {}

TCCCells::~TCCCells() {
    EraseEntries();
}

void TCCCells::CheckItem(const TCCListItem* Item) const {
    if (!dynamic_cast<const TCCCell*>(Item))
        throw EInvalidCast("A cell list holds cells only, not " + (Item ? Item->ClassName() : std::string("nil")));
}

void TCCCells::Appended(int32_t Index) {
    Get(Index)->FOwner = this;
    if (FGUIDIndexValid)
        IndexGUID(Index);
    if (FDimensionIndexValid)
        IndexDimensions(Index);
}

void TCCCells::IndexGUID(int32_t Index) const {
    TCCCell* Cell = Get(Index);
    if (!FGUIDIndex.try_emplace(Cell->CC_GUID(), Cell).second)
        FGUIDRepeats = true;
}

void TCCCells::TCellBucket::Add(TCCCell* Cell) {
    if (!First)
        First = Cell;
    else
        More.push_back(Cell);
}

bool TCCCells::TCellBucket::Remove(const TCCCell* Cell) {
    if (First == Cell) {
        if (More.empty()) {
            First = nullptr;
            return true;
        }
        First = More.front();
        More.erase(More.begin());
        return false;
    }
    const auto At = std::find(More.begin(), More.end(), Cell);
    if (At != More.end())
        More.erase(At);
    return false;
}

void TCCCells::IndexDimensions(int32_t Index) const {
    TCCCell* Cell = Get(Index);
    PairsOf(Cell->Dimensions(), FPairsScratch);
    for (const uint64_t Pair : FPairsScratch)
        FPairIndex[Pair].Add(Cell);
    FSetIndex[SetKeyOf(FPairsScratch)].Add(Cell);
    FMaxPairs = std::max(FMaxPairs, FPairsScratch.size());
}

void TCCCells::EnsureGUIDIndex() const {
    if (FGUIDIndexValid)
        return;
    FGUIDIndex.clear();
    FGUIDRepeats = false;
    FGUIDIndex.reserve(static_cast<std::size_t>(Count()));
    for (int32_t I = 0; I < Count(); ++I)
        IndexGUID(I);
    FGUIDIndexValid = true;
}

void TCCCells::EnsureDimensionIndex() const {
    if (FDimensionIndexValid)
        return;
    FPairIndex.clear();
    FSetIndex.clear();
    FSetIndex.reserve(static_cast<std::size_t>(Count()));
    FMaxPairs = 0;
    for (int32_t I = 0; I < Count(); ++I)
        IndexDimensions(I);
    FDimensionIndexValid = true;
}

void TCCCells::InvalidateIndexes() {
    FGUIDIndexValid = false;
    FDimensionIndexValid = false;
}

void TCCCells::CellGUIDChanged(TCCCell* Cell, const std::string& OldGUID) {
    if (!FGUIDIndexValid)
        return;
    const auto Found = FGUIDIndex.find(OldGUID);
    // With repeated identifiers the first holder of each is only known by a rebuild.
    if (FGUIDRepeats || Found == FGUIDIndex.end() || Found->second != Cell) {
        FGUIDIndexValid = false;
        return;
    }
    FGUIDIndex.erase(Found);
    if (!FGUIDIndex.try_emplace(Cell->CC_GUID(), Cell).second)
        FGUIDIndexValid = false;
}

void TCCCells::Clear() {
    TCCList::Clear();
    FGUIDIndex.clear();
    FGUIDRepeats = false;
    FGUIDIndexValid = true;
    FPairIndex.clear();
    FSetIndex.clear();
    FMaxPairs = 0;
    FDimensionIndexValid = true;
}

void TCCCells::Delete(int32_t Index) {
    CheckIndex(Index);
    const TCCCell* Cell = Get(Index);
    if (FGUIDIndexValid) {
        const auto Found = FGUIDIndex.find(Cell->CC_GUID());
        if (Found != FGUIDIndex.end() && Found->second == Cell) {
            if (FGUIDRepeats)
                FGUIDIndexValid = false;
            else
                FGUIDIndex.erase(Found);
        }
    }
    if (FDimensionIndexValid) {
        // FMaxPairs stays an upper bound, which is all the lookup needs.
        PairsOf(Cell->Dimensions(), FPairsScratch);
        for (const uint64_t Pair : FPairsScratch)
            Unindex(FPairIndex, Pair, Cell);
        Unindex(FSetIndex, SetKeyOf(FPairsScratch), Cell);
    }
    TCCList::Delete(Index);
}

void TCCCells::Delete(const TCCCell* Cell) {
    if (!Cell || Cell->FOwner != this)
        return;
    for (int32_t I = 0; I < Count(); ++I)
        if (Get(I) == Cell) {
            Delete(I);
            return;
        }
}

bool TCCCells::Equals(const TCCList* List) const {
    const auto* Other = dynamic_cast<const TCCCells*>(List);
    if (!Other || Other->Count() != Count())
        return false;
    for (int32_t I = 0; I < Count(); ++I) {
        const TCCCell* Cell = Get(I);
        const TCCCell* Match = Other->findByGUID(Cell->CC_GUID());
        if (!Match || CCUtils::CompareNumberStrings(Cell->Amount(), Match->Amount()) != 0 ||
            Cell->Formula() != Match->Formula())
            return false;
    }
    return true;
}

TCCCell* TCCCells::findByGUID(std::string_view GUID) const {
    EnsureGUIDIndex();
    const auto Found = FGUIDIndex.find(GUID);
    return Found == FGUIDIndex.end() ? nullptr : Found->second;
}

void TCCCells::regenerateGUIDs() {
    for (int32_t I = 0; I < Count(); ++I)
        Get(I)->FCC_GUID = CCCell_Object::NewCC_GUID();
    FGUIDIndexValid = false;
}

void TCCCells::setCalculatedValues(bool Template) {
    for (int32_t I = 0; I < Count(); ++I) {
        TCCCell* Cell = Get(I);
        if (!Template)
            Cell->SetCalculatedValue(Cell->Amount());
        else if (Cell->CalculatedValue() != Cell->Amount())
            Cell->SetCalculatedValue("-");
    }
}

std::unique_ptr<TCCCells> TCCCells::getUniqueCells(TDimensionType DimensionType) const {
    auto Result = std::make_unique<TCCCells>();
    std::unordered_set<std::string> Seen;
    for (int32_t I = 0; I < Count(); ++I) {
        const TCCCell* Cell = Get(I);
        if (Cell->getCellType() != ctStandart)
            continue;
        const TCCDimensions& Part =
            DimensionType == dtColumn ? Cell->Dimensions().ColDims() : Cell->Dimensions().RowDims();
        if (!Seen.insert(DistinctFullKey(Part)).second)
            continue;
        auto Copy = std::make_unique<TCCCell>();
        Copy->Assign(Cell);
        Result->Add(std::move(Copy));
    }
    return Result;
}

std::unique_ptr<TCCDimensions> TCCCells::getUniqueDimensions() const {
    auto Result = std::make_unique<TCCDimensions>();
    std::unordered_set<std::string> Seen;
    for (int32_t I = 0; I < Count(); ++I) {
        const TCCCell* Cell = Get(I);
        if (Cell->getCellType() != ctStandart)
            continue;
        for (int32_t J = 0; J < Cell->Dimensions().Count(); ++J) {
            const TCCDimension* D = Cell->Dimensions().Get(J);
            if (!Seen.insert(std::to_string(D->DimensionType()) + ":" + D->Value()).second)
                continue;
            auto Copy = std::make_unique<TCCDimension>();
            Copy->Assign(D);
            Result->Add(std::move(Copy));
        }
    }
    return Result;
}

std::unique_ptr<TIndexStringList> TCCCells::getCellsTable() const {
    auto Table = std::make_unique<TIndexStringList>(true);
    for (int32_t I = 0; I < Count(); ++I) {
        TCCCell* Cell = Get(I);
        for (int32_t J = 0; J < Cell->Dimensions().Count(); ++J) {
            const TCCDimension* D = Cell->Dimensions().Get(J);
            const std::string Key = D->Name() + "_" + D->Value();
            int Index = Table->IndexOf(Key);
            if (Index < 0) {
                auto Cells = std::make_unique<TIndexStringList>();
                Index = Table->AddObject(Key, Cells.get());
                Cells.release();
            }
            static_cast<TIndexStringList*>(Table->Objects(Index))->AddObject(Cell->CC_GUID(), Cell);
        }
    }
    return Table;
}

TCCCell* TCCCells::getSimilarCellByDimensions(const TCCDimensions& Dimensions, TCellType CellType) const {
    if (Dimensions.Count() == 0)
        return nullptr;
    EnsureDimensionIndex();
    std::vector<uint64_t>& Pairs = FPairsScratch;
    PairsOf(Dimensions, Pairs);
    if (Pairs.size() > FMaxPairs)
        return nullptr;
    const TCellBucket* Candidates = nullptr;
    if (Pairs.size() == FMaxPairs) {
        // No cell has more pairs, so every similar cell has exactly these.
        const auto Found = FSetIndex.find(SetKeyOf(Pairs));
        if (Found == FSetIndex.end())
            return nullptr;
        Candidates = &Found->second;
    } else {
        for (const uint64_t Pair : Pairs) {
            const auto Found = FPairIndex.find(Pair);
            if (Found == FPairIndex.end())
                return nullptr;
            if (!Candidates || Found->second.Size() < Candidates->Size())
                Candidates = &Found->second;
        }
    }
    auto Matches = [&](const TCCCell* Cell) {
        return Cell->IsSimilarDimensions(Dimensions) && Cell->getCellType() == CellType;
    };
    if (Matches(Candidates->First))
        return Candidates->First;
    for (TCCCell* Cell : Candidates->More)
        if (Matches(Cell))
            return Cell;
    return nullptr;
}

TCCCell* TCCCells::getSimilarCellByDimensions(const TCCDimensions& Dimensions,
                                              const TIndexStringList& CellsTable) const {
    if (Dimensions.Count() == 0)
        return nullptr;
    const TIndexStringList* Shortest = nullptr;
    for (int32_t I = 0; I < Dimensions.Count(); ++I) {
        const TCCDimension* D = Dimensions.Get(I);
        const int Index = CellsTable.IndexOf(D->Name() + "_" + D->Value());
        if (Index < 0)
            return nullptr;
        const auto* Cells = dynamic_cast<const TIndexStringList*>(CellsTable.Objects(Index));
        if (!Cells)
            return nullptr;
        if (!Shortest || Cells->Count() < Shortest->Count())
            Shortest = Cells;
    }
    // "name_value" keys can coincide ("a_b"+"c", "a"+"b_c"), so the candidates are checked.
    for (int I = 0; I < Shortest->Count(); ++I) {
        auto* Cell = dynamic_cast<TCCCell*>(Shortest->Objects(I));
        if (Cell && Cell->IsSimilarDimensions(Dimensions))
            return Cell;
    }
    return nullptr;
}
