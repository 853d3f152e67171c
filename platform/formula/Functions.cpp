/*
 * Finds a built-in worksheet function by its English or Russian name, or by its id, and hands out
 * the row of a constant table that describes it. Access by id goes straight to the array position,
 * while access by name goes through a hash map of case-folded names built from the same table on
 * first use. Both give out pointers or references into that table, so they stay valid for the
 * whole run. A new function needs its enumerator and its row at the same position.
 */
#include "platform/formula/Functions.h"

#include "platform/rtl/StrUtils.h"

#include <array>
#include <string>
#include <unordered_map>

namespace calc {

namespace {

// The largest value MaxArgs can hold, given to functions that take a list, such as SUM and CHOOSE.
constexpr uint8_t Many = 255;

// In FunctionId order.
constexpr std::array<FunctionInfo, size_t(FunctionId::Count_)> Table{{
    {FunctionId::Abs, "ABS", "ABS", 1, 1},
    {FunctionId::And, "AND", "И", 1, Many},
    {FunctionId::Average, "AVERAGE", "СРЗНАЧ", 1, Many},
    {FunctionId::Choose, "CHOOSE", "ВЫБОР", 2, Many},
    {FunctionId::Column, "COLUMN", "СТОЛБЕЦ", 0, 1},
    {FunctionId::Columns, "COLUMNS", "ЧИСЛСТОЛБ", 1, 1},
    {FunctionId::Concatenate, "CONCATENATE", "СЦЕПИТЬ", 1, Many},
    {FunctionId::Count, "COUNT", "СЧЁТ", 1, Many},
    {FunctionId::CountA, "COUNTA", "СЧЁТЗ", 1, Many},
    {FunctionId::CountBlank, "COUNTBLANK", "СЧИТАТЬПУСТОТЫ", 1, 1},
    {FunctionId::CountIf, "COUNTIF", "СЧЁТЕСЛИ", 2, 2},
    {FunctionId::False, "FALSE", "ЛОЖЬ", 0, 0},
    {FunctionId::If, "IF", "ЕСЛИ", 2, 3},
    {FunctionId::IfError, "IFERROR", "ЕСЛИОШИБКА", 2, 2},
    {FunctionId::Index, "INDEX", "ИНДЕКС", 2, 3},
    {FunctionId::Int, "INT", "ЦЕЛОЕ", 1, 1},
    {FunctionId::IsBlank, "ISBLANK", "ЕПУСТО", 1, 1},
    {FunctionId::IsError, "ISERROR", "ЕОШИБКА", 1, 1},
    {FunctionId::IsNA, "ISNA", "ЕНД", 1, 1},
    {FunctionId::IsNumber, "ISNUMBER", "ЕЧИСЛО", 1, 1},
    {FunctionId::IsText, "ISTEXT", "ЕТЕКСТ", 1, 1},
    {FunctionId::Left, "LEFT", "ЛЕВСИМВ", 1, 2},
    {FunctionId::Len, "LEN", "ДЛСТР", 1, 1},
    {FunctionId::Lower, "LOWER", "СТРОЧН", 1, 1},
    {FunctionId::Match, "MATCH", "ПОИСКПОЗ", 2, 3},
    {FunctionId::Max, "MAX", "МАКС", 1, Many},
    {FunctionId::Mid, "MID", "ПСТР", 3, 3},
    {FunctionId::Min, "MIN", "МИН", 1, Many},
    {FunctionId::Mod, "MOD", "ОСТАТ", 2, 2},
    {FunctionId::NA, "NA", "НД", 0, 0},
    {FunctionId::Not, "NOT", "НЕ", 1, 1},
    {FunctionId::Or, "OR", "ИЛИ", 1, Many},
    {FunctionId::Power, "POWER", "СТЕПЕНЬ", 2, 2},
    {FunctionId::Product, "PRODUCT", "ПРОИЗВЕД", 1, Many},
    {FunctionId::Right, "RIGHT", "ПРАВСИМВ", 1, 2},
    {FunctionId::Round, "ROUND", "ОКРУГЛ", 2, 2},
    {FunctionId::RoundDown, "ROUNDDOWN", "ОКРУГЛВНИЗ", 2, 2},
    {FunctionId::RoundUp, "ROUNDUP", "ОКРУГЛВВЕРХ", 2, 2},
    {FunctionId::Row, "ROW", "СТРОКА", 0, 1},
    {FunctionId::Rows, "ROWS", "ЧСТРОК", 1, 1},
    {FunctionId::Sign, "SIGN", "ЗНАК", 1, 1},
    {FunctionId::Sqrt, "SQRT", "КОРЕНЬ", 1, 1},
    {FunctionId::Sum, "SUM", "СУММ", 1, Many},
    {FunctionId::SumIf, "SUMIF", "СУММЕСЛИ", 2, 3},
    {FunctionId::SumProduct, "SUMPRODUCT", "СУММПРОИЗВ", 1, Many},
    {FunctionId::Text, "TEXT", "ТЕКСТ", 2, 2},
    {FunctionId::Trim, "TRIM", "СЖПРОБЕЛЫ", 1, 1},
    {FunctionId::True, "TRUE", "ИСТИНА", 0, 0},
    {FunctionId::Trunc, "TRUNC", "ОТБР", 1, 2},
    {FunctionId::Upper, "UPPER", "ПРОПИСН", 1, 1},
    {FunctionId::Value, "VALUE", "ЗНАЧЕН", 1, 1},
    {FunctionId::VLookup, "VLOOKUP", "ВПР", 3, 4},
}};

// "ё" written as "е", as older versions and many users write the names.
std::string WithoutYo(std::string_view s) {
    std::string r(s);
    // Each of these letters takes two bytes in UTF-8, so the text keeps its length. The loop ends
    // because every pass removes one match and the letter put in does not match the search.
    for (size_t p; (p = r.find("Ё")) != std::string::npos;)
        r.replace(p, 2, "Е");
    for (size_t p; (p = r.find("ё")) != std::string::npos;)
        r.replace(p, 2, "е");
    return r;
}

const std::unordered_map<std::string, const FunctionInfo*>& Index() {
    // A function-local static is built once, on the first call, even when several threads arrive
    // together.
    static const std::unordered_map<std::string, const FunctionInfo*> index = [] {
        std::unordered_map<std::string, const FunctionInfo*> m;
        for (const FunctionInfo& f : Table) {
            m[FoldCase(f.English)] = &f;
            m[FoldCase(f.Russian)] = &f;
            // For a name without "Ё" this key equals the previous one and the same pointer is
            // stored again. For СЧЁТ it adds a second key, spelled with "Е".
            m[FoldCase(WithoutYo(f.Russian))] = &f;
        }
        return m;
    }();
    return index;
}

} // namespace

const FunctionInfo* FindFunction(std::string_view Name) {
    const auto& index = Index();
    std::string key(Name);
    bool ascii = true;
    for (char& c : key) {
        // Bytes from 0x80 up belong to multi-byte letters, which this loop cannot fold. One such
        // byte sends the original Name through FoldCase instead.
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    // ASCII folds by itself; only other letters need the full folding.
    auto it = index.find(ascii ? key : FoldCase(Name));
    return it == index.end() ? nullptr : it->second;
}

const FunctionInfo& GetFunctionInfo(FunctionId Id) {
    // Id must be below Count_, as there is no range test here. CustomFunctionId has no row.
    return Table[size_t(Id)];
}

std::span<const FunctionInfo> AllFunctions() {
    return Table;
}

} // namespace calc
