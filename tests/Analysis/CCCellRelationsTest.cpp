/*
 * Checks an index of cell dependencies on hand-written sheets and on random ones. Cells refer to
 * each other by identifiers inside formula text; an index built from a cell list answers, for an
 * identifier, which cells depend on it and which it depends on, through any number of steps. After
 * a formula changes, a test passes the changed cell to the index before asking again. The random
 * tests compare that update with a fresh index and with a closure worked out from the formula
 * text.
 */
#include "Analysis/CCCellRelations_Object.h"

#include "Analysis/CCCell_Object.h"
#include "platform/rtl/Exceptions.h"
#include "tests/Analysis/CCSheetBuilder.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using sheet_test::Lines;

// The cell gets no dimensions, as only identifiers and formulas matter here. With the empty
// default a test can create a cell first and set its formula later, which a loop needs because an
// identifier must exist before it can be named.
TCCCell* AddFormula(TCCCells& Cells, const std::string& Formula = "") {
    return sheet_test::AddCell(Cells, {}, Formula);
}

// A = 1, B = A + 1, C = B * 2.
struct Chain {
    // Members are initialised in declaration order, so the list has to come first, and B and C
    // after the cells whose identifiers they name. Moving A below B would read an uninitialised
    // pointer.
    TCCCells Cells;
    TCCCell* A = AddFormula(Cells, "1");
    TCCCell* B = AddFormula(Cells, "=" + A->CC_GUID() + "+1");
    TCCCell* C = AddFormula(Cells, "=" + B->CC_GUID() + "*2");
    std::string a = A->CC_GUID(), b = B->CC_GUID(), c = C->CC_GUID();
};

TEST(CCCellRelations, ChainGivesTransitiveDependentsAndPrecedents) {
    Chain S;
    const TCCCellRelations Index(&S.Cells);
    struct Case {
        const char* name;
        std::string guid, direct, reverse;
    };
    // C names only B, yet it is expected under A, and A under C: both answers follow references
    // through more than one step. An identifier without a cell gives empty text, not an error.
    const Case Cases[] = {
        {"A", S.a, Lines({S.b, S.c}), ""},
        {"B", S.b, Lines({S.c}), Lines({S.a})},
        {"C", S.c, "", Lines({S.a, S.b})},
        {"unknown identifier", CCCell_Object::NewCC_GUID(), "", ""},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Index.getDirectRelations(c.guid), c.direct);
        EXPECT_EQ(Index.getReverseRelations(c.guid), c.reverse);
    }
}

TEST(CCCellRelations, CellsOnACycleListThemselves) {
    TCCCells Cells;
    TCCCell* A = AddFormula(Cells);
    TCCCell* B = AddFormula(Cells, "=" + A->CC_GUID());
    A->SetFormula("=" + B->CC_GUID());
    TCCCell* Self = AddFormula(Cells);
    Self->SetFormula("=" + Self->CC_GUID() + "+1");
    TCCCell* Outside = AddFormula(Cells, "=" + A->CC_GUID());

    const TCCCellRelations Index(&Cells);
    const std::string Both = Lines({A->CC_GUID(), B->CC_GUID()});
    // A reaches itself in two steps, through B, so it belongs in its own answer. Outside names A
    // and joins its dependents without being on the loop.
    EXPECT_EQ(Index.getDirectRelations(A->CC_GUID()), Lines({A->CC_GUID(), B->CC_GUID(), Outside->CC_GUID()}));
    EXPECT_EQ(Index.getReverseRelations(A->CC_GUID()), Both);
    EXPECT_EQ(Index.getReverseRelations(B->CC_GUID()), Both);
    EXPECT_EQ(Index.getDirectRelations(Self->CC_GUID()), Lines({Self->CC_GUID()}));
    EXPECT_EQ(Index.getReverseRelations(Self->CC_GUID()), Lines({Self->CC_GUID()}));
    // Not on the cycle: depends on it, but is not its own precedent.
    EXPECT_EQ(Index.getReverseRelations(Outside->CC_GUID()), Both);
    EXPECT_EQ(Index.getDirectRelations(Outside->CC_GUID()), "");
}

TEST(CCCellRelations, UserNotationAndForeignTokensContributeNoReferences) {
    TCCCells Cells;
    TCCCell* A = AddFormula(Cells, "=B1+@C+#2");
    const std::string Foreign = CCCell_Object::NewCC_GUID();
    TCCCell* B = AddFormula(Cells, "=СУММ(" + Foreign + ")");
    const TCCCellRelations Index(&Cells);
    EXPECT_EQ(Index.getReverseRelations(A->CC_GUID()), "");
    // An identifier no cell has is a reference all the same.
    EXPECT_EQ(Index.getReverseRelations(B->CC_GUID()), Lines({Foreign}));
    EXPECT_EQ(Index.getDirectRelations(Foreign), Lines({B->CC_GUID()}));
}

