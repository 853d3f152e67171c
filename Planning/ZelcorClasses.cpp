/*
 * Ties registered creators to a table fixed at build time and turns the filled slots into COM
 * factories. The row number is the link: a class name is looked up in the table, the distance of
 * the found row from the start gives the slot in the registry, and the final pass walks rows and
 * slots side by side. Registrations therefore have to come before CreateFactories, though their
 * own order has no effect on the factories. The tables are constants checked by the compiler, so
 * the registry's slots are the one state that changes at run time.
 */
#include "Planning/ZelcorClasses.h"

#include "platform/rtl/Exceptions.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string>

namespace ZelcorClasses {

namespace {

// Factory order is the order in which the units holding the classes initialise.
// clang-format off
constexpr std::array<TZelcorClassInfo, 61> ClassTable = {{
    {"TZCFundModule", ckModule, "ZCFundModule", "{7A3E98CD-DA0D-475C-A0AF-EFB7A11D0429}", 1},
    {"TZCFundReference", ckListReference, "ZCFundReference", "{E21620F8-660E-4482-933A-2949DF9A8FE5}", 1},
    {"TZCFundDocument", ckDocument, "ZCFundDocument", "{2E8FF40A-A9F1-4839-8DBC-D7A32F7040E5}", 1},
    {"TZCBudgGroupModule", ckModule, "ZCBudgGroupModule", "{E08E00EC-9DC6-44FF-87F4-71DFC5BD5A3A}", 1},
    {"TZCBudgGroupReference", ckListReference, "ZCBudgGroupReference", "{29CD0691-78A3-4D7D-B127-3490C13D9E55}", 1},
    {"TZCBudgGroupDocument", ckDocument, "ZCBudgGroupDocument", "{40C89DF8-2561-446D-A466-B555CB8031BA}", 1},
    {"TZCBudgetModule", ckModule, "ZCBudgetModule", "{B6016C82-F577-4AAC-8837-B201A0321F8B}", 1},
    {"TZCBudgetReference", ckListReference, "ZCBudgetReference", "{47BB595A-0DA8-4BD3-BB27-2FDC75535824}", 1},
    {"TZCBudgetDocument", ckDocument, "ZCBudgetDocument", "{2BB1A849-CBE3-4901-A8B4-BF03C0A49553}", 1},
    {"TZCSrcRefKindDocument", ckDocument, "ZCSrcRefKindDocument", "{35481A84-F9A7-43B4-9673-9A9D21CCDCC5}", 5},
    {"TZCSrcParamValModule", ckModule, "ZCSrcParamValModule", "{AD678653-0E9A-4647-98EC-E9F49567E486}", 5},
    {"TZCSrcParamValReference", ckListReference, "ZCSrcParamValReference", "{83B33181-F40E-4B0D-A275-E7285E68F689}", 5},
    {"TZCSrcParamValDocument", ckDocument, "ZCSrcParamValDocument", "{4A7BB78D-2971-44AE-AD0D-8745400058B9}", 5},
    {"TZCSrcParamValLineDocument", ckDocument, "ZCSrcParamValDocumentLine", "{CF29783D-D267-43CF-8F55-44D690CA6569}", 5},
    {"TZCVerModule", ckModule, "ZCVerModule", "{EC209B2A-5A5D-4335-9F07-4F951C15136F}", 1},
    {"TZCVerReference", ckListReference, "ZCVerReference", "{3EE824D7-9D26-4EBC-BD7D-80559C26ECBE}", 1},
    {"TZCVerDocument", ckDocument, "ZCVerDocument", "{B8F86F6A-1D9D-4EBA-B262-3C77BD8E0DAA}", 1},
    {"TZCDocAutoFillModule", ckModule, "ZCDocAutoFillModule", "{B5A030A4-CEF8-4CC1-A360-146932657208}", 1},
    {"TZCDocAutoFillReference", ckListReference, "ZCDocAutoFillReference", "{A00C953A-38FA-4BBC-84C1-376AD4666A7A}", 1},
    {"TZCDocAutoFillDocument", ckDocument, "ZCDocAutoFillDocument", "{B17E0709-791A-4F40-8491-1DFC2F01BFAD}", 1},
    {"TZCParamValTypeModule", ckModule, "ZCParamValTypeModule", "{E9F665D2-FC52-4389-8829-DB75B8C1BA38}", 5},
    {"TZCParamValTypeReference", ckListReference, "ZCParamValTypeReference", "{8CC79AEE-319C-4310-9CF6-2047E42EECF6}", 5},
    {"TZCParamValTypeDocument", ckDocument, "ZCParamValTypeDocument", "{A8C7F53D-492E-4CBD-A2FC-2F3EFA2BD50F}", 5},
    {"TZCParamValModule", ckModule, "ZCParamValModule", "{0C5311DE-8C72-4BF7-BC8B-D6CE31CB3C17}", 5},
    {"TZCParamValReference", ckListReference, "ZCParamValReference", "{91391C24-9984-483E-A143-C18E9A05DF0E}", 5},
    {"TZCExcelDocument", ckDocument, "ZCExcelDocument", "{16F27B2E-49AB-469B-9C62-04C611497AFC}", 3},
    {"TZCSubventionFKModule", ckModule, "ZCSubventionFKModule", "{B3A7421C-0104-4097-BDA2-5D30E68A00DA}", 4},
    {"TZCSubsidyFSSRModule", ckModule, "ZCSubsidyFSSRModule", "{FEC37A30-FB43-4874-93B9-072B2FB301E0}", 4},
    {"TZCSubsidyFSSRDocument", ckDocument, "ZCSubsidyFSSRDocument", "{066FF92E-D432-4359-9B4B-A4707799CEF7}", 4},
    {"TZCSubFinDocLineDocument", ckDocument, "ZCSubFinDocLineDocument", "{E1F0A61B-54DF-48BB-B034-9067264DE641}", 4},
    {"TParamValRefExcelReference", ckDialogReference, "ParamValRefExcelReference", "{A4CD7C4D-BC95-4B63-AF20-87377742651B}", 3},
    {"TZCSubventionFKDocument", ckDocument, "ZCSubventionFKDocument", "{C80F0AC2-D824-49B2-996D-0362F68CC5DE}", 4},
    {"TSrcParamValRefExcelReference", ckDialogReference, "SrcParamValRefExcelReference", "{372E7ECA-05D3-4E59-93F8-A96D150AA43A}", 3},
    {"TZCFFPGrantModule", ckModule, "ZCFFPGrantModule", "{74A45A32-7DA5-49A3-A684-3B9914655857}", 4},
    {"TZCFFPGrantReference", ckListReference, "ZCFFPGrantReference", "{4970224D-6DFF-486B-B7DE-029C794DA485}", 4},
    {"TARMFFPRefExcelReference", ckDialogReference, "ARMFFPRefExcelReference", "{19B4E4F8-D97A-4080-949B-DA22D4015E82}", 3},
    {"TZCSrcRefKindModule", ckModule, "ZCSrcRefKindModule", "{03D766FD-7969-4636-837A-59E4F10E5228}", 5},
    {"TZCSrcRefKindReference", ckListReference, "ZCSrcRefKindReference", "{705B25D6-8ACD-4E10-A317-CA4E8EE05254}", 5},
    {"TPlanInRefExcelReference", ckDialogReference, "PlanInRefExcelReference", "{E8205DE8-32E1-4DC3-BE3F-7696F15E6042}", 3},
    {"TPlanInDocRefExcelReference", ckDialogReference, "PlanInDocRefExcelReference", "{CCB9D7E0-E679-457B-B65B-32562E8FA386}", 3},
    {"TZCMethod1Reference", ckDialogReference, "ZCMethod1Reference", "{8DC35155-374B-442B-A967-0EFAAE4E6E1F}", 4},
    {"TZCFundLine1Document", ckDocument, "ZCFundLine1Document", "{7EF9D8A5-2784-47C2-9885-57D93C0F74D1}", 1},
    {"TPlanInProgDocRefExcelReference", ckDialogReference, "PlanInProgDocRefExcelReference", "{E730AE1D-CB7F-4F5F-ACC6-75FE727EBF23}", 3},
    {"TZCSrcParamValImport1Module", ckModule, "ZCSrcParamValImport1Module", "{97B53158-AC98-4068-9A70-55ED6ED5C6FB}", 5},
    {"TZCSubventionExcelAddRefReference", ckDialogReference, "ZCSubventionExcelAddRefReference", "{5A4A6195-E4B0-40E5-9574-9483A13EE0B9}", 3},
    {"TZCSubsidyExcelAddRefReference", ckDialogReference, "ZCSubsidyExcelAddRefReference", "{834B2B2A-B0DC-42C0-8EDE-11A639E47B27}", 3},
    {"TAssReqExcelAddRefReference", ckDialogReference, "AssReqExcelAddRefReference", "{3EF846BF-DF4E-43B6-8EF5-E4067E7BF3EB}", 3},
    {"TAssRefExcelAddRefReference", ckDialogReference, "AssRefExcelAddRefReference", "{B9563409-E1EF-45A1-BDBF-EF27A045F3E0}", 3},
    {"TZCTargetProgramDocument", ckDocument, "ZCTargetProgramDocument", "{9F9D3A5E-E1E0-4A45-8D8A-11F92A1D3615}", 1},
    {"TZCTargetProgramModule", ckModule, "ZCTargetProgramModule", "{1DDD6A7A-9575-4BCF-A09B-D87F5CDFE25F}", 1},
    {"TZCTargetProgramReference", ckListReference, "ZCTargetProgramReference", "{0336C3FD-A15A-4889-B64F-0D95836F54EA}", 1},
    {"TZCInvestmentProjectModule", ckModule, "ZCInvestmentProjectModule", "{07F7850D-F6E9-4263-A1CA-68CD9EBCCE69}", 1},
    {"TZCInvestmentProjectReference", ckListReference, "ZCInvestmentProjectReference", "{3706CA40-7C73-499E-8536-34C058E92C32}", 1},
    {"TZCInvestmentProjectDocument", ckDocument, "ZCInvestmentProjectDocument", "{1B170F20-3B38-4F7E-9096-FCB5FDD80392}", 1},
    {"TZCInvProjRefExcelReference", ckDialogReference, "ZCInvProjRefExcelReference", "{E6901006-4A3F-41C5-AD2C-08456C5ADAE0}", 3},
    {"TZCExcelTemplateDocument", ckDocument, "ZCExcelTemplateDocument", "{2159719E-0BBE-43EB-A5D1-990088116E28}", 3},
    {"TZCExcelRefReference", ckListReference, "ZCExcelRefReference", "{F01293BD-2EE1-4206-9632-075F3A475F28}", 3},
    {"TZCMeasureDocSheludeDocument", ckDocument, "ZCMeasureDocSheludeDocument", "{26325999-7923-4B77-9F0A-1273AB745736}", 1},
    {"TZCMeasureDocDateDocument", ckDocument, "ZCMeasureDocDateDocument", "{BF9BEFCD-05A1-4FCD-9A45-3AAA2CAF44B1}", 1},
    {"TSysUserFilteredReference", ckListReference, "SysUserFilteredReference", "{86BC80D1-79BC-4BDB-A8B1-C40C267F7198}", 1},
    {"TARMDirectorModule", ckModule, "ARMDirectorModule", "{4A1DF835-D14D-4870-8C87-0219AA3E55DC}", 1},
}};

// These rows take part in the uniqueness check and in ClasslessCoClasses, but FindClass and
// FindClassByID search ClassTable alone. Looking up "TaskDocModule" or its identifier therefore
// gives null, and registering a creator under that name throws.
constexpr std::array<TCoClassInfo, 7> ClasslessTable = {{
    {"ZCMeasureDocModule", "{89800D4D-B505-4580-9E62-B29CE65868B9}"},
    {"ZCMeasureDocDocument", "{7CD511C2-3EA4-48A0-8E98-A0D6DF18D13E}"},
    {"ZCMeasureDocReference", "{B3DA7C06-322B-411E-B91E-E736D96B9972}"},
    {"TaskDocDocument", "{C5BF02C4-570F-4FAB-A740-0FBF3D7C2962}"},
    {"TaskDocModule", "{EBEC6E06-6204-4D8F-BCA9-DF0880421367}"},
    {"TaskDocReference", "{CAF9E3FA-BF29-471D-B77E-FB6AC45A0151}"},
    {"ARMDirectorReference", "{1C271780-A9A1-49D5-ACBB-C41B44613566}"},
}};
// clang-format on

constexpr int CountKind(TZelcorClassKind Kind) {
    // The algorithm can run in a constant expression, which lets the static_assert below use the
    // result. The cast narrows the iterator difference type to int, harmless for a table of this
    // size.
    return int(std::count_if(ClassTable.begin(), ClassTable.end(),
                             [Kind](const TZelcorClassInfo& C) { return C.Kind == Kind; }));
}

// Gathers the identifiers of both tables into one array, so a clash between a served class and a
// classless coclass is found as well as one inside a single table. Names are not compared: keep
// class names distinct by hand, because FindClass stops at the first match and a second row of the
// same name could not be reached through it.
constexpr bool IdentifiersUnique() {
    std::array<TGUID, ClassTable.size() + ClasslessTable.size()> All{};
    std::size_t N = 0;
    // N carries on from this loop into the next, so the classless identifiers land behind the
    // served ones: 61 rows fill 0 to 60, and the other 7 fill 61 to 67. N ends at 68, the size of
    // All.
    for (const TZelcorClassInfo& C : ClassTable)
        All[N++] = C.ClassID;
    for (const TCoClassInfo& C : ClasslessTable)
        All[N++] = C.ClassID;
    // J starts one past I, so an identifier is not compared with itself and each pair is met once:
    // 68 * 67 / 2 = 2278 comparisons, all done by the compiler.
    for (std::size_t I = 0; I < N; ++I)
        for (std::size_t J = I + 1; J < N; ++J)
            if (All[I] == All[J])
                return false;
    return true;
}

// The four counts add up to 61, the table's size. Turning one module row into a document leaves
// the total alone but gives 15 and 20, and the build stops. Whoever adds or removes a row has to
// adjust both the array size and the count of its kind.
static_assert(CountKind(ckModule) == 16 && CountKind(ckListReference) == 14 &&
              CountKind(ckDialogReference) == 12 && CountKind(ckDocument) == 19);
// A row copied without changing its identifier fails here, before two factories could be offered
// under the same class identifier.
static_assert(IdentifiersUnique());

} // namespace

std::string_view KindName(TZelcorClassKind Kind) {
    switch (Kind) {
    case ckModule:
        return "module";
    case ckListReference:
        return "list reference";
    case ckDialogReference:
        return "dialog reference";
    case ckDocument:
        return "document";
    }
    // Reached just for a value outside the enumeration, for example one cast from a number; the
    // result is then an empty view. The other results point at string literals and stay valid for
    // the whole run.
    return {};
}

// The span refers to the table itself, which has static storage, so callers may keep it or
// pointers to its rows.
std::span<const TZelcorClassInfo> Classes() {
    return ClassTable;
}

std::span<const TCoClassInfo> ClasslessCoClasses() {
    return ClasslessTable;
}

// Compares the whole name with case respected, and expects the implementing class's name with its
// leading T: "TZCFundModule" is found, "ZCFundModule" is not. The result points into ClassTable,
// and the registry depends on that when it subtracts the table's start to get a slot number.
const TZelcorClassInfo* FindClass(std::string_view ClassName) {
    const auto It =
        std::find_if(ClassTable.begin(), ClassTable.end(),
                     [&](const TZelcorClassInfo& C) { return C.ClassName == ClassName; });
    return It == ClassTable.end() ? nullptr : &*It;
}

const TZelcorClassInfo* FindClassByID(const TGUID& ClassID) {
    const auto It = std::find_if(ClassTable.begin(), ClassTable.end(),
                                 [&](const TZelcorClassInfo& C) { return C.ClassID == ClassID; });
    return It == ClassTable.end() ? nullptr : &*It;
}

// The choice goes by coclass name, not by class name or kind. ZCBudgGroupReference gives two
// entries, IID_IReference and then the extra one; every other row gives a single entry, the
// default of its kind.
std::vector<TGUID> CoClassInterfaces(const TZelcorClassInfo& Class) {
    std::vector<TGUID> Interfaces{DefaultInterface(Class.Kind)};
    if (Class.CoClassName == "ZCBudgGroupReference")
        Interfaces.push_back(IID_BudgGroupReferenceExtra);
    return Interfaces;
}

// Creates one empty creator per table row. An empty slot is what marks a class as unregistered,
// and the vector is not resized afterwards, so row numbers remain valid indexes.
TClassRegistry::TClassRegistry() : FCreators(ClassTable.size()) {}

// All three checks come before the assignment, so a call that throws leaves the registry as it
// was.
void TClassRegistry::RegisterClassFactory(std::string_view ClassName, TComObjectCreator Creator) {
    const TZelcorClassInfo* Class = FindClass(ClassName);
    if (Class == nullptr)
        throw EInvalidOperation("class " + std::string(ClassName) + " is not in the class table");
    // Row pointer minus table start is the slot number: TZCFundReference is the second row, so its
    // creator goes to slot 1.
    TComObjectCreator& Slot = FCreators[std::size_t(Class - ClassTable.data())];
    // Tested before the new creator is looked at, so a repeated registration is reported as such
    // even when the second creator is empty, and the first one stays in place.
    if (Slot)
        throw EInvalidOperation("class " + std::string(ClassName) + " is registered twice");
    // An empty creator would look the same as an unregistered class, and CreateFactories would
    // skip it without a word; throwing makes the mistake visible at once.
    if (!Creator)
        throw EInvalidOperation("class " + std::string(ClassName) +
                                " is registered without a creator");
    Slot = std::move(Creator);
}

bool TClassRegistry::IsRegistered(std::string_view ClassName) const {
    const TZelcorClassInfo* Class = FindClass(ClassName);
    // The null test has to stay first, since the slot number can be computed only from a found
    // row. An unknown name gives false here, whereas RegisterClassFactory throws for it.
    return Class != nullptr && bool(FCreators[std::size_t(Class - ClassTable.data())]);
}

// Counts filled slots, which is also the number of factories one call of CreateFactories adds.
std::size_t TClassRegistry::Count() const {
    return std::size_t(std::count_if(FCreators.begin(), FCreators.end(),
                                     [](const TComObjectCreator& C) { return bool(C); }));
}

void TClassRegistry::CreateFactories(TComServer& Server) const {
    Server.SetServerName(std::string(ServerName));
    Server.SetTypeLibrary({std::string(TypeLibraryName), LIBID_Zelcor, 1, 0});
    // Walks the table, not the order of registration: if row 2 was registered before row 0 and row
    // 1 never, the factories come out as row 0, then row 2.
    for (std::size_t Row = 0; Row < ClassTable.size(); ++Row) {
        if (!FCreators[Row])
            continue;
        const TZelcorClassInfo& Class = ClassTable[Row];
        // The factory gets the coclass name, not the class name, and its ownership passes to
        // Server. The method is const, so the creators remain in their slots; a second call with
        // the same server would add the whole set again.
        Server.AddFactory(std::make_unique<TComObjectFactory>(
            Server, FCreators[Row], Class.ClassID, std::string(Class.CoClassName), std::string(),
            ciMultiInstance, tmSingle));
    }
}

// The registry is built on the first call, so code that registers from a static initialiser in
// another source file finds it ready whatever order those files initialise in. ClassTable, which
// its constructor reads, is a compile-time constant and needs no such care.
TClassRegistry& ClassRegistry() {
    static TClassRegistry Registry;
    return Registry;
}

// Exceptions of the method pass through unchanged. In a static initialiser nothing could catch
// them, and the program would terminate while loading.
void RegisterClassFactory(std::string_view ClassName, TComObjectCreator Creator) {
    ClassRegistry().RegisterClassFactory(ClassName, std::move(Creator));
}

void RegisterPlanningClasses(TClassRegistry& Registry) {
    // The classes of funds, budget groups, budgets, versions and the other planning
    // areas register here as their folders are built.
    (void)Registry;
}

} // namespace ZelcorClasses
