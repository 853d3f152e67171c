/*
 * Holds the process's one shared user interface pointer, which the setter replaces, the getter
 * dereferences and a scope object swaps.
 */
#include "platform/vcl/UserInterface.h"

#include <utility>

namespace {

std::shared_ptr<IUserInterface>& Installed() {
    static std::shared_ptr<IUserInterface> UI;
    return UI;
}

} // namespace

void SetUserInterface(std::shared_ptr<IUserInterface> UI) {
    Installed() = std::move(UI);
}

IUserInterface& UserInterface() {
    if (!Installed())
        throw Exception("Пользовательский интерфейс не установлен");
    return *Installed();
}

bool UserInterfaceInstalled() {
    return Installed() != nullptr;
}

// Nested scopes must end in reverse order of creation, or an earlier user is put back too late.
ScopedUserInterface::ScopedUserInterface(std::shared_ptr<IUserInterface> UI)
    : FPrevious(std::exchange(Installed(), std::move(UI))) {}

ScopedUserInterface::~ScopedUserInterface() {
    Installed() = std::move(FPrevious);
}
