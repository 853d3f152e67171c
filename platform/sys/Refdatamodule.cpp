/*
 * Builds named stores and data sets as owned components, so that lookup by name, clearing and
 * handler installation work through the component list rather than a separate register. Derived
 * modules add their stores in the constructor through AddStore and AddDataSet, and may then bind
 * dimension identifiers to the data sets. One refetch handler is held here and copied to stores,
 * whether they exist already or are added later.
 */
#include "platform/sys/Refdatamodule.h"

#include "platform/rtl/StrUtils.h"

TRefDataModule::TRefDataModule(TComponent* AOwner) : TComponent(AOwner) {}

// Counting down keeps the remaining indexes valid while freed data sets leave the component list;
// DestroyComponents then takes the stores and whatever else is left.
TRefDataModule::~TRefDataModule() {
    // Data sets first: they close over stores that are still whole.
    for (int I = ComponentCount() - 1; I >= 0; --I)
        if (auto* DataSet = dynamic_cast<TNDataSet*>(Components(I)))
            DataSet->Free();
    DestroyComponents();
}

TNDataStore* TRefDataModule::FindStore(const std::string& Name) const {
    return dynamic_cast<TNDataStore*>(FindComponent(Name));
}

TNDataSet* TRefDataModule::FindDataSet(const std::string& Name) const {
    return dynamic_cast<TNDataSet*>(FindComponent(Name));
}

void TRefDataModule::SetRefetchHandler(std::function<void(TNDataStore*)> Handler) {
    FRefetch = std::move(Handler);
    for (int I = 0; I < ComponentCount(); ++I)
        if (auto* Store = dynamic_cast<TNDataStore*>(Components(I)))
            Store->OnRefetch = FRefetch;
}

void TRefDataModule::ClearStores() {
    for (int I = 0; I < ComponentCount(); ++I)
        if (auto* Store = dynamic_cast<TNDataStore*>(Components(I)))
            Store->Clear();
}

TNDataStore* TRefDataModule::AddStore(const std::string& Name, const std::string& ProviderName,
                                      std::initializer_list<TRefField> Fields) {
    auto* Store = NewComponent<TNDataStore>(this);
    Store->SetName(Name);
    Store->SetProviderName(ProviderName);
    for (const TRefField& F : Fields)
        Store->AddFieldDef(F.Name, F.DataType, F.Size);
    // Stores without an ID field get neither key nor index here; their module adds its own, as
    // TSysDM does for ndsDocOperation.
    if (Store->GetFieldIndex("ID") >= 0) {
        Store->SetKeyFields("ID");
        Store->IndexDefs().Add("ID", "ID", false, true);
    }
    Store->OnRefetch = FRefetch;
    Store->SetActive(true);
    return Store;
}

TNDataSet* TRefDataModule::AddDataSet(const std::string& Name, TNDataStore* Store) {
    auto* DataSet = NewComponent<TNDataSet>(this);
    DataSet->SetName(Name);
    DataSet->SetDataStore(Store);
    DataSet->Open();
    return DataSet;
}

TNDataSet* TRefDataModule::DimensionDataSet(const std::string& DimensionID,
                                            const std::string& ShownField) {
    // A bound identifier returns at once, so ShownField counts only when the store is made here:
    // "77" would give ndsDim77 and cdsDim77.
    auto It = FDimensions.find(DimensionID);
    if (It != FDimensions.end())
        return It->second;
    TNDataStore* Store = AddStore("ndsDim" + DimensionID, "", {{"ID", ftLargeint, 0}});
    if (!SameText(ShownField, "ID"))
        Store->AddFieldDef(ShownField, ftString, 2048);
    TNDataSet* DataSet = AddDataSet("cdsDim" + DimensionID, Store);
    FDimensions[DimensionID] = DataSet;
    return DataSet;
}

void TRefDataModule::RegisterDimension(const std::string& DimensionID, TNDataSet* DataSet) {
    FDimensions[DimensionID] = DataSet;
}

void TRefDataModule::RefetchEmptyStores(std::initializer_list<TNDataStore*> Stores) {
    for (TNDataStore* Store : Stores)
        if (Store != nullptr && Store->GetRecordCount() == 0)
            Store->Refetch();
}

int64_t TRefDataModule::DefaultRecordID(TDataSet* DataSet) {
    if (DataSet == nullptr || DataSet->FindField("ID") == nullptr ||
        DataSet->FindField("IS_DEFAULT") == nullptr)
        return 0;
    // Lookup gives Null or Empty when no record matches, and both become 0.
    const Variant ID = DataSet->Lookup("IS_DEFAULT", Variant(int64_t(1)), "ID");
    return VarIsNull(ID) || VarIsEmpty(ID) ? 0 : ID.AsInt64();
}
