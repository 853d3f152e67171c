/*
 * Checks how the kernel makes objects by class name, hands them their parameters, links them to
 * owners and lets them go. Small sample classes write a line to a shared journal when they are set
 * up, and the module's form adds one for each event it hears, so the tests can compare both what
 * happened and in what order. Freeing is postponed: a dropped object waits until the pending
 * releases are processed outside event delivery. Tests that watch an object's end therefore make
 * that call themselves, and the fixture makes it once more after each test.
 */
#include "platform/host/Kernel.h"

#include "platform/com/ComObjectFactory.h"
#include "platform/host/Clientobject.h"
#include "platform/host/Stdcustomform.h"
#include "platform/rtl/Guid.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;

// What the objects of these tests saw; reset by each test.
struct TJournal {
    // Lines are only ever appended, so their order is the order of events.
    std::vector<std::string> Lines;
};

class TEventForm : public TStdCustomForm {
public:
    TEventForm(TComponent* AOwner, TJournal* AJournal) : TStdCustomForm(AOwner), FJournal(AJournal) {}
    std::string ClassName() const override { return "TEventForm"; }

    // Records the event, for example "event 0 from child data x", and then accepts results only.
    // The flag is set after the base call, so this form's answer is the one the sender gets back
    // from DispatchEvent.
    void NotifyEvent(IClientObject* Sender, int EventCode, const Variant& Data,
                     bool& Handled) override {
        TStdCustomForm::NotifyEvent(Sender, EventCode, Data, Handled);
        FJournal->Lines.push_back("event " + std::to_string(EventCode) + " from " + Sender->Name() +
                                  " data " + VarToStr(Data));
        Handled = EventCode == hecResult;
    }

private:
    TJournal* FJournal;
};

class TSampleModule : public TClientObject {
public:
    // The journal is borrowed and must outlive the object. AFreed is optional; when given, the
    // destructor sets it, which lets a test see the moment of freeing.
    TSampleModule(TJournal* AJournal, bool* AFreed = nullptr) : FJournal(AJournal), FFreed(AFreed) {}
    ~TSampleModule() override {
        if (FFreed != nullptr)
            *FFreed = true;
    }

protected:
    void InternalInit() override {
        TClientObject::InternalInit();
        // A top-level object has an empty name, which is why the expected lines show two spaces
        // after the class name.
        FJournal->Lines.push_back("init " + ClassName() + " " + Name() + " [" + Params() + "]");
        // The form is what hears the events of this object's children.
        CreateForm<TEventForm>(FJournal);
    }

private:
    TJournal* FJournal;
    bool* FFreed;
};

// Adds nothing to the base and writes no journal line; for tests that need only an object
// answering IReference.
class TSampleReference : public TStdReference {};

// A picker with a form that hears events, for children that report back.
class TJournalReference : public TStdReference {
public:
    TJournalReference(TJournal* AJournal, bool* AFreed = nullptr) : FJournal(AJournal), FFreed(AFreed) {}
    // The flag shows the real end of the object, as distinct from its removal from the owner's
    // children.
    ~TJournalReference() override {
        if (FFreed != nullptr)
            *FFreed = true;
    }

protected:
    void InternalInit() override {
        TStdReference::InternalInit();
        FJournal->Lines.push_back("init " + ClassName() + " " + Name() + " [" + Params() + "]");
    }

private:
    TJournal* FJournal;
    bool* FFreed;
};
// The counterpart of TSampleReference: it answers IDocument and not IReference.
class TSampleDocument : public TStdDocument {};

class KernelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The factories keep the fixture's address and run each time an object is created, so
        // every object of a test shares one journal.
        Kernel.RegisterClass("SAMPLE", [this] { return ComPtr<IClientObject>(MakeComObject<TSampleModule>(&Journal)); });
        Kernel.RegisterClass("CHILD", [this] { return ComPtr<IClientObject>(MakeComObject<TJournalReference>(&Journal)); });
    }
    // Carries out the releases a test left pending, so that they do not carry over into the next
    // test.
    void TearDown() override { Clientobject::ProcessReleased(); }

    ComPtr<IClientObject> TopLevel(const std::string& ClassName = "SAMPLE") {
        return Kernel.CreateTopLevelObject(ClassName, "");
    }

    // Declared before Kernel and so destroyed after it: objects the kernel still holds keep a
    // plain pointer to this journal.
    TJournal Journal;
    TKernel Kernel;
};

