// The settings file reader: a file that reads gives sections that, written
// back by a change, read again as the same sections; a file that does not
// read is set aside (renamed ".bad") and the store starts empty. The file
// lives in a folder of its own under the system's temporary one.

#include "platform/rtl/Classes.h"
#include "platform/rtl/StrUtils.h"
#include "platform/sys/UserSettings.h"
#include "tests/fuzz/FuzzSupport.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

struct Folder {
    fs::path Path;
    Folder() {
        std::string Template = (fs::temp_directory_path() / "zelcor-fuzz-settings-XXXXXX").string();
        if (mkdtemp(Template.data()) == nullptr)
            fuzz::Fail("no temporary folder");
        Path = Template;
    }
    ~Folder() {
        std::error_code Ignored;
        fs::remove_all(Path, Ignored);
    }
};

using TSections = std::vector<std::pair<std::string, std::vector<std::string>>>;

TSections Sections(const TUserSettings& Store) {
    TSections Result;
    for (const std::string& Key : Store.Keys()) {
        TStringList Entries;
        fuzz::Check(Store.ReadSection(Key, Entries), "a listed key without its section");
        std::vector<std::string> Lines;
        for (int I = 0; I < Entries.Count(); ++I)
            Lines.push_back(Entries[I]);
        Result.emplace_back(Key, std::move(Lines));
    }
    return Result;
}

std::string Show(const TSections& S) {
    std::string Text;
    for (const auto& [Key, Entries] : S) {
        Text += "[" + Key + "]\n";
        for (const std::string& E : Entries)
            Text += "  <" + E + ">\n";
    }
    return Text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    static Folder Dir;
    for (const fs::directory_entry& E : fs::directory_iterator(Dir.Path))
        fs::remove_all(E.path());
    const std::string File = (Dir.Path / "settings.txt").string();
    std::ofstream(File, std::ios::binary).write(reinterpret_cast<const char*>(Data), std::streamsize(Size));

    TUserSettings Store;
    Store.SetSettingsFile(File);
    const TSections Read = Sections(Store);
    if (!fs::exists(File)) {
        // Set aside: nothing was read from it.
        fuzz::Check(Read.empty(), "sections read from a file that was set aside");
        fuzz::Check(fs::exists(File + ".bad"), "a file set aside under another name");
        return 0;
    }

    // A change writes every section back; a store reading the file sees them
    // all, as they were read.
    const std::string Probe = "Fuzz\\Probe";
    Store.WriteString(Probe, "Name", "Value");
    Store.EraseSection(Probe);
    TSections Expected = Read;
    std::erase_if(Expected, [&](const auto& S) { return SameText(S.first, Probe); });
    TUserSettings Again;
    Again.SetSettingsFile(File);
    const TSections Reread = Sections(Again);
    if (Reread != Expected)
        fuzz::Fail("the sections written back read as others", Show(Expected), Show(Reread));
    return 0;
}
