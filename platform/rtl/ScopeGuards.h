#pragma once
// Scope guards: state put back when a scope ends, by its end or by an
// exception, so that no code restores by hand in a catch block and throws
// again. Each guard is made on the stack, refers to what it restores (which
// must outlive it) and is neither copied nor moved.
//
//   TScopeExit       runs an action at the end of the scope (Dismiss: not at all)
//   TScopeFailure    runs an action only when the scope ends by an exception
//   TRestoreValue    sets a variable (a flag, a mode) and puts the old value back
//   TUpdateBracket   BeginUpdate now, EndUpdate at the end (lists, stores, columns)
//   TControlsDisabled DisableControls now, EnableControls at the end (data sets)
//   TCursorKeeper    the data set's cursor goes back to its row at the end
//
// The last three take any class with those operations, so the runtime layer
// needs none of the classes above it.
//
// A restore that fails while the scope ends normally raises its error; one
// that fails while an exception is already on its way gives way to it (the
// first failure is the one the user must see).

#include <exception>
#include <utility>

namespace ScopeGuards {

// Runs Restore; Exceptions is the count of exceptions in flight when the guard was made.
template <class F> void RunRestore(F& Restore, int Exceptions) {
    if (std::uncaught_exceptions() <= Exceptions) {
        Restore();
        return;
    }
    try {
        Restore();
    } catch (...) {
        // The exception under way is the one that reaches the user.
    }
}

} // namespace ScopeGuards

template <class F> class TScopeExit {
public:
    explicit TScopeExit(F Action)
        : FAction(std::move(Action)), FExceptions(std::uncaught_exceptions()) {}
    ~TScopeExit() noexcept(false) {
        if (FActive)
            ScopeGuards::RunRestore(FAction, FExceptions);
    }
    TScopeExit(const TScopeExit&) = delete;
    TScopeExit& operator=(const TScopeExit&) = delete;

    // The scope went as it should: nothing is run.
    void Dismiss() { FActive = false; }

private:
    F FAction;
    int FExceptions;
    bool FActive = true;
};

template <class F> class TScopeFailure {
public:
    explicit TScopeFailure(F Action)
        : FAction(std::move(Action)), FExceptions(std::uncaught_exceptions()) {}
    ~TScopeFailure() {
        if (std::uncaught_exceptions() > FExceptions)
            ScopeGuards::RunRestore(FAction, FExceptions);
    }
    TScopeFailure(const TScopeFailure&) = delete;
    TScopeFailure& operator=(const TScopeFailure&) = delete;

private:
    F FAction;
    int FExceptions;
};

template <class T> class TRestoreValue {
public:
    TRestoreValue(T& Variable, T Value) : FVariable(Variable), FOld(std::move(Variable)) {
        FVariable = std::move(Value);
    }
    ~TRestoreValue() { FVariable = std::move(FOld); }
    TRestoreValue(const TRestoreValue&) = delete;
    TRestoreValue& operator=(const TRestoreValue&) = delete;

private:
    T& FVariable;
    T FOld;
};

template <class T> class TUpdateBracket {
public:
    explicit TUpdateBracket(T& Target) : FTarget(Target), FExceptions(std::uncaught_exceptions()) {
        FTarget.BeginUpdate();
    }
    ~TUpdateBracket() noexcept(false) {
        auto End = [this] { FTarget.EndUpdate(); };
        ScopeGuards::RunRestore(End, FExceptions);
    }
    TUpdateBracket(const TUpdateBracket&) = delete;
    TUpdateBracket& operator=(const TUpdateBracket&) = delete;

private:
    T& FTarget;
    int FExceptions;
};

template <class T> class TControlsDisabled {
public:
    explicit TControlsDisabled(T& DataSet)
        : FDataSet(DataSet), FExceptions(std::uncaught_exceptions()) {
        FDataSet.DisableControls();
    }
    ~TControlsDisabled() noexcept(false) {
        auto Enable = [this] { FDataSet.EnableControls(); };
        ScopeGuards::RunRestore(Enable, FExceptions);
    }
    TControlsDisabled(const TControlsDisabled&) = delete;
    TControlsDisabled& operator=(const TControlsDisabled&) = delete;

private:
    T& FDataSet;
    int FExceptions;
};

// The row is found again by its bookmark; a row gone meanwhile leaves the
// cursor where the scope left it.
template <class T> class TCursorKeeper {
public:
    explicit TCursorKeeper(T& DataSet)
        : FDataSet(DataSet), FMark(DataSet.GetBookmark()), FExceptions(std::uncaught_exceptions()) {}
    ~TCursorKeeper() noexcept(false) {
        auto Back = [this] {
            if (FDataSet.BookmarkValid(FMark))
                FDataSet.GotoBookmark(FMark);
        };
        ScopeGuards::RunRestore(Back, FExceptions);
    }
    TCursorKeeper(const TCursorKeeper&) = delete;
    TCursorKeeper& operator=(const TCursorKeeper&) = delete;

private:
    T& FDataSet;
    decltype(std::declval<T&>().GetBookmark()) FMark;
    int FExceptions;
};
