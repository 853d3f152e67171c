#pragma once
// The host object model: the interfaces through which the host and the
// system's objects reach each other. IClientObject is every object (children
// by name, show, host events, its name, class name, owner and the kernel that
// makes objects), IReference a picker (the chosen records' field values),
// IDocument a document (load, identifier, its XML). Reference counted over
// platform/com's IUnknown; texts are UTF-8 std::string.
//
// The reference-handler interfaces are what a selection form offers its
// reference object; forms are not counted, so they are plain interfaces.

#include "platform/com/ComInterfaces.h"
#include "platform/com/ComPtr.h"
#include "platform/rtl/Variant.h"

#include <cstdint>
#include <string>
#include <vector>

struct IClientObject;
struct IReference;
struct IDocument;

// Host event codes the system relies on.
inline constexpr int hecResult = 0;    // the child produced its result (a selection, a save)
inline constexpr int hecCancelled = 1; // an editor closed without taking its changes
// A list in select-all mode hands its opener the parameter texts of the rows
// chosen (the event's data: their comma text).
inline constexpr int hecSelectAllData = 13;

// The object-creating service. Owned by the host; it outlives every object it
// made. A class name is one the host serves (registered with the kernel) or a
// coclass name of the library's served classes.
struct IKernel {
    virtual ~IKernel() = default;

    // A new child of Owner, created, initialised once and registered under
    // ChildName in Owner's children (when both are given), as a reference;
    // null when the object offers no IReference. Params is its parameter text.
    virtual ComPtr<IReference> CreateChildObject(const std::string& ClassName, IClientObject* Owner,
                                                 const std::string& ChildName,
                                                 const std::string& Params) = 0;
    // As CreateChildObject, as a document.
    virtual ComPtr<IDocument> CreateObject(const std::string& ClassName, IClientObject* Owner,
                                           const std::string& ChildName,
                                           const std::string& Params) = 0;
    // A new object that no opener owns; the kernel keeps it until it is closed
    // by CloseTopLevelObject or the kernel ends.
    virtual ComPtr<IClientObject> CreateTopLevelObject(const std::string& ClassName,
                                                       const std::string& Params) = 0;
    // The kernel's object for a class, usable as the owner of new documents of it.
    virtual ComPtr<IClientObject> GetClassOwner(const std::string& ClassName) = 0;
};

struct IClientObject : virtual IUnknown {
    static constexpr TGUID IID = StaticGUID("{FCB772D7-A6DB-4492-AD72-F520D25AAB32}");

    // The host's set-up of a new object, once: kernel, owner (the opener whose
    // form hears the object's events), class name, child name and parameter
    // text, then the object's own initialisation. A second call raises.
    virtual void Initialize(IKernel* AKernel, IClientObject* AOwner, const std::string& AClassName,
                            const std::string& AName, const std::string& AParams) = 0;

    // The child registered under Name (names ignore case), or null.
    virtual ComPtr<IClientObject> Get_Children(const std::string& Name) = 0;
    // Registers Child under Name; null releases the name.
    virtual void Set_Children(const std::string& Name, IClientObject* Child) = 0;

    // Shows the object; returns at once, results come as host events.
    virtual void Show() = 0;
    // Closes the object's form; with AReleaseName the owner also forgets the child.
    virtual void Close(bool AReleaseName) = 0;

    // A host event from Sender (a child); Handled tells the host it was taken.
    virtual void NotifyEvent(IClientObject* Sender, int EventCode, const Variant& Data,
                             bool& Handled) = 0;

    virtual std::string Name() = 0;
    virtual std::string ClassName() = 0;
    // The object that created this one; null for a top-level object.
    virtual IClientObject* Owner() = 0;
    // Hands the object its owner (the host does so once after creation).
    virtual void SetOwner(IClientObject* AOwner) = 0;
    // The object's parameter text (comma text of Name=Value pairs).
    virtual std::string Params() = 0;
    // A parameter of a new child, set before Show; null when absent.
    virtual Variant GetParamValue(const std::string& Name) = 0;
    virtual void SetParamValue(const std::string& Name, const Variant& Value) = 0;
    virtual IKernel& Kernel() = 0;

protected:
    ~IClientObject() = default;
};

struct IReference : virtual IClientObject {
    static constexpr TGUID IID = StaticGUID("{0FE98B3F-ED3C-4608-90AD-C7BC034430AF}");

    // Lets the user choose; true when a choice was made.
    virtual bool Select() = 0;
    // Hands the picker what it starts from before it is shown: the records
    // whose KeyFields hold KeyValues are looked for (chosen), or a dialog
    // takes the values as its own ("PARAMS_XML" of a calculation-method
    // dialog). True when the picker found or took them.
    virtual bool Select(const std::string& KeyFields, const Variant& KeyValues) = 0;
    // Comma text of the fields the result carries.
    virtual std::string Get_FieldNames() = 0;
    // That field of the chosen records: one record's value, or the comma text
    // of every chosen record's values ("ID": the chosen identifiers); null
    // when nothing was chosen.
    virtual Variant Get_FieldValues(const std::string& FieldName) = 0;
    virtual bool Get_ReadOnly() = 0;
    virtual void Set_ReadOnly(bool Value) = 0;
    // Read right after Show: true while the picker is open or holds a choice,
    // false once it closed without one (the opener then releases its name).
    virtual bool Get_Active() = 0;

protected:
    ~IReference() = default;
};

struct IDocument : virtual IClientObject {
    static constexpr TGUID IID = StaticGUID("{797E538F-01E6-4A30-ADA9-7C59F042038A}");

    // Reads the record of that identifier through the server into the form.
    virtual void Load(int64_t ID) = 0;
    // 0 while the document is new.
    virtual int64_t Get_ID() = 0;
    // The document's current XML text (the form's record as FormToXML writes it).
    virtual std::string XMLData() = 0;
    // The text becomes the document's content (XMLToForm of its root).
    virtual void SetXMLData(const std::string& Value) = 0;

protected:
    ~IDocument() = default;
};

// What a selection form offers its reference object.
class IReferenceHandler {
public:
    virtual ~IReferenceHandler() = default;
    virtual void SetRefReadOnly(bool Value) = 0;
    virtual void SetRefMultiSelect(bool Value) = 0;
    // Takes the current choice as the result; true when something was chosen.
    virtual bool Select() = 0;
    // IReference::Select(KeyFields, KeyValues) reaches the form here; a form
    // without such a start finds nothing. (A form overriding only one of the
    // two names the other with a using-declaration.)
    virtual bool Select(const std::string& /*KeyFields*/, const Variant& /*KeyValues*/) {
        return false;
    }
    virtual std::string GetFieldNames() = 0;
    virtual Variant GetFieldValues(const std::string& FieldName) = 0;
};

// A selection form whose rows can be chosen by identifier.
class IAdvancedReferenceHandler : public IReferenceHandler {
public:
    // Marks the rows whose key field holds one of the comma-text identifiers.
    virtual void SelectRows(const std::string& IDs) = 0;
    // Comma text of the identifiers of the marked rows.
    virtual std::string GetSelectedRows() = 0;
};
