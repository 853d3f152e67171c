/*
 * Grows the seeded fund to a wanted number of recipient budgets. AddBudgets reads the fund and its
 * grant, counts the present recipients, and calls AddBudget for each missing number, which stores
 * a territory, a host budget and an interacting budget. Meanwhile it extends the grant element in
 * memory and stores it once at the end. All of this runs in a single unit of the server, after the
 * bundled seed is loaded.
 */
#include "server/SeedBudgets.h"

#include "platform/rtl/SysUtils.h"
#include "platform/xml/Xmlutils.h"
#include "server/AppServer.h"
#include "server/GrantHandlers.h"

#include <string>
#include <vector>

namespace SeedBudgets {

namespace {

// Generated records take identifiers of their own, above the bundled seed's.
constexpr int64_t FirstTerritoryID = 100000;
// The three bases are offsets for one shared number: budget 7 gets territory 100007, host budget
// 200007 and interacting budget 300007. Numbers below 100000 keep the three ranges apart.
constexpr int64_t FirstHostBudgetID = 200000;
constexpr int64_t FirstBudgetID = 300000;

// The amounts a grant line receives from the distribution (its stages' and
// parts' grants, the grant, the normatives' sums); indexes and rates stay.
constexpr const char* GrantAmounts[] = {"PART1", "PART3", "PART11", "LEVELLING1", "NORM2", "NORM4"};

XmlElement NewRecord(const std::string& RefName,
                     const std::vector<std::pair<std::string, std::string>>& Attributes) {
    const XmlElement record = Xmlutils::CreateDocumentWithRoot(RefName);
    record.SetAttributes(Attributes);
    return record;
}

// Turns a missing record into a 404. AddBudgets calls it for both records first, so that failure
// comes before any write.
XmlElement Required(TAppServer& Server, const std::string& RefName, int64_t ID) {
    const XmlElement record = Server.ReadRecord(RefName, ID);
    if (!record)
        TAppServer::Fail(404, "Нет записи " + RefName + " ID=\"" + IntToStr(ID) +
                                  "\" начальных данных для бюджетов");
    return record;
}

// One budget: its territory, its host budget and the interacting budget;
// returns the interacting budget's identifier.
int64_t AddBudget(TAppServer& Server, int32_t Number, const std::string& Owner,
                  const std::string& Year) {
    const std::string n = IntToStr(Number);
    const std::string territory = IntToStr(FirstTerritoryID + Number);
    const std::string host = IntToStr(FirstHostBudgetID + Number);
    const std::string caption = "Бюджет муниципального образования № " + n;
    // Every fifth is a city district, the others municipal districts.
    const std::string level = Number % 5 == 0 ? "3" : "4";
    // The base keeps codes at eight digits: number 7 gives 10000007.
    std::string code = IntToStr(10000000 + Number);
    Server.PutRecord("TERRITORY",
                     NewRecord("TERRITORY", {{"ID", territory}, {"VERSION", "1"}, {"PARENT_ID", "21"},
                                             {"CODE", code}, {"CAPTION", "Муниципальное образование № " + n}}));
    // PARENT_ID is the fund's own BUDGET_ID, the same owner under which AddBudgets counts the
    // recipients.
    Server.PutRecord("BUDGET", NewRecord("BUDGET", {{"ID", host},
                                                    {"VERSION", "1"},
                                                    {"CODE", "M" + n},
                                                    {"CAPTION", caption},
                                                    {"PARENT_ID", Owner},
                                                    {"TERRITORY_ID", territory},
                                                    {"BUDGLEVEL_ID", level},
                                                    {"BUDGKIND", "1"},
                                                    {"FINYEAR", Year}}));
    const int64_t id = FirstBudgetID + Number;
    Server.PutRecord("ZC_BUDGET", NewRecord("ZC_BUDGET", {{"ID", IntToStr(id)},
                                                          {"VERSION", "1"},
                                                          {"BUDGET_ID", host},
                                                          {"BUDGET_NAME", caption},
                                                          {"TERRITORY_ID", territory},
                                                          {"BUDGLEVEL_ID", level},
                                                          {"BUDG_FINYEAR", Year}}));
    return id;
}

} // namespace

int32_t AddBudgets(TAppServer& Server, int32_t Count) {
    int32_t added = 0;
    Server.RunInOneUnit([&] {
        const XmlElement fund = Required(Server, "ZC_FUND", FundID);
        const XmlElement grant = Required(Server, "ZC_FFPGRANT", GrantID);
        const std::string owner = fund.GetAttribute("BUDGET_ID");
        // The count covers bundled and earlier generated recipients alike, so Count is a target
        // total and not a number to add.
        const int32_t present = static_cast<int32_t>(GrantHandlers::RecipientsUnder(Server, owner).size());
        if (Count <= present)
            return;
        // The year is taken from the budget with ID 1; 2025 serves only when that record is
        // missing.
        const XmlElement region = Server.ReadRecord("BUDGET", 1);
        const std::string year = region ? region.GetAttribute("FINYEAR") : std::string("2025");

        XmlElement lines = grant.FirstChildElement("ZC_FFPGRANT_LINE");
        if (!lines)
            lines = grant.AppendElement("ZC_FFPGRANT_LINE");
        // The bundled lines lend their indexes, in turn, to the new ones.
        const std::vector<XmlElement> patterns = Xmlutils::GetChildElements(lines);
        // Numbering goes on from the present count: with 3 recipients and Count 5, numbers 4 and 5
        // are made. This is how a later, larger Count avoids the IDs of an earlier call.
        for (int32_t number = present + 1; number <= Count; ++number) {
            const int64_t id = AddBudget(Server, number, owner, year);
            // Without a bundled line to copy, the budget is still stored but gets no grant line;
            // the count is then set after the loop.
            if (patterns.empty())
                continue;
            // The shallow clone takes the attributes without child elements. With 3 patterns,
            // number 4 copies patterns[1], 5 copies patterns[2] and 6 copies patterns[0]. The
            // vector was filled before the loop, so lines appended here do not become patterns.
            const XmlElement line =
                patterns[size_t(number) % patterns.size()].CloneNode(false).AsElement();
            // Both budget IDs must be replaced, since the clone still carries those of the line it
            // was copied from.
            line.SetAttribute("ZC_BUDGET_ID", IntToStr(id));
            line.SetAttribute("BUDGET_ID", IntToStr(FirstHostBudgetID + number));
            // Not distributed yet: the grant's sums stay the bundled ones.
            for (const char* amount : GrantAmounts)
                if (line.HasAttribute(amount))
                    line.SetAttribute(amount, "0.00");
            lines.AppendChild(line);
            ++added;
        }
        if (patterns.empty())
            added = Count - present;
        // The grant is stored again whole, as it was with its new lines.
        Server.DeleteRecord("ZC_FFPGRANT", GrantID);
        // This puts back the element read at the start, now with its new lines. It has to follow
        // the delete, which would otherwise remove the extended grant.
        Server.PutRecord("ZC_FFPGRANT", grant);
    });
    return added;
}

} // namespace SeedBudgets
