// Formula nodes, their registration in the dependency index, and the
// calculation of what changes reach.

#include "platform/formula/Evaluator.h"
#include "platform/formula/WorkbookImpl.h"

#include <deque>

namespace calc {

namespace {

// Beyond this many changed cells one full calculation is cheaper to track.
constexpr size_t MaxChangedCells = 1 << 16;

} // namespace

// Gives out a freed slot before growing Nodes. Growing may move the vector, so no FormulaNode
// reference may be held across this call. The generation of a reused slot is kept on purpose, and
// the caller fills in sheet, cell and program.
uint32_t WorkbookImpl::NewNode() {
    uint32_t id;
    if (!FreeNodes.empty()) {
        id = FreeNodes.back();
        FreeNodes.pop_back();
    } else {
        id = uint32_t(Nodes.size());
        Nodes.emplace_back();
    }
    FormulaNode& n = Nodes[id];
    n.Alive = true;
    n.Circular = false;
    n.Registered = 0;
    ++AliveNodes;
    return id;
}

void WorkbookImpl::FreeNode(uint32_t Node) {
    FormulaNode& n = Nodes[Node];
    if (!n.Alive)
        return;
    n.Alive = false;
    // The node's index entries are not searched for and removed, only counted as stale until a
    // rebuild drops them.
    StaleEntries += n.Registered;
    n.Registered = 0;
    // The new generation disowns the entries left in the index, so they cannot pass for reads of
    // whichever formula takes this slot next.
    ++n.Generation;
    n.Program = Formula();
    n.Circular = false;
    FreeNodes.push_back(Node);
    --AliveNodes;
}

namespace {

// Registers a node's reads in the index.
struct Registration final : WorkbookImpl::ReadSink {
    DependencyIndex& Deps;
    NodeRef Ref;
    Registration(DependencyIndex& Deps, NodeRef Ref) : Deps(Deps), Ref(Ref) {}
    void Range(SheetId Sheet, const RangeAddress& R) override { Deps.AddRange(Sheet, R, Ref); }
    void Symbol(uint32_t Symbol) override { Deps.AddSymbol(Symbol, Ref); }
};

} // namespace

// Expects a generation with no entries in the index yet; Register and RebuildIndex raise it just
// before. Entries are tagged with that generation.
void WorkbookImpl::RegisterReads(uint32_t Node) {
    FormulaNode& n = Nodes[Node];
    Registration sink(Deps, {Node, n.Generation});
    const size_t before = Deps.Entries();
    CollectReads(n.Program, n.Sheet, n.Sheet, sink);
    // Counted as growth of the index, because one formula may add entries for several ranges and
    // names. FreeNode and Register later add this number to StaleEntries.
    Nodes[Node].Registered = uint32_t(Deps.Entries() - before);
}

void WorkbookImpl::Register(uint32_t Node) {
    FormulaNode& n = Nodes[Node];
    StaleEntries += n.Registered;
    ++n.Generation;
    RegisterReads(Node);
    // Rebuilding costs a pass over all formulas, so it waits until stale entries are many: with
    // 200000 entries, more than 165536. The fixed part keeps small workbooks from rebuilding
    // constantly.
    if (StaleEntries > Deps.Entries() / 2 + 65536)
        RebuildIndex();
}

void WorkbookImpl::RebuildIndex() {
    Deps.Clear();
    StaleEntries = 0;
    for (uint32_t id = 0; id < Nodes.size(); ++id) {
        FormulaNode& n = Nodes[id];
        if (!n.Alive)
            continue;
        ++n.Generation;
        RegisterReads(id);
    }
}

void WorkbookImpl::MarkChanged(SheetId Sheet, CellAddress At) {
    // Without formulas nothing can depend on the cell, and a pending full calculation covers it
    // already.
    if (AliveNodes == 0 || FullPending)
        return;
    if (ChangedCells.size() >= MaxChangedCells) {
        // The list is replaced by a full calculation, so a huge fill cannot grow it without limit.
        // The cell at hand needs no entry either.
        FullPending = true;
        ChangedCells.clear();
        return;
    }
    ChangedCells.push_back({Sheet, At});
}

void WorkbookImpl::MarkDirty(uint32_t Node) {
    if (!FullPending)
        DirtyNodes.push_back(Node);
}

namespace {

// The nodes of one calculation as a graph: node i must be evaluated before
// the nodes Targets[Offsets[i] .. Offsets[i+1]).
struct Graph {
    std::vector<uint32_t> Offsets;
    std::vector<uint32_t> Targets;
};

// Counts each node's edges one place to the right, then sums them into start offsets. For 3 nodes
// and edges 0-1, 0-2, 1-2 the counts 0,2,1,0 become offsets 0,2,3,3 and Targets is 1,2,2.
Graph MakeGraph(size_t Count, const std::vector<std::pair<uint32_t, uint32_t>>& Edges) {
    Graph g;
    g.Offsets.assign(Count + 1, 0);
    for (const auto& e : Edges)
        ++g.Offsets[e.first + 1];
    for (size_t i = 0; i < Count; ++i)
        g.Offsets[i + 1] += g.Offsets[i];
    g.Targets.resize(Edges.size());
    // A moving copy of the starts, as Offsets itself must stay intact for readers of the graph.
    std::vector<uint32_t> fill(g.Offsets.begin(), g.Offsets.end() - 1);
    for (const auto& e : Edges)
        g.Targets[fill[e.first]++] = e.second;
    return g;
}

// The nodes among the unfinished ones that lie on a cycle (Tarjan's strongly
// connected components, without recursion).
std::vector<uint32_t> NodesOnCycles(const Graph& G, const std::vector<char>& Done) {
    const size_t n = G.Offsets.size() - 1;
    // index is the order of first visit, -1 while unvisited; low is the smallest index known to be
    // reachable within the open component.
    std::vector<int32_t> index(n, -1), low(n, 0);
    std::vector<char> onStack(n, 0);
    std::vector<uint32_t> stack, result;
    struct Frame {
        uint32_t Node;
        uint32_t Next;
    };
    std::vector<Frame> calls;
    int32_t counter = 0;
    for (uint32_t start = 0; start < n; ++start) {
        if (Done[start] || index[start] >= 0)
            continue;
        calls.push_back({start, G.Offsets[start]});
        index[start] = low[start] = counter++;
        stack.push_back(start);
        onStack[start] = 1;
        while (!calls.empty()) {
            Frame& f = calls.back();
            const uint32_t v = f.Node;
            if (f.Next < G.Offsets[v + 1]) {
                // Next advances before the push below, which may move calls and leave f dangling;
                // v is a copy for the same reason.
                const uint32_t w = G.Targets[f.Next++];
                if (Done[w])
                    continue;
                if (index[w] < 0) {
                    index[w] = low[w] = counter++;
                    stack.push_back(w);
                    onStack[w] = 1;
                    calls.push_back({w, G.Offsets[w]});
                } else if (onStack[w]) {
                    low[v] = std::min(low[v], index[w]);
                }
                continue;
            }
            calls.pop_back();
            if (!calls.empty())
                low[calls.back().Node] = std::min(low[calls.back().Node], low[v]);
            // v heads a component only if nothing below it reached further up. For 0 and 1 reading
            // each other, low[1] drops to 0, so node 1 is passed over and node 0 pops both.
            if (low[v] != index[v])
                continue;
            std::vector<uint32_t> component;
            uint32_t w;
            do {
                w = stack.back();
                stack.pop_back();
                onStack[w] = 0;
                component.push_back(w);
            } while (w != v);
            // A component of one node is a cycle only when the node has an edge to itself, as with
            // a formula in A1 that reads A1.
            bool cyclic = component.size() > 1;
            for (uint32_t e = G.Offsets[v]; !cyclic && e < G.Offsets[v + 1]; ++e)
                cyclic = G.Targets[e] == v;
            if (cyclic)
                result.insert(result.end(), component.begin(), component.end());
        }
    }
    return result;
}

} // namespace

void WorkbookImpl::StoreResult(const FormulaNode& N, Value V) {
    // Writes the content directly without MarkChanged: the readers of this cell are already in the
    // running calculation, and marking it would leave work pending afterwards. A cell no longer in
    // the store is skipped.
    if (Cell* c = Data(N.Sheet).Cells.Find(N.Cell))
        c->Content = std::move(V);
}

void WorkbookImpl::Calculate(bool Full) {
    if (!Full && !Pending())
        return;
    Full = Full || FullPending;
    // A fresh epoch makes every node count as uncollected without clearing a flag in each.
    ++Epoch;
    std::vector<uint32_t> order;
    // Rejects index entries left by freed or re-registered formulas, whose generation no longer
    // matches.
    auto live = [&](NodeRef r) {
        return r.Node < Nodes.size() && Nodes[r.Node].Alive &&
               Nodes[r.Node].Generation == r.Generation;
    };
    auto collect = [&](uint32_t id) {
        FormulaNode& n = Nodes[id];
        // The epoch test keeps a node reached by several paths from entering order twice; Local is
        // its place there and its number in the graph.
        if (!n.Alive || n.Epoch == Epoch)
            return;
        n.Epoch = Epoch;
        n.Local = uint32_t(order.size());
        order.push_back(id);
    };
    if (Full) {
        for (uint32_t id = 0; id < Nodes.size(); ++id)
            collect(id);
    } else {
        for (const CellPosition& p : ChangedCells)
            Deps.ForEachDependent(p.Sheet, p.Cell, [&](NodeRef r) {
                if (live(r))
                    collect(r.Node);
            });
        for (uint32_t id : DirtyNodes)
            collect(id);
    }
    ChangedCells.clear();
    DirtyNodes.clear();
    FullPending = false;

    // Whatever reads a collected node is collected too, and ordered after it.
    std::vector<std::pair<uint32_t, uint32_t>> edges;
    // Indexed because collect appends to order while it is walked. If A1 changed, B1 reads A1 and
    // C1 reads B1, only B1 is collected at first; the walk then adds C1 with edge 0-1.
    for (size_t i = 0; i < order.size(); ++i) {
        const FormulaNode& g = Nodes[order[i]];
        Deps.ForEachDependent(g.Sheet, g.Cell, [&](NodeRef r) {
            if (!live(r))
                return;
            collect(r.Node);
            edges.push_back({uint32_t(i), Nodes[r.Node].Local});
        });
    }
    const Graph graph = MakeGraph(order.size(), edges);
    std::vector<uint32_t> waiting(order.size(), 0);
    // Counts edges, not distinct nodes. A repeated edge is harmless, since finish takes it off as
    // many times as it was counted here.
    for (uint32_t target : graph.Targets)
        ++waiting[target];

    Evaluator evaluator(*this);
    std::vector<char> done(order.size(), 0);
    std::deque<uint32_t> ready;
    for (uint32_t i = 0; i < order.size(); ++i)
        if (waiting[i] == 0)
            ready.push_back(i);
    size_t finished = 0;
    auto finish = [&](uint32_t i) {
        done[i] = 1;
        ++finished;
        for (uint32_t e = graph.Offsets[i]; e < graph.Offsets[i + 1]; ++e)
            if (--waiting[graph.Targets[e]] == 0 && !done[graph.Targets[e]])
                ready.push_back(graph.Targets[e]);
    };
    while (finished < order.size()) {
        while (!ready.empty()) {
            const uint32_t i = ready.front();
            ready.pop_front();
            // A cycle's node may have been queued by a neighbour's finish before its own turn to
            // finish; evaluating it now would overwrite its #NUM!.
            if (done[i])
                continue;
            FormulaNode& n = Nodes[order[i]];
            StoreResult(n, evaluator.Evaluate(n.Program, n.Sheet, n.Cell));
            // Clears the mark of a cell whose cycle has since been broken.
            n.Circular = false;
            finish(i);
        }
        if (finished == order.size())
            break;
        // What is left waits on a cycle: the cycle's cells get #NUM!, and
        // what reads them goes on from there.
        const std::vector<uint32_t> cyclic = NodesOnCycles(graph, done);
        for (uint32_t i : cyclic) {
            FormulaNode& n = Nodes[order[i]];
            StoreResult(n, Value::FromError(ErrorValue::Num));
            n.Circular = true;
        }
        // Releases what waits on the cycles. Formulas that only read a cyclic cell are not in
        // cyclic; they become ready here and are evaluated normally, with #NUM! as input.
        for (uint32_t i : cyclic)
            finish(i);
        if (cyclic.empty())
            break; // cannot happen: unfinished nodes always wait on a cycle
    }
}

} // namespace calc
