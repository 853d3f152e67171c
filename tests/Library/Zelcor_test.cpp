// Loads the built libzelcor.so the way the host does: dlopen, then the four entry
// points. The test plays the host: it hands the library its server, user and
// settings, and makes objects through its own kernel.

#include "platform/host/HostServices.h"
#include "Planning/ZelcorClasses.h"
#include "platform/com/ComInterfaces.h"
#include "platform/com/DllEntryPoints.h"
#include "platform/com/RegistryFile.h"
#include "platform/host/Clientobj.h"
#include "platform/host/Clientobject.h"
#include "platform/host/Kernel.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/DateUtils.h"
#include "server/AppServer.h"
#include "support/ScriptedServer.h"
#include "support/ScriptedUser.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <dlfcn.h>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Kept as text because it is compared with registry keys and values; the class identifiers below
// are TGUID because the entry points take them by address.
const std::string LibID = "{522DBF70-96D9-4632-B6FF-E3EF2E7EE36B}";
constexpr TGUID FundModuleID = StaticGUID("{7A3E98CD-DA0D-475C-A0AF-EFB7A11D0429}");
constexpr TGUID FundReferenceID = StaticGUID("{E21620F8-660E-4482-933A-2949DF9A8FE5}");
constexpr TGUID BudgGroupDocumentID = StaticGUID("{40C89DF8-2561-446D-A466-B555CB8031BA}");
constexpr TGUID ClasslessID =
    StaticGUID("{1C271780-A9A1-49D5-ACBB-C41B44613566}"); // ARMDirectorReference

// Read in binary, so that comparisons are byte for byte and a changed line ending would show. A
// file that cannot be opened gives an empty string.
std::string ReadFile(const std::filesystem::path& Path) {
    std::ifstream In(Path, std::ios::binary);
    std::ostringstream Out;
    Out << In.rdbuf();
    return Out.str();
}

