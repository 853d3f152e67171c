/*
 * Keeps handlers in a map keyed by name and action together, with the names also in a set so that
 * HasName needs no action.
 */
#include "server/Handlers.h"

void THandlerRegistry::Add(const std::string& Name, const std::string& Action,
                           TRequestHandler Handler) {
    FHandlers.insert_or_assign(std::make_pair(Name, Action), std::move(Handler));
    FNames.insert(Name);
}

const TRequestHandler* THandlerRegistry::Find(std::string_view Name,
                                              std::string_view Action) const {
    const auto it = FHandlers.find(std::make_pair(std::string(Name), std::string(Action)));
    // Points into the map, so adding a handler under the same key changes what an earlier result
    // refers to.
    return it == FHandlers.end() ? nullptr : &it->second;
}

bool THandlerRegistry::HasName(std::string_view Name) const {
    return FNames.find(Name) != FNames.end();
}

void THandlerRegistry::AddSaveRule(const std::string& RefName, TSaveRule Rule) {
    FSaveRules[RefName].push_back(std::move(Rule));
}

const std::vector<TSaveRule>& THandlerRegistry::SaveRules(std::string_view RefName) const {
    // Returned by reference, so it has to outlive the call.
    static const std::vector<TSaveRule> none;
    const auto it = FSaveRules.find(RefName);
    return it == FSaveRules.end() ? none : it->second;
}
