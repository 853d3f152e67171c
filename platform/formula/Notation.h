#pragma once
// The notations a formula is written in. One parsed formula prints in any of
// them:
// - English: Excel's Formula property and the .xlsx files: English function
//   names, "," between arguments, "." in numbers, TRUE, #DIV/0!;
// - Russian: FormulaLocal of a Russian Excel: СУММ, ";", "1,5", ИСТИНА, #ДЕЛ/0!;
// - SheetPackage: the host's spreadsheet package: English names with ";" and ".".
// Reading accepts function names of both languages in every notation; the
// separators and the decimal sign must be the notation's own.

namespace calc {

struct Notation {
    bool RussianNames = false;
    char ArgumentSeparator = ',';
    char DecimalSeparator = '.';

    static Notation English() { return {}; }
    static Notation Russian() { return {true, ';', ','}; }
    static Notation SheetPackage() { return {false, ';', '.'}; }

    friend bool operator==(const Notation&, const Notation&) = default;
};

} // namespace calc