// Fixture that opens the library once per suite and gives each test a directory and a registry
// file of its own. The library finds that file through an environment variable, so the variable
// must be set before an entry point is called.
class LibraryTest : public ::testing::Test {
protected:
    // GoogleTest runs this for the derived HostSessionTest as well, so that suite opens the
    // library anew and fills the same static members.
    static void SetUpTestSuite() {
        // RTLD_NOW resolves the undefined functions at once, so an unresolved one fails here with
        // dlerror's text and not at a later call. RTLD_LOCAL keeps the library's symbols from
        // serving libraries loaded afterwards.
        Handle = ::dlopen(ZELCOR_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(Handle, nullptr) << ::dlerror();
        // dlsym gives null for a name that is not exported. The pointers are not checked here;
        // SetUp does it before each test.
        GetClassObject =
            reinterpret_cast<TDllGetClassObject>(::dlsym(Handle, DllGetClassObjectName));
        CanUnloadNow = reinterpret_cast<TDllCanUnloadNow>(::dlsym(Handle, DllCanUnloadNowName));
        RegisterServer =
            reinterpret_cast<TDllRegisterServer>(::dlsym(Handle, DllRegisterServerName));
        UnregisterServer =
            reinterpret_cast<TDllUnregisterServer>(::dlsym(Handle, DllUnregisterServerName));
    }
    static void TearDownTestSuite() {
        // A failed dlopen leaves null here, which dlclose must not be given.
        if (Handle != nullptr)
            ::dlclose(Handle);
        Handle = nullptr;
    }

    void SetUp() override {
        // A failure in SetUpTestSuite does not reach the tests as a null call: each one stops here
        // if the library or one of the four entry points was not found.
        ASSERT_TRUE(GetClassObject && CanUnloadNow && RegisterServer && UnregisterServer);
        std::string Template = (std::filesystem::temp_directory_path() / "zc_lib_XXXXXX").string();
        // mkdtemp writes the final name over the six X's, so it needs the string's own writable
        // buffer.
        ASSERT_NE(::mkdtemp(Template.data()), nullptr);
        Dir = Template;
        // Only the path is fixed here. The file does not exist until a test writes it or the
        // library registers itself.
        Registry = Dir / "registry.txt";
        ::setenv(RegistryFileVariable, Registry.c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv(RegistryFileVariable);
        // Takes the registry file along, and the settings file that a host session puts into the
        // same directory.
        std::filesystem::remove_all(Dir);
    }

    // A new object of the class as the host makes one: the class object, then an
    // instance as IClientObject, not yet initialised.
    static ComPtr<IClientObject> NewObject(const TGUID& ClassID) {
        // One raw pointer serves both calls. Its value is used only after a call has succeeded,
        // and it is handed to a smart pointer before it is written again.
        void* P = nullptr;
        // Failure is thrown and not returned, because this function is called from the kernel's
        // class creators, which have to hand back an object.
        if (Failed(GetClassObject(&ClassID, &IClassFactory::IID, &P)))
            throw Exception("класс не обслуживается: " + GUIDToString(ClassID));
        // The call returned a reference already counted. Attaching takes it over without adding
        // another, so the factory goes when this function ends.
        ComPtr<IClassFactory> Factory = AttachComPtr<IClassFactory>(P);
        if (Failed(Factory->CreateInstance(nullptr, IClientObject::IID, &P)))
            throw Exception("объект не создан: " + GUIDToString(ClassID));
        return AttachComPtr<IClientObject>(P);
    }
    // Gives null on failure, so a test has to check the result before using it.
    static IZelcorHostServices* HostServices() {
        void* P = nullptr;
        if (Failed(GetClassObject(&CLSID_ZelcorHostServices, &IZelcorHostServices::IID, &P)))
            return nullptr;
        // Its references are not counted: it lives as long as the library.
        return static_cast<IZelcorHostServices*>(P);
    }

    // Static because the library is shared by the tests of a suite; inline so that the members can
    // be defined in the class.
    static inline void* Handle = nullptr;
    static inline TDllGetClassObject GetClassObject = nullptr;
    static inline TDllCanUnloadNow CanUnloadNow = nullptr;
    static inline TDllRegisterServer RegisterServer = nullptr;
    static inline TDllUnregisterServer UnregisterServer = nullptr;

    // The test's own temporary directory, removed in TearDown.
    std::filesystem::path Dir;
    std::filesystem::path Registry;
};

// The test program contains these functions too. A lookup through the library's handle searches
// the library and what it depends on, not the program, so a hit would really be a leaked symbol.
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

// Registration adds keys to a file that other programs share. Undoing it has to give back the
// exact bytes: the blank line, the foreign class and its path with Cyrillic letters.
TEST_F(LibraryTest, RegisterWritesTheTypeLibraryAndUnregisterRestoresTheFile) {
    const std::string Original =
        "ZELCOR REGISTRY 1\n"
        "\n"
        "[HKEY_CLASSES_ROOT\\CLSID\\{0A0B0C0D-1111-2222-3333-444455556666}\\InprocServer32]\n"
        "@=\"/usr/lib/другая.so\"\n"
        "\"ThreadingModel\"=\"Apartment\"\n";
    // The temporary stream is closed at the end of this statement, so the contents are on disk
    // before the library reads them.
    std::ofstream(Registry, std::ios::binary) << Original;

    ASSERT_EQ(RegisterServer(), S_OK);
    const TRegistryFile File = TRegistryFile::LoadFromFile(Registry.string());
    // The library registers its resolved path, so the build path is resolved too before the two
    // are compared.
    const std::string Library = std::filesystem::canonical(ZELCOR_LIBRARY_PATH).string();
    const std::string Version = "HKEY_CLASSES_ROOT\\TypeLib\\" + LibID + "\\1.0";
    EXPECT_EQ(File.ReadString(Version, ""), "Zelcor Library");
    EXPECT_EQ(File.ReadString(Version + "\\0\\linux", ""), Library);
    EXPECT_EQ(File.ReadString(Version + "\\HELPDIR", ""),
              std::filesystem::path(Library).parent_path().string());
    // Every served class points at this library, in the single-threaded model.
    for (const std::string& Key : File.KeyNames()) {
        // Passes over the foreign class of the original text; it points to another library and has
        // a threading model.
        if (!Key.ends_with("\\InprocServer32") || Key.find("{0A0B0C0D-") != std::string::npos)
            continue;
        SCOPED_TRACE(Key);
        EXPECT_EQ(File.ReadString(Key, ""), Library);
        // For COM a class without a ThreadingModel value is single-threaded, so the value must be
        // absent and not merely empty.
        EXPECT_EQ(File.ReadString(Key, "ThreadingModel"), std::nullopt);
    }

    ASSERT_EQ(UnregisterServer(), S_OK);
    EXPECT_EQ(ReadFile(Registry), Original);
}

TEST_F(LibraryTest, RegisterListsTheFundClasses) {
    // The text of a registry without keys, written out by the same class that the library's file
    // is read with; unregistering has to come back to exactly this.
    const std::string Empty = TRegistryFile().Text();
    std::ofstream(Registry, std::ios::binary) << Empty;
    ASSERT_EQ(RegisterServer(), S_OK);
    const TRegistryFile File = TRegistryFile::LoadFromFile(Registry.string());
    const std::string Library = std::filesystem::canonical(ZELCOR_LIBRARY_PATH).string();
    struct Case {
        const char* CoClass;
        const char* ClassID;
    };
    const Case cases[] = {
        {"ZCFundModule", "{7A3E98CD-DA0D-475C-A0AF-EFB7A11D0429}"},
        {"ZCFundReference", "{E21620F8-660E-4482-933A-2949DF9A8FE5}"},
    };
    // The links are checked both ways: from the class identifier to the program identifier
    // "Zelcor.ZCFundModule", and from that name back to the identifier.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.CoClass);
        const std::string Key = std::string("HKEY_CLASSES_ROOT\\CLSID\\") + c.ClassID;
        EXPECT_EQ(File.ReadString(Key + "\\InprocServer32", ""), Library);
        EXPECT_EQ(File.ReadString(Key + "\\ProgID", ""), std::string("Zelcor.") + c.CoClass);
        EXPECT_EQ(File.ReadString(Key + "\\TypeLib", ""), LibID);
        EXPECT_EQ(
            File.ReadString(std::string("HKEY_CLASSES_ROOT\\Zelcor.") + c.CoClass + "\\Clsid", ""),
            c.ClassID);
    }
    // The host-services class object is the library's own, never registered.
    for (const std::string& Key : File.KeyNames())
        EXPECT_EQ(Key.find(GUIDToString(CLSID_ZelcorHostServices)), std::string::npos) << Key;
    ASSERT_EQ(UnregisterServer(), S_OK);
    EXPECT_EQ(ReadFile(Registry), Empty);
}

// Without the variable there is no file to write. Both calls report it by their result alone; a
// library must not print into its host's output.
TEST_F(LibraryTest, RegisteringWithoutARegistryFileFailsQuietly) {
    ::unsetenv(RegistryFileVariable);
    ::testing::internal::CaptureStderr();
    ::testing::internal::CaptureStdout();
    // The output is captured around both calls and looked at only afterwards, as fetching it ends
    // the capture.
    EXPECT_EQ(RegisterServer(), SELFREG_E_CLASS);
    EXPECT_EQ(UnregisterServer(), SELFREG_E_CLASS);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

// The first line is not the "ZELCOR REGISTRY 1" that the other tests' files begin with. A file
// that cannot be understood must be left as it is, since writing it anew would lose its contents.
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
        {"classless coclass", ClasslessID},
        {"unknown class", GUID_NULL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A made-up value that is not null, so that the check below shows that the failed call
        // itself cleared the pointer, as COM requires.
        void* Obj = reinterpret_cast<void*>(1);
        EXPECT_EQ(GetClassObject(&c.clsid, &IClassFactory::IID, &Obj), CLASS_E_CLASSNOTAVAILABLE);
        EXPECT_EQ(Obj, nullptr);
    }
}

// Goes through the class table linked into the test and asks the library for each class, so table
// and library are checked against one another.
TEST_F(LibraryTest, ServedClassesYieldObjectsOfTheirKind) {
    using namespace ZelcorClasses;
    std::set<std::string> Served;
    for (const TZelcorClassInfo& Class : Classes()) {
        SCOPED_TRACE(std::string(Class.ClassName));
        void* P = nullptr;
        const HRESULT Result = GetClassObject(&Class.ClassID, &IClassFactory::IID, &P);
        // A class that is not served is passed over here. The loop alone would therefore accept a
        // library that serves nothing; the two fund classes demanded below rule that out.
        if (Result == CLASS_E_CLASSNOTAVAILABLE)
            continue;
        ASSERT_EQ(Result, S_OK);
        Served.insert(std::string(Class.ClassName));
        ComPtr<IClassFactory> Factory = AttachComPtr<IClassFactory>(P);
        // The kind decides which interface an instance is asked for: a plain client object, a
        // reference or a document.
        const TGUID& Default = DefaultInterface(Class.Kind);
        ASSERT_EQ(Factory->CreateInstance(nullptr, Default, &P), S_OK);
        // Released through the interface it was handed out as.
        ComPtr<IUnknown> Obj;
        // The raw pointer has to be attached as the very interface it was requested as, for an
        // object with several interfaces may have a different address for each. Only then is it
        // turned into IUnknown.
        if (Default == IID_IClientObject)
            Obj = AttachComPtr<IClientObject>(P);
        else if (Default == IID_IReference)
            Obj = AttachComPtr<IReference>(P);
        else
            Obj = AttachComPtr<IDocument>(P);
        // Every object is a client object; none offers another kind's interface.
        EXPECT_TRUE(Obj.As<IClientObject>());
        // A reference is asked for IDocument and a document for IReference; a module is asked for
        // both. A refusal must also clear the pointer that was passed in.
        for (const TGUID& Other : {IID_IReference, IID_IDocument}) {
            if (Other == Default)
                continue;
            void* Q = reinterpret_cast<void*>(1);
            EXPECT_EQ(Obj->QueryInterface(Other, &Q), E_NOINTERFACE);
            EXPECT_EQ(Q, nullptr);
        }
    }
    EXPECT_TRUE(Served.contains("TZCFundModule"));
    EXPECT_TRUE(Served.contains("TZCFundReference"));
    for (const TCoClassInfo& CoClass : ClasslessCoClasses()) {
        SCOPED_TRACE(std::string(CoClass.CoClassName));
        void* P = reinterpret_cast<void*>(1);
        EXPECT_EQ(GetClassObject(&CoClass.ClassID, &IClassFactory::IID, &P),
                  CLASS_E_CLASSNOTAVAILABLE);
        EXPECT_EQ(P, nullptr);
    }
    // The instances and factories went with their loop bodies, so nothing may be counted as alive
    // any more.
    EXPECT_EQ(CanUnloadNow(), S_OK);
}

// The services are fetched through the same entry point as a class object but are no factory, so
// asking for IClassFactory is refused.
TEST_F(LibraryTest, HostServicesAreAClassObjectOfTheLibrary) {
    IZelcorHostServices* Services = HostServices();
    ASSERT_NE(Services, nullptr);
    void* P = reinterpret_cast<void*>(1);
    EXPECT_EQ(GetClassObject(&CLSID_ZelcorHostServices, &IClassFactory::IID, &P), E_NOINTERFACE);
    EXPECT_EQ(P, nullptr) << "it makes no objects";
    // A host cannot rely on this pointer to keep the library loaded: with it in hand CanUnloadNow
    // still answers S_OK.
    ComPtr<IZelcorHostServices> Held(Services);
    EXPECT_EQ(CanUnloadNow(), S_OK) << "holding it does not keep the library";
    EXPECT_THAT(Services->FormCaptions(), IsEmpty());
    EXPECT_EQ(Services->ProcessMessages(), S_OK);
}

// The table that crosses the library's border is compared, entry by entry, with the one linked
// into the test.
TEST_F(LibraryTest, HostServicesHandTheClassTableOver) {
    IZelcorHostServices* Services = HostServices();
    ASSERT_NE(Services, nullptr);
    const std::vector<TZelcorClassEntry> Table = Services->ClassTable();
    const auto Classes = ZelcorClasses::Classes();
    const auto Classless = ZelcorClasses::ClasslessCoClasses();
    // Has to be an assertion that stops the test, since the loops below index the table by these
    // sizes.
    ASSERT_EQ(Table.size(), Classes.size() + Classless.size());
    // The classes in factory order, then the coclasses no class implements.
    for (size_t I = 0; I < Classes.size(); ++I) {
        SCOPED_TRACE(std::string(Classes[I].ClassName));
        EXPECT_EQ(Table[I].ClassName, Classes[I].ClassName);
        EXPECT_EQ(Table[I].CoClassName, Classes[I].CoClassName);
        EXPECT_EQ(Table[I].ClassIDText, Classes[I].ClassIDText);
        EXPECT_TRUE(Table[I].ClassID == Classes[I].ClassID);
        EXPECT_EQ(Table[I].KindName, ZelcorClasses::KindName(Classes[I].Kind));
        EXPECT_EQ(Table[I].Subsystem, Classes[I].Subsystem);
    }
    for (size_t I = 0; I < Classless.size(); ++I) {
        // The coclasses without a class follow the classes, so their entries start at
        // Classes.size(). They carry a coclass name, but the class name and the kind stay empty.
        const TZelcorClassEntry& Entry = Table[Classes.size() + I];
        EXPECT_EQ(Entry.CoClassName, Classless[I].CoClassName);
        EXPECT_TRUE(Entry.ClassName.empty());
        EXPECT_TRUE(Entry.KindName.empty());
    }
}

TEST_F(LibraryTest, ASheetThatIsNoSheetIsRefusedWithTheEnginesMessage) {
    IZelcorHostServices* Services = HostServices();
    ASSERT_NE(Services, nullptr);
    std::string Result;
    // On failure the result parameter carries the message for the user instead of a sheet; no
    // exception crosses the library's border.
    EXPECT_EQ(Services->ShowCalcSheet("это не XML", Result), E_FAIL);
    EXPECT_EQ(Result, "Текст не является XML расчетной таблицы");
}

// A host's session: its services handed to the library, the fund module made
// by class identifier and set up by the host's kernel, shown, closed, released.
class HostSessionTest : public LibraryTest {
protected:
    // The base class comes first: the services are fetched through the entry points that it
    // checks. The kernel then learns how to make the three classes by name, each through its class
    // identifier.
    void SetUp() override {
        LibraryTest::SetUp();
        Services = HostServices();
        ASSERT_NE(Services, nullptr);
        Kernel.RegisterClass("ZCFundModule", [] { return NewObject(FundModuleID); });
        Kernel.RegisterClass("ZCFundReference", [] { return NewObject(FundReferenceID); });
        Kernel.RegisterClass("ZCBudgGroupDocument",
                             [] { return NewObject(BudgGroupDocumentID); });
    }
    // The library stays loaded for the next test, so whatever it was lent is taken back here. The
    // kernel lets go of its objects first, while the services they may still use are in place.
    void TearDown() override {
        Kernel.Clear();
        // Null if SetUp stopped before fetching the services; TearDown runs even then.
        if (Services != nullptr) {
            EXPECT_EQ(Services->ProcessMessages(), S_OK);
            // Server and User are members of this fixture and die after TearDown, so the library
            // must not keep pointers to them.
            EXPECT_EQ(Services->SetServerChannel(nullptr), S_OK);
            EXPECT_EQ(Services->SetUserInterface(nullptr), S_OK);
            EXPECT_EQ(Services->SetSettingsFile(""), S_OK);
            EXPECT_EQ(Services->SetSystemContext(0, 0, 0, "", ""), S_OK);
        }
        // Comes last because it removes the directory that holds the settings file.
        LibraryTest::TearDown();
    }
    // The host's own services, lent to the library for the session.
    void InstallHostServices() {
        // The empty deleter makes the shared pointer a mere loan: the server belongs to the
        // fixture, and the library's last release must not delete it.
        ASSERT_EQ(Services->SetServerChannel(
                      std::shared_ptr<IServerChannel>(&Server, [](IServerChannel*) {})),
                  S_OK);
        // Lent in the same way as the server.
        ASSERT_EQ(Services->SetUserInterface(
                      std::shared_ptr<IUserInterface>(&User, [](IUserInterface*) {})),
                  S_OK);
        // Placed in the test's directory, so that settings do not pass from one test to the next.
        ASSERT_EQ(Services->SetSettingsFile((Dir / "settings.txt").string()), S_OK);
    }

