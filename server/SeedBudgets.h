#pragma once
// A generated seed for sizing the grant road: the bundled fund 163 grows to
// a given number of recipient budgets (each with its host budget and
// territory), and its first-year grant 170 gets a line for every one of them
// with the indexes of the bundled lines in turn and no grant distributed yet,
// so the grant's sums, and the questions its save asks, stay the bundled ones.

#include <cstdint>

class TAppServer;

namespace SeedBudgets {

// The fund the generated budgets join and its grant record.
inline constexpr int64_t FundID = 163;
inline constexpr int64_t GrantID = 170;

// Adds budgets until fund 163 distributes to Count of them (the bundled seed
// must be loaded); a count not above the fund's present recipients adds
// nothing. Runs in one transaction of the server's: all or nothing. Raises
// ENError 0404 when the bundled fund or grant is missing. Returns the number
// of budgets added.
int32_t AddBudgets(TAppServer& Server, int32_t Count);

} // namespace SeedBudgets
