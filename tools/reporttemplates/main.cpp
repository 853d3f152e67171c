// Writes the system's report templates into a folder: the build runs it to
// put them into the "Reports" folder beside the library.

#include "platform/reports/ReportTemplates.h"
#include "platform/rtl/Exceptions.h"

#include <iostream>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: report_templates FOLDER\n";
        return 2;
    }
    try {
        ReportTemplates::WriteAll(argv[1]);
    } catch (const std::exception& E) {
        std::cerr << E.what() << "\n";
        return 1;
    }
    return 0;
}
