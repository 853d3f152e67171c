#pragma once
// A scratch folder holding the report templates and the written reports of
// one test, and the reading back of a written .xlsx.

#include "platform/excel/XlsxAddress.h"
#include "platform/excel/XlsxReader.h"
#include "platform/reports/ReportTemplates.h"
#include "platform/reports/Tzexcelrep.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

// Writes the templates into <Folder>/Reports and sends reports to
// <Folder>/Out for as long as it lives; the folder carries the process id.
class TReportsFolder {
public:
    explicit TReportsFolder(const std::string& Name)
        : Folder(std::filesystem::temp_directory_path() /
                 (Name + "-" + std::to_string(::getpid()))) {
        std::filesystem::remove_all(Folder);
        ReportTemplates::WriteAll((Folder / "Reports").string());
        Tzexcelrep::SetReportsFolder((Folder / "Reports").string());
        Tzexcelrep::SetOutputFolder((Folder / "Out").string());
    }
    ~TReportsFolder() {
        Tzexcelrep::SetReportsFolder("");
        Tzexcelrep::SetOutputFolder("");
        std::filesystem::remove_all(Folder);
    }
    TReportsFolder(const TReportsFolder&) = delete;
    TReportsFolder& operator=(const TReportsFolder&) = delete;

    const std::filesystem::path Folder;

    static XlsxPackage ReadBack(const std::string& Path) {
        std::ifstream In(Path, std::ios::binary);
        std::ostringstream Bytes;
        Bytes << In.rdbuf();
        return XlsxReader::Load(Bytes.str());
    }
    // The text of a string cell; empty for any other.
    static std::string Text(const XlsxSheet& S, const char* Cell) {
        const XlsxCell* C = S.FindCell(*XlsxAddress::ParseCell(Cell));
        return C != nullptr && C->Type == XlsxValueType::String ? C->Text : std::string();
    }
    // The value of a number cell; -1 for any other.
    static double Number(const XlsxSheet& S, const char* Cell) {
        const XlsxCell* C = S.FindCell(*XlsxAddress::ParseCell(Cell));
        return C != nullptr && C->Type == XlsxValueType::Number ? C->Number : -1;
    }
};
