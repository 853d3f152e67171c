#pragma once
// The file's formula text scanned without a parser: its lexical pieces (text
// literals, quoted sheet names, bracketed parts, names) and the sheet names
// it refers to. Enough for the package to expand shared formulas and to
// follow a copied sheet's new name; evaluating is the formula engine's.

#include <cstddef>
#include <string>
#include <string_view>

namespace XlsxFormulaText {

bool IsLetter(char C); // ASCII
bool IsDigit(char C);

// Characters of a name or a reference: ASCII letters, digits, "_", ".", "$",
// "\", "?" and every byte of a non-ASCII character (Cyrillic names stay whole).
bool IsNameChar(char C);
bool IsNameStart(char C);

// Where the piece that starts at F[P] ends (one past it).
std::size_t QuotedEnd(std::string_view F, std::size_t P);    // "text" or 'sheet', doubled quotes inside
std::size_t BracketedEnd(std::string_view F, std::size_t P); // [..] with nested brackets
std::size_t NameEnd(std::string_view F, std::size_t P);

// The sheet name as a reference writes it before "!": bare when it is a plain
// name ("Лист1"), quoted otherwise ("'Мой лист'", "'It''s'", "'A1'").
std::string SheetReference(std::string_view Name);

// Whether the formula refers to the sheet of that name (case-insensitive):
// "Лист1!A1", "'Мой лист'!A1", a side of "Лист1:Лист3!A1". References into
// other books ("[1]Лист1!A1") are not the sheet.
bool RefersToSheet(std::string_view Formula, std::string_view Sheet);
// The formula with those references made to sheet NewName.
std::string RenameSheet(std::string_view Formula, std::string_view OldName, std::string_view NewName);

} // namespace XlsxFormulaText