TEST(CCCellRelations, SyncWithoutCellsKeepsTheIndex) {
    Chain S;
    TCCCellRelations Index(&S.Cells);
    const TCCCells Empty;
    // An index rebuilt from an empty or null list would lose the relations it had; both calls have
    // to leave A's dependents as they were.
    Index.sync(&Empty);
    Index.sync(nullptr);
    EXPECT_EQ(Index.getDirectRelations(S.a), Lines({S.b, S.c}));
    // Without a cell the update does nothing either.
    Index.sync(&S.Cells, nullptr);
    EXPECT_EQ(Index.getDirectRelations(S.a), Lines({S.b, S.c}));
}

TEST(CCCellRelations, UpdateAfterOneFormulaChanged) {
    Chain S;
    TCCCellRelations Index(&S.Cells);
    // C used to reach A through B and now names it directly. The update has to drop C from B's
    // dependents yet keep it under A, so removing the old relations alone is not enough.
    S.C->SetFormula("=" + S.a + "*2");
    Index.sync(&S.Cells, S.C);
    EXPECT_EQ(Index.getDirectRelations(S.b), "");
    EXPECT_EQ(Index.getDirectRelations(S.a), Lines({S.b, S.c}));
    EXPECT_EQ(Index.getReverseRelations(S.c), Lines({S.a}));
}

// The new precedent's own precedents must learn of their new dependent: a
// walk confined to the cell's old relations and direct references misses them.
TEST(CCCellRelations, UpdateReachesPrecedentsOfANewReference) {
    TCCCells Cells;
    TCCCell* X = AddFormula(Cells, "1");
    TCCCell* C = AddFormula(Cells, "5");
    TCCCell* B = AddFormula(Cells, "=" + C->CC_GUID());
    TCCCell* Y = AddFormula(Cells, "=" + X->CC_GUID());
    TCCCellRelations Index(&Cells);

    // References now run from Y to X to B to C. Only X changed, yet C must gain X and Y as
    // dependents, and Y, whose formula is untouched, must gain B and C as precedents.
    X->SetFormula("=" + B->CC_GUID());
    Index.sync(&Cells, X);
    EXPECT_EQ(Index.getDirectRelations(C->CC_GUID()), Lines({B->CC_GUID(), X->CC_GUID(), Y->CC_GUID()}));
    EXPECT_EQ(Index.getReverseRelations(Y->CC_GUID()), Lines({X->CC_GUID(), B->CC_GUID(), C->CC_GUID()}));
}

TEST(CCCellRelations, UpdateOfACellTheIndexHasNotSeen) {
    Chain S;
    TCCCellRelations Index(&S.Cells);
    TCCCell* D = AddFormula(S.Cells, "=" + S.c + "+" + S.a);
    Index.sync(&S.Cells, D);
    EXPECT_EQ(Index.getDirectRelations(S.a), Lines({S.b, S.c, D->CC_GUID()}));
    EXPECT_EQ(Index.getReverseRelations(D->CC_GUID()), Lines({S.a, S.b, S.c}));
}

TEST(CCCellRelations, CopyOutlivesItsSource) {
    Chain S;
    TCCCellRelations Copy;
    {
        auto Source = std::make_unique<TCCCellRelations>(&S.Cells);
        // The source is destroyed at the end of this block, so the answers below can only come
        // from data the copy holds itself.
        Copy.Assign(Source.get());
    }
    EXPECT_EQ(Copy.getDirectRelations(S.a), Lines({S.b, S.c}));
    EXPECT_EQ(Copy.getReverseRelations(S.c), Lines({S.a, S.b}));
    // The copy goes on by itself.
    S.C->SetFormula("");
    Copy.sync(&S.Cells, S.C);
    EXPECT_EQ(Copy.getDirectRelations(S.a), Lines({S.b}));

    TCCCells Other;
    EXPECT_THROW(Copy.Assign(&Other), Exception);
}

// ---- Property: the update ends where a full rebuild does ------------------------

// Random sheets of up to eight cells; formulas name random cells (themselves
// too), an identifier no cell has, and user-notation noise.
class RandomSheet {
public:
    // The cells are created before the first formula is drawn, so a formula can name a later cell
    // or its own. The seed fixes the shape of the sheet but not the identifiers, which do not come
    // from this generator.
    explicit RandomSheet(uint32_t Seed) : FRandom(Seed) {
        const int N = Pick(1, 8);
        for (int I = 0; I < N; ++I)
            AddFormula(Cells);
        for (int I = 0; I < N; ++I)
            Cells.Get(I)->SetFormula(RandomFormula());
    }

    // One formula in five is empty; the others hold up to three references, about one in ten of
    // them to the identifier without a cell. The sheet must already have a cell, or there would be
    // none to pick.
    std::string RandomFormula() {
        if (Pick(0, 4) == 0)
            return "";
        std::string Formula = "=";
        const int References = Pick(0, 3);
        for (int I = 0; I < References; ++I) {
            if (I > 0)
                Formula += Pick(0, 1) ? "+" : " * итог ";
            Formula += Pick(0, 9) == 0 ? FForeign : Cells.Get(Pick(0, Cells.Count() - 1))->CC_GUID();
        }
        if (Pick(0, 2) == 0)
            Formula += "+B1";
        return Formula;
    }

