/*
 * Checks how COM-style objects built on TComObject count their references, answer interface
 * queries and are held by ComPtr. MakeComObject returns an object with one reference, owned by the
 * ComPtr it hands back, and the last release destroys it. The tests follow this through RefCount,
 * through flags and counters set by destructors, and through the object count of the TComServer
 * the object belongs to. The fixture gives each test a server of its own, so those counts start at
 * zero; the test of the process-wide server compares with the count it found.
 */
#include "platform/com/ComObject.h"

#include "platform/com/ComServer.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

// Inherits IUnknown virtually, as ICounter does, so a class offering both has a single IUnknown
// inside it. That keeps conversion to IUnknown unambiguous and gives one pointer for comparing
// identities.
struct IGreeter : virtual IUnknown {
    static constexpr TGUID IID = StaticGUID("{3C1F7B4E-2A9D-4E61-9C0B-5D8E7F6A1B20}");
    virtual std::string Greet() = 0;
};

struct ICounter : virtual IUnknown {
    static constexpr TGUID IID = StaticGUID("{9E4D2C1B-7F3A-4B58-8D6E-0A1B2C3D4E5F}");
    virtual int Next() = 0;
};

// Offered by nobody.
struct IMissing : virtual IUnknown {
    static constexpr TGUID IID = StaticGUID("{11111111-2222-3333-4444-555555555555}");
};

class TGreeter : public TComObject, public IGreeter, public ICounter {
public:
    explicit TGreeter(TComServer& Server, bool* Destroyed = nullptr)
        : TComObject(Server), FDestroyed(Destroyed) {}
    ~TGreeter() override {
        if (FDestroyed != nullptr)
            *FDestroyed = true;
    }
    std::string Greet() override { return "Здравствуйте"; }
    int Next() override { return ++FCount; }

protected:
    // Tries the two interfaces offered here, then falls back to the base class, which answers for
    // IUnknown and gives null for unknown identifiers. A class that skipped the fallback would no
    // longer answer for IUnknown.
    void* GetInterface(const TGUID& Iid) override {
        if (void* P = OfferInterfaces<IGreeter, ICounter>(this, Iid))
            return P;
        return TComObject::GetInterface(Iid);
    }

private:
    bool* FDestroyed;
    int FCount = 0;
};

class ComObjectTest : public ::testing::Test {
protected:
    TComServer Server;
};

TEST_F(ComObjectTest, LastReleaseFreesTheObject) {
    bool Destroyed = false;
    {
        ComPtr<TGreeter> A = MakeComObject<TGreeter>(Server, &Destroyed);
        EXPECT_EQ(A->RefCount(), 1u);
        {
            ComPtr<TGreeter> B = A;
            EXPECT_EQ(A->RefCount(), 2u);
        }
        EXPECT_EQ(A->RefCount(), 1u);
        EXPECT_FALSE(Destroyed);
    }
    EXPECT_TRUE(Destroyed);
}

// Announces its own end, handing itself out as a COM reference while it goes.
class TAnnouncer : public TComObject {
public:
    TAnnouncer(TComServer& Server, int& Destructions)
        : TComObject(Server), FDestructions(Destructions) {}
    ~TAnnouncer() override {
        ++FDestructions;
        // The count has already dropped to zero here. Taking and dropping a reference brings it
        // back to zero, which must not start a second destruction.
        const ComPtr<IUnknown> Self(static_cast<IUnknown*>(this));
        EXPECT_TRUE(Self.As<IUnknown>());
    }

private:
    int& FDestructions;
};

TEST_F(ComObjectTest, ReferencesTakenByTheDestructorDoNotFreeTheObjectAgain) {
    int Destructions = 0;
    // Resets the temporary that holds the one reference, so the destructor runs within this
    // statement.
    MakeComObject<TAnnouncer>(Server, Destructions).Reset();
    EXPECT_EQ(Destructions, 1);
    EXPECT_EQ(Server.ObjectCount(), 0);
}

TEST_F(ComObjectTest, AddRefAndReleaseReturnTheNewCount) {
    ComPtr<TGreeter> A = MakeComObject<TGreeter>(Server);
    IUnknown* Unknown = A.Get();
    EXPECT_EQ(Unknown->AddRef(), 2u);
    EXPECT_EQ(Unknown->AddRef(), 3u);
    EXPECT_EQ(Unknown->Release(), 2u);
    EXPECT_EQ(Unknown->Release(), 1u);
}

