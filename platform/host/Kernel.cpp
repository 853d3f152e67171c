/*
 * Makes client objects by class name and keeps the ones that have no owner of their own. A request
 * goes through NewObject, which tries the registered creators and then the COM factories;
 * SetUpChild then initialises the object and enters it among its owner's children. Top-level
 * objects and class owners are held in two lists until they are closed or Clear runs. Releases
 * that must not happen on the spot go through the queue of Clientobject, which is emptied before
 * each new object is created and at the end of Clear. Class names are compared without regard to
 * case throughout.
 */
#include "platform/host/Kernel.h"

#include "platform/host/Clientobject.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StrUtils.h"

#include <algorithm>

TKernel::TKernel(TComServer* Server) : FServer(Server) {}

TKernel::~TKernel() {
    Clear();
}

void TKernel::Clear() {
    // Objects let go here may release others; those wait in the release queue.
    std::vector<ComPtr<IClientObject>> TopLevel;
    // The list is swapped into a local first, so an object that calls back into the kernel while
    // it is being freed finds an empty list, not one in the middle of destruction.
    TopLevel.swap(FTopLevel);
    TopLevel.clear();
    std::vector<ComPtr<IClientObject>> Owners;
    Owners.swap(FClassOwners);
    Owners.clear();
    Clientobject::ProcessReleased();
}

void TKernel::RegisterClass(const std::string& ClassName, TClientObjectCreator Creator,
                            TKernelClassKind Kind) {
    if (!Creator)
        throw EInvalidOperation("Класс \"" + ClassName + "\" регистрируется без создателя");
    // Name and kind together are the key, so one name can hold a reference, a document and a kkAny
    // creator side by side; only an exact match is replaced.
    for (TRegistration& R : FRegistrations)
        if (R.Kind == Kind && SameText(R.ClassName, ClassName)) {
            R.Creator = std::move(Creator);
            return;
        }
    FRegistrations.push_back({ClassName, Kind, std::move(Creator)});
}

void TKernel::RegisterClassAlias(const std::string& ClassName, const std::string& CoClassName,
                                 TKernelClassKind Kind) {
    RegisterClass(
        ClassName,
        [this, CoClassName]() -> ComPtr<IClientObject> {
            // The factory is looked up at each creation, not at registration, so an alias may be
            // registered before its coclass. A coclass that does not offer IClientObject yields
            // null here, which NewObject turns into an exception.
            TComObjectFactory* Factory = FindFactory(CoClassName);
            if (Factory == nullptr)
                throw Exception("Класс \"" + CoClassName + "\" не зарегистрирован");
            return Factory->CreateComObject().As<IClientObject>();
        },
        Kind);
}

void TKernel::UnregisterClass(const std::string& ClassName, TKernelClassKind Kind) {
    // Only the exact kind goes: unregistering with kkAny leaves the reference and document
    // registrations of the name in place.
    std::erase_if(FRegistrations, [&](const TRegistration& R) {
        return R.Kind == Kind && SameText(R.ClassName, ClassName);
    });
}

const TKernel::TRegistration* TKernel::FindRegistration(const std::string& ClassName,
                                                        TKernelClassKind Kind) const {
    const TRegistration* Any = nullptr;
    for (const TRegistration& R : FRegistrations) {
        if (!SameText(R.ClassName, ClassName))
            continue;
        if (R.Kind == Kind)
            return &R;
        // Remembered as a fallback while the search goes on for the exact kind. With a name
        // registered as kkReference and kkAny, a kkDocument request gets the kkAny entry; a kkAny
        // request never falls back to a kkReference one.
        if (R.Kind == kkAny)
            Any = &R;
    }
    return Any;
}

TComObjectFactory* TKernel::FindFactory(const std::string& CoClassName) const {
    const TComServer& Server = FServer != nullptr ? *FServer : ComServer();
    for (const auto& Factory : Server.Factories())
        if (SameText(Factory->ClassName(), CoClassName))
            return Factory.get();
    return nullptr;
}

// Follows the lookup order of NewObject without creating anything. An alias counts as served even
// while its coclass has no factory, so creation can still raise.
bool TKernel::IsClassServed(const std::string& ClassName, TKernelClassKind Kind) const {
    return FindRegistration(ClassName, Kind) != nullptr || FindFactory(ClassName) != nullptr;
}

ComPtr<IClientObject> TKernel::NewObject(const std::string& ClassName, TKernelClassKind Kind) {
    ComPtr<IClientObject> Obj;
    if (const TRegistration* R = FindRegistration(ClassName, Kind)) {
        Obj = R->Creator();
    } else if (TComObjectFactory* Factory = FindFactory(ClassName)) {
        ComPtr<IUnknown> Made = Factory->CreateComObject();
        Obj = Made.As<IClientObject>();
        if (!Obj && Made)
            throw Exception("Объект класса \"" + ClassName + "\" не является объектом клиента");
    } else {
        throw Exception("Класс \"" + ClassName + "\" не зарегистрирован");
    }
    if (!Obj)
        throw Exception("Объект класса \"" + ClassName + "\" не создан");
    return Obj;
}