    ScriptedServer Server;
    ScriptedUser User;
    // The host's kernel. Objects made by the library are handed this kernel and ask it for their
    // children.
    TKernel Kernel;
    IZelcorHostServices* Services = nullptr;
};

// A whole session in order: register, lend the services, make the module, show it, close it,
// release it, unregister. CanUnloadNow is asked while the module lives and again at the end, where
// its answer has to change.
TEST_F(HostSessionTest, InitialisedFundModuleOpensTheFundList) {
    // Includes a comment line, which must survive registering and unregistering like the keys do.
    const std::string Original = "ZELCOR REGISTRY 1\n"
                                 "; the host's own classes\n"
                                 "[HKEY_CLASSES_ROOT\\ZcHost.Main\\Clsid]\n"
                                 "@=\"{0A0B0C0D-1111-2222-3333-444455556666}\"\n";
    std::ofstream(Registry, std::ios::binary) << Original;
    ASSERT_EQ(RegisterServer(), S_OK);
    EXPECT_TRUE(TRegistryFile::LoadFromFile(Registry.string())
                    .KeyExists("HKEY_CLASSES_ROOT\\CLSID\\" + GUIDToString(FundModuleID)));
    InstallHostServices();
    Server.On()
        .Name("REFERENCE")
        .RefName("ZC_FUND")
        .Action("list")
        .ReplyFixture("References/fund_list.xml");

    ComPtr<IClientObject> Module = Kernel.CreateTopLevelObject("ZCFundModule", "");
    EXPECT_EQ(Module->ClassName(), "ZCFundModule");
    // Compared by address: the module was made inside the library but must work with the host's
    // kernel itself, or its pickers would not come from the host.
    EXPECT_EQ(&Module->Kernel(), static_cast<IKernel*>(&Kernel))
        << "its children come from the host";
    // The form exists as soon as the object has been created; the list is requested only by Show.
    EXPECT_THAT(Services->FormCaptions(), ElementsAre("Фонды"));
    EXPECT_EQ(CanUnloadNow(), S_FALSE);

    Module->Show();
    Server.ExpectRequests({R"(<REFERENCE ref_name="ZC_FUND" action="list"/>)"});
    // The wait cursor is switched on once and off once, and the host's user sees both. A second
    // pair would mean a second wait while the list loads.
    EXPECT_THAT(User.WaitCursorChanges(), ElementsAre(true, false))
        << "the library's user is the host's";
    Module->Close(false);
    EXPECT_NE(ReadFile(Dir / "settings.txt").find("[frmZCFundList]"), std::string::npos)
        << "the form keeps its parameters in the host's settings file";

    // The kernel gives up its reference first, then the test its own. Only then can the two idle
    // steps below carry out the release.
    Kernel.CloseTopLevelObject(Module.Get());
    Module = nullptr;
    // The host's idle step, then the library's.
    Clientobject::ProcessReleased();
    EXPECT_EQ(Services->ProcessMessages(), S_OK);
    EXPECT_THAT(Services->FormCaptions(), IsEmpty()) << "the form went with its object";
    EXPECT_EQ(CanUnloadNow(), S_OK);
    ASSERT_EQ(UnregisterServer(), S_OK);
    EXPECT_EQ(ReadFile(Registry), Original);
}

// The choice runs inside Select, which returns when the window is closed. The answer is therefore
// scripted beforehand, under the name of the form's class.
TEST_F(HostSessionTest, FundPickerRunsModallyWithTheHostsUser) {
    InstallHostServices();
    Server.On()
        .Name("REFERENCE")
        .RefName("ZC_FUND")
        .Action("list")
        .ReplyFixture("References/fund_list.xml");
    ComPtr<IReference> Ref =
        Kernel.CreateChildObject("ZCFundReference", nullptr, "", "MULTISELECT=1");
    ASSERT_TRUE(Ref);
    User.AnswerModal("TfrmZCFundList", [](TCustomForm& Form) {
        EXPECT_EQ(Form.Caption(), "Фонды");
        return int(mrCancel);
    });
    // A cancelled window makes Select return false and leaves the field values null.
    EXPECT_FALSE(Ref->Select());
    // Proves that the window really ran: an answer that was never used would still be pending.
    EXPECT_EQ(User.PendingAnswers(), 0);
    EXPECT_TRUE(VarIsNull(Ref->Get_FieldValues("ID")));
    Ref = nullptr;
    // No idle step is run here; after the last reference is gone the library can be unloaded at
    // once.
    EXPECT_EQ(CanUnloadNow(), S_OK);
}

TEST_F(HostSessionTest, ChildLetGoInsideTheLibraryGoesAtTheHostsIdleStep) {
    // A library form opens its pickers through the host's kernel, as children of its object.
    ComPtr<IClientObject> Module = Kernel.CreateTopLevelObject("ZCFundModule", "");
    ComPtr<IReference> Ref =
        Kernel.CreateChildObject("ZCFundReference", Module.Get(), "fund_ref", "");
    ASSERT_TRUE(Ref);
    // Both sides are taken as IClientObject before the addresses are compared, since the
    // IReference pointer of the same object may differ.
    EXPECT_EQ(Module->Get_Children("fund_ref").Get(), static_cast<IClientObject*>(Ref.Get()));
    EXPECT_EQ(Ref->Owner(), Module.Get());
    Ref = nullptr;
    // The parent holds the child as well, so both the test's reference and the parent's entry have
    // to go before the picker is let go.
    Module->Set_Children("fund_ref", nullptr);
    Kernel.CloseTopLevelObject(Module.Get());
    Module = nullptr;
    // Handles only what waits on the host's side. The library keeps its own list of released
    // objects, so it still answers S_FALSE until ProcessMessages has run.
    Clientobject::ProcessReleased();
    EXPECT_EQ(CanUnloadNow(), S_FALSE) << "the released picker waits inside the library";
    EXPECT_EQ(Services->ProcessMessages(), S_OK);
    EXPECT_EQ(CanUnloadNow(), S_OK);
}

// Host and library each have their own copy of the service settings. InstallHostServices is not
// called here, so Show fails inside the library, although the host has a server.
TEST_F(HostSessionTest, ServicesOfTheHostAreNotTheLibrarysUntilHandedOver) {
    // The host's scripted server is installed in the host only.
    ComPtr<IClientObject> Module = Kernel.CreateTopLevelObject("ZCFundModule", "");
    try {
        Module->Show();
        ADD_FAILURE() << "the list was read without a server";
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message(), "Нет соединения с сервером приложений");
    }
    // The request did not slip through to the host's server by another way.
    EXPECT_EQ(Server.RequestCount(), 0u);
    Kernel.CloseTopLevelObject(Module.Get());
    Module = nullptr;
    Clientobject::ProcessReleased();
    EXPECT_EQ(CanUnloadNow(), S_OK);
}

