/*
 * Checks a fixed table of COM class descriptions and the registry that turns its rows into class
 * factories. The table tests pin counts, uniqueness, sample rows and the interfaces of each kind.
 * In the registry tests a creator from FakeOf builds a TFakeObject for one row, the registry keeps
 * that creator under the class name, CreateFactories gives the server its factories, and
 * GetClassObject finds them by identifier. Registration therefore comes before CreateFactories,
 * and that before GetClassObject. The fixture gives each test a new registry and server, while the
 * table is shared and only read.
 */
#include "Planning/ZelcorClasses.h"

#include "platform/com/ComObject.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace {

using namespace ZelcorClasses;

// Both breakdowns have to add up to the row count: 16 + 14 + 12 + 19 = 61 by kind and 26 + 14 + 8
// + 13 = 61 by subsystem. Adding or removing a row means changing the total, one kind and one
// subsystem together.
TEST(ClassTable, HoldsSixtyOneClassesOfFourKinds) {
    ASSERT_EQ(Classes().size(), 61u);
    std::map<TZelcorClassKind, int> Kinds;
    std::map<int, int> Subsystems;
    for (const TZelcorClassInfo& Class : Classes()) {
        ++Kinds[Class.Kind];
        ++Subsystems[Class.Subsystem];
    }
    EXPECT_EQ(Kinds[ckModule], 16);
    EXPECT_EQ(Kinds[ckListReference], 14);
    EXPECT_EQ(Kinds[ckDialogReference], 12);
    EXPECT_EQ(Kinds[ckDocument], 19);
    // Comparing the whole map also fails when a row carries a subsystem number other than 1, 3, 4
    // or 5, which separate lookups would not report.
    EXPECT_EQ(Subsystems, (std::map<int, int>{{1, 26}, {3, 14}, {4, 8}, {5, 13}}));
    EXPECT_EQ(ClasslessCoClasses().size(), 7u);
}

// The second member of insert's result is false when the value is already in the set, so a
// duplicate is reported at the row that repeats it, named by the trace. Class names and coclass
// names go into separate sets and are not compared with each other.
TEST(ClassTable, NamesAndIdentifiersAreUnique) {
    std::set<TGUID> Ids;
    std::set<std::string_view> Names, CoClasses;
    for (const TZelcorClassInfo& Class : Classes()) {
        SCOPED_TRACE(std::string(Class.ClassName));
        EXPECT_TRUE(Ids.insert(Class.ClassID).second);
        EXPECT_TRUE(Names.insert(Class.ClassName).second);
        EXPECT_TRUE(CoClasses.insert(Class.CoClassName).second);
        // The text is kept as written: upper case, braced, and it reads back to the identifier.
        EXPECT_EQ(GUIDToString(Class.ClassID), Class.ClassIDText);
    }
    // The same Ids and CoClasses sets go on being filled, so a coclass without a class cannot
    // reuse an identifier or a coclass name of the main table.
    for (const TCoClassInfo& CoClass : ClasslessCoClasses()) {
        SCOPED_TRACE(std::string(CoClass.CoClassName));
        EXPECT_TRUE(Ids.insert(CoClass.ClassID).second);
        EXPECT_TRUE(CoClasses.insert(CoClass.CoClassName).second);
        EXPECT_EQ(GUIDToString(CoClass.ClassID), CoClass.ClassIDText);
    }
    // 61 classes and 7 classless coclasses give 68 different identifiers.
    EXPECT_EQ(Ids.size(), 68u);
    EXPECT_FALSE(Ids.count(LIBID_Zelcor));
}