TEST_F(KernelTest, ChildIsSetUpAndRegisteredUnderItsName) {
    ComPtr<IClientObject> Owner = TopLevel();
    Kernel.RegisterClass("ZC_BUDGET", [] { return ComPtr<IClientObject>(MakeComObject<TSampleReference>()); });
    ComPtr<IReference> Child = Kernel.CreateChildObject("ZC_BUDGET", Owner.Get(), "zc_budget_ref", "MULTISELECT=1");

    ASSERT_TRUE(Child);
    EXPECT_EQ(Child->Name(), "zc_budget_ref");
    EXPECT_EQ(Child->ClassName(), "ZC_BUDGET");
    EXPECT_EQ(Child->Params(), "MULTISELECT=1");
    EXPECT_EQ(Child->Owner(), Owner.Get());
    EXPECT_EQ(&Child->Kernel(), &Kernel);
    // The child was named in lower case and is found in upper case, so child names are compared
    // without regard to case.
    EXPECT_EQ(Owner->Get_Children("ZC_BUDGET_REF").Get(), static_cast<IClientObject*>(Child.Get()));
    EXPECT_FALSE(Owner->Get_Children("other"));
    // Only the owner's line is there, as TSampleReference writes none.
    EXPECT_THAT(Journal.Lines, ElementsAre("init SAMPLE  []"));
}

TEST_F(KernelTest, InternalInitRunsOnceWithTheParameterText) {
    ComPtr<IClientObject> Obj = Kernel.CreateTopLevelObject("SAMPLE", "A=1,B=Фонд");
    EXPECT_THAT(Journal.Lines, ElementsAre("init SAMPLE  [A=1,B=Фонд]"));
    // A second Initialize is refused with an exception before InternalInit is reached: the journal
    // still has one line and the first parameters stand.
    EXPECT_THROW(Obj->Initialize(&Kernel, nullptr, "SAMPLE", "again", ""), EInvalidOperation);
    EXPECT_EQ(Journal.Lines.size(), 1u);
}

TEST_F(KernelTest, AClassesOwnParametersComeBeforeTheOpeners) {
    ComPtr<IClientObject> Owner = TopLevel();
    // Set under "child" and read back under "CHILD": class names ignore case here as well.
    Kernel.SetClassParams("child", "METHOD=1");
    EXPECT_EQ(Kernel.ClassParams("CHILD"), "METHOD=1");
    // The class's own text goes first and is joined with a comma, giving
    // METHOD=1,PL_CALCMETHOD_ID=241. The next child, with an empty text of its own, gets METHOD=1
    // with no trailing comma.
    Kernel.CreateChildObject("CHILD", Owner.Get(), "CALCMETHOD_REF", "PL_CALCMETHOD_ID=241");
    Kernel.CreateChildObject("CHILD", Owner.Get(), "other", "");
    // An empty text removes the class parameters, so "third" receives just A=1, with no comma in
    // front.
    Kernel.SetClassParams("CHILD", "");
    Kernel.CreateChildObject("CHILD", Owner.Get(), "third", "A=1");
    EXPECT_THAT(Journal.Lines, ElementsAre("init SAMPLE  []",
                                           "init CHILD CALCMETHOD_REF [METHOD=1,PL_CALCMETHOD_ID=241]",
                                           "init CHILD other [METHOD=1]", "init CHILD third [A=1]"));
}

