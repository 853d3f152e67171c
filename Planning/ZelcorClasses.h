#pragma once
// The classes the library serves: the class table (every class with its kind,
// coclass and class identifier, in the order their factories are created), the
// type library they belong to, and the registration through which each folder
// hands in the creators of its own classes. Identifiers live here only.

#include "platform/com/ComObjectFactory.h"
#include "platform/com/ComServer.h"

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

namespace ZelcorClasses {

enum TZelcorClassKind { ckModule, ckListReference, ckDialogReference, ckDocument };

// One row of the class table; ClassID is read from ClassIDText when the program is built.
struct TZelcorClassInfo {
    std::string_view ClassName; // the implementing class, "TZCFundModule"
    TZelcorClassKind Kind;
    std::string_view CoClassName; // "ZCFundModule"
    std::string_view ClassIDText; // "{7A3E98CD-DA0D-475C-A0AF-EFB7A11D0429}"
    int Subsystem;
    TGUID ClassID;

    constexpr TZelcorClassInfo(std::string_view AClassName, TZelcorClassKind AKind,
                               std::string_view ACoClassName, std::string_view AClassIDText,
                               int ASubsystem)
        : ClassName(AClassName), Kind(AKind), CoClassName(ACoClassName), ClassIDText(AClassIDText),
          Subsystem(ASubsystem), ClassID(StaticGUID(AClassIDText)) {}
};

// A coclass of the type library that no class of the library implements.
struct TCoClassInfo {
    std::string_view CoClassName;
    std::string_view ClassIDText;
    TGUID ClassID;

    constexpr TCoClassInfo(std::string_view ACoClassName, std::string_view AClassIDText)
        : CoClassName(ACoClassName), ClassIDText(AClassIDText), ClassID(StaticGUID(AClassIDText)) {}
};

inline constexpr std::string_view TypeLibraryName = "Zelcor Library";
inline constexpr TGUID LIBID_Zelcor = StaticGUID("{522DBF70-96D9-4632-B6FF-E3EF2E7EE36B}");
// The first part of every ProgID: "Zelcor.ZCFundModule".
inline constexpr std::string_view ServerName = "Zelcor";

// The default interfaces of the coclasses, from the host's type library.
inline constexpr TGUID IID_IClientObject = StaticGUID("{FCB772D7-A6DB-4492-AD72-F520D25AAB32}");
inline constexpr TGUID IID_IReference = StaticGUID("{0FE98B3F-ED3C-4608-90AD-C7BC034430AF}");
inline constexpr TGUID IID_IDocument = StaticGUID("{797E538F-01E6-4A30-ADA9-7C59F042038A}");
// Listed by the coclass ZCBudgGroupReference beside its default; never called.
inline constexpr TGUID IID_BudgGroupReferenceExtra =
    StaticGUID("{54E02D62-3060-46D0-B15A-3024BD34281C}");

// Modules offer IClientObject, list and dialog references IReference, documents IDocument.
constexpr const TGUID& DefaultInterface(TZelcorClassKind Kind) {
    switch (Kind) {
    case ckModule:
        return IID_IClientObject;
    case ckListReference:
    case ckDialogReference:
        return IID_IReference;
    case ckDocument:
        return IID_IDocument;
    }
    return IID_IClientObject;
}

std::string_view KindName(TZelcorClassKind Kind); // "module", "list reference", ...

// The 61 classes in factory order.
std::span<const TZelcorClassInfo> Classes();
// The seven coclasses without a class; no factory serves them.
std::span<const TCoClassInfo> ClasslessCoClasses();
const TZelcorClassInfo* FindClass(std::string_view ClassName);
const TZelcorClassInfo* FindClassByID(const TGUID& ClassID);
// The interfaces the class's coclass lists, the default first.
std::vector<TGUID> CoClassInterfaces(const TZelcorClassInfo& Class);

// The creators the folders registered, one slot per row of the class table. Filled
// while the library loads and read once to make the factories; the process's one
// lives as long as the process.
class TClassRegistry {
public:
    TClassRegistry();

    // Throws EInvalidOperation for a name the class table does not have and for a
    // class registered twice: both are mistakes in the registering folder.
    void RegisterClassFactory(std::string_view ClassName, TComObjectCreator Creator);
    bool IsRegistered(std::string_view ClassName) const;
    std::size_t Count() const;

    // Names Server after the library, gives it the type library and adds one
    // factory (multiple instances, single-threaded) for every registered class, in
    // the order of the class table; classes nobody registered are not served.
    void CreateFactories(TComServer& Server) const;

private:
    std::vector<TComObjectCreator> FCreators;
};

TClassRegistry& ClassRegistry();

// Registers into the process's registry.
void RegisterClassFactory(std::string_view ClassName, TComObjectCreator Creator);

// The classes of the planning folders (subsystem 1).
void RegisterPlanningClasses(TClassRegistry& Registry = ClassRegistry());

} // namespace ZelcorClasses