void TKernel::SetClassParams(const std::string& ClassName, const std::string& Params) {
    // The old entry goes first, so a class has at most one text and an empty Params simply leaves
    // none.
    std::erase_if(FClassParams, [&](const auto& Entry) { return SameText(Entry.first, ClassName); });
    if (!Params.empty())
        FClassParams.emplace_back(ClassName, Params);
}

std::string TKernel::ClassParams(const std::string& ClassName) const {
    for (const auto& [Name, Params] : FClassParams)
        if (SameText(Name, ClassName))
            return Params;
    return {};
}

void TKernel::SetUpChild(const ComPtr<IClientObject>& Obj, const std::string& ClassName,
                         IClientObject* Owner, const std::string& ChildName,
                         const std::string& Params) {
    // The class's own parameters come first: "METHOD=1" with Params "ID=5" gives "METHOD=1,ID=5".
    // The comma is added only when both texts are non-empty.
    std::string All = ClassParams(ClassName);
    if (!Params.empty())
        All += (All.empty() ? "" : ",") + Params;
    Obj->Initialize(this, Owner, ClassName, ChildName, All);
    if (Owner != nullptr && !ChildName.empty())
        Owner->Set_Children(ChildName, Obj.Get());
    Obj->SetOwner(Owner);
}

template <class I>
ComPtr<I> TKernel::CreateChildAs(TKernelClassKind Kind, const std::string& ClassName,
                                 IClientObject* Owner, const std::string& ChildName,
                                 const std::string& Params) {
    Clientobject::ProcessReleased();
    ComPtr<IClientObject> Obj = NewObject(ClassName, Kind);
    ComPtr<I> Result = Obj.template As<I>();
    if (Result)
        SetUpChild(Obj, ClassName, Owner, ChildName, Params);
    return Result;
}

ComPtr<IReference> TKernel::CreateChildObject(const std::string& ClassName, IClientObject* Owner,
                                              const std::string& ChildName,
                                              const std::string& Params) {
    return CreateChildAs<IReference>(kkReference, ClassName, Owner, ChildName, Params);
}

ComPtr<IDocument> TKernel::CreateObject(const std::string& ClassName, IClientObject* Owner,
                                        const std::string& ChildName, const std::string& Params) {
    return CreateChildAs<IDocument>(kkDocument, ClassName, Owner, ChildName, Params);
}

ComPtr<IClientObject> TKernel::CreateTopLevelObject(const std::string& ClassName,
                                                    const std::string& Params) {
    Clientobject::ProcessReleased();
    ComPtr<IClientObject> Obj = NewObject(ClassName, kkAny);
    // With no owner and no child name SetUpChild enters the object nowhere, so FTopLevel is what
    // keeps it alive. It is added after set-up; if Initialize raises, the list is unchanged.
    SetUpChild(Obj, ClassName, nullptr, std::string(), Params);
    FTopLevel.push_back(Obj);
    return Obj;
}

// Made on the first request for a class and handed out again for later ones. It is a plain
// TClientObject without an owner, whose child name is the class name itself.
ComPtr<IClientObject> TKernel::GetClassOwner(const std::string& ClassName) {
    for (const auto& Owner : FClassOwners)
        if (SameText(Owner->ClassName(), ClassName))
            return Owner;
    ComPtr<IClientObject> Owner = MakeComObject<TClientObject>();
    Owner->Initialize(this, nullptr, ClassName, ClassName, std::string());
    FClassOwners.push_back(Owner);
    return Owner;
}

void TKernel::CloseTopLevelObject(IClientObject* Obj) {
    auto It = std::find_if(FTopLevel.begin(), FTopLevel.end(),
                           [&](const ComPtr<IClientObject>& P) { return P.Get() == Obj; });
    if (It == FTopLevel.end())
        return;
    // The reference is moved out before the erase and passed to the release queue, so the object
    // is not freed inside this call, which it may have made itself. An object not in the list is
    // ignored.
    ComPtr<IClientObject> Closing = std::move(*It);
    FTopLevel.erase(It);
    Clientobject::DeferRelease(std::move(Closing));
}

namespace Clientobject {

// Made on the first call and without a server of its own, so it finds coclasses among the
// factories of ComServer().
TKernel& LocalKernel() {
    // The server must outlive the objects the kernel keeps until the process ends.
    ComServer();
    static TKernel Kernel;
    return Kernel;
}

} // namespace Clientobject