// The working context reaches the library's own system module: a new
// document takes the budget it was handed, not the host's.
TEST_F(HostSessionTest, SystemContextIsTheLibrarysOwn) {
    InstallHostServices();
    // The identifier handed over and the attribute expected in the new document's XML.
    struct Case {
        const char* name;
        int64_t BudgetID;
        const char* Expected;
    };
    // The second identifier does not fit into 32 bits, so cutting it short on the way would show.
    // Zero is written as "0" and not left empty.
    const Case cases[] = {
        {"region", 1, "BUDGET_ID=\"1\""},
        {"another budget", 1234567890123, "BUDGET_ID=\"1234567890123\""},
        {"none", 0, "BUDGET_ID=\"0\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 45658.0 is 1 January 2025 as a count of days. The two lists are uneven on purpose of the
        // call's result: a quoted item with its own "=" and ";", an entry without a name, an empty
        // item and one with spaces, and the call must still succeed.
        ASSERT_EQ(Services->SetSystemContext(c.BudgetID, 2025, 45658.0,
                                             "zelcor.armchecks=1,\"planning.years_delta=DELTA_PREV=3;DELTA_NEXT=3\",=пусто",
                                             "Zelcor.PurposefulGrant.CodesControl,,Право с пробелом"),
                  S_OK);
        ComPtr<IDocument> Doc = Kernel.CreateObject("ZCBudgGroupDocument", nullptr, "", "");
        ASSERT_TRUE(Doc);
        // The XML names no budget, so the one found in XMLData can only come from the context.
        Doc->SetXMLData(R"(<ZC_BUDGGROUP ID="" VERSION="" CODE="07" CAPTION="Юг"/>)");
        EXPECT_NE(Doc->XMLData().find(c.Expected), std::string::npos) << Doc->XMLData();
        // The document is released on both sides before the next case changes the context, so each
        // case starts with a new one.
        Doc = nullptr;
        Clientobject::ProcessReleased();
        EXPECT_EQ(Services->ProcessMessages(), S_OK);
    }
}

// A changed parameter reaches the library by name; a nameless one is refused.
TEST_F(HostSessionTest, ASystemParameterIsChangedByName) {
    EXPECT_EQ(Services->SetSysParam("zelcor.armchecks", "1"), S_OK);
    // An empty value is accepted; it is only the name that may not be empty.
    EXPECT_EQ(Services->SetSysParam("zelcor.armchecks", ""), S_OK);
    EXPECT_EQ(Services->SetSysParam("", "1"), E_INVALIDARG);
}

// A form command names what it could not find; the form stays as it was.
TEST_F(HostSessionTest, FormCommandsDriveTheFormAndNameWhatIsMissing) {
    InstallHostServices();
    ComPtr<IDocument> Doc = Kernel.CreateObject("ZCBudgGroupDocument", nullptr, "", "");
    ASSERT_TRUE(Doc);
    Doc->SetXMLData(R"(<ZC_BUDGGROUP ID="" VERSION="" CODE="07" CAPTION="Юг"/>)");
    // The document's form was made last, so its caption is the last in the list. It serves both to
    // address the form and to build the expected messages.
    const std::string Caption = Services->FormCaptions().back();
    struct Case {
        const char* name;
        std::string Form;
        const char* Command;
        std::string Argument;
        HRESULT Code;
        std::string Result; // a part of it
    };
    // The order matters: the first two cases set the edits, and "state" then reports an empty code
    // and the new caption. That case also shows that a form's class name is found whatever its
    // letter case. The failing cases follow.
    const Case cases[] = {
        {"by class name, Cyrillic text", "ZCBudgGroupDocument", "set", "edt_Caption=Север и «Юг»", S_OK, ""},
        {"by caption, empty text", Caption, "set", "edt_Code=", S_OK, ""},
        {"state", "zcbudggroupdocument", "state", "", S_OK,
         Caption + "\nedt_Code=\nedt_Caption=Север и «Юг»\n"},
        {"unknown form", "Нет такого окна", "state", "", E_FAIL, "Окно \"Нет такого окна\" не найдено"},
        {"unknown control", Caption, "set", "edtNothing=1", E_FAIL,
         "окно \"" + Caption + "\": нет элемента edtNothing"},
        {"not NAME=VALUE", Caption, "set", "edt_Code", E_FAIL, "ожидалось ИМЯ=ЗНАЧЕНИЕ: edt_Code"},
        {"control without a value", Caption, "set", "lblCaption=x", E_FAIL,
         "элемент lblCaption (TTzFieldLabel): значение не задаётся"},
        {"check on an edit", Caption, "check", "edt_Code=1", E_FAIL,
         "окно \"" + Caption + "\", элемент edt_Code (TTzDBEdit): не флажок"},
        {"unknown action", Caption, "action", "NoAction", E_FAIL, "нет действия NoAction"},
        {"unknown command", Caption, "press", "", E_FAIL, "неизвестная команда press"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts with an old text, so that a success without output shows that the call empties
        // the result.
        std::string Result = "прежнее";
        EXPECT_EQ(Services->FormCommand(c.Form, c.Command, c.Argument, Result), c.Code);
        // Every string contains the empty one, so a search would pass whatever was returned; an
        // empty expectation is compared for equality instead.
        if (c.Result.empty())
            EXPECT_EQ(Result, "");
        else
            EXPECT_NE(Result.find(c.Result), std::string::npos) << Result;
    }
    // Checked after the failing commands too, so none of them has undone the caption set at the
    // start.
    EXPECT_NE(Doc->XMLData().find("CAPTION=\"Север и «Юг»\""), std::string::npos)
        << "the edit wrote its field: " << Doc->XMLData();
    Doc = nullptr;
    Clientobject::ProcessReleased();
}

// A user who closes every window the library opens by itself and declines
// every question: each class is shown as a host would show it, with nobody
// going further.
class TDecliningUser final : public IUserInterface {
public:
    // Answers IDCANCEL even to a question that offers only yes and no, so code that asks must
    // treat anything but its expected answer as a refusal.
    int MessageBox(const std::string& Text, const std::string&, int) override {
        Shown.push_back(Text);
        return IDCANCEL;
    }
    void ShowMessage(const std::string& Text) override { Shown.push_back(Text); }
    // Returns at once without running the window, so the test cannot hang on a dialog that a class
    // opens by itself.
    int RunModal(TCustomForm& Form) override {
        Shown.push_back("[окно] " + Form.Caption());
        return mrCancel;
    }
    // Kept apart from the ordinary messages: a message or a question is acceptable while a class
    // is shown, an exception is not.
    void ShowException(const Exception& E) override { Errors.push_back(E.Message()); }
    void SetWaitCursor(bool) override {}

    std::vector<std::string> Shown;
    std::vector<std::string> Errors;
};

// Every class of the table as the host meets it: its class object by
// identifier, an instance set up by the host's kernel (a module as a
// top-level object, a reference as a picker, a document as a new one),
// shown, closed and let go; at the end nothing of the library is alive.
TEST_F(HostSessionTest, EveryClassIsMadeByIdentifierInitialisedShownAndReleased) {
    // The application server runs inside the test with its database in memory and is filled from
    // the example data, so the classes get real replies and not scripted ones.
    const auto Embedded = std::make_shared<TAppServer>(":memory:");
    Embedded->LoadSeed(std::string(ZELCOR_EXAMPLES) + "/seed");
    const auto Declining = std::make_shared<TDecliningUser>();
    // Real shared ownership this time: the library may hold the server and the user until TearDown
    // takes them back, after the test's own pointers are gone.
    ASSERT_EQ(Services->SetServerChannel(Embedded), S_OK);
    ASSERT_EQ(Services->SetUserInterface(Declining), S_OK);
    ASSERT_EQ(Services->SetSystemContext(1, 2025, double(EncodeDate(2025, 1, 1)), "", ""), S_OK);
    // The host's definitions of the classes it opens with parameters of their
    // own: the method dialogs the server's methods name, the schedule's model.
    for (const XmlElement& Method : Embedded->ListRecords("PL_CALCMETHOD"))
        Kernel.SetClassParams(Method.GetAttribute("CLIENTOBJECT_NAME"), Method.GetAttribute("CLIENTOBJECT_PARAMS"));
    Kernel.SetClassParams("ZCMeasureDocSheludeDocument", "MODEL=2");
    using namespace ZelcorClasses;
    // The number is fixed here, so a class added to the table or dropped from it has to be entered
    // in this test as well.
    ASSERT_EQ(Classes().size(), 61u);
    for (const TZelcorClassInfo& Class : Classes()) {
        const std::string CoClass(Class.CoClassName);
        SCOPED_TRACE(CoClass);
        // Copied so that the creator below holds the identifier itself and not a reference into
        // the loop.
        const TGUID ID = Class.ClassID;
        Kernel.RegisterClass(CoClass, [ID] { return NewObject(ID); });
        ComPtr<IClientObject> Obj;
        // An exception is charged to the class at hand, and the clean-up below still runs, so the
        // remaining classes are tried too.
        try {
            // A module is made as a top-level object, both kinds of reference as children without
            // an owner, and a document with the parameter for a new record.
            switch (Class.Kind) {
            case ckModule:
                Obj = Kernel.CreateTopLevelObject(CoClass, "");
                break;
            case ckListReference:
            case ckDialogReference:
                Obj = Kernel.CreateChildObject(CoClass, nullptr, "", "").As<IClientObject>();
                break;
            case ckDocument:
                Obj = Kernel.CreateObject(CoClass, nullptr, "", "DocAction=Insert").As<IClientObject>();
                break;
            }
            ASSERT_TRUE(Obj);
            EXPECT_EQ(Obj->ClassName(), CoClass);
            Obj->Show();
            Obj->Close(false);
        } catch (const Exception& E) {
            ADD_FAILURE() << E.Message();
        }
        // Only modules were made as top-level objects. Obj is empty if the creation threw, and
        // then there is nothing to close.
        if (Class.Kind == ckModule && Obj)
            Kernel.CloseTopLevelObject(Obj.Get());
        // The order counts: the test's reference goes first, then what the kernel holds, then the
        // releases waiting in the host, and last those waiting in the library.
        Obj = nullptr;
        Kernel.Clear();
        Clientobject::ProcessReleased();
        EXPECT_EQ(Services->ProcessMessages(), S_OK);
        EXPECT_THAT(Services->FormCaptions(), IsEmpty());
        // Asked after each class and not only at the end, so an object left alive is reported
        // under the class that left it.
        EXPECT_EQ(CanUnloadNow(), S_OK);
        EXPECT_THAT(Declining->Errors, IsEmpty());
        // Otherwise the errors of one class would be reported again for those after it.
        Declining->Errors.clear();
    }
    EXPECT_EQ(CanUnloadNow(), S_OK);
}

// The class identifier, the interface identifier and the result pointer are each null in turn. In
// the first two cases the result must still be cleared; in the third there is nowhere to write it.
TEST_F(LibraryTest, NullArgumentsAreRefused) {
    void* Obj = reinterpret_cast<void*>(1);
    EXPECT_EQ(GetClassObject(nullptr, &IClassFactory::IID, &Obj), E_POINTER);
    EXPECT_EQ(Obj, nullptr);
    Obj = reinterpret_cast<void*>(1);
    EXPECT_EQ(GetClassObject(&FundModuleID, nullptr, &Obj), E_POINTER);
    EXPECT_EQ(Obj, nullptr);
    EXPECT_EQ(GetClassObject(&FundModuleID, &IClassFactory::IID, nullptr), E_POINTER);
}

// With no class object asked for and no instance made, a host may unload the library straight
// away.
TEST_F(LibraryTest, CanUnloadWithNothingAlive) {
    EXPECT_EQ(CanUnloadNow(), S_OK);
}

} // namespace
