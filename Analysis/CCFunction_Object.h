#pragma once
// Calculation functions: the server's data-fetching tasks a sheet takes its
// source figures from, their parameters as the server describes them, and the
// input and output mappings between the sheet's dimensions and a function.

#include "Analysis/CCDimension_Object.h"
#include "Analysis/CCUtils.h"
#include "platform/rtl/Classes.h"
#include "platform/xml/XmlDom.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// One parameter of a function: its name and the function dimension it stands
// for (identifier, name and, as its value, the server's caption). Owns that
// dimension. Owned by its TCCFuncParams, or by the correlation that holds it.
class TCCFuncParam : public TCCListItem {
public:
    TCCFuncParam();
    // A new parameter with this name (when not empty).
    explicit TCCFuncParam(const std::string& AName);
    std::string ClassName() const override { return "TCCFuncParam"; }

    // Name and a copy of the function dimension.
    void Assign(const TPersistent* Source) override;
    std::string Info() const override;

    const std::string& Name() const { return FName; }
    void SetName(const std::string& Value) { FName = Value; }
    TCCDimension& FuncDimension() { return *FFuncDimension; }
    const TCCDimension& FuncDimension() const { return *FFuncDimension; }
    // Takes Value over; null gives a new empty dimension.
    void SetFuncDimension(std::unique_ptr<TCCDimension> Value);

    // The function dimension becomes a copy of Dimension.
    void loadFromDimension(const TCCDimension& Dimension);

    // "NAME" and the first "DIMENSION" child of a "FUNCPARAM" element (whose
    // own name is not looked at); without such a child the dimension stays.
    void loadFromXML(const XmlElement& Element);
    // "NAME" on Element and one "DIMENSION" child appended to it.
    void saveToXML(const XmlElement& Element) const;

    // Comma text of "ParamName" = the name and "Dimension" = the XML text of
    // a dimension element; a missing or malformed dimension text leaves the
    // dimension as it was.
    void loadFromString(const std::string& AValue);
    std::string saveToString() const { return {}; }

private:
    std::string FName;
    std::unique_ptr<TCCDimension> FFuncDimension;
};

// The parameters of one function in the server's order, keyed "0", "1", ...
// Owns its parameters.
class TCCFuncParams : public TCCList {
public:
    TCCFuncParams();
    std::string ClassName() const override { return "TCCFuncParams"; }

    TCCFuncParam* Get(int32_t Index) const {
        return static_cast<TCCFuncParam*>(TCCList::Get(Index));
    }
    // The first parameter of exactly this name, or null.
    TCCFuncParam* Get(std::string_view Name) const;
    TCCFuncParam* Get(const char* Name) const { return Get(std::string_view(Name)); }

    // Appends a parameter read by TCCFuncParam::loadFromString; its index.
    int32_t AddWithString(const std::string& AValue);
    // Replaces the list: one parameter per entry of the comma text AValue.
    void loadFromString(const std::string& AValue);
    std::string saveToString() const { return {}; }

    // Only from a "FUNCPARAMS" element: replaces the list by one parameter
    // per "FUNCPARAM" child, other children skipped. All or nothing: a child
    // that fails to read leaves the list as it was.
    void loadFromXML(const XmlElement& Element);
    // Appends a "FUNCPARAMS" element to Element, a "FUNCPARAM" child in it per parameter.
    void saveToXML(const XmlElement& Element) const;

protected:
    void CheckItem(const TCCListItem* Item) const override;
};

// One pair of the sheet side (one or more dimensions, copies) and the function
// side (a parameter, a copy). Owns both. Owned by its TCCCorrelations.
class TCCCorrelation : public TCCListItem {
public:
    TCCCorrelation();
    std::string ClassName() const override { return "TCCCorrelation"; }

    // The parameter and the dimension list.
    void Assign(const TPersistent* Source) override;
    std::string Info() const override;

    TCCDimensions& Dimensions() { return *FDimensions; }
    const TCCDimensions& Dimensions() const { return *FDimensions; }
    // Takes Value over; null gives a new empty list.
    void SetDimensions(std::unique_ptr<TCCDimensions> Value);
    TCCFuncParam& FuncParam() { return *FFuncParam; }
    const TCCFuncParam& FuncParam() const { return *FFuncParam; }
    void SetFuncParam(std::unique_ptr<TCCFuncParam> Value);

