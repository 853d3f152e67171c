#pragma once
// Failures injected into the workbook object model, so that the error roads
// of its callers (each routine's own message around the automation failure)
// can be tested without a broken workbook.
//
// A member is named "<Object>.<Member>" as automation names it:
// "Range.Value" is reading the property, "Range.Value=" writing it,
// "Worksheet.Unprotect" a call, "TNOleContainer.LoadFromVariant" a call of
// the container. Every member of Excel.h and Nolectnr.h checks its name on
// entry; an armed fault raises EOleError with its message on the Nth call
// from the moment it was armed, once. Several faults may wait at once, on the
// same member or others.
//
// Process-wide and for one thread, like the object model itself. Tests arm
// faults through ScopedFaults, which clears them at its end.

#include <string>
#include <string_view>

namespace ExcelFaults {

// Member fails on its Nth call from now (1: the next one) with Message.
void Inject(std::string Member, std::string Message, int Nth = 1);
// Forgets every armed fault.
void Clear();
// Whether an armed fault has not struck yet.
bool Pending();

// Called by the members: raises EOleError when a fault is due.
void Check(std::string_view Member);

// Arms faults for one scope and clears them at its end.
class ScopedFaults {
public:
    ScopedFaults() = default;
    ~ScopedFaults() { Clear(); }
    ScopedFaults(const ScopedFaults&) = delete;
    ScopedFaults& operator=(const ScopedFaults&) = delete;

    ScopedFaults& Inject(std::string Member, std::string Message, int Nth = 1) {
        ExcelFaults::Inject(std::move(Member), std::move(Message), Nth);
        return *this;
    }
};

} // namespace ExcelFaults
