/*
 * Exercises an in-process COM server end to end: looking up class objects, creating objects
 * through them, counting objects and locks, and writing or removing registry entries. The fixture
 * gives each test its own TComServer whose registry file lies in a new temporary directory, so
 * nothing touches a shared file. Factories are added to that server first, then reached either
 * through GetClassObject, as a COM client would do it, or directly for their registry keys. TFake
 * is the object the default factories make, and its lifetime drives the server's object count.
 * Registry tests compare whole file texts, because registering and unregistering must leave
 * foreign entries untouched to the byte.
 */
#include "platform/com/ComServer.h"

#include "platform/com/ComObject.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

namespace {

// Virtual inheritance lets a class that combines several interfaces share a single IUnknown base,
// so converting it to IUnknown* stays unambiguous.
struct IFake : virtual IUnknown {
    static constexpr TGUID IID = StaticGUID("{5B0C2E71-84D3-4F0A-9E26-7C1D3B4A5F60}");
    virtual int Value() = 0;
};

class TFake : public TComObject, public IFake {
public:
    explicit TFake(TComServer& Server) : TComObject(Server) {}
    int Value() override { return 42; }

protected:
    // Tries this class's own interface first and falls back to the base. A null from
    // OfferInterfaces means the identifier is not IFake's, which is how asking a TFake for
    // IClassFactory ends in E_NOINTERFACE.
    void* GetInterface(const TGUID& Iid) override {
        if (void* P = OfferInterfaces<IFake>(this, Iid))
            return P;
        return TComObject::GetInterface(Iid);
    }
};

constexpr TGUID FakeClassID = StaticGUID("{A1B2C3D4-E5F6-4711-8899-AABBCCDDEEFF}");
constexpr TGUID OtherClassID = StaticGUID("{0F1E2D3C-4B5A-4697-8877-665544332211}");

// Reads in binary mode so that line ends compare exactly. A file that cannot be opened gives an
// empty string, not an error.
std::string ReadFile(const std::filesystem::path& Path) {
    std::ifstream In(Path, std::ios::binary);
    std::ostringstream Out;
    Out << In.rdbuf();
    return Out.str();
}

void WriteFile(const std::filesystem::path& Path, const std::string& Text) {
    // The unnamed stream is destroyed at the end of the statement, so the text is flushed and the
    // file closed before the caller goes on.
    std::ofstream(Path, std::ios::binary) << Text;
}

class ComServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string Template = (std::filesystem::temp_directory_path() / "zc_com_XXXXXX").string();
        // mkdtemp replaces the X characters in place, which is why it gets the string's writable
        // buffer; Template then holds the real directory name.
        ASSERT_NE(::mkdtemp(Template.data()), nullptr);
        Dir = Template;
        // A name set here takes precedence over the environment variable, so the tests do not
        // depend on the caller's environment.
        Server.SetRegistryFileName((Dir / "registry.txt").string());
    }
    void TearDown() override { std::filesystem::remove_all(Dir); }

    // Adds a factory to the fixture's server and returns a reference to it; the server owns it.
    // With no creator given, the factory makes TFake objects bound to the same server, so they
    // show up in Server.ObjectCount(). An empty creator is replaced here, so a factory that really
    // has none must be built by hand.
    TComObjectFactory& AddFake(const TGUID& ClassID = FakeClassID, std::string Name = "Fake",
                               TComObjectCreator Creator = {}) {
        if (!Creator)
            Creator = [this] { return ComPtr<IUnknown>(MakeComObject<TFake>(Server)); };
        return Server.AddFactory(std::make_unique<TComObjectFactory>(Server, std::move(Creator),
                                                                     ClassID, std::move(Name)));
    }

    // Fetches the factory the way a client does. The raw pointer already carries a reference, and
    // AttachComPtr takes that one over instead of adding another. The check is an EXPECT because
    // the fatal ASSERT macros need a function returning void.
    ComPtr<IClassFactory> ClassObject(const TGUID& ClassID) {
        void* P = nullptr;
        EXPECT_EQ(Server.GetClassObject(ClassID, IClassFactory::IID, &P), S_OK);
        return AttachComPtr<IClassFactory>(P);
    }

    // Asks the server for the name instead of rebuilding it, so the tests look at the very path
    // the server uses.
    std::filesystem::path RegistryPath() const { return Server.RegistryFileName(); }

    std::filesystem::path Dir;
    TComServer Server;
};