// Samples rows by position, so inserting or moving a row above a sampled one breaks this test even
// when the data itself is right. The order matters because the registry creates its factories in
// it.
TEST(ClassTable, RowsAsPublished) {
    struct Case {
        std::size_t row;
        const char* className;
        TZelcorClassKind kind;
        const char* coClass;
        const char* classID;
        int subsystem;
    };
    // A coclass name cannot be had by just dropping the leading T: row 13 pairs
    // TZCSrcParamValLineDocument with ZCSrcParamValDocumentLine.
    const Case cases[] = {
        {0, "TZCFundModule", ckModule, "ZCFundModule", "{7A3E98CD-DA0D-475C-A0AF-EFB7A11D0429}", 1},
        {4, "TZCBudgGroupReference", ckListReference, "ZCBudgGroupReference",
         "{29CD0691-78A3-4D7D-B127-3490C13D9E55}", 1},
        {13, "TZCSrcParamValLineDocument", ckDocument, "ZCSrcParamValDocumentLine",
         "{CF29783D-D267-43CF-8F55-44D690CA6569}", 5},
        {25, "TZCExcelDocument", ckDocument, "ZCExcelDocument",
         "{16F27B2E-49AB-469B-9C62-04C611497AFC}", 3},
        {30, "TParamValRefExcelReference", ckDialogReference, "ParamValRefExcelReference",
         "{A4CD7C4D-BC95-4B63-AF20-87377742651B}", 3},
        {40, "TZCMethod1Reference", ckDialogReference, "ZCMethod1Reference",
         "{8DC35155-374B-442B-A967-0EFAAE4E6E1F}", 4},
        {57, "TZCMeasureDocSheludeDocument", ckDocument, "ZCMeasureDocSheludeDocument",
         "{26325999-7923-4B77-9F0A-1273AB745736}", 1},
        {59, "TSysUserFilteredReference", ckListReference, "SysUserFilteredReference",
         "{86BC80D1-79BC-4BDB-A8B1-C40C267F7198}", 1},
        {60, "TARMDirectorModule", ckModule, "ARMDirectorModule",
         "{4A1DF835-D14D-4870-8C87-0219AA3E55DC}", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.className);
        const TZelcorClassInfo& Class = Classes()[c.row];
        EXPECT_EQ(Class.ClassName, c.className);
        EXPECT_EQ(Class.Kind, c.kind);
        EXPECT_EQ(Class.CoClassName, c.coClass);
        EXPECT_EQ(Class.ClassIDText, c.classID);
        EXPECT_EQ(Class.ClassID, StringToGUID(c.classID));
        EXPECT_EQ(Class.Subsystem, c.subsystem);
        // Lookups are compared by address: they must return the row inside the table, not a copy
        // with equal contents.
        EXPECT_EQ(FindClass(c.className), &Class);
        EXPECT_EQ(FindClassByID(StringToGUID(c.classID)), &Class);
    }
    // An unknown name or identifier gives a null pointer, not an exception.
    EXPECT_EQ(FindClass("TZCFundList"), nullptr);
    EXPECT_EQ(FindClass("tzcfundmodule"), nullptr) << "class names are exact";
    EXPECT_EQ(FindClassByID(GUID_NULL), nullptr);
}

TEST(ClassTable, ClasslessCoClassesAsPublished) {
    struct Case {
        const char* coClass;
        const char* classID;
    };
    const Case cases[] = {
        {"ZCMeasureDocModule", "{89800D4D-B505-4580-9E62-B29CE65868B9}"},
        {"ZCMeasureDocDocument", "{7CD511C2-3EA4-48A0-8E98-A0D6DF18D13E}"},
        {"ZCMeasureDocReference", "{B3DA7C06-322B-411E-B91E-E736D96B9972}"},
        {"TaskDocDocument", "{C5BF02C4-570F-4FAB-A740-0FBF3D7C2962}"},
        {"TaskDocModule", "{EBEC6E06-6204-4D8F-BCA9-DF0880421367}"},
        {"TaskDocReference", "{CAF9E3FA-BF29-471D-B77E-FB6AC45A0151}"},
        {"ARMDirectorReference", "{1C271780-A9A1-49D5-ACBB-C41B44613566}"},
    };
    // Stops the test on a length mismatch, because the loop below indexes both lists with the same
    // I.
    ASSERT_EQ(ClasslessCoClasses().size(), std::size(cases));
    for (std::size_t I = 0; I < std::size(cases); ++I) {
        SCOPED_TRACE(cases[I].coClass);
        EXPECT_EQ(ClasslessCoClasses()[I].CoClassName, cases[I].coClass);
        EXPECT_EQ(ClasslessCoClasses()[I].ClassIDText, cases[I].classID);
        // The identifier lookup covers the class table alone, so a coclass of this second list is
        // not found through it.
        EXPECT_EQ(FindClassByID(StringToGUID(cases[I].classID)), nullptr);
    }
}

