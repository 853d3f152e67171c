// zchost: runs a session script against libzelcor.so (zchost --help).

#include "tools/zchost/ZcHost.h"

#include <iostream>
#include <string>

int main(int argc, char** argv) {
    TZcHostOptions Options;
    std::string Script;
    for (int I = 1; I < argc; ++I) {
        const std::string Arg = argv[I];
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
        } else if (Arg == "--host-folder") {
            Value(Options.HostFolder);
        } else if (Arg == "--interactive") {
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
        if (Script != "-" && Script != "classes")
            TZcHost::CheckScriptFile(Script);
    } catch (const std::exception& E) {
        std::cerr << "zchost: " << E.what() << "\n";
        return 2;
    }
    try {
        TZcHost Host(Options, std::cout);
        if (Script == "classes") {
            Host.ListClasses();
            return 0;
        }
        std::cout << "Сервер приложений: " << Host.Server().DatabasePath() << "\n";
        if (Script == "-")
            return Host.RunScript(std::cin, "<stdin>", ".");
        return Host.RunScriptFile(Script);
    } catch (const std::exception& E) {
        std::cerr << "zchost: " << E.what() << "\n";
        return 1;
    }
}