TEST_F(ComServerTest, FactoryCreatesTheRegisteredClass) {
    AddFake();
    ComPtr<IClassFactory> Factory = ClassObject(FakeClassID);
    ASSERT_TRUE(Factory);

    void* P = nullptr;
    ASSERT_EQ(Factory->CreateInstance(nullptr, IFake::IID, &P), S_OK);
    // The new object's single reference moves into Fake. If attaching added a second one, Reset
    // below would leave the object alive and the count at 1.
    ComPtr<IFake> Fake = AttachComPtr<IFake>(P);
    EXPECT_EQ(Fake->Value(), 42);
    EXPECT_EQ(Server.ObjectCount(), 1);
    Fake.Reset();
    EXPECT_EQ(Server.ObjectCount(), 0);
}

// The factory is the border where C++ exceptions become result codes: bad_alloc turns into
// E_OUTOFMEMORY, an EOleSysError keeps its own code, and another exception such as runtime_error
// turns into E_UNEXPECTED. A creator that returns nothing is treated like an unknown failure.
TEST_F(ComServerTest, CreateInstanceFailures) {
    AddFake();
    AddFake(OtherClassID, "Throwing",
            []() -> ComPtr<IUnknown> { throw std::runtime_error("boom"); });
    const TGUID NoMemoryID = StaticGUID("{22222222-3333-4444-5555-666666666666}");
    AddFake(NoMemoryID, "NoMemory", []() -> ComPtr<IUnknown> { throw std::bad_alloc(); });
    const TGUID NullID = StaticGUID("{33333333-4444-5555-6666-777777777777}");
    AddFake(NullID, "Null", [] { return ComPtr<IUnknown>(); });
    const TGUID OleID = StaticGUID("{44444444-5555-6666-7777-888888888888}");
    AddFake(OleID, "Ole", []() -> ComPtr<IUnknown> { throw EOleSysError("no", E_INVALIDARG); });
    const TGUID NoCreatorID = StaticGUID("{55555555-6666-7777-8888-999999999999}");
    // Built directly, since AddFake would swap the empty creator for the one that makes TFake.
    TComObjectFactory& NoCreator = Server.AddFactory(
        std::make_unique<TComObjectFactory>(Server, TComObjectCreator(), NoCreatorID, "NoCreator"));

    TFake* Outer = nullptr;
    // This object lives through the whole test, so the count that the loop expects after each
    // refusal is 1, not 0.
    ComPtr<TFake> OuterObj = MakeComObject<TFake>(Server);
    Outer = OuterObj.Get();
    struct Case {
        const char* name;
        TGUID clsid;
        IUnknown* outer;
        TGUID iid;
        HRESULT expected;
    };
    const Case cases[] = {
        {"aggregation refused", FakeClassID, Outer, IFake::IID, CLASS_E_NOAGGREGATION},
        {"interface not offered", FakeClassID, nullptr, IClassFactory::IID, E_NOINTERFACE},
        {"creator throws", OtherClassID, nullptr, IFake::IID, E_UNEXPECTED},
        {"out of memory", NoMemoryID, nullptr, IFake::IID, E_OUTOFMEMORY},
        {"creator makes nothing", NullID, nullptr, IFake::IID, E_UNEXPECTED},
        {"creator's own code", OleID, nullptr, IFake::IID, E_INVALIDARG},
        {"no creator", NoCreatorID, nullptr, IFake::IID, E_UNEXPECTED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ComPtr<IClassFactory> Factory = ClassObject(c.clsid);
        // Starts as a non-null dummy, so the null check below proves that the failing call cleared
        // the output and did not merely leave it alone.
        void* P = reinterpret_cast<void*>(1);
        EXPECT_EQ(Factory->CreateInstance(c.outer, c.iid, &P), c.expected);
        EXPECT_EQ(P, nullptr);
        // A refused object does not stay alive: only the outer one counts.
        EXPECT_EQ(Server.ObjectCount(), 1);
    }
    // With nowhere to store the result, the call must report E_POINTER and not write through the
    // null pointer.
    EXPECT_EQ(ClassObject(FakeClassID)->CreateInstance(nullptr, IFake::IID, nullptr), E_POINTER);
    // Inside the library the same failure is an exception of the runtime's family.
    EXPECT_THROW(NoCreator.CreateComObject(), EOleSysError);
}

TEST_F(ComServerTest, GetClassObjectFindsFactoriesByClassIdentifier) {
    TComObjectFactory& First = AddFake(FakeClassID, "First");
    TComObjectFactory& Second = AddFake(OtherClassID, "Second");
    EXPECT_EQ(Server.FindFactory(OtherClassID), &Second);
    // Factories are kept in the order they were added; the index checks below need both to be
    // present, hence the ASSERT.
    ASSERT_EQ(Server.Factories().size(), 2u);
    EXPECT_EQ(Server.Factories()[0].get(), &First);
    EXPECT_EQ(Server.Factories()[1].get(), &Second);

    // A dummy value again, to show that a failed lookup resets the output pointer.
    void* P = reinterpret_cast<void*>(1);
    EXPECT_EQ(Server.GetClassObject(StaticGUID("{99999999-9999-9999-9999-999999999999}"),
                                    IClassFactory::IID, &P),
              CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(P, nullptr);
    // The interface asked for here is that of the class object, not of the objects it makes. The
    // factory does not offer IFake, although the objects made by it do.
    EXPECT_EQ(Server.GetClassObject(FakeClassID, IFake::IID, &P), E_NOINTERFACE);
    EXPECT_EQ(Server.GetClassObject(FakeClassID, IClassFactory::IID, nullptr), E_POINTER);
    ASSERT_EQ(Server.GetClassObject(FakeClassID, IUnknown::IID, &P), S_OK);
    // The temporary smart pointer takes the returned reference and releases it at the end of the
    // statement.
    AttachComPtr<IUnknown>(P);
}

TEST_F(ComServerTest, AddFactoryRefusesDuplicatesAndStrangers) {
    AddFake();
    EXPECT_THROW(Server.AddFactory(nullptr), EInvalidOperation);
    // The class identifier alone decides what a duplicate is; a different name does not help.
    EXPECT_THROW(AddFake(FakeClassID, "Again"), EInvalidOperation);
    // A factory is tied to the server given to its constructor, so one made for Other cannot be
    // added to Server even though its class identifier is still free there.
    TComServer Other;
    EXPECT_THROW(Server.AddFactory(std::make_unique<TComObjectFactory>(
                     Other, [] { return ComPtr<IUnknown>(); }, OtherClassID, "Stranger")),
                 EInvalidOperation);
    // None of the three refused calls may leave a trace in the list.
    EXPECT_EQ(Server.Factories().size(), 1u);
}

TEST_F(ComServerTest, CanUnloadNowOnlyWithoutObjectsAndLocks) {
    AddFake();
    ComPtr<IClassFactory> Factory = ClassObject(FakeClassID);
    // Holding the factory alone does not keep the server.
    EXPECT_TRUE(Server.CanUnloadNow());

    // Locked twice to show that locks are counted: one unlock would not be enough to bring the
    // count back to zero.
    EXPECT_EQ(Factory->LockServer(true), S_OK);
    EXPECT_EQ(Factory->LockServer(true), S_OK);
    EXPECT_EQ(Server.LockCount(), 2);
    EXPECT_FALSE(Server.CanUnloadNow());

    void* P = nullptr;
    // Created while the locks are still held, so that once they are gone the object is the one
    // thing left keeping the server loaded.
    ASSERT_EQ(Factory->CreateInstance(nullptr, IFake::IID, &P), S_OK);
    ComPtr<IFake> Fake = AttachComPtr<IFake>(P);

    EXPECT_EQ(Factory->LockServer(false), S_OK);
    EXPECT_EQ(Factory->LockServer(false), S_OK);
    EXPECT_FALSE(Server.CanUnloadNow()) << "an object is still alive";
    // The surplus unlock is refused and the count stays at 0. If it dropped to -1, the next lock
    // would bring it to 0 and no longer hold the server.
    EXPECT_EQ(Factory->LockServer(false), E_UNEXPECTED) << "unlock without a lock";
    EXPECT_EQ(Server.LockCount(), 0);

    Fake.Reset();
    EXPECT_TRUE(Server.CanUnloadNow());
}

TEST_F(ComServerTest, FactoryKeysForTheSingleThreadedModel) {
    Server.SetServerName("Zelcor");
    // The library's identifier shows up below as the data of each class's TypeLib key.
    Server.SetTypeLibrary({"Zelcor Library", StaticGUID("{522DBF70-96D9-4632-B6FF-E3EF2E7EE36B}")});
    TComObjectFactory& Factory = AddFake(FakeClassID, "ZCFundModule");
    // The programmatic identifier is the server name and the class name joined by a dot.
    EXPECT_EQ(Factory.ProgID(), "Zelcor.ZCFundModule");

    const std::string Clsid = "HKEY_CLASSES_ROOT\\CLSID\\{A1B2C3D4-E5F6-4711-8899-AABBCCDDEEFF}";
    const std::vector<TRegistryKey> Keys = Factory.RegistryKeys();
    struct Expected {
        std::string key;
        std::vector<TRegistryValue> values;
    };
    // The order counts, since the loop compares by index: the class key comes first, then its
    // subkeys, then the ProgID key that leads back to the class identifier. InprocServer32 has a
    // single value here because the default threading model is the single-threaded one, which
    // writes no ThreadingModel.
    const Expected expected[] = {
        {Clsid, {{"", "ZCFundModule"}}},
        {Clsid + "\\InprocServer32", {{"", Server.ServerFileName()}}},
        {Clsid + "\\ProgID", {{"", "Zelcor.ZCFundModule"}}},
        {Clsid + "\\TypeLib", {{"", "{522DBF70-96D9-4632-B6FF-E3EF2E7EE36B}"}}},
        {Clsid + "\\Version", {{"", "1.0"}}},
        {"HKEY_CLASSES_ROOT\\Zelcor.ZCFundModule", {{"", "ZCFundModule"}}},
        {"HKEY_CLASSES_ROOT\\Zelcor.ZCFundModule\\Clsid",
         {{"", "{A1B2C3D4-E5F6-4711-8899-AABBCCDDEEFF}"}}},
    };
    // Must be fatal: with more keys than expected, the loop would read past the end of the array.
    ASSERT_EQ(Keys.size(), std::size(expected));
    for (std::size_t I = 0; I < Keys.size(); ++I) {
        SCOPED_TRACE(expected[I].key);
        EXPECT_EQ(Keys[I].Name, expected[I].key);
        ASSERT_EQ(Keys[I].Values.size(), expected[I].values.size());
        for (std::size_t J = 0; J < Keys[I].Values.size(); ++J) {
            EXPECT_EQ(Keys[I].Values[J].Name, expected[I].values[J].Name);
            EXPECT_EQ(Keys[I].Values[J].Data, expected[I].values[J].Data);
        }
    }
}

// A ThreadingModel value is written next to the server's file name for each model but tmSingle,
// where its absence is what tells the model.
TEST_F(ComServerTest, ThreadingModelValueOnlyForThreadedModels) {
    struct Case {
        const char* name;
        TThreadingModel model;
        const char* expected; // null: no ThreadingModel value
    };
    const Case cases[] = {
        {"single", tmSingle, nullptr},     {"apartment", tmApartment, "Apartment"},
        {"free", tmFree, "Free"},          {"both", tmBoth, "Both"},
        {"neutral", tmNeutral, "Neutral"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Constructed on the stack and never added to the server, so the same class identifier can
        // be used again in each round without counting as a duplicate.
        TComObjectFactory Factory(
            Server, [] { return ComPtr<IUnknown>(); }, FakeClassID, "Fake", {}, ciMultiInstance,
            c.model);
        const std::vector<TRegistryKey> Keys = Factory.RegistryKeys();
        ASSERT_GE(Keys.size(), 2u);
        // Checks that index 1 is still the InprocServer32 key before its values are examined; the
        // class key itself is at index 0.
        ASSERT_EQ(
            Keys[1].Name,
            "HKEY_CLASSES_ROOT\\CLSID\\{A1B2C3D4-E5F6-4711-8899-AABBCCDDEEFF}\\InprocServer32");
        if (c.expected == nullptr) {
            // The one value left is the default value with the server's file name.
            EXPECT_EQ(Keys[1].Values.size(), 1u);
        } else {
            ASSERT_EQ(Keys[1].Values.size(), 2u);
            EXPECT_EQ(Keys[1].Values[1].Name, "ThreadingModel");
            EXPECT_EQ(Keys[1].Values[1].Data, c.expected);
        }
    }
    // A class with ciInternal instancing is not for outside clients, so it contributes no keys at
    // all.
    TComObjectFactory Internal(
        Server, [] { return ComPtr<IUnknown>(); }, FakeClassID, "Fake", {}, ciInternal);
    EXPECT_TRUE(Internal.RegistryKeys().empty());
}

TEST_F(ComServerTest, ServerFileNameIsThisProgram) {
    const std::string Name = Server.ServerFileName();
    EXPECT_TRUE(std::filesystem::path(Name).is_absolute()) << Name;
    // equivalent compares the files themselves and not the spelling of the paths, so a link in
    // either path does no harm.
    EXPECT_TRUE(std::filesystem::equivalent(Name, "/proc/self/exe")) << Name;
}

TEST_F(ComServerTest, RegisterThenUnregisterLeavesOtherEntriesAsTheyWere) {
    Server.SetServerName("Zelcor");
    Server.SetTypeLibrary({"Zelcor Library", StaticGUID("{522DBF70-96D9-4632-B6FF-E3EF2E7EE36B}")});
    AddFake(FakeClassID, "ZCFundModule");
    AddFake(OtherClassID, "ZCFundReference");
    // Holds what a rewrite could easily damage: a comment, blank lines, a dword, non-ASCII text,
    // escaped quotes and backslashes, and a CLSID key of another library.
    const std::string Original =
        "ZELCOR REGISTRY 1\n"
        "; written by hand\n"
        "\n"
        "[HKEY_CLASSES_ROOT\\CLSID\\{00000000-1111-2222-3333-444444444444}]\n"
        "@=\"Другая библиотека\"\n"
        "\"Flags\"=dword:0000000a\n"
        "\n"
        "[HKEY_CURRENT_USER\\Software\\Zelcor]\n"
        "\"Path\"=\"C:\\\\Zelcor \\\"old\\\"\"\n";
    WriteFile(RegistryPath(), Original);

    // Writes the type library's key as well as the keys of both factories.
    Server.UpdateRegistry(true);
    const TRegistryFile Registered = TRegistryFile::LoadFromFile(RegistryPath());
    EXPECT_EQ(Registered.ReadString(
                  "HKEY_CLASSES_ROOT\\TypeLib\\{522DBF70-96D9-4632-B6FF-E3EF2E7EE36B}\\1.0", ""),
              "Zelcor Library");
    EXPECT_EQ(
        Registered.ReadString(
            "HKEY_CLASSES_ROOT\\CLSID\\{0F1E2D3C-4B5A-4697-8877-665544332211}\\InprocServer32", ""),
        Server.ServerFileName());
    EXPECT_EQ(Registered.ReadString("HKEY_CLASSES_ROOT\\Zelcor.ZCFundModule\\Clsid", ""),
              "{A1B2C3D4-E5F6-4711-8899-AABBCCDDEEFF}");
    EXPECT_EQ(Registered.ReadString(
                  "HKEY_CLASSES_ROOT\\CLSID\\{00000000-1111-2222-3333-444444444444}", ""),
              "Другая библиотека");
    // rfind with position 0 can match at the very start only, so this is a prefix test: the old
    // text must stand unchanged before anything new.
    EXPECT_EQ(ReadFile(RegistryPath()).rfind(Original, 0), 0u)
        << "the new keys come after the old text";

    // Registering again changes nothing.
    const std::string Once = ReadFile(RegistryPath());
    Server.UpdateRegistry(true);
    EXPECT_EQ(ReadFile(RegistryPath()), Once);

    // Removes exactly what registering added, including the blank lines set before new keys;
    // otherwise the text below would differ from the original.
    Server.UpdateRegistry(false);
    EXPECT_EQ(ReadFile(RegistryPath()), Original);
}

TEST_F(ComServerTest, RegisteringCreatesAMissingFile) {
    AddFake(FakeClassID, "ZCFundModule");
    Server.UpdateRegistry(true);
    const std::string Text = ReadFile(RegistryPath());
    EXPECT_EQ(Text.rfind("ZELCOR REGISTRY "
                         "1\n\n[HKEY_CLASSES_ROOT\\CLSID\\{A1B2C3D4-E5F6-4711-8899-AABBCCDDEEFF}]\n"
                         "@=\"ZCFundModule\"\n",
                         0),
              0u)
        << Text;
    // Unregistering does not delete the file it once created. The format line stays, so the result
    // is a valid empty registry.
    Server.UpdateRegistry(false);
    EXPECT_EQ(ReadFile(RegistryPath()), "ZELCOR REGISTRY 1\n");
}

// Registrations in many processes at once each read, change and write the
// file in turn: every key arrives (without the lock 40 ended with 2).
TEST_F(ComServerTest, ProcessesRegisteringAtOnceKeepEachOthersKeys) {
    constexpr int Count = 40;
    int Start[2];
    // The pipe serves as a starting gate and no byte is ever written to it. A read returns 0 once
    // the last write end is closed, which happens when every child has closed its inherited copy
    // and the parent has closed its own after the fork loop.
    ASSERT_EQ(::pipe(Start), 0);
    std::vector<pid_t> Children;
    for (int I = 0; I < Count; ++I) {
        const pid_t Child = ::fork();
        ASSERT_GE(Child, 0);
        if (Child == 0) {
            ::close(Start[1]);
            char Go;
            // Every child waits for the others, then all register together.
            const bool Started = ::read(Start[0], &Go, 1) == 0;
            // Each child uses its own server with one factory, so the file is the only thing the
            // processes share.
            TComServer Own;
            Own.SetRegistryFileName(RegistryPath().string());
            char ClassID[40];
            // The index fills the last group with twelve digits: for 7 it is 000000000007. The
            // whole identifier has 38 characters and, with its terminator, fits the 40-byte
            // buffer.
            std::snprintf(ClassID, sizeof ClassID, "{A1B2C3D4-E5F6-4711-8899-%012d}", I);
            Own.AddFactory(std::make_unique<TComObjectFactory>(
                Own, [&Own] { return ComPtr<IUnknown>(MakeComObject<TFake>(Own)); },
                StringToGUID(ClassID), "Fake" + std::to_string(I)));
            // The child must leave through _exit. Returning or throwing into the test framework
            // would run the remaining tests, and the fixture's cleanup, a second time in the
            // child. The exit code is 2 if registering threw, 1 if the gate did not open as
            // expected, and 0 otherwise.
            try {
                Own.UpdateRegistry(true);
            } catch (...) {
                ::_exit(2);
            }
            ::_exit(Started ? 0 : 1);
        }
        Children.push_back(Child);
    }
    ::close(Start[0]);
    ::close(Start[1]);
    for (const pid_t Child : Children) {
        int Status = 0;
        // Waits for each child in turn, so the file is read below only after the last registration
        // has ended.
        ASSERT_EQ(::waitpid(Child, &Status, 0), Child);
        EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0);
    }
    const TRegistryFile Registry = TRegistryFile::LoadFromFile(RegistryPath());
    int Found = 0;
    for (int I = 0; I < Count; ++I) {
        char Key[80];
        std::snprintf(Key, sizeof Key, "HKEY_CLASSES_ROOT\\CLSID\\{A1B2C3D4-E5F6-4711-8899-%012d}", I);
        // A lost update would show here: a process writing back a stale copy wipes out the keys
        // others added in between.
        Found += Registry.KeyExists(Key) ? 1 : 0;
    }
    EXPECT_EQ(Found, Count);
    // The braces make a default iterator, which marks the end. The registry file must be the
    // directory's only entry, even after 40 concurrent writers.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Dir), {}), 1)
        << "no temporary left";
}

TEST_F(ComServerTest, UnregisteringWithoutAFileCreatesNone) {
    AddFake();
    Server.UpdateRegistry(false);
    EXPECT_FALSE(std::filesystem::exists(RegistryPath()));
}

TEST_F(ComServerTest, MalformedFileIsRefusedAndKept) {
    AddFake();
    const std::string Garbage = "ZELCOR REGISTRY 1\n[HKEY_CLASSES_ROOT\\CLSID\\{x}]\nnot a value\n";
    WriteFile(RegistryPath(), Garbage);
    // Both directions have to read the file before changing it, so both must fail on the third
    // line.
    for (bool Register : {true, false}) {
        SCOPED_TRACE(Register ? "register" : "unregister");
        try {
            Server.UpdateRegistry(Register);
            ADD_FAILURE() << "accepted";
        } catch (const ERegistryException& E) {
            // The message must name the line as well as the file, so that a user can find and
            // repair the entry by hand.
            EXPECT_NE(E.Message().find("line 3"), std::string::npos) << E.Message();
            EXPECT_NE(E.Message().find(RegistryPath().string()), std::string::npos) << E.Message();
        }
        EXPECT_EQ(ReadFile(RegistryPath()), Garbage);
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Dir), {}), 1)
        << "no temporary left";
}