TEST_F(KernelTest, UnknownClassIsAClearError) {
    // Caught by hand, since the message itself is checked and must name the class that was asked
    // for.
    try {
        Kernel.CreateTopLevelObject("NO_SUCH", "");
        FAIL() << "no error";
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message(), "Класс \"NO_SUCH\" не зарегистрирован");
    }
    EXPECT_FALSE(Kernel.IsClassServed("NO_SUCH"));
    EXPECT_TRUE(Kernel.IsClassServed("sample"));
}

TEST_F(KernelTest, OneNameServesAPickerAndADocument) {
    // The kind keeps the two factories apart under one name: CreateChildObject then finds the
    // picker and CreateObject the document.
    Kernel.RegisterClass("ZC_BUDGET", [] { return ComPtr<IClientObject>(MakeComObject<TSampleReference>()); },
                         kkReference);
    Kernel.RegisterClass("ZC_BUDGET", [] { return ComPtr<IClientObject>(MakeComObject<TSampleDocument>()); },
                         kkDocument);
    ComPtr<IClientObject> Owner = TopLevel();

    EXPECT_TRUE(Kernel.CreateChildObject("ZC_BUDGET", Owner.Get(), "ref", ""));
    EXPECT_TRUE(Kernel.CreateObject("ZC_BUDGET", Owner.Get(), "doc", ""));
    // Each child answers just its own interface, which shows that neither call was served by the
    // other's factory.
    EXPECT_FALSE(Owner->Get_Children("ref").As<IDocument>());
    EXPECT_FALSE(Owner->Get_Children("doc").As<IReference>());
}

TEST_F(KernelTest, CoclassNamesAreServedByTheServersFactories) {
    TComServer Server;
    Server.AddFactory(std::make_unique<TComObjectFactory>(
        Server, [this] { return ComPtr<IUnknown>(MakeComObject<TSampleModule>(&Journal)); },
        StaticGUID("{6C1A0E52-3B7D-4E1F-9A2C-5D8E0F7B3A41}"), "ZCSampleModule"));
    Server.AddFactory(std::make_unique<TComObjectFactory>(
        Server, [] { return ComPtr<IUnknown>(MakeComObject<TComObject>()); },
        StaticGUID("{6C1A0E52-3B7D-4E1F-9A2C-5D8E0F7B3A42}"), "ZCPlainObject"));
    // A separate kernel, because this one is given a COM server to look in. The server is declared
    // first and so outlives the kernel that points to it.
    TKernel Own(&Server);
    Own.RegisterClassAlias("ZC_SAMPLE", "ZCSampleModule");

    // The coclass is found regardless of case, and the object keeps the name it was asked for by:
    // the journal shows "zcsamplemodule", not the registered spelling.
    ComPtr<IClientObject> ByCoclass = Own.CreateTopLevelObject("zcsamplemodule", "X=1");
    ComPtr<IClientObject> ByAlias = Own.CreateTopLevelObject("ZC_SAMPLE", "");
    ASSERT_TRUE(ByCoclass);
    ASSERT_TRUE(ByAlias);
    EXPECT_EQ(ByAlias->ClassName(), "ZC_SAMPLE");
    EXPECT_THAT(Journal.Lines, ElementsAre("init zcsamplemodule  [X=1]", "init ZC_SAMPLE  []"));
    // The factory does produce an object, but a plain TComObject does not answer IClientObject, so
    // the kernel raises an error instead of returning it.
    EXPECT_THROW(Own.CreateTopLevelObject("ZCPlainObject", ""), Exception);
}

TEST_F(KernelTest, ChildEventReachesTheOwnersForm) {
    ComPtr<IClientObject> Owner = TopLevel();
    ComPtr<IClientObject> Child = Kernel.CreateChildObject("CHILD", Owner.Get(), "child", "");
    auto* Obj = dynamic_cast<TClientObject*>(Child.Get());
    ASSERT_NE(Obj, nullptr);

    // The return value is the Handled flag from the owner's form: true for a result, false for a
    // cancellation, though both are journalled.
    EXPECT_TRUE(Obj->DispatchEvent(hecResult, Variant("x")));
    EXPECT_FALSE(Obj->DispatchEvent(hecCancelled));
    // An event sent without data still leaves "data " with its trailing space.
    EXPECT_THAT(Journal.Lines, ElementsAre("init SAMPLE  []", "init CHILD child []",
                                           "event 0 from child data x", "event 1 from child data "));
}

