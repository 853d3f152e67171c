#pragma once
// Runs a function when the scope ends, however it ends: the way state is put
// back after an operation that may fail.
//     auto Restore = ScopeExit([&] { App.SetScreenUpdating(Was); });

#include <utility>

template <class F> class TScopeExit {
public:
    explicit TScopeExit(F Fn) : FFn(std::move(Fn)) {}
    ~TScopeExit() {
        if (FActive)
            FFn();
    }
    TScopeExit(const TScopeExit&) = delete;
    TScopeExit& operator=(const TScopeExit&) = delete;

    // The function will not run.
    void Release() { FActive = false; }

private:
    F FFn;
    bool FActive = true;
};

template <class F> [[nodiscard]] TScopeExit<F> ScopeExit(F Fn) {
    return TScopeExit<F>(std::move(Fn));
}
