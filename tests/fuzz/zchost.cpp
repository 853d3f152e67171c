// zchost session scripts, in-process against ":memory:": any script text runs
// to its end or stops at the line it cannot run, with an exit code of 0 or 1;
// no line escapes the script runner. Files a script names are read from a
// folder holding copies of examples/ (setxml demo-fund.xml, sheet
// demo-sheet.xml); the registry and settings files live in another.

#include "tools/zchost/ZcHost.h"
#include "tests/fuzz/FuzzSupport.h"

#include <filesystem>
#include <sstream>
#include <string>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

struct Folder {
    fs::path Path;
    Folder() {
        std::string Template = (fs::temp_directory_path() / "zelcor-fuzz-zchost-XXXXXX").string();
        if (mkdtemp(Template.data()) == nullptr)
            fuzz::Fail("no temporary folder");
        Path = Template;
        fs::create_directory(Path / "files");
        for (const fs::directory_entry& E : fs::directory_iterator(ZELCOR_EXAMPLES))
            if (E.is_regular_file())
                fs::copy_file(E.path(), Path / "files" / E.path().filename());
    }
    ~Folder() {
        std::error_code Ignored;
        fs::remove_all(Path, Ignored);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    static Folder Dir;
    TZcHostOptions Options;
    Options.DatabasePath = ":memory:";
    Options.RegistryPath = (Dir.Path / "registry.txt").string();
    Options.SettingsPath = (Dir.Path / "settings.txt").string();
    fs::remove(Options.SettingsPath);

    std::ostringstream Out;
    TZcHost Host(Options, Out);
    std::istringstream Script{std::string(fuzz::AsText(Data, Size))};
    // A line the host cannot run ends the script with 1; nothing escapes.
    const int Code = Host.RunScript(Script, "fuzz.zcs", (Dir.Path / "files").string());
    fuzz::Check(Code == 0 || Code == 1, "an exit code other than 0 or 1");
    return 0;
}