TEST_F(KernelTest, AnObjectWithoutTheAskedInterfaceIsNotMadeAChild) {
    ComPtr<IClientObject> Owner = TopLevel();
    // A module is no IReference and a picker is no IDocument, so both calls return null without
    // throwing. The empty ChildNames shows that the rejected objects were not left under the
    // owner.
    EXPECT_FALSE(Kernel.CreateChildObject("SAMPLE", Owner.Get(), "module", ""));
    EXPECT_FALSE(Kernel.CreateObject("CHILD", Owner.Get(), "picker", ""));
    EXPECT_TRUE(dynamic_cast<TClientObject*>(Owner.Get())->ChildNames().empty());
}

TEST_F(KernelTest, TopLevelObjectHasNoOwnerAndNoEventGoesAnywhere) {
    ComPtr<IClientObject> Obj = TopLevel();
    EXPECT_EQ(Obj->Owner(), nullptr);
    // Having no owner is an ordinary case for the sender: the event is simply reported as not
    // handled.
    EXPECT_FALSE(dynamic_cast<TClientObject*>(Obj.Get())->DispatchEvent(hecResult));
}

TEST_F(KernelTest, ReleasedChildIsFreedOutsideEvents) {
    bool Freed = false;
    Kernel.RegisterClass("TRACKED", [&] { return ComPtr<IClientObject>(MakeComObject<TJournalReference>(&Journal, &Freed)); });
    ComPtr<IClientObject> Owner = TopLevel();
    // The returned pointer is not kept, so the test itself does not prolong the child's life.
    Kernel.CreateChildObject("TRACKED", Owner.Get(), "t", "");
    {
        // While this scope is open the kernel's host counts as delivering an event, and
        // ProcessReleased must not free anything. An object may be dropped by the very event it is
        // sending, and freeing it then would pull it away from under its own running method.
        Clientobject::TEventScope Delivering;
        // The name disappears from the children at once, while the object itself waits among the
        // pending releases.
        Owner->Set_Children("t", nullptr);
        EXPECT_FALSE(Owner->Get_Children("t"));
        Clientobject::ProcessReleased();
        EXPECT_FALSE(Freed) << "freed while an event is delivered";
    }
    // The scope has ended but nothing is freed by that alone; the one waiting object needs a
    // further ProcessReleased.
    EXPECT_EQ(Clientobject::PendingReleases(), 1);
    Clientobject::ProcessReleased();
    EXPECT_TRUE(Freed);
}

TEST_F(KernelTest, OwnersEndClearsTheChildsOwner) {
    ComPtr<IClientObject> Owner = TopLevel();
    ComPtr<IClientObject> Child = Kernel.CreateChildObject("CHILD", Owner.Get(), "child", "");
    // The owner ends only after all three steps: the kernel lets go of it, the test drops its own
    // reference, and the pending release is carried out.
    Kernel.CloseTopLevelObject(Owner.Get());
    Owner = nullptr;
    Clientobject::ProcessReleased();
    // The child survives through the test's reference, so its link to the owner must have been
    // cleared and not left pointing at a freed object.
    EXPECT_EQ(Child->Owner(), nullptr);
    EXPECT_TRUE(Kernel.TopLevelObjects().empty());
}

