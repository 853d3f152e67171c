#include "platform/rtl/ScopeGuards.h"

#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Records the brackets it is put in; EndUpdate may be told to fail.
struct TBracketed {
    std::vector<std::string> Calls;
    bool FailEnd = false;
    void BeginUpdate() { Calls.push_back("begin"); }
    void EndUpdate() {
        // Recorded before the throw, so a failing call still shows in the list.
        Calls.push_back("end");
        if (FailEnd)
            throw Exception("end failed");
    }
    void DisableControls() { Calls.push_back("disable"); }
    void EnableControls() { Calls.push_back("enable"); }
};

// A cursor over rows 0..n-1; a bookmark is a row, valid while the row exists.
struct TRows {
    int Row = 0;
    int Count = 5;
    int GetBookmark() const { return Row; }
    // Shrinking Count invalidates bookmarks: row 2 is valid with five rows but not with one.
    bool BookmarkValid(int Mark) const { return Mark < Count; }
    void GotoBookmark(int Mark) { Row = Mark; }
};

TEST(ScopeGuards, ScopeExitRunsAtTheEndUnlessDismissed) {
    int Runs = 0;
    { TScopeExit Exit([&] { ++Runs; }); }
    EXPECT_EQ(Runs, 1);
    {
        TScopeExit Exit([&] { ++Runs; });
        // The function is dropped for good, so the count stays at 1 when the scope closes.
        Exit.Dismiss();
    }
    EXPECT_EQ(Runs, 1);
    EXPECT_THROW(
        {
            TScopeExit Exit([&] { ++Runs; });
            throw Exception("x");
        },
        Exception);
    EXPECT_EQ(Runs, 2);
}

TEST(ScopeGuards, ScopeFailureRunsOnlyWhenAnExceptionLeaves) {
    int Runs = 0;
    { TScopeFailure Undo([&] { ++Runs; }); }
    EXPECT_EQ(Runs, 0);
    EXPECT_THROW(
        {
            TScopeFailure Undo([&] { ++Runs; });
            throw Exception("x");
        },
        Exception);
    EXPECT_EQ(Runs, 1);
    // A failure caught inside the scope is no failure of the scope.
    {
        TScopeFailure Undo([&] { ++Runs; });
        try {
            throw Exception("inner");
        } catch (const Exception&) {
        }
    }
    EXPECT_EQ(Runs, 1);
}

TEST(ScopeGuards, RestoreValuePutsTheOldValueBack) {
    bool Flag = false;
    std::string Mode = "edit";
    {
        // Takes the old value and sets the new one in a single step, leaving no gap in which an
        // exception could skip the restore.
        TRestoreValue Set(Flag, true);
        TRestoreValue Viewing(Mode, std::string("view"));
        EXPECT_TRUE(Flag);
        EXPECT_EQ(Mode, "view");
    }
    EXPECT_FALSE(Flag);
    EXPECT_EQ(Mode, "edit");
    EXPECT_THROW(
        {
            TRestoreValue Set(Flag, true);
            throw Exception("x");
        },
        Exception);
    EXPECT_FALSE(Flag);
}

TEST(ScopeGuards, BracketsCloseOnEveryWayOut) {
    struct Case {
        const char* name;
        bool fail;
    } cases[] = {{"normal end", false}, {"exception", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TBracketed Target;
        try {
            TUpdateBracket Update(Target);
            TControlsDisabled Disabled(Target);
            if (c.fail)
                throw Exception("x");
        } catch (const Exception&) {
        }
        // Destructors run in reverse order of declaration, so controls are enabled before the
        // update ends, and the list is the same with or without the exception.
        EXPECT_EQ(Target.Calls, (std::vector<std::string>{"begin", "disable", "enable", "end"}));
    }
}

TEST(ScopeGuards, AFailingRestoreGivesWayToTheExceptionUnderWay) {
    TBracketed Target;
    Target.FailEnd = true;
    try {
        TUpdateBracket Update(Target);
        // EndUpdate also throws while this exception unwinds the stack. A second exception leaving
        // a destructor at that point would end the program, so the guard has to swallow it.
        throw Exception("the first failure");
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message(), "the first failure");
    }
    // Without an exception under way the restore's own failure is raised.
    try {
        // For the failure to get out, the guard's destructor must be declared noexcept(false), as
        // destructors don't let exceptions through by default.
        TUpdateBracket Update(Target);
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message(), "end failed");
        // The way a passing run ends; going on past the handler means that nothing was thrown.
        return;
    }
    ADD_FAILURE() << "EndUpdate's failure was lost";
}

TEST(ScopeGuards, CursorKeeperReturnsToItsRowWhileTheRowExists) {
    TRows Rows;
    Rows.Row = 2;
    {
        TCursorKeeper Keep(Rows);
        Rows.Row = 4;
    }
    EXPECT_EQ(Rows.Row, 2);
    {
        TCursorKeeper Keep(Rows);
        // The bookmark for row 2 is now invalid, so the guard must leave the cursor at 0 rather
        // than send it to a row that is gone.
        Rows.Count = 1;
        Rows.Row = 0;
    }
    EXPECT_EQ(Rows.Row, 0);
}

} // namespace
