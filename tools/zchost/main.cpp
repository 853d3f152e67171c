// zchost: runs a session script against libzelcor.so (zchost --help).

#include "tools/zchost/ZcHost.h"

#include <cstdlib>
#include <iostream>
#include <string>

// Exit codes: 2 for bad arguments or a script file that fails its check, 1 for an exception once
// the host is being built or run, otherwise the script's own code. Help and the class list return
// 0.
int main(int argc, char** argv) {
    TZcHostOptions Options;
    std::string Script;
    std::string Summary; // printed with the server's figures once the script ran through
    for (int I = 1; I < argc; ++I) {
        const std::string Arg = argv[I];
        // Takes the next argument as the value and moves the loop's own index, so the value is not
        // read again as an option. It is taken even if it starts with a dash.
        auto Value = [&](std::string& Into) {
            if (I + 1 >= argc) {
                std::cerr << "zchost: для " << Arg << " не указано значение\n";
                std::exit(2);
            }
            Into = argv[++I];
        };
        if (Arg == "--help" || Arg == "-h") {
            std::cout << TZcHost::Help();
            return 0;
        } else if (Arg == "--library") {
            Value(Options.LibraryPath);
        } else if (Arg == "--db") {
            Value(Options.DatabasePath);
        } else if (Arg == "--db-uri") {
            // Only sets a flag and consumes no value; the database itself still comes from --db,
            // in either order.
            Options.DatabaseIsUri = true;
        } else if (Arg == "--registry") {
            Value(Options.RegistryPath);
        } else if (Arg == "--settings") {
            Value(Options.SettingsPath);
        } else if (Arg == "--seed") {
            Value(Options.SeedPath);
        } else if (Arg == "--reports") {
            Value(Options.ReportsFolder);
        } else if (Arg == "--report-output") {
            Value(Options.ReportOutput);
        } else if (Arg == "--seed-budgets") {
            std::string Count;
            Value(Count);
            char* End = nullptr;
            const long N = std::strtol(Count.c_str(), &End, 10);
            // The End check refuses trailing characters such as "10x". A number too large for long
            // is clamped by strtol and fails the range check, which also makes the cast to int32_t
            // lossless.
            if (Count.empty() || *End != 0 || N < 1 || N > 100000) {
                std::cerr << "zchost: --seed-budgets ждёт число бюджетов от 1 до 100000: " << Count << "\n";
                return 2;
            }
            Options.SeedBudgets = int32_t(N);
        } else if (Arg == "--host-folder") {
            Value(Options.HostFolder);
        } else if (Arg == "--summary") {
            Value(Summary);
        } else if (Arg == "--interactive") {
            // The first argument without a leading dash is the script, and a lone "-" also counts.
            // A second one falls through to the unknown-argument error.
            Options.Interactive = true;
        } else if (Script.empty() && (Arg == "-" || Arg.front() != '-')) {
            Script = Arg;
        } else {
            std::cerr << "zchost: неизвестный аргумент " << Arg << "\n" << TZcHost::Help();
            return 2;
        }
    }
    if (Script.empty()) {
        std::cerr << TZcHost::Help();
        return 2;
    }
    try {
        // "-" (standard input) and "classes" are not files, so there is nothing to check. Checking
        // before the host is built reports a bad script without starting anything.
        if (Script != "-" && Script != "classes")
            TZcHost::CheckScriptFile(Script);
    } catch (const std::exception& E) {
        std::cerr << "zchost: " << E.what() << "\n";
        return 2;
    }
    try {
        TZcHost Host(Options, std::cout);
        // Listing the classes returns before the summary, so --summary has no effect here.
        if (Script == "classes") {
            Host.ListClasses();
            return 0;
        }
        std::cout << "Сервер приложений: " << Host.Server().DatabasePath() << "\n";
        const int Code = Script == "-" ? Host.RunScript(std::cin, "<stdin>", ".")
                                       : Host.RunScriptFile(Script);
        // A failed script prints no summary. An exception from Summary lands in the catch below,
        // so a bad template ends with 1 even though the script succeeded.
        if (Code == 0 && !Summary.empty())
            std::cout << "итог: " << Host.Summary(Summary) << "\n";
        return Code;
    } catch (const std::exception& E) {
        std::cerr << "zchost: " << E.what() << "\n";
        return 1;
    }
}
