// zchost: runs a session script against libzelcor.so (zchost --help).

#include "tools/zchost/ZcHost.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    TZcHostOptions Options;
    std::string Script;
    for (int I = 1; I < argc; ++I) {
        const std::string Arg = argv[I];
        auto Value = [&](std::string& Into) {
            if (I + 1 >= argc) {
                std::cerr << "zchost: " << Arg << " needs a value\n";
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
        } else if (Arg == "--interactive") {
            Options.Interactive = true;
        } else if (Script.empty() && (Arg == "-" || Arg.front() != '-')) {
            Script = Arg;
        } else {
            std::cerr << "zchost: unknown argument " << Arg << "\n" << TZcHost::Help();
            return 2;
        }
    }
    if (Script.empty()) {
        std::cerr << TZcHost::Help();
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
        std::ifstream In(Script);
        if (!In) {
            std::cerr << "zchost: cannot read " << Script << "\n";
            return 2;
        }
        const std::filesystem::path Base = std::filesystem::path(Script).parent_path();
        return Host.RunScript(In, Script, Base.empty() ? "." : Base.string());
    } catch (const std::exception& E) {
        std::cerr << "zchost: " << E.what() << "\n";
        return 1;
    }
}