TEST_F(ComServerTest, RegistryFileNameComesFromTheEnvironmentUnlessSet) {
    // Not the fixture's server, whose file name is already set and would hide the variable.
    TComServer Plain;
    ::unsetenv(RegistryFileVariable);
    EXPECT_EQ(Plain.RegistryFileName(), "");
    try {
        // With neither a name set nor the variable present, there is nowhere to register, which is
        // an error and not a silent success.
        Plain.UpdateRegistry(true);
        ADD_FAILURE() << "registered without a file";
    } catch (const EOleSysError& E) {
        EXPECT_EQ(E.ErrorCode(), SELFREG_E_CLASS);
    }
    ::setenv(RegistryFileVariable, "/tmp/from-environment.reg", 1);
    // The same server object sees the new value, so the variable is looked up at each call and not
    // stored at construction.
    EXPECT_EQ(Plain.RegistryFileName(), "/tmp/from-environment.reg");
    // The explicit name wins although the variable is still set. The variable is removed at the
    // end because it belongs to the whole process and would be seen by later tests.
    Plain.SetRegistryFileName("/tmp/set.reg");
    EXPECT_EQ(Plain.RegistryFileName(), "/tmp/set.reg");
    ::unsetenv(RegistryFileVariable);
}

TEST(ComServerLifetime, FactoriesAreFreedInReverseOrder) {
    std::vector<std::string> Freed;
    // Records its class name on destruction. The derived destructor runs before the base's, so
    // ClassName() can still be read at that point.
    class TTracedFactory : public TComObjectFactory {
    public:
        TTracedFactory(TComServer& Server, const TGUID& ClassID, std::string Name,
                       std::vector<std::string>& Freed)
            : TComObjectFactory(
                  Server, [] { return ComPtr<IUnknown>(); }, ClassID, Name),
              FFreed(Freed) {}
        ~TTracedFactory() override { FFreed.push_back(ClassName()); }

    private:
        // Refers to the vector in the test, which is declared outside the inner block and
        // therefore outlives the server and its factories.
        std::vector<std::string>& FFreed;
    };
    {
        // The block ends the server's life before the check; its destructor frees the factory
        // added last first.
        TComServer Server;
        Server.AddFactory(std::make_unique<TTracedFactory>(Server, FakeClassID, "First", Freed));
        Server.AddFactory(std::make_unique<TTracedFactory>(Server, OtherClassID, "Second", Freed));
    }
    EXPECT_EQ(Freed, (std::vector<std::string>{"Second", "First"}));
}

} // namespace
