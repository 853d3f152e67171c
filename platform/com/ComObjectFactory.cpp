/*
 * Creates objects of one class for the host and lists the registry keys that describe the class. A
 * host call runs from CreateInstance through CreateComObject to the stored creator, then asks the
 * new object for the wanted interface, and exceptions become result codes on the way out. Code
 * inside the library can call CreateComObject directly and gets the exceptions themselves. The
 * server supplies the name, file and type library for the keys and keeps the lock count.
 */
#include "platform/com/ComObjectFactory.h"

#include "platform/com/ComServer.h"

#include <new>

TComObjectFactory::TComObjectFactory(TComServer& Server, TComObjectCreator Creator,
                                     const TGUID& ClassID, std::string ClassName,
                                     std::string Description, TClassInstancing Instancing,
                                     TThreadingModel ThreadingModel)
    : FServer(Server), FCreator(std::move(Creator)), FClassID(ClassID),
      FClassName(std::move(ClassName)), FDescription(std::move(Description)),
      FInstancing(Instancing), FThreadingModel(ThreadingModel) {
    // Tests the member, because the parameter has already been moved from.
    if (FDescription.empty())
        FDescription = FClassName;
}

HRESULT TComObjectFactory::QueryInterface(const TGUID& Iid, void** Obj) {
    return AnswerQuery(*this, OfferInterfaces<IUnknown, IClassFactory>(this, Iid), Obj);
}

uint32_t TComObjectFactory::AddRef() {
    return FRefCount.fetch_add(1, std::memory_order_relaxed) + 1;
}

uint32_t TComObjectFactory::Release() {
    // Reaching zero frees nothing, as the server owns the factory. Relaxed order is enough for
    // that reason: no destructor depends on seeing other threads' writes.
    return FRefCount.fetch_sub(1, std::memory_order_relaxed) - 1;
}

HRESULT TComObjectFactory::CreateInstance(IUnknown* Outer, const TGUID& Iid, void** Obj) {
    if (Obj == nullptr)
        return E_POINTER;
    *Obj = nullptr;
    if (Outer != nullptr)
        return CLASS_E_NOAGGREGATION;
    try {
        // Instance holds the creator's reference only until the return; QueryInterface takes a
        // separate one for the caller when it succeeds.
        const ComPtr<IUnknown> Instance = CreateComObject();
        return Instance->QueryInterface(Iid, Obj);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (const EOleSysError& E) {
        // An exception that carries a success code must not be reported as success, since the
        // caller has received no object; S_OK here becomes E_UNEXPECTED.
        return Failed(E.ErrorCode()) ? E.ErrorCode() : E_UNEXPECTED;
    } catch (...) {
        // Nothing may cross the host's call; the host reports the code.
        return E_UNEXPECTED;
    }
}

HRESULT TComObjectFactory::LockServer(bool Lock) {
    return FServer.CountLock(Lock) ? S_OK : E_UNEXPECTED;
}

ComPtr<IUnknown> TComObjectFactory::CreateComObject() const {
    // Calling an empty std::function would throw std::bad_function_call, so a missing creator is
    // turned into a null instance and reported below like a creator that made nothing.
    ComPtr<IUnknown> Instance = FCreator ? FCreator() : nullptr;
    if (!Instance)
        throw EOleSysError("the creator of " + FClassName + " made no object", E_UNEXPECTED);
    return Instance;
}

std::string TComObjectFactory::ProgID() const {
    return FServer.ServerName().empty() ? std::string() : FServer.ServerName() + "." + FClassName;
}

std::vector<TRegistryKey> TComObjectFactory::RegistryKeys() const {
    if (FInstancing == ciInternal)
        return {};
    const std::string ClassKey = "HKEY_CLASSES_ROOT\\CLSID\\" + GUIDToString(FClassID);
    std::vector<TRegistryKey> Keys;
    Keys.push_back({ClassKey, {{"", FDescription}}});
    // Inproc refers to an element inside Keys, so it must be used before the next push_back, which
    // may move the elements.
    TRegistryKey& Inproc = Keys.emplace_back(
        TRegistryKey{ClassKey + "\\InprocServer32", {{"", FServer.ServerFileName()}}});
    if (const std::string Model = ThreadingModelName(FThreadingModel); !Model.empty())
        Inproc.Values.push_back({"ThreadingModel", Model});
    const std::string ProgID = this->ProgID();
    if (!ProgID.empty())
        Keys.push_back({ClassKey + "\\ProgID", {{"", ProgID}}});
    if (const auto& Library = FServer.TypeLibrary()) {
        Keys.push_back({ClassKey + "\\TypeLib", {{"", GUIDToString(Library->LibID)}}});
        Keys.push_back({ClassKey + "\\Version", {{"", Library->VersionText()}}});
    }
    // The ProgID entry above leads from the class to its name; these two keys lead from the name
    // back to the class.
    if (!ProgID.empty()) {
        Keys.push_back({"HKEY_CLASSES_ROOT\\" + ProgID, {{"", FDescription}}});
        Keys.push_back(
            {"HKEY_CLASSES_ROOT\\" + ProgID + "\\Clsid", {{"", GUIDToString(FClassID)}}});
    }
    return Keys;
}

std::string ThreadingModelName(TThreadingModel Model) {
    switch (Model) {
    case tmSingle:
        return {};
    case tmApartment:
        return "Apartment";
    case tmFree:
        return "Free";
    case tmBoth:
        return "Both";
    case tmNeutral:
        return "Neutral";
    }
    // Reached only by a value outside the enumeration, such as one cast from an integer; it gets
    // the same empty text as tmSingle.
    return {};
}
