#pragma once
// The system's own report templates, made in code: "ARMFFPReport" (the
// grant register) and "ARMDocsReestr" (the register of indicator values).
// The build writes them into the "Reports" folder beside the library
// (tools/reporttemplates); tests write them where they look for them.
// Their markers are those of Tzexcelrep.h.

#include "platform/excel/XlsxPackage.h"

#include <string>
#include <vector>

namespace ReportTemplates {

// The names of the template files ("ARMFFPReport.xlsx", ...).
std::vector<std::string> Names();
// The template of that file name (either ".xlt" or ".xlsx"); Exception for another.
XlsxPackage Make(const std::string& Name);
// Writes every template into Folder (made when missing).
void WriteAll(const std::string& Folder);

} // namespace ReportTemplates
