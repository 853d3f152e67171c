// The registry file reader: a text is refused with ERegistryException or
// read; a text that reads is written back byte for byte; a key written and
// then deleted gives back the text as it was; a key rewritten with its own
// default value leaves every key's default value as it was.

#include "platform/com/RegistryFile.h"
#include "tests/fuzz/FuzzSupport.h"

#include <optional>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    const std::string_view Text = fuzz::AsText(Data, Size);
    TRegistryFile File;
    try {
        File = TRegistryFile::Parse(Text);
    } catch (const ERegistryException&) {
        return 0;
    }
    if (!Text.empty())
        fuzz::CheckEqual(Text, File.Text(), "a registry text read and written");
    const std::string Written = File.Text();
    const TRegistryFile Again = TRegistryFile::Parse(Written);
    fuzz::CheckEqual(Written, Again.Text(), "the written registry read and written");

    // A new key written and deleted again.
    TRegistryFile Changed = Again;
    const std::string NewKey = "HKEY_CLASSES_ROOT\\CLSID\\{00000000-0000-0000-0000-00000000FFFF}";
    if (!Changed.KeyExists(NewKey)) {
        Changed.WriteKey({NewKey, {{"", "/opt/zelcor/lib/libzelcor.so"}, {"ThreadingModel", "Apartment"}}});
        const TRegistryFile Reread = TRegistryFile::Parse(Changed.Text());
        fuzz::Check(Reread.ReadString(NewKey, "threadingmodel") == std::optional<std::string>("Apartment"),
                    "a written value read back");
        fuzz::Check(Changed.DeleteKey(NewKey), "a written key not found");
        fuzz::CheckEqual(Written, Changed.Text(), "a key written and deleted");
    }

    // Each key rewritten with its default value alone: every key reads as before.
    for (const std::string& Key : Again.KeyNames()) {
        TRegistryKey Values{Key, {}};
        if (const std::optional<std::string> Default = Again.ReadString(Key, ""))
            Values.Values.push_back({"", *Default});
        TRegistryFile Rewritten = Again;
        try {
            Rewritten.WriteKey(Values);
        } catch (const ERegistryException& E) {
            // Only a value that the line of a file cannot hold.
            fuzz::Check(!Values.Values.empty() && Values.Values[0].Data.find_first_of("\r\n") != std::string::npos,
                        "a key read from the file cannot be written: " + E.Message());
            continue;
        }
        const TRegistryFile Reread = TRegistryFile::Parse(Rewritten.Text());
        fuzz::Check(Reread.KeyNames() == Again.KeyNames(), "rewriting a key changed the key names");
        for (const std::string& Other : Again.KeyNames())
            fuzz::Check(Reread.ReadString(Other, "") == Again.ReadString(Other, ""),
                        "rewriting a key changed a default value");
    }
    return 0;
}
