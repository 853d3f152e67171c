/*
 * Keeps one list of armed failures for the whole process: Inject adds to it, Clear empties it, and
 * Check counts down the entries for a member and raises the one that falls due.
 */
#include "platform/excel/ExcelFaults.h"

#include "platform/rtl/Exceptions.h"

#include <algorithm>
#include <vector>

namespace ExcelFaults {

namespace {

struct TFault {
    std::string Member;
    std::string Message;
    int Remaining = 1; // calls until it strikes, this one included
};

std::vector<TFault>& Faults() {
    static std::vector<TFault> Items;
    return Items;
}

} // namespace

void Inject(std::string Member, std::string Message, int Nth) {
    Faults().push_back({std::move(Member), std::move(Message), std::max(Nth, 1)});
}

void Clear() {
    Faults().clear();
}

bool Pending() {
    return !Faults().empty();
}

void Check(std::string_view Member) {
    std::vector<TFault>& Items = Faults();
    if (Items.empty())
        return;
    std::string Message;
    bool Due = false;
    for (auto It = Items.begin(); It != Items.end();) {
        if (It->Member != Member) {
            ++It;
            continue;
        }
        // Every fault on the member counts this call, but one strikes at a time: of two armed for
        // the next call, the second waits at 0 and strikes on the call after.
        if (--It->Remaining > 0 || Due) {
            ++It;
            continue;
        }
        Due = true;
        Message = std::move(It->Message);
        It = Items.erase(It);
    }
    if (Due)
        throw EOleError(Message);
}

} // namespace ExcelFaults
