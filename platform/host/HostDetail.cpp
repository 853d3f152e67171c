/*
 * Small builders that create components under a given Owner, name them and wire them to each
 * other, so the callers get back plain pointers that Owner, not the caller, keeps alive.
 */
#include "platform/host/HostDetail.h"

namespace HostDetail {

std::tuple<TNDataStore*, TNDataSet*, TDataSource*> NewDataChain(TComponent* Owner,
                                                                const std::string& StoreName,
                                                                const std::string& DataSetName,
                                                                const std::string& SourceName) {
    auto* Store = NewComponent<TNDataStore>(Owner);
    Store->SetName(StoreName);
    auto* DataSet = NewComponent<TNDataSet>(Owner);
    DataSet->SetName(DataSetName);
    DataSet->SetDataStore(Store);
    auto* Source = NewComponent<TDataSource>(Owner);
    Source->SetName(SourceName);
    Source->SetDataSet(DataSet);
    // The order matters to callers that unpack with std::tie, as Tfr_List does: store, data set,
    // source. All are returned as made; opening the store and the data set is left to the caller.
    return {Store, DataSet, Source};
}

TAction* NewListedAction(TComponent* Owner, TActionList* List, const std::string& Name,
                         const std::string& Caption) {
    auto* Action = NewComponent<TAction>(Owner);
    Action->SetName(Name);
    Action->SetCaption(Caption);
    Action->SetHint(Caption);
    Action->SetActionList(List);
    return Action;
}

TToolBar* NewTopToolBar(TWinControl* Owner) {
    auto* ToolBar = NewControl<TToolBar>(Owner);
    ToolBar->SetName("ToolBar");
    ToolBar->SetParent(Owner);
    ToolBar->SetAlign(alTop);
    return ToolBar;
}

TToolButton* NewActionButton(TComponent* Owner, TToolBar* ToolBar, const std::string& Name,
                             TAction* Action) {
    auto* Button = NewControl<TToolButton>(Owner);
    Button->SetName(Name);
    // Owner and parent differ here: the form or frame owns the button, while the tool bar is the
    // parent it is shown on.
    Button->SetParent(ToolBar);
    Button->SetAction(Action);
    return Button;
}

} // namespace HostDetail
