// Loads the built libzelcor.so the way the host does: dlopen, then the four entry points.

#include "platform/com/ComInterfaces.h"
#include "platform/com/DllEntryPoints.h"
#include "platform/com/RegistryFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <dlfcn.h>

namespace {

const std::string LibID = "{522DBF70-96D9-4632-B6FF-E3EF2E7EE36B}";
constexpr TGUID FundModuleID = StaticGUID("{7A3E98CD-DA0D-475C-A0AF-EFB7A11D0429}");
constexpr TGUID ClasslessID =
    StaticGUID("{1C271780-A9A1-49D5-ACBB-C41B44613566}"); // ARMDirectorReference

std::string ReadFile(const std::filesystem::path& Path) {
    std::ifstream In(Path, std::ios::binary);
    std::ostringstream Out;
    Out << In.rdbuf();
    return Out.str();
}

class LibraryTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        Handle = ::dlopen(ZELCOR_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(Handle, nullptr) << ::dlerror();
        GetClassObject =
            reinterpret_cast<TDllGetClassObject>(::dlsym(Handle, DllGetClassObjectName));
        CanUnloadNow = reinterpret_cast<TDllCanUnloadNow>(::dlsym(Handle, DllCanUnloadNowName));
        RegisterServer =
            reinterpret_cast<TDllRegisterServer>(::dlsym(Handle, DllRegisterServerName));
        UnregisterServer =
            reinterpret_cast<TDllUnregisterServer>(::dlsym(Handle, DllUnregisterServerName));
    }
    static void TearDownTestSuite() {
        if (Handle != nullptr)
            ::dlclose(Handle);
        Handle = nullptr;
    }

    void SetUp() override {
        ASSERT_TRUE(GetClassObject && CanUnloadNow && RegisterServer && UnregisterServer);
        std::string Template = (std::filesystem::temp_directory_path() / "zc_lib_XXXXXX").string();
        ASSERT_NE(::mkdtemp(Template.data()), nullptr);
        Dir = Template;
        Registry = Dir / "registry.txt";
        ::setenv(RegistryFileVariable, Registry.c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv(RegistryFileVariable);
        std::filesystem::remove_all(Dir);
    }

    static inline void* Handle = nullptr;
    static inline TDllGetClassObject GetClassObject = nullptr;
    static inline TDllCanUnloadNow CanUnloadNow = nullptr;
    static inline TDllRegisterServer RegisterServer = nullptr;
    static inline TDllUnregisterServer UnregisterServer = nullptr;

    std::filesystem::path Dir;
    std::filesystem::path Registry;
};

TEST_F(LibraryTest, ExportsTheEntryPointsAndHidesTheRest) {
    // A few of the static libraries' symbols, mangled: none may leak out.
    const char* Hidden[] = {
        "_Z9ComServerv",                       // ComServer()
        "_ZN13ZelcorClasses7ClassesEv",        // ZelcorClasses::Classes()
        "_ZN13ZelcorClasses13ClassRegistryEv", // ZelcorClasses::ClassRegistry()
        "_Z12GUIDToStringRK5TGUID",            // GUIDToString(const TGUID&)
        "_ZN13TRegistryFile5ParseESt17basic_string_viewIcSt11char_traitsIcEE",
    };
    for (const char* Name : Hidden) {
        SCOPED_TRACE(Name);
        EXPECT_EQ(::dlsym(Handle, Name), nullptr);
    }
}

TEST_F(LibraryTest, RegisterWritesTheTypeLibraryAndUnregisterRestoresTheFile) {
    const std::string Original =
        "ZELCOR REGISTRY 1\n"
        "\n"
        "[HKEY_CLASSES_ROOT\\CLSID\\{0A0B0C0D-1111-2222-3333-444455556666}\\InprocServer32]\n"
        "@=\"/usr/lib/другая.so\"\n"
        "\"ThreadingModel\"=\"Apartment\"\n";
    std::ofstream(Registry, std::ios::binary) << Original;

    ASSERT_EQ(RegisterServer(), S_OK);
    const TRegistryFile File = TRegistryFile::LoadFromFile(Registry.string());
    const std::string Library = std::filesystem::canonical(ZELCOR_LIBRARY_PATH).string();
    const std::string Version = "HKEY_CLASSES_ROOT\\TypeLib\\" + LibID + "\\1.0";
    EXPECT_EQ(File.ReadString(Version, ""), "Zelcor Library");
    EXPECT_EQ(File.ReadString(Version + "\\0\\linux", ""), Library);
    EXPECT_EQ(File.ReadString(Version + "\\HELPDIR", ""),
              std::filesystem::path(Library).parent_path().string());
    // Every served class points at this library, in the single-threaded model.
    for (const std::string& Key : File.KeyNames()) {
        if (!Key.ends_with("\\InprocServer32") || Key.find("{0A0B0C0D-") != std::string::npos)
            continue;
        SCOPED_TRACE(Key);
        EXPECT_EQ(File.ReadString(Key, ""), Library);
        EXPECT_EQ(File.ReadString(Key, "ThreadingModel"), std::nullopt);
    }

    ASSERT_EQ(UnregisterServer(), S_OK);
    EXPECT_EQ(ReadFile(Registry), Original);
}

TEST_F(LibraryTest, RegisteringWithoutARegistryFileFailsQuietly) {
    ::unsetenv(RegistryFileVariable);
    ::testing::internal::CaptureStderr();
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(RegisterServer(), SELFREG_E_CLASS);
    EXPECT_EQ(UnregisterServer(), SELFREG_E_CLASS);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

TEST_F(LibraryTest, MalformedRegistryFileIsRefusedAndKept) {
    const std::string Garbage = "REGEDIT4\n[HKEY_CLASSES_ROOT\\CLSID]\n";
    std::ofstream(Registry, std::ios::binary) << Garbage;
    EXPECT_EQ(RegisterServer(), SELFREG_E_CLASS);
    EXPECT_EQ(UnregisterServer(), SELFREG_E_CLASS);
    EXPECT_EQ(ReadFile(Registry), Garbage);
}

TEST_F(LibraryTest, ClassObjectsOfUnservedClassesAreNotAvailable) {
    struct Case {
        const char* name;
        TGUID clsid;
    };
    const Case cases[] = {
        // The funds area is not built yet, so its module is not served.
        {"fund module", FundModuleID},
        {"classless coclass", ClasslessID},
        {"unknown class", GUID_NULL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        void* Obj = reinterpret_cast<void*>(1);
        EXPECT_EQ(GetClassObject(&c.clsid, &IClassFactory::IID, &Obj), CLASS_E_CLASSNOTAVAILABLE);
        EXPECT_EQ(Obj, nullptr);
    }
}

TEST_F(LibraryTest, NullArgumentsAreRefused) {
    void* Obj = reinterpret_cast<void*>(1);
    EXPECT_EQ(GetClassObject(nullptr, &IClassFactory::IID, &Obj), E_POINTER);
    EXPECT_EQ(Obj, nullptr);
    Obj = reinterpret_cast<void*>(1);
    EXPECT_EQ(GetClassObject(&FundModuleID, nullptr, &Obj), E_POINTER);
    EXPECT_EQ(Obj, nullptr);
    EXPECT_EQ(GetClassObject(&FundModuleID, &IClassFactory::IID, nullptr), E_POINTER);
}

TEST_F(LibraryTest, CanUnloadWithNothingAlive) {
    EXPECT_EQ(CanUnloadNow(), S_OK);
}

} // namespace