TEST_F(KernelTest, ParameterValuesOfANewChild) {
    struct Case {
        const char* Name;
        std::string Params;
        std::string Key;
        Variant Value;
        std::string Expected;
    };
    // A value with commas or quotes puts the whole pair in quotes and doubles the inner ones.
    // Replacing ignores the key's case and keeps its place and first spelling: "a" set to 7 turns
    // A=1,B=2 into A=7,B=2.
    const std::vector<Case> Cases = {
        {"adds a key", "MULTISELECT=1", "PARAMS_XML", Variant("<P A=\"1,2\"/>"), "MULTISELECT=1,\"PARAMS_XML=<P A=\"\"1,2\"\"/>\""},
        {"replaces a key", "A=1,B=2", "a", Variant(7), "A=7,B=2"},
        {"empty text", "", "ИМЯ", Variant("значение"), "ИМЯ=значение"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        ComPtr<IClientObject> Obj = Kernel.CreateTopLevelObject("SAMPLE", C.Params);
        Obj->SetParamValue(C.Key, C.Value);
        EXPECT_EQ(Obj->Params(), C.Expected);
        // Reading back must undo the quoting, so the value returned is the one that was set.
        EXPECT_EQ(VarToStr(Obj->GetParamValue(C.Key)), VarToStr(C.Value));
        // A missing key gives Null, which a caller can tell from an empty text.
        EXPECT_TRUE(VarIsNull(Obj->GetParamValue("ABSENT")));
    }
}

TEST_F(KernelTest, ClassOwnerIsOnePerClass) {
    // The class is registered only further down, so a class owner can be had without a factory for
    // that class.
    ComPtr<IClientObject> A = Kernel.GetClassOwner("ASSREQUEST");
    // Another spelling of the same name gives the same object, which keeps the documents of a
    // class under one owner.
    ComPtr<IClientObject> B = Kernel.GetClassOwner("assrequest");
    ComPtr<IClientObject> C = Kernel.GetClassOwner("ASSREFERENCE");
    EXPECT_EQ(A.Get(), B.Get());
    EXPECT_NE(A.Get(), C.Get());
    EXPECT_EQ(A->ClassName(), "ASSREQUEST");
    ComPtr<IDocument> Doc;
    Kernel.RegisterClass("ASSREQUEST", [] { return ComPtr<IClientObject>(MakeComObject<TSampleDocument>()); });
    Doc = Kernel.CreateObject("ASSREQUEST", A.Get(), "ASSREQUEST_InsertToZCDoc_5", "PL_PARENT_ID=5");
    ASSERT_TRUE(Doc);
    // The class owner serves like any other owner: the document is found among its children by the
    // name it was made with.
    EXPECT_EQ(A->Get_Children("ASSREQUEST_InsertToZCDoc_5").Get(), static_cast<IClientObject*>(Doc.Get()));
}

// COM finds an interface by its identifier alone, so a changed digit would make it unreachable for
// callers that use the original value.
TEST(HostInterfaces, IdentifiersAreTheHostsTypeLibrarys) {
    EXPECT_EQ(GUIDToString(IClientObject::IID), "{FCB772D7-A6DB-4492-AD72-F520D25AAB32}");
    EXPECT_EQ(GUIDToString(IReference::IID), "{0FE98B3F-ED3C-4608-90AD-C7BC034430AF}");
    EXPECT_EQ(GUIDToString(IDocument::IID), "{797E538F-01E6-4A30-ADA9-7C59F042038A}");
}

TEST(HostInterfaces, ObjectsAnswerTheirInterfacesWithOneIdentity) {
    ComPtr<IClientObject> Ref(MakeComObject<TSampleReference>());
    ComPtr<IClientObject> Doc(MakeComObject<TSampleDocument>());
    ComPtr<IReference> AsRef = Ref.As<IReference>();
    ASSERT_TRUE(AsRef);
    EXPECT_EQ(AsRef.As<IClientObject>().Get(), Ref.Get());
    // COM's identity rule: asking for IUnknown through any interface of an object must yield the
    // same pointer, as comparing those pointers is how two references are known to be one object.
    EXPECT_EQ(AsRef.As<IUnknown>().Get(), Ref.As<IUnknown>().Get());
    EXPECT_FALSE(Ref.As<IDocument>());
    EXPECT_TRUE(Doc.As<IDocument>());
    EXPECT_FALSE(Doc.As<IReference>());
}

} // namespace