TEST(ClassTable, InterfacesOfTheCoClasses) {
    EXPECT_EQ(GUIDToString(LIBID_Zelcor), "{522DBF70-96D9-4632-B6FF-E3EF2E7EE36B}");
    EXPECT_EQ(TypeLibraryName, "Zelcor Library");
    struct Case {
        TZelcorClassKind kind;
        const char* iid;
    };
    // Four kinds map to three interfaces: list and dialog references share one, so the interface
    // identifier cannot tell these two kinds apart.
    const Case cases[] = {
        {ckModule, "{FCB772D7-A6DB-4492-AD72-F520D25AAB32}"},
        {ckListReference, "{0FE98B3F-ED3C-4608-90AD-C7BC034430AF}"},
        {ckDialogReference, "{0FE98B3F-ED3C-4608-90AD-C7BC034430AF}"},
        {ckDocument, "{797E538F-01E6-4A30-ADA9-7C59F042038A}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(KindName(c.kind)));
        EXPECT_EQ(GUIDToString(DefaultInterface(c.kind)), c.iid);
    }
    for (const TZelcorClassInfo& Class : Classes()) {
        SCOPED_TRACE(std::string(Class.ClassName));
        const std::vector<TGUID> Interfaces = CoClassInterfaces(Class);
        // Fatal, since the next line reads element 0. The default interface has to come first, and
        // a further one follows it.
        ASSERT_FALSE(Interfaces.empty());
        EXPECT_EQ(Interfaces[0], DefaultInterface(Class.Kind));
        if (Class.CoClassName == "ZCBudgGroupReference") {
            ASSERT_EQ(Interfaces.size(), 2u);
            EXPECT_EQ(GUIDToString(Interfaces[1]), "{54E02D62-3060-46D0-B15A-3024BD34281C}");
        } else {
            EXPECT_EQ(Interfaces.size(), 1u);
        }
    }
}

// Stand-ins for the host's interfaces: only the identifiers matter here.
struct IFakeClientObject : virtual IUnknown {
    // The fake carries the real identifier, so a request for IID_IClientObject can be answered
    // with this type.
    static constexpr TGUID IID = IID_IClientObject;
    virtual std::string_view Name() = 0;
};
// Virtual inheritance lets an object that implements all three fakes share one IUnknown among them
// instead of holding three.
struct IFakeReference : virtual IUnknown {
    static constexpr TGUID IID = IID_IReference;
    virtual std::string_view Name() = 0;
};
struct IFakeDocument : virtual IUnknown {
    static constexpr TGUID IID = IID_IDocument;
    virtual std::string_view Name() = 0;
};

// An object of one class of the table, offering its kind's interface only.
class TFakeObject : public TComObject,
                    public IFakeClientObject,
                    public IFakeReference,
                    public IFakeDocument {
public:
    TFakeObject(TComServer& Server, const TZelcorClassInfo& Class)
        : TComObject(Server), FClass(Class) {}
    // One override serves all three interfaces, since they declare Name with the same signature.
    // The answer tells which row the object was made for.
    std::string_view Name() override { return FClass.ClassName; }

protected:
    // The type inherits all three fakes, and this switch narrows it to the one for its row's kind.
    // A ckDocument object asked for IID_IReference gets no match from its case and falls back to
    // the base class, so the request ends in E_NOINTERFACE although the C++ type does have that
    // base.
    void* GetInterface(const TGUID& Iid) override {
        void* P = nullptr;
        switch (FClass.Kind) {
        case ckModule:
            P = OfferInterfaces<IFakeClientObject>(this, Iid);
            break;
        case ckListReference:
        case ckDialogReference:
            P = OfferInterfaces<IFakeReference>(this, Iid);
            break;
        case ckDocument:
            P = OfferInterfaces<IFakeDocument>(this, Iid);
            break;
        }
        return P != nullptr ? P : TComObject::GetInterface(Iid);
    }

private:
    // Refers to the caller's row without copying it, so the row has to outlive the object.
    const TZelcorClassInfo& FClass;
};

// Obj must be the pointer handed out for the default interface of Kind. A static_cast from void*
// adjusts nothing, and the three bases lie at different addresses inside the object, so casting to
// another fake would call through the wrong base.
std::string_view NameThrough(TZelcorClassKind Kind, void* Obj) {
    switch (Kind) {
    case ckModule:
        return static_cast<IFakeClientObject*>(Obj)->Name();
    case ckListReference:
    case ckDialogReference:
        return static_cast<IFakeReference*>(Obj)->Name();
    case ckDocument:
        return static_cast<IFakeDocument*>(Obj)->Name();
    }
    // Reached only for a value that none of the cases covers.
    return {};
}

class ClassRegistryTest : public ::testing::Test {
protected:
    // Returns a creator, not an object: the row is looked up now, and a TFakeObject is built
    // whenever the creator is called. ClassName must be in the table, because the lambda
    // dereferences the row without a check. The lambda also captures this to reach Server, so it
    // must not run after the fixture is gone.
    TComObjectCreator FakeOf(std::string_view ClassName) {
        const TZelcorClassInfo* Class = FindClass(ClassName);
        return
            [this, Class] { return ComPtr<IUnknown>(MakeComObject<TFakeObject>(Server, *Class)); };
    }

    TClassRegistry Registry;
    TComServer Server;
};

// Refused are a name missing from the table, a coclass name, an empty creator and a second
// registration. Refused calls leave nothing behind: after five attempts, one of them valid, Count
// is 1.
TEST_F(ClassRegistryTest, RegistrationMistakesThrow) {
    EXPECT_THROW(Registry.RegisterClassFactory("TZCNoSuchModule", FakeOf("TZCFundModule")),
                 EInvalidOperation);
    EXPECT_THROW(Registry.RegisterClassFactory("ZCFundModule", FakeOf("TZCFundModule")),
                 EInvalidOperation)
        << "a coclass name is not a class name";
    EXPECT_THROW(Registry.RegisterClassFactory("TZCFundModule", {}), EInvalidOperation);
    Registry.RegisterClassFactory("TZCFundModule", FakeOf("TZCFundModule"));
    EXPECT_THROW(Registry.RegisterClassFactory("TZCFundModule", FakeOf("TZCFundModule")),
                 EInvalidOperation);
    EXPECT_TRUE(Registry.IsRegistered("TZCFundModule"));
    EXPECT_FALSE(Registry.IsRegistered("TZCFundReference"));
    // Asking about a name the table does not know is allowed and gives false, whereas registering
    // it throws.
    EXPECT_FALSE(Registry.IsRegistered("TZCNoSuchModule"));
    EXPECT_EQ(Registry.Count(), 1u);
}

TEST_F(ClassRegistryTest, PlanningClassesAreNotBuiltYet) {
    RegisterPlanningClasses(Registry);
    EXPECT_EQ(Registry.Count(), 0u);
}

TEST_F(ClassRegistryTest, FactoriesFollowTheTableOrder) {
    // Registered in exactly the reverse of the expected result, so registration order cannot pass
    // for table order.
    for (const char* Name :
         {"TARMDirectorModule", "TZCExcelDocument", "TZCFundDocument", "TZCFundModule"})
        Registry.RegisterClassFactory(Name, FakeOf(Name));
    Registry.CreateFactories(Server);
    std::vector<std::string> Order;
    for (const auto& Factory : Server.Factories())
        Order.push_back(Factory->ClassName());
    // ClassName of a factory gives the coclass name: TZCExcelDocument goes in and ZCExcelDocument
    // comes out.
    EXPECT_EQ(Order, (std::vector<std::string>{"ZCFundModule", "ZCFundDocument", "ZCExcelDocument",
                                               "ARMDirectorModule"}));

    const TComObjectFactory& Fund = *Server.Factories()[0];
    EXPECT_EQ(Fund.ClassID(), StringToGUID("{7A3E98CD-DA0D-475C-A0AF-EFB7A11D0429}"));
    EXPECT_EQ(Fund.ProgID(), "Zelcor.ZCFundModule");
    EXPECT_EQ(Fund.Instancing(), ciMultiInstance);
    EXPECT_EQ(Fund.ThreadingModel(), tmSingle);
    // Fatal, because the lines below dereference the type library.
    ASSERT_TRUE(Server.TypeLibrary());
    EXPECT_EQ(Server.TypeLibrary()->Name, "Zelcor Library");
    EXPECT_EQ(Server.TypeLibrary()->LibID, LIBID_Zelcor);
    EXPECT_EQ(Server.TypeLibrary()->VersionText(), "1.0");
}

TEST_F(ClassRegistryTest, EveryServedClassYieldsItsKindAndTheRestIsRefused) {
    // Everything but the Excel classes (subsystem 3), as if that folder were not built.
    for (const TZelcorClassInfo& Class : Classes())
        if (Class.Subsystem != 3)
            Registry.RegisterClassFactory(Class.ClassName, FakeOf(Class.ClassName));
    Registry.CreateFactories(Server);
    // Subsystem 3 has 14 rows, which leaves 47 factories.
    EXPECT_EQ(Server.Factories().size(), 61u - 14u);

    for (const TZelcorClassInfo& Class : Classes()) {
        SCOPED_TRACE(std::string(Class.ClassName));
        void* P = nullptr;
        const HRESULT Result = Server.GetClassObject(Class.ClassID, IClassFactory::IID, &P);
        if (Class.Subsystem == 3) {
            EXPECT_EQ(Result, CLASS_E_CLASSNOTAVAILABLE);
            continue;
        }
        ASSERT_EQ(Result, S_OK);
        // P is used twice: the class factory has to be stored here before CreateInstance
        // overwrites P with the new object.
        ComPtr<IClassFactory> Factory = AttachComPtr<IClassFactory>(P);
        ASSERT_EQ(Factory->CreateInstance(nullptr, DefaultInterface(Class.Kind), &P), S_OK);
        EXPECT_EQ(NameThrough(Class.Kind, P), Class.ClassName);
        // The other kinds' interfaces are not offered.
        for (const TGUID& Other : {IID_IClientObject, IID_IReference, IID_IDocument}) {
            // Skips the one interface that is granted, which leaves two to be refused for a class
            // of any kind.
            if (Other == DefaultInterface(Class.Kind))
                continue;
            // A separate variable, because P still holds the live object that is released below.
            void* Q = nullptr;
            EXPECT_EQ(Factory->CreateInstance(nullptr, Other, &Q), E_NOINTERFACE);
        }
        // Release through the interface it was handed out as.
        switch (Class.Kind) {
        case ckModule:
            // The temporary pointer is destroyed at the end of its statement, and with it goes the
            // reference that CreateInstance handed out.
            AttachComPtr<IFakeClientObject>(P);
            break;
        case ckListReference:
        case ckDialogReference:
            AttachComPtr<IFakeReference>(P);
            break;
        case ckDocument:
            AttachComPtr<IFakeDocument>(P);
            break;
        }
    }
    for (const TCoClassInfo& CoClass : ClasslessCoClasses()) {
        SCOPED_TRACE(std::string(CoClass.CoClassName));
        // Starts as a non-null value that is never dereferenced, so the null check below proves
        // that a refusal clears the out pointer.
        void* P = reinterpret_cast<void*>(1);
        EXPECT_EQ(Server.GetClassObject(CoClass.ClassID, IClassFactory::IID, &P),
                  CLASS_E_CLASSNOTAVAILABLE);
        EXPECT_EQ(P, nullptr);
    }
    // Would stay above zero if a granted object kept a reference, or if an object built for a
    // refused interface were left alive.
    EXPECT_EQ(Server.ObjectCount(), 0);
}

} // namespace
