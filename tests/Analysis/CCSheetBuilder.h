#pragma once
// Small builders for the sheet tests: dimensions and cells from one line each,
// and the dimension reference book they look names up in.

#include "Analysis/CCCell_Object.h"
#include "Analysis/CCDimension_Object.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace sheet_test {

// Identifiers of the kinds the tests use.
inline constexpr const char* kColumn = "0";
inline constexpr const char* kRow = "1020";
inline constexpr const char* kExtraSection = "5";
inline constexpr const char* kTotal = "6";

struct Dim {
    std::string Name;
    std::string ID;
    std::string Value;
    int32_t Order = 0;
};

inline std::unique_ptr<TCCDimension> MakeDimension(const Dim& D) {
    auto Result = std::make_unique<TCCDimension>(D.Name);
    Result->SetDimensionID(D.ID);
    Result->SetValue(D.Value);
    Result->SetRecordNumber(D.Order);
    return Result;
}

inline void AddDimensions(TCCDimensions& Dimensions, std::initializer_list<Dim> Dims) {
    for (const Dim& D : Dims)
        Dimensions.Add(MakeDimension(D));
}

// "Строка" (order 1) and "Колонка" (order 2): a main-group cell's two dimensions.
inline Dim Row(const std::string& Value) { return {"Строка", kRow, Value, 1}; }
inline Dim Column(const std::string& Value) { return {"Колонка", kColumn, Value, 2}; }
inline Dim Constant(const std::string& Name) { return {"Блок констант", kExtraSection, Name, 3}; }
inline Dim Total(const std::string& FooterRow) { return {"Итог", kTotal, FooterRow, 4}; }

inline TCCCell* AddCell(TCCCells& Cells, std::initializer_list<Dim> Dims, const std::string& Formula = "",
                        const std::string& Amount = "") {
    auto Cell = std::make_unique<TCCCell>();
    AddDimensions(Cell->Dimensions(), Dims);
    Cell->SetFormula(Formula);
    Cell->SetAmount(Amount);
    TCCCell* Result = Cell.get();
    Cells.Add(std::move(Cell));
    return Result;
}

// Name=value of a dimension list, in list order, joined by ";".
inline std::string DimsText(const TCCDimensions& Dimensions) {
    std::string Text;
    for (int32_t I = 0; I < Dimensions.Count(); ++I) {
        if (!Text.empty())
            Text += ';';
        Text += Dimensions.Get(I)->Name() + "=" + Dimensions.Get(I)->Value();
    }
    return Text;
}

// Installs, for its lifetime, a dimension reference book that names
// dimensions by ID (an unknown ID has no name), then puts back the lookups
// it found. Owned by a test or its fixture.
class ScopedDimensionNames {
public:
    explicit ScopedDimensionNames(std::map<std::string, std::string> Names)
        : Saved(CCDimension_Object::DimensionLookups()) {
        CCDimension_Object::TDimensionLookups Lookups;
        Lookups.NameByID = [Names = std::move(Names)](const std::string& ID) {
            const auto Found = Names.find(ID);
            return Found == Names.end() ? std::string() : Found->second;
        };
        CCDimension_Object::SetDimensionLookups(std::move(Lookups));
    }
    ~ScopedDimensionNames() { CCDimension_Object::SetDimensionLookups(std::move(Saved)); }
    ScopedDimensionNames(const ScopedDimensionNames&) = delete;
    ScopedDimensionNames& operator=(const ScopedDimensionNames&) = delete;

private:
    CCDimension_Object::TDimensionLookups Saved;
};

// Identifiers as the dependency index lists them: sorted, one per line.
inline std::string Lines(std::vector<std::string> GUIDs) {
    std::sort(GUIDs.begin(), GUIDs.end());
    std::string Text;
    for (const std::string& G : GUIDs)
        Text += G + "\r\n";
    return Text;
}

} // namespace sheet_test
