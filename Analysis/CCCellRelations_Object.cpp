/*
 * Keeps a graph of which identifiers name which others in their formulas, together with its
 * precomputed closures. Identifiers are numbered in order of first sight, and that number indexes
 * the reference, referrer and closure vectors alike, so they grow together. A formula passes
 * through ReferencesOf into edges held in both directions; Reach walks those edges to fill the
 * closures, and the getters merely print stored closures. The one-argument sync starts from
 * nothing, while the two-argument one compares old and new edges and depends on the closures left
 * by the previous sync.
 */
#include "Analysis/CCCellRelations_Object.h"

#include "Analysis/CCFormula_Notation.h"
#include "platform/rtl/Classes.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace {

using TNodes = std::vector<int32_t>;

// Both lists must be ascending and free of repeats, as set_union requires here; the result is so
// too. {1, 3} with {3, 5} gives {1, 3, 5}.
void Unite(TNodes& Into, const TNodes& From) {
    if (From.empty())
        return;
    TNodes Result;
    Result.reserve(Into.size() + From.size());
    std::set_union(Into.begin(), Into.end(), From.begin(), From.end(), std::back_inserter(Result));
    Into = std::move(Result);
}

} // namespace

TCCCellRelations::TCCCellRelations() = default;

TCCCellRelations::TCCCellRelations(const TCCCells* Cells) {
    sync(Cells);
}

TCCCellRelations::~TCCCellRelations() = default;

void TCCCellRelations::Clear() {
    FIdentifiers.clear();
    FIndex.clear();
    FReferences.clear();
    FReferrers.clear();
    FRelationsDirect.clear();
    FRelationsReverse.clear();
    FVisited.clear();
}

int32_t TCCCellRelations::FindNode(std::string_view guid) const {
    const auto Found = FIndex.find(guid);
    return Found == FIndex.end() ? -1 : Found->second;
}

// Adding a node can reallocate the per-node vectors, so a reference to one of their elements must
// not be held across this call.
int32_t TCCCellRelations::Node(std::string_view guid) {
    const auto Found = FIndex.find(guid);
    if (Found != FIndex.end())
        return Found->second;
    const auto Index = static_cast<int32_t>(FIdentifiers.size());
    FIdentifiers.emplace_back(guid);
    FIndex.emplace(FIdentifiers.back(), Index);
    FReferences.emplace_back();
    FReferrers.emplace_back();
    FRelationsDirect.emplace_back();
    FRelationsReverse.emplace_back();
    return Index;
}

TCCCellRelations::TNodes TCCCellRelations::ReferencesOf(const TCCCell* Cell) {
    TNodes Result;
    if (!Cell || Cell->Formula().empty())
        return Result;
    const std::size_t Length = CCFormula_Notation::IdentifierLength();
    for (const CCFormula_Notation::TFormulaToken& T : CCFormula_Notation::getFormulaTokens(Cell->Formula()))
        if (T.Token.size() == Length)
            Result.push_back(Node(T.Token));
    // Canonical form: nodes 4, 2, 4 become {2, 4}. Unite needs this order, and the incremental
    // sync compares such lists with ==.
    std::sort(Result.begin(), Result.end());
    Result.erase(std::unique(Result.begin(), Result.end()), Result.end());
    return Result;
}

// Node 3 going from {1, 2} to {2, 5} leaves the referrer list of 1, is taken out of and put back
// into that of 2, and joins that of 5. The binary searches rely on each list staying ascending.
void TCCCellRelations::SetReferences(int32_t Node, TNodes References) {
    for (const int32_t Old : FReferences[Node]) {
        TNodes& Referrers = FReferrers[Old];
        const auto At = std::lower_bound(Referrers.begin(), Referrers.end(), Node);
        if (At != Referrers.end() && *At == Node)
            Referrers.erase(At);
    }
    for (const int32_t New : References) {
        TNodes& Referrers = FReferrers[New];
        const auto At = std::lower_bound(Referrers.begin(), Referrers.end(), Node);
        if (At == Referrers.end() || *At != Node)
            Referrers.insert(At, Node);
    }
    FReferences[Node] = std::move(References);
}

// An explicit stack replaces recursion, so a long chain of formulas does not deepen the call
// stack. Without Including the start is not marked, so a cycle 1 to 2 to 1 started at 1 gives {1,
// 2}.
TCCCellRelations::TNodes TCCCellRelations::Reach(const TNodes& Start, const std::vector<TNodes>& Edges,
                                                 bool Including) const {
    FVisited.resize(FIdentifiers.size(), 0);
    // A new stamp makes all old marks void without clearing them. When it wraps to 0, the marks
    // are wiped, since old ones could equal a reused stamp and 0 means unvisited.
    if (++FVisitStamp == 0) {
        std::fill(FVisited.begin(), FVisited.end(), 0);
        FVisitStamp = 1;
    }
    TNodes Result;
    TNodes Pending;
    auto Visit = [&](int32_t N) {
        if (FVisited[static_cast<std::size_t>(N)] == FVisitStamp)
            return;
        FVisited[static_cast<std::size_t>(N)] = FVisitStamp;
        Pending.push_back(N);
        Result.push_back(N);
    };
    for (const int32_t S : Start) {
        if (Including)
            Visit(S);
        else
            for (const int32_t N : Edges[static_cast<std::size_t>(S)])
                Visit(N);
    }
    while (!Pending.empty()) {
        const int32_t N = Pending.back();
        Pending.pop_back();
        for (const int32_t M : Edges[static_cast<std::size_t>(N)])
            Visit(M);
    }
    std::sort(Result.begin(), Result.end());
    return Result;
}