    // By the element's name: "DIM" (the sheet dimension loaded by the name in
    // "CT_DIM", its identifier looked up), "DIMCONST" (a dimension "1" with
    // the value "FUNCDIM_VALUE"), "OUTCONST" (a dimension named "CT_DIM" with
    // the value "CTDIM_VALUE", no parameter name). Other names change
    // nothing; so does a failing lookup, which propagates.
    void loadFromXML(const XmlElement& Element);
    // Appends one NodeName element per dimension to Element ("" is
    // "DIMCONST"); names other than the three kinds get no attributes.
    void saveToXML(const XmlElement& Element, const std::string& NodeName) const;

    void loadFromString(const std::string&) {}
    std::string saveToString() const { return {}; }

private:
    std::unique_ptr<TCCDimensions> FDimensions;
    std::unique_ptr<TCCFuncParam> FFuncParam;
};

// Correlations keyed "0", "1", ... Owns its correlations.
class TCCCorrelations : public TCCList {
public:
    TCCCorrelations();
    std::string ClassName() const override { return "TCCCorrelations"; }

    TCCCorrelation* Get(int32_t Index) const {
        return static_cast<TCCCorrelation*>(TCCList::Get(Index));
    }

    // Replaces the list by one correlation per group of DimensionsList (the
    // objects, TCCDimensions, that hold at least one dimension): copies of the
    // group's dimensions and a copy of the first parameter whose function
    // dimension bears the name of the group's last dimension. A group without
    // such a parameter is dropped unless ConstStr; for mtInput a valued last
    // dimension raises TCCException 1011 instead, and the list stays as it was.
    void loadFromParams(const TCCFuncParams& FuncParams, const TStrings& DimensionsList,
                        TMappingType MappingType, bool ConstStr);

    // Only from a "MAP" element: appends a correlation for every element child
    // named NodeName (every child for ""). All or nothing.
    void loadFromXML(const XmlElement& Element, const std::string& NodeName);
    // Only onto a "MAP" element; "" is "DIMCONST".
    void saveToXML(const XmlElement& Element, const std::string& NodeName) const;

    void loadFromString(const std::string&) {}
    std::string saveToString() const { return {}; }

protected:
    void CheckItem(const TCCListItem* Item) const override;
};

// How the sheet's dimensions meet a function on one side: dimension pairs
// (Corrs, "DIM") and constants (CorrConsts: "DIMCONST" for input, "OUTCONST"
// for output). Owns both lists. Owned by its function.
class TCCMapping : public TPersistent {
public:
    explicit TCCMapping(TMappingType AMappingType);
    TCCMapping(const TCCMapping&) = delete;
    TCCMapping& operator=(const TCCMapping&) = delete;
    std::string ClassName() const override { return "TCCMapping"; }

    // The mapping type and both lists.
    void Assign(const TPersistent* Source) override;
    std::string Info() const;

    TCCCorrelations& Corrs() { return *FCorrs; }
    const TCCCorrelations& Corrs() const { return *FCorrs; }
    void SetCorrs(std::unique_ptr<TCCCorrelations> Value);
    TCCCorrelations& CorrConsts() { return *FCorrConsts; }
    const TCCCorrelations& CorrConsts() const { return *FCorrConsts; }
    void SetCorrConsts(std::unique_ptr<TCCCorrelations> Value);
    TMappingType MappingType() const { return FMappingType; }
    void SetMappingType(TMappingType Value) { FMappingType = Value; }

    // From a "MAP" element (null or another name: nothing); appends.
    void loadFromXML(const XmlElement& Element);
    // The children of the "MAP" element Element: pairs, then constants.
    void saveToXML(const XmlElement& Element) const;
    // Text that does not parse changes nothing.
    void loadFromString(const std::string& Value);
    // The XML text of a "MAP" element holding the mapping.
    std::string saveToString() const;

private:
    std::unique_ptr<TCCCorrelations> FCorrs;
    std::unique_ptr<TCCCorrelations> FCorrConsts;
    TMappingType FMappingType;
};

// One function of a sheet: name, server identifier, version, parameters and
// the two mappings. Owns its parameters and mappings. Owned by its TCCFunctions.
class TCCFunction : public TCCListItem {
public:
    TCCFunction();
    std::string ClassName() const override { return "TCCFunction"; }

