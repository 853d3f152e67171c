#pragma once
// The base of the host's data modules: a holder of named reference stores,
// each a TNDataStore with the fields its readers use and, where they read it
// as a data set, an open TNDataSet over it.

#include "platform/db/DB.h"
#include "platform/db/NDataSet.h"
#include "platform/db/NDataStore.h"
#include "platform/vcl/Component.h"

#include <functional>
#include <initializer_list>
#include <map>
#include <string>

// One field of a reference store: name, type and size (characters for
// texts, decimals for decimal numbers).
struct TRefField {
    std::string Name;
    TFieldType DataType = ftLargeint;
    int Size = 0;
};

// Owns its stores and data sets (as components, named as the system spells
// them, so FindComponent finds them). Every store is active from the start,
// keyed on "ID" when it has that field, and filled by the host: from the
// server through the refetch handler, or from a fixture with PutXMLData.
// Freeing the module frees the stores; data sets the readers made over a
// store must go first.
class TRefDataModule : public TComponent {
public:
    explicit TRefDataModule(TComponent* AOwner);
    ~TRefDataModule() override;
    std::string ClassName() const override { return "TRefDataModule"; }

    // The store or data set of that component name; nullptr when absent.
    TNDataStore* FindStore(const std::string& Name) const;
    TNDataSet* FindDataSet(const std::string& Name) const;

    // Installs Handler as the refetch hook (TNDataStore::OnRefetch) of every
    // store, present and future; an empty handler removes it.
    void SetRefetchHandler(std::function<void(TNDataStore* Store)> Handler);
    // Empties every store (definitions stay).
    void ClearStores();

    // The data set behind a dimension identifier whose captions this module
    // gives. Identifiers with a named store answer that store's data set;
    // any other gets a store of its own on first use, with "ID" and
    // ShownField, named "ndsDim" + identifier (data set "cdsDim" + identifier).
    TNDataSet* DimensionDataSet(const std::string& DimensionID,
                                const std::string& ShownField = "CAPTION");
    // Binds a dimension identifier to one of the module's data sets.
    void RegisterDimension(const std::string& DimensionID, TNDataSet* DataSet);

    // The ID of the data set's record whose IS_DEFAULT is "1"; 0 when none
    // is (or the data set lacks either field, or is null).
    static int64_t DefaultRecordID(TDataSet* DataSet);
    // Each store of Stores the host has not filled (no rows) is read through
    // its refetch hook, so a form's lookups see the records; nulls are skipped.
    static void RefetchEmptyStores(std::initializer_list<TNDataStore*> Stores);

protected:
    // A store named Name, requested from the server as ProviderName.
    TNDataStore* AddStore(const std::string& Name, const std::string& ProviderName,
                          std::initializer_list<TRefField> Fields);
    // An open data set named Name over Store.
    TNDataSet* AddDataSet(const std::string& Name, TNDataStore* Store);

private:
    std::function<void(TNDataStore*)> FRefetch;
    std::map<std::string, TNDataSet*> FDimensions;
};
