/*
 * Lets sheet code run without a real document. A holder of the IClientObject can ask
 * QueryInterface for ICellDataCallback and request parameter values through it; the public fields
 * let a test choose the next reply beforehand and read the requests afterwards.
 */
#pragma once
// A document client object for the sheet tests: answers parameter requests
// from a fixed name=value text and records what it was asked.

#include "Analysis/CCCellDataCallback.h"
#include "platform/host/Clientobj.h"
#include "platform/rtl/Exceptions.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace sheet_test {

// A client object; with WithCallback false it offers no ICellDataCallback.
// Lives on the test's stack: the counts are kept but never free it.
class TestDocument : public IClientObject, public ICellDataCallback {
public:
    explicit TestDocument(std::string AAnswer = {}, bool AWithCallback = true)
        : Answer(std::move(AAnswer)), WithCallback(AWithCallback) {}

    HRESULT QueryInterface(const TGUID& Iid, void** Obj) override {
        void* Found = nullptr;
        // IUnknown gets the same pointer as IClientObject, since COM tells objects apart by that
        // pointer. Each cast matters: the result travels as void*, so a plain this would not be
        // adjusted to the base the caller expects.
        if (Iid == IUnknown::IID || Iid == IClientObject::IID)
            Found = static_cast<IClientObject*>(this);
        else if (WithCallback && Iid == ICellDataCallback::IID)
            Found = static_cast<ICellDataCallback*>(this);
        return AnswerQuery(*static_cast<IClientObject*>(this), Found, Obj);
    }
    uint32_t AddRef() override { return ++Refs; }
    uint32_t Release() override { return --Refs; }

    std::string GetParamValues(const std::string& Names) override {
        // Recorded before the failure check, so a request that ends in an exception still shows up
        // in Asked.
        Asked.push_back(Names);
        if (!Failure.empty())
            throw Exception(Failure);
        return Answer;
    }
    std::string GetFieldValue(int32_t, const std::string&) override { return {}; }
    void SetFieldValue(const std::string&, const std::string&) override {}

    void Initialize(IKernel*, IClientObject*, const std::string&, const std::string&,
                    const std::string&) override {}
    ComPtr<IClientObject> Get_Children(const std::string&) override { return nullptr; }
    void Set_Children(const std::string&, IClientObject*) override {}
    void Show() override {}
    void Close(bool) override {}
    void NotifyEvent(IClientObject*, int, const Variant&, bool&) override {}
    std::string Name() override { return "Документ"; }
    std::string ClassName() override { return "TestDocument"; }
    IClientObject* Owner() override { return nullptr; }
    void SetOwner(IClientObject*) override {}
    std::string Params() override { return {}; }
    Variant GetParamValue(const std::string&) override { return {}; }
    void SetParamValue(const std::string&, const Variant&) override {}
    // The return type is a reference, so there is no null to give back; throwing makes any use of
    // the kernel show at once.
    IKernel& Kernel() override { throw std::logic_error("no kernel in sheet tests"); }

    std::string Answer;
    bool WithCallback;
    std::string Failure;
    std::vector<std::string> Asked;
    uint32_t Refs = 0;
};

} // namespace sheet_test
