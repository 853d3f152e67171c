// The sheet object: binding the format rules to cells.

#include "Analysis/CCCellData_Object.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>

namespace {

// A dimension name and value as one key. The name's length goes first, so no
// name and value can read as another pair (as "AB"+"C" and "A"+"BC" would).
std::string PairKey(std::string_view Name, std::string_view Value) {
    std::string Key = std::to_string(Name.size());
    Key += ':';
    Key += Name;
    Key += Value;
    return Key;
}

// Per dimension value, the positions of the cells that carry it, ascending.
using TCellIndex = std::unordered_map<std::string, std::vector<int32_t>>;

TCellIndex IndexCells(const TCCCells& Cells) {
    TCellIndex Index;
    for (int32_t I = 0; I < Cells.Count(); ++I) {
        const TCCDimensions& Dimensions = Cells.Get(I)->Dimensions();
        for (int32_t J = 0; J < Dimensions.Count(); ++J) {
            const TCCDimension* D = Dimensions.Get(J);
            std::vector<int32_t>& Positions = Index[PairKey(D->Name(), D->Value())];
            if (Positions.empty() || Positions.back() != I)
                Positions.push_back(I);
        }
    }
    return Index;
}

// The positions a rule other than order "0" selects: those of its shortest
// list found that every other list found holds too. A dimension value no
// cell carries does not narrow the choice.
std::vector<int32_t> Selected(const TCCProperty& Rule, const TCellIndex& Index) {
    std::vector<const std::vector<int32_t>*> Found;
    const std::vector<int32_t>* Shortest = nullptr;
    std::size_t ShortestSize = INT_MAX;
    const TCCDimensions& Dimensions = Rule.Dimensions();
    for (int32_t I = 0; I < Dimensions.Count(); ++I) {
        const TCCDimension* D = Dimensions.Get(I);
        const auto List = Index.find(PairKey(D->Name(), D->Value()));
        if (List == Index.end())
            continue;
        Found.push_back(&List->second);
        if (List->second.size() < ShortestSize) {
            Shortest = &List->second;
            ShortestSize = List->second.size();
        }
    }
    std::vector<int32_t> Result;
    if (!Shortest)
        return Result;
    for (const int32_t Position : *Shortest)
        if (std::all_of(Found.begin(), Found.end(), [Position](const std::vector<int32_t>* List) {
                return std::binary_search(List->begin(), List->end(), Position);
            }))
            Result.push_back(Position);
    return Result;
}

} // namespace

void TCCCellData::syncCellProperties(TCCCells* Cells) {
    const TCCCells& Target = CellsOrOwn(Cells);
    FCellProperties->Clear();
    FCellProperties->Reserve(Target.Count());
    // Built for the first rule that selects by dimensions; rules of order "0" need none.
    std::optional<TCellIndex> Index;

    // Unbound: no rule has bound anything yet, so no cell has a binding to
    // merge into. The new bindings of a rule share one copy of its record.
    auto Bind = [this](TCCCell* Cell, const std::shared_ptr<TCCPropertyRec>& Rec, bool Unbound = false) {
        if (TCCCellProperty* Existing = Unbound ? nullptr : FCellProperties->findByCell(Cell)) {
            const std::string Earlier = Existing->PropertyRec().CustomParams();
            Existing->PropertyRec().Assign(Rec.get());
            Existing->PropertyRec().SetCustomParams(TCCPropertyRec::MergeCustomParams(Earlier, Rec->CustomParams()));
            return;
        }
        auto Binding = std::make_unique<TCCCellProperty>();
        Binding->SetCell(Cell);
        Binding->SharePropertyRec(Rec);
        FCellProperties->Add(std::move(Binding));
    };
    const auto RecordOf = [](const TCCProperty& Rule) {
        auto Rec = std::make_shared<TCCPropertyRec>();
        Rec->Assign(&Rule.PropertyRec());
        return Rec;
    };

    const std::unique_ptr<TStringList> Orders = FProperties->GetOrders();
    for (int O = 0; O < Orders->Count(); ++O) {
        const std::string& Order = Orders->Strings(O);
        for (int32_t R = 0; R < FProperties->Count(); ++R) {
            const TCCProperty* Rule = FProperties->Get(R);
            if (Rule->Order() != Order)
                continue;
            const std::shared_ptr<TCCPropertyRec> Rec = RecordOf(*Rule);
            if (Order == "0") {
                const bool Unbound = FCellProperties->Count() == 0;
                for (int32_t I = 0; I < Target.Count(); ++I)
                    Bind(Target.Get(I), Rec, Unbound);
                continue;
            }
            if (!Index)
                Index = IndexCells(Target);
            for (const int32_t Position : Selected(*Rule, *Index))
                Bind(Target.Get(Position), Rec);
        }
    }
}