// Three passes, in this order because each needs the one before: references, referrers, closures.
// If B names A and C names B, A ends with dependents {B, C} and C with precedents {A, B}.
void TCCCellRelations::sync(const TCCCells* Cells) {
    if (!Cells || Cells->Count() == 0)
        return;
    Clear();
    // Only identifiers that a formula joins get an entry: any other reads as
    // without relations whether it has one or not, and most cells of a sheet
    // hold amounts, not formulas.
    for (int32_t I = 0; I < Cells->Count(); ++I) {
        const TCCCell* Cell = Cells->Get(I);
        // Read before an element of FReferences is taken below, since it may add nodes and move
        // that vector. A null cell gives an empty list and is skipped before its identifier is
        // read.
        TNodes References = ReferencesOf(Cell);
        if (References.empty())
            continue;
        // Cells sharing an identifier share one entry.
        TNodes& Into = FReferences[static_cast<std::size_t>(Node(Cell->CC_GUID()))];
        Unite(Into, References);
    }
    // Walking the nodes in ascending order keeps every referrer list sorted.
    for (std::size_t N = 0; N < FReferences.size(); ++N)
        for (const int32_t R : FReferences[N])
            FReferrers[static_cast<std::size_t>(R)].push_back(static_cast<int32_t>(N));
    for (std::size_t N = 0; N < FIdentifiers.size(); ++N) {
        const TNodes Start{static_cast<int32_t>(N)};
        FRelationsDirect[N] = Reach(Start, FReferrers, false);
        FRelationsReverse[N] = Reach(Start, FReferences, false);
    }
}

void TCCCellRelations::sync(const TCCCells* Cells, const TCCCell* Cell) {
    if (!Cells || !Cell)
        return;
    const int32_t X = Node(Cell->CC_GUID());
    // A copy of the closures as they stood before the change; nodes added in the loop do not
    // disturb it.
    TNodes Related{X};
    Unite(Related, FRelationsDirect[static_cast<std::size_t>(X)]);
    Unite(Related, FRelationsReverse[static_cast<std::size_t>(X)]);

    TNodes Changed;
    for (const int32_t U : Related) {
        // An identifier with no cell gives null, hence no references, and so loses its outgoing
        // edges.
        const TCCCell* Current = Cells->findByGUID(FIdentifiers[static_cast<std::size_t>(U)]);
        TNodes References = ReferencesOf(Current);
        if (References == FReferences[static_cast<std::size_t>(U)])
            continue;
        Changed.push_back(U);
        SetReferences(U, std::move(References));
    }
    if (Changed.empty())
        return;

    // A node's precedents can change only when it reaches a changed formula,
    // before the change (its old dependents) or after it; its dependents only
    // when a changed formula reaches it, before or after.
    TNodes Up = Reach(Changed, FReferrers, true);
    TNodes Down = Reach(Changed, FReferences, true);
    // The stored closures are still the old ones here, so this must come before they are
    // overwritten. If B's formula switches from A to C, Down is {B, C} by the new edges and gains
    // A from the old closure: A must lose B as a dependent.
    for (const int32_t C : Changed) {
        Unite(Up, FRelationsDirect[static_cast<std::size_t>(C)]);
        Unite(Down, FRelationsReverse[static_cast<std::size_t>(C)]);
    }
    for (const int32_t V : Up)
        FRelationsReverse[static_cast<std::size_t>(V)] = Reach(TNodes{V}, FReferences, false);
    for (const int32_t V : Down)
        FRelationsDirect[static_cast<std::size_t>(V)] = Reach(TNodes{V}, FReferrers, false);
}

// Node order is order of first sight, so the lines are sorted by text.
std::string TCCCellRelations::LinesOf(const TNodes& Nodes) const {
    std::vector<std::string_view> Lines;
    Lines.reserve(Nodes.size());
    for (const int32_t N : Nodes)
        Lines.emplace_back(FIdentifiers[static_cast<std::size_t>(N)]);
    std::sort(Lines.begin(), Lines.end());
    std::string Text;
    for (const std::string_view Line : Lines) {
        Text += Line;
        Text += sLineBreak;
    }
    return Text;
}

std::string TCCCellRelations::getDirectRelations(std::string_view guid) const {
    const int32_t N = FindNode(guid);
    return N < 0 ? std::string() : LinesOf(FRelationsDirect[static_cast<std::size_t>(N)]);
}

std::string TCCCellRelations::getReverseRelations(std::string_view guid) const {
    const int32_t N = FindNode(guid);
    return N < 0 ? std::string() : LinesOf(FRelationsReverse[static_cast<std::size_t>(N)]);
}

void TCCCellRelations::Assign(const TPersistent* Source) {
    const auto* Other = dynamic_cast<const TCCCellRelations*>(Source);
    if (!Other) {
        TPersistent::Assign(Source);
        return;
    }
    if (Other == this)
        return;
    FIdentifiers = Other->FIdentifiers;
    FIndex = Other->FIndex;
    FReferences = Other->FReferences;
    FReferrers = Other->FReferrers;
    FRelationsDirect = Other->FRelationsDirect;
    FRelationsReverse = Other->FRelationsReverse;
    // Scratch only: the next Reach sizes it to the copied nodes with zero marks.
    FVisited.clear();
}