    // Name, identifier, parameters and both mappings; not the version.
    void Assign(const TPersistent* Source) override;
    void AssignWithNewMappingout(const TCCFunction& newFunc, const TCCDimensions& Dimensions);
    std::string Info() const override;

    TCCMapping& MapIn() { return *FMapIn; }
    const TCCMapping& MapIn() const { return *FMapIn; }
    void SetMapIn(std::unique_ptr<TCCMapping> Value);
    TCCFuncParams& FuncParams() { return *FFuncParams; }
    const TCCFuncParams& FuncParams() const { return *FFuncParams; }
    void SetFuncParams(std::unique_ptr<TCCFuncParams> Value);
    TCCMapping& MapOut() { return *FMapOut; }
    const TCCMapping& MapOut() const { return *FMapOut; }
    void SetMapOut(std::unique_ptr<TCCMapping> Value);
    const std::string& Name() const { return FName; }
    void SetName(const std::string& Value) { FName = Value; }
    const std::string& FuncID() const { return FFuncID; }
    void SetFuncID(const std::string& Value) { FFuncID = Value; }
    const std::string& Version() const { return FVersion; }
    // Empty text stores "0".
    void SetVersion(const std::string& Value);

    // One "FUNCTION" item; other names are ignored. A mapping attribute that
    // is empty or not well-formed leaves that mapping as it was.
    void loadFromXML(const XmlElement& Element);
    // Appends a "FUNCTION" item to the list element Element.
    void saveToXML(const XmlElement& Element) const;

    // Asks the server for the parameters ("getFuncDims") and replaces them:
    // one per distinct plain decimal "ORDER" of the answer, ascending, the
    // first answer element of each. A failed request (ENError) or lookup
    // propagates and leaves the parameters as they were.
    void loadFromServer();

    // Each replaces one correlation list (see TCCCorrelations::loadFromParams):
    // a group per dimension, or for addConstsToMapOut one group of all.
    void addCorrsToMapIn(const TCCDimensions& Dimensions);
    void addConstsToMapIn(const TCCDimensions& Dimensions);
    void addCorrsToMapOut(const TCCDimensions& Dimensions);
    void addConstsToMapOut(const TCCDimensions& Dimensions);
    // Each replaces one correlation list: for every given parameter that has
    // a namesake among this function's parameters, its function dimension
    // paired with a copy of the namesake.
    void addCorrsToMapIn(const TCCFuncParams& FuncParams);
    void addConstsToMapIn(const TCCFuncParams& FuncParams);
    void addCorrsToMapOut(const TCCFuncParams& FuncParams);

    // The function dimension's name of the first parameter named fname; empty when none.
    std::string getDimensionNameByFuncParamName(std::string_view fname) const;

private:
    void FromParams(TCCCorrelations& Target, const TCCFuncParams& Given) const;

    std::unique_ptr<TCCMapping> FMapIn;
    std::unique_ptr<TCCFuncParams> FFuncParams;
    std::unique_ptr<TCCMapping> FMapOut;
    std::string FName;
    std::string FFuncID;
    std::string FVersion;
};

// The functions of a sheet, keyed "0", "1", ... Owns its functions.
class TCCFunctions : public TCCList {
public:
    TCCFunctions();
    std::string ClassName() const override { return "TCCFunctions"; }

    TCCFunction* Get(int32_t Index) const { return static_cast<TCCFunction*>(TCCList::Get(Index)); }
    // The first function of exactly this name, or null.
    TCCFunction* Get(std::string_view Name) const;
    TCCFunction* Get(const char* Name) const { return Get(std::string_view(Name)); }
    TCCFunction* findByFuncID(std::string_view FuncID) const;
    // The first function one of whose output constants, scanned in order
    // until one's first dimension is not named in Dimensions, has that
    // dimension's value there; null when none.
    TCCFunction* findByMappingout(const TCCDimensions& Dimensions) const;

    // Appends every "FUNCTION" child of the list element Element, each with
    // its parameters from the server (one request per function).
    void loadFromXML(const XmlElement& Element);
    // Appends the "FUNCTION" list element to Element.
    void saveToXML(const XmlElement& Element) const;

protected:
    void CheckItem(const TCCListItem* Item) const override;
};
