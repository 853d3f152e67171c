#pragma once
// TKernel: the host's object-creating service. It makes an object by class
// name (a name the host serves, registered here with a creator or as an alias
// of a coclass, or a coclass name of the library's served classes), sets it up
// as a child of its owner and keeps the top-level objects and the class owners.

#include "platform/com/ComServer.h"
#include "platform/host/Clientobj.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

// Which interface a registration answers: a name may stand for a picker and
// for a document at once ("ZC_BUDGET").
enum TKernelClassKind { kkAny, kkReference, kkDocument };

// Makes one new, not yet initialised object.
using TClientObjectCreator = std::function<ComPtr<IClientObject>()>;

// Owned by the host (one per process: Clientobject::LocalKernel(); tests may
// make their own). Holds the registrations, the top-level objects it made
// and one class-owner object per class asked for; frees them when it ends.
// Outlives every object it made: objects keep a plain reference to it.
class TKernel : public IKernel {
public:
    // Coclass names are looked up among Server's factories (the process's
    // server when null).
    explicit TKernel(TComServer* Server = nullptr);
    ~TKernel() override;
    TKernel(const TKernel&) = delete;
    TKernel& operator=(const TKernel&) = delete;

    // A later registration of the same name and kind replaces the earlier one.
    void RegisterClass(const std::string& ClassName, TClientObjectCreator Creator,
                       TKernelClassKind Kind = kkAny);
    // ClassName is served by the coclass of that name.
    void RegisterClassAlias(const std::string& ClassName, const std::string& CoClassName,
                            TKernelClassKind Kind = kkAny);
    void UnregisterClass(const std::string& ClassName, TKernelClassKind Kind = kkAny);
    // The parameter text the host's definition of a class gives every object
    // of it (a calculation method's client object names its method number,
    // "METHOD=1"): put before the parameters the object is created with.
    // Empty text removes it.
    void SetClassParams(const std::string& ClassName, const std::string& Params);
    std::string ClassParams(const std::string& ClassName) const;
    bool IsClassServed(const std::string& ClassName, TKernelClassKind Kind = kkAny) const;

    // A new object of the class, not initialised. For a kind, a registration
    // of that kind wins over one of any kind, and registrations over
    // coclasses. Raises Exception "Класс "<name>" не зарегистрирован" when
    // nothing serves the class.
    ComPtr<IClientObject> NewObject(const std::string& ClassName, TKernelClassKind Kind = kkAny);

    ComPtr<IReference> CreateChildObject(const std::string& ClassName, IClientObject* Owner,
                                         const std::string& ChildName,
                                         const std::string& Params) override;
    ComPtr<IDocument> CreateObject(const std::string& ClassName, IClientObject* Owner,
                                   const std::string& ChildName,
                                   const std::string& Params) override;
    ComPtr<IClientObject> CreateTopLevelObject(const std::string& ClassName,
                                               const std::string& Params) override;
    ComPtr<IClientObject> GetClassOwner(const std::string& ClassName) override;

    // The kernel lets the object go (it is freed once nobody else holds it).
    void CloseTopLevelObject(IClientObject* Obj);
    const std::vector<ComPtr<IClientObject>>& TopLevelObjects() const { return FTopLevel; }
    // Lets every top-level object and class owner go.
    void Clear();

private:
    struct TRegistration {
        std::string ClassName;
        TKernelClassKind Kind;
        TClientObjectCreator Creator;
    };

    const TRegistration* FindRegistration(const std::string& ClassName, TKernelClassKind Kind) const;
    TComObjectFactory* FindFactory(const std::string& CoClassName) const;
    // Initialised and registered in Owner's children.
    void SetUpChild(const ComPtr<IClientObject>& Obj, const std::string& ClassName,
                    IClientObject* Owner, const std::string& ChildName, const std::string& Params);
    // A new child of the class made for Kind and set up when it offers I; null otherwise.
    template <class I>
    ComPtr<I> CreateChildAs(TKernelClassKind Kind, const std::string& ClassName,
                            IClientObject* Owner, const std::string& ChildName,
                            const std::string& Params);

    TComServer* FServer;
    std::vector<TRegistration> FRegistrations;
    std::vector<ComPtr<IClientObject>> FTopLevel;
    std::vector<ComPtr<IClientObject>> FClassOwners;
    std::vector<std::pair<std::string, std::string>> FClassParams;
};

namespace Clientobject {

// The process's kernel, the one top-level objects are made by.
TKernel& LocalKernel();

} // namespace Clientobject
