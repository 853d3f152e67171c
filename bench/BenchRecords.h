#pragma once
// The large record XML the data benchmarks share: 100,000 fund lines of
// 11 attributes (~20 MB), some Cyrillic and some needing escapes.

#include <string>
#include <string_view>

namespace bench_records {

// RootAttributes go into the "ROWS" element after its ref_name.
inline std::string FundLineRecords(std::string_view RootAttributes) {
    const char* const names[] = {"Фонд финансовой поддержки", "Субвенции бюджетам", "Прочие расходы",
                                 "Дотации на выравнивание", "Межбюджетные трансферты"};
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ROWS ref_name=\"ZC_FUND_LINE\"";
    s += RootAttributes;
    s += ">";
    for (int i = 0; i < 100000; ++i) {
        const std::string id = std::to_string(i + 1);
        s += "<ROW ID=\"" + id + "\" PARENT_ID=\"" + std::to_string(i / 10) + "\" CODE=\"" +
             std::to_string(1000000 + i * 7) + "\" NAME=\"" + names[i % 5] + " № " + id + "\" AMOUNT=\"" +
             std::to_string(i * 13) + "." + std::to_string(i % 100) + "\" DATE=\"2024-0" +
             std::to_string(1 + i % 9) + "-15\" BUDGET_ID=\"" + std::to_string(70 + i % 3) + "\" KIND=\"" +
             std::to_string(i % 4) + "\" NOTE=\"" +
             (i % 3 == 0 ? "расчёт &quot;по формуле&quot; &amp; уточнение" : "") +
             "\" ISACTIVE=\"1\" ORDER_NUM=\"" + id + "\"/>";
    }
    s += "</ROWS>";
    return s;
}

} // namespace bench_records