TEST_F(ComObjectTest, QueryInterfaceAnswersTheTableOnly) {
    ComPtr<TGreeter> Obj = MakeComObject<TGreeter>(Server);
    struct Case {
        const char* name;
        TGUID iid;
        HRESULT expected;
    };
    const Case cases[] = {
        {"IUnknown", IUnknown::IID, S_OK},
        {"first interface", IGreeter::IID, S_OK},
        {"second interface", ICounter::IID, S_OK},
        {"not offered", IMissing::IID, E_NOINTERFACE},
        {"class factory", IClassFactory::IID, E_NOINTERFACE},
        {"null", GUID_NULL, E_NOINTERFACE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts as a non-null value so that the failing cases prove the out pointer is actually
        // set to null.
        void* P = reinterpret_cast<void*>(1);
        EXPECT_EQ(Obj->QueryInterface(c.iid, &P), c.expected);
        if (c.expected == S_OK) {
            EXPECT_NE(P, nullptr);
            EXPECT_EQ(Obj->RefCount(), 2u);
            // A successful query has added a reference that no ComPtr holds, so it is given back
            // by hand; otherwise the next case would find a count of 3.
            static_cast<IUnknown*>(Obj.Get())->Release();
        } else {
            EXPECT_EQ(P, nullptr);
            EXPECT_EQ(Obj->RefCount(), 1u);
        }
    }
    EXPECT_EQ(Obj->QueryInterface(IGreeter::IID, nullptr), E_POINTER);
}

TEST_F(ComObjectTest, InterfacesShareOneIdentityAndOneCount) {
    ComPtr<TGreeter> Obj = MakeComObject<TGreeter>(Server);
    ComPtr<IGreeter> Greeter = Obj.As<IGreeter>();
    ComPtr<ICounter> Counter = Greeter.As<ICounter>();
    ASSERT_TRUE(Greeter);
    ASSERT_TRUE(Counter);
    EXPECT_EQ(Greeter->Greet(), "Здравствуйте");
    EXPECT_EQ(Counter->Next(), 1);
    EXPECT_EQ(Counter->Next(), 2);
    // One reference each for Obj, Greeter and Counter, all on the same count.
    EXPECT_EQ(Obj->RefCount(), 3u);
    // IUnknown reached from either interface is the same pointer: COM's identity rule.
    EXPECT_EQ(Greeter.As<IUnknown>(), Counter.As<IUnknown>());
    EXPECT_FALSE(Counter.As<IMissing>());
}

TEST_F(ComObjectTest, ComPtrCopiesMovesAttachesAndDetaches) {
    bool Destroyed = false;
    ComPtr<TGreeter> A = MakeComObject<TGreeter>(Server, &Destroyed);
    // Holds no reference of its own, so the count can still be read while A is detached, and must
    // not be used after the last release.
    TGreeter* Raw = A.Get();

    ComPtr<TGreeter> Copy(A);
    EXPECT_EQ(Raw->RefCount(), 2u);
    // A move hands the reference over and empties its source, so the count stays at 2; a copy adds
    // one.
    ComPtr<TGreeter> Moved(std::move(Copy));
    EXPECT_FALSE(Copy);
    EXPECT_EQ(Raw->RefCount(), 2u);

    ComPtr<IUnknown> Up = Moved; // converting copy
    EXPECT_EQ(Raw->RefCount(), 3u);
    ComPtr<IUnknown> UpMoved = std::move(Moved); // converting move
    EXPECT_FALSE(Moved);
    EXPECT_EQ(Raw->RefCount(), 3u);

    Up = UpMoved; // copy-assign onto the same object
    EXPECT_EQ(Raw->RefCount(), 3u);
    ComPtr<IUnknown>& Same = Up;
    Up = Same; // self-assignment keeps the reference
    EXPECT_EQ(Raw->RefCount(), 3u);
    Up = nullptr;
    EXPECT_EQ(Raw->RefCount(), 2u);

    // Detach gives up the pointer without releasing it, so Out now carries that reference. Attach
    // takes it back without adding one, and the count is 2 throughout.
    TGreeter* Out = A.Detach();
    EXPECT_FALSE(A);
    EXPECT_EQ(Raw->RefCount(), 2u);
    A.Attach(Out);
    EXPECT_EQ(Raw->RefCount(), 2u);

    UpMoved.Reset();
    EXPECT_EQ(Raw->RefCount(), 1u);
    A = nullptr;
    EXPECT_TRUE(Destroyed);
}

TEST_F(ComObjectTest, AttachComPtrTakesAnOutParameterReference) {
    ComPtr<TGreeter> Obj = MakeComObject<TGreeter>(Server);
    void* P = nullptr;
    ASSERT_EQ(Obj->QueryInterface(ICounter::IID, &P), S_OK);
    {
        // Takes over the reference QueryInterface added, so the count is 2 inside the block and 1
        // after it. P must come from a query for this same interface, since a void pointer carries
        // no type to check.
        ComPtr<ICounter> Counter = AttachComPtr<ICounter>(P);
        EXPECT_EQ(Counter->Next(), 1);
        EXPECT_EQ(Obj->RefCount(), 2u);
    }
    EXPECT_EQ(Obj->RefCount(), 1u);
}

TEST_F(ComObjectTest, AsOnAnEmptyPointerIsEmpty) {
    ComPtr<IGreeter> Empty;
    EXPECT_FALSE(Empty.As<ICounter>());
    EXPECT_TRUE(Empty == nullptr);
}

TEST_F(ComObjectTest, LiveObjectsCountOnTheirServer) {
    EXPECT_EQ(Server.ObjectCount(), 0);
    {
        ComPtr<TGreeter> A = MakeComObject<TGreeter>(Server);
        ComPtr<TGreeter> B = MakeComObject<TGreeter>(Server);
        EXPECT_EQ(Server.ObjectCount(), 2);
        EXPECT_FALSE(Server.CanUnloadNow());
        B.Reset();
        EXPECT_EQ(Server.ObjectCount(), 1);
    }
    EXPECT_EQ(Server.ObjectCount(), 0);
    EXPECT_TRUE(Server.CanUnloadNow());
}

TEST_F(ComObjectTest, ObjectsCountOnTheProcessServerByDefault) {
    class TPlain : public TComObject {};
    // The process-wide server is shared, so the test compares with the count it finds and does not
    // expect zero.
    const int32_t Before = ComServer().ObjectCount();
    ComPtr<TPlain> Obj = MakeComObject<TPlain>();
    EXPECT_EQ(ComServer().ObjectCount(), Before + 1);
    EXPECT_EQ(&Obj->Server(), &ComServer());
    Obj.Reset();
    EXPECT_EQ(ComServer().ObjectCount(), Before);
}

} // namespace
