#pragma once
// The framework's tree nodes: the standard node (a record's identifier, its
// type name and version) and the reference node (a record's identifier).
// Made by a tree view's node factory (NodeClassOf<TStdTreeNode>); owned as
// every node, by its parent or the tree's nodes.

#include "platform/vcl/ComCtrls.h"

#include <cstdint>
#include <string>

class TStdTreeNode : public TTreeNode {
public:
    explicit TStdTreeNode(TTreeNodes* AOwner) : TTreeNode(AOwner) {}
    std::string ClassName() const override { return "TStdTreeNode"; }

    // -1 when not set.
    int64_t ID() const { return FID; }
    void SetID(int64_t Value) { FID = Value; }
    const std::string& TypeName() const { return FTypeName; }
    void SetTypeName(const std::string& Value) { FTypeName = Value; }
    // -1 when not set.
    int64_t Version() const { return FVersion; }
    void SetVersion(int64_t Value) { FVersion = Value; }

private:
    int64_t FID = -1;
    std::string FTypeName;
    int64_t FVersion = -1;
};

class TStdRefTreeNode : public TTreeNode {
public:
    explicit TStdRefTreeNode(TTreeNodes* AOwner) : TTreeNode(AOwner) {}
    std::string ClassName() const override { return "TStdRefTreeNode"; }

    // -1 when not set (the root of a reference tree).
    int64_t ID() const { return FID; }
    void SetID(int64_t Value) { FID = Value; }

private:
    int64_t FID = -1;
};
