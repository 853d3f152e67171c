#pragma once
// What the framework's forms and frames build alike: a store with its data
// set and data source, actions of a list, a tool bar with buttons running
// them, the components of a kind owned at any depth. Internal to platform/host.

#include "platform/db/DB.h"
#include "platform/db/NDataSet.h"
#include "platform/db/NDataStore.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/ComCtrls.h"

#include <string>
#include <tuple>
#include <vector>

namespace HostDetail {

// A store, a data set over it and a data source over that, owned by Owner
// and named as given.
std::tuple<TNDataStore*, TNDataSet*, TDataSource*> NewDataChain(TComponent* Owner,
                                                                const std::string& StoreName,
                                                                const std::string& DataSetName,
                                                                const std::string& SourceName);

// An action of List owned by Owner; its hint is its caption.
TAction* NewListedAction(TComponent* Owner, TActionList* List, const std::string& Name,
                         const std::string& Caption);

// The tool bar "ToolBar" along the top of Owner, which owns it.
TToolBar* NewTopToolBar(TWinControl* Owner);

// A button on ToolBar, owned by Owner, that runs Action.
TToolButton* NewActionButton(TComponent* Owner, TToolBar* ToolBar, const std::string& Name,
                             TAction* Action);

// Every component of class T that Root owns, at any depth, in creation order.
template <class T> void CollectOwned(TComponent* Root, std::vector<T*>& Found) {
    for (int I = 0; I < Root->ComponentCount(); ++I) {
        TComponent* C = Root->Components(I);
        if (auto* Typed = dynamic_cast<T*>(C))
            Found.push_back(Typed);
        CollectOwned(C, Found);
    }
}

} // namespace HostDetail
