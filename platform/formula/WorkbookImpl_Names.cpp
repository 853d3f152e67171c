// Defined names of workbook and sheet scope.

#include "platform/formula/WorkbookImpl.h"

#include "platform/rtl/StrUtils.h"

#include <algorithm>

namespace calc {

namespace {

// The symbol fills the high 32 bits and the scope the low ones: symbol 3 on sheet 2 gives
// 0x0000000300000002. The same name can so exist once per sheet and once for the workbook
// (NoSheet).
uint64_t NameKey(uint32_t Symbol, SheetId Scope) {
    return (uint64_t(Symbol) << 32) | Scope;
}

} // namespace

uint32_t WorkbookImpl::InternSymbol(std::string_view Name) {
    // The size is read before the insertion, so ids run 0, 1, 2 and so on; a name already known,
    // in whatever case, keeps its id.
    auto [it, added] = SymbolIds.try_emplace(FoldCase(Name), uint32_t(SymbolIds.size()));
    return it->second;
}

uint32_t WorkbookImpl::FindSymbol(std::string_view Name) const {
    auto it = SymbolIds.find(FoldCase(Name));
    return it == SymbolIds.end() ? NoSymbol : it->second;
}

NameEntry* WorkbookImpl::FindName(uint32_t Symbol, SheetId Scope) {
    auto it = NameIndex.find(NameKey(Symbol, Scope));
    return it == NameIndex.end() ? nullptr : &NameList[it->second];
}

const NameEntry* WorkbookImpl::FindName(uint32_t Symbol, SheetId Scope) const {
    return const_cast<WorkbookImpl*>(this)->FindName(Symbol, Scope);
}

const NameEntry* WorkbookImpl::ResolveName(uint32_t Symbol, SheetId Host, SheetId Qualifier) const {
    // An explicit qualifier replaces the host sheet. Either way a miss on the sheet falls back to
    // the workbook-wide name.
    const SheetId sheet = Qualifier != NoSheet ? Qualifier : Host;
    if (sheet != NoSheet)
        if (const NameEntry* n = FindName(Symbol, sheet))
            return n;
    return FindName(Symbol, NoSheet);
}

void WorkbookImpl::SetName(std::string_view Name, SheetId Scope, Formula Definition) {
    Bind(Definition);
    const uint32_t symbol = InternSymbol(Name);
    // Redefining keeps the entry's place in NameList, so NameIndex stays right; only the spelling
    // and the definition are replaced.
    if (NameEntry* existing = FindName(symbol, Scope)) {
        existing->Name = std::string(Name);
        existing->Definition = std::move(Definition);
    } else {
        NameIndex[NameKey(symbol, Scope)] = NameList.size();
        NameList.push_back({std::string(Name), Scope, symbol, std::move(Definition)});
    }
    NameChanged(symbol);
}

bool WorkbookImpl::EraseName(uint32_t Symbol, SheetId Scope) {
    auto it = NameIndex.find(NameKey(Symbol, Scope));
    if (it == NameIndex.end())
        return false;
    NameList.erase(NameList.begin() + std::ptrdiff_t(it->second));
    // The erasure shifted every later entry down by one, so the positions held in NameIndex must
    // be rebuilt before anyone looks a name up.
    ReindexNames();
    NameChanged(Symbol);
    return true;
}

void WorkbookImpl::ReindexNames() {
    NameIndex.clear();
    for (size_t i = 0; i < NameList.size(); ++i)
        NameIndex[NameKey(NameList[i].Symbol, NameList[i].Scope)] = i;
}

void WorkbookImpl::NameChanged(uint32_t Symbol) {
    // Users are gathered first, because Register updates the dependencies that are being walked
    // here. References whose node has died or been reused since (another Generation) are skipped.
    std::vector<uint32_t> users;
    Deps.ForEachSymbolDependent(Symbol, [&](NodeRef r) {
        if (r.Node < Nodes.size() && Nodes[r.Node].Alive &&
            Nodes[r.Node].Generation == r.Generation)
            users.push_back(r.Node);
    });
    // A node may be reported more than once: 4, 2, 4 becomes 2, 4, and each is registered once.
    std::sort(users.begin(), users.end());
    users.erase(std::unique(users.begin(), users.end()), users.end());
    for (uint32_t node : users) {
        Register(node);
        MarkDirty(node);
    }
}

} // namespace calc
