#pragma once
// The words of a session script's line, as zchost's verbs read them.

#include <string>
#include <utility>
#include <vector>

namespace ZcHostText {

// S without the blanks and line ends around it.
std::string Trimmed(const std::string& S);
// The first word and the rest of the text, both trimmed.
std::pair<std::string, std::string> SplitWord(const std::string& S);
// ASCII letters in lower case (verbs, identifiers); other bytes as they are.
std::string Lower(std::string S);
// NAME=VALUE words separated by blanks; a value with blanks is written in
// double quotes, a quote inside it doubled (CAPTION="Район ""Северный""").
// Raises Exception for anything else, naming the script line when Line is above 0.
std::vector<std::pair<std::string, std::string>> Assignments(const std::string& Text, int Line);

} // namespace ZcHostText
