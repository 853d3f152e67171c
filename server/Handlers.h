#pragma once
// The registry of request handlers (server processors and the specific
// actions of references) and of save rules, keyed by name and action.
//
// Owns copies of the functions given; owned by TAppServer. Registering
// again under the same key replaces the handler. Nothing invalidates it.

#include "platform/xml/XmlDom.h"

#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class TAppServer;

// Answers one request: the request's root element (for a reference request
// the "REFERENCE" element itself) and the server, through which it reads and
// writes records inside the request's transaction. Returns the reply text
// (one element); raises ENError to refuse.
using TRequestHandler = std::function<std::string(const XmlElement& Request, TAppServer& Server)>;

// Runs before a record of its reference is stored by a save or an insert: it
// may change the record (a copy already named and numbered for storing) or
// raise ENError to refuse the save.
using TSaveRule = std::function<void(const XmlElement& Record, TAppServer& Server)>;

class THandlerRegistry {
public:
    void Add(const std::string& Name, const std::string& Action, TRequestHandler Handler);
    // Null when nothing is registered under the name and action.
    const TRequestHandler* Find(std::string_view Name, std::string_view Action) const;
    // Whether any action is registered under the name.
    bool HasName(std::string_view Name) const;

    void AddSaveRule(const std::string& RefName, TSaveRule Rule);
    // The rules of a reference in the order added; empty for none.
    const std::vector<TSaveRule>& SaveRules(std::string_view RefName) const;

private:
    std::map<std::pair<std::string, std::string>, TRequestHandler, std::less<>> FHandlers;
    std::set<std::string, std::less<>> FNames;
    std::map<std::string, std::vector<TSaveRule>, std::less<>> FSaveRules;
};