    // A formula changed in place, or a new cell with a formula.
    TCCCell* Change() {
        // About one change in six adds a cell. It is in the list before its formula is drawn, so
        // it can refer to itself.
        TCCCell* Cell = Pick(0, 5) == 0 ? AddFormula(Cells) : Cells.Get(Pick(0, Cells.Count() - 1));
        Cell->SetFormula(RandomFormula());
        return Cell;
    }

    // Every identifier that can appear, cells first.
    std::vector<std::string> Universe() const {
        std::vector<std::string> All;
        for (int I = 0; I < Cells.Count(); ++I)
            All.push_back(Cells.Get(I)->CC_GUID());
        All.push_back(FForeign);
        return All;
    }

    // Brute force: reachability over the references, one step or more.
    std::vector<std::vector<bool>> Reach() const {
        const std::vector<std::string> All = Universe();
        const std::size_t N = All.size();
        std::vector<std::vector<bool>> R(N, std::vector<bool>(N, false));
        for (std::size_t I = 0; I < N; ++I) {
            const TCCCell* Cell = Cells.findByGUID(All[I]);
            if (!Cell)
                continue;
            for (std::size_t J = 0; J < N; ++J)
                if (Cell->Formula().find(All[J]) != std::string::npos)
                    R[I][J] = true;
        }
        // K, the step in the middle, has to be the outer loop: once its pass is done, paths
        // through the first K+1 identifiers are covered. If C names B and B names A, the pass for
        // B finds both entries and sets the one from C to A.
        for (std::size_t K = 0; K < N; ++K)
            for (std::size_t I = 0; I < N; ++I)
                if (R[I][K])
                    for (std::size_t J = 0; J < N; ++J)
                        if (R[K][J])
                            R[I][J] = true;
        return R;
    }

    TCCCells Cells;

private:
    int Pick(int Low, int High) { return std::uniform_int_distribution<int>(Low, High)(FRandom); }

    std::mt19937 FRandom;
    std::string FForeign = CCCell_Object::NewCC_GUID();
};

void ExpectSameRelations(const TCCCellRelations& Actual, const TCCCellRelations& Expected,
                         const std::vector<std::string>& Universe) {
    // A failed ASSERT leaves only this helper, not the test that called it, so later steps and
    // seeds still run.
    for (const std::string& G : Universe) {
        ASSERT_EQ(Actual.getDirectRelations(G), Expected.getDirectRelations(G)) << "dependents of " << G;
        ASSERT_EQ(Actual.getReverseRelations(G), Expected.getReverseRelations(G)) << "precedents of " << G;
    }
}

void ExpectReachability(const TCCCellRelations& Index, const RandomSheet& Sheet) {
    const std::vector<std::string> All = Sheet.Universe();
    const auto R = Sheet.Reach();
    for (std::size_t I = 0; I < All.size(); ++I) {
        std::vector<std::string> Dependents, Precedents;
        for (std::size_t J = 0; J < All.size(); ++J) {
            if (R[J][I])
                Dependents.push_back(All[J]);
            if (R[I][J])
                Precedents.push_back(All[J]);
        }
        ASSERT_EQ(Index.getDirectRelations(All[I]), Lines(Dependents));
        ASSERT_EQ(Index.getReverseRelations(All[I]), Lines(Precedents));
    }
}

TEST(CCCellRelationsProperty, FullRebuildIsTheTransitiveClosure) {
    for (uint32_t Seed = 1; Seed <= 300; ++Seed) {
        SCOPED_TRACE("seed " + std::to_string(Seed));
        RandomSheet Sheet(Seed);
        const TCCCellRelations Index(&Sheet.Cells);
        ExpectReachability(Index, Sheet);
    }
}

TEST(CCCellRelationsProperty, UpdatesEndWhereAFullRebuildDoes) {
    for (uint32_t Seed = 1; Seed <= 400; ++Seed) {
        SCOPED_TRACE("seed " + std::to_string(Seed));
        RandomSheet Sheet(Seed);
        TCCCellRelations Index(&Sheet.Cells);
        // Several changes in a row, each followed by its update alone.
        for (int Step = 0; Step < 6; ++Step) {
            SCOPED_TRACE("step " + std::to_string(Step));
            TCCCell* Changed = Sheet.Change();
            // The index is carried from step to step, so a mistake in one update can surface in
            // later ones too, while Rebuilt starts afresh from the formulas.
            Index.sync(&Sheet.Cells, Changed);
            const TCCCellRelations Rebuilt(&Sheet.Cells);
            ExpectSameRelations(Index, Rebuilt, Sheet.Universe());
            ExpectReachability(Index, Sheet);
        }
    }
}

} // namespace
