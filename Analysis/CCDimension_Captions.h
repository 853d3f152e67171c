#pragma once
// The display captions of row dimensions and the dimension reference book,
// read from the host's data modules. Nothing is owned or cached here: the
// stores are the modules', and each dimension caches its own caption.
// InstallHostLookups, run as the library starts, makes these what every
// TCCDimension uses.

#include "Analysis/CCDimension_Object.h"

#include <string>

namespace CCDimension_Captions {

// The caption of a row dimension's value by its identifier: the value itself
// (identifiers "1", "5", "6", ... and every one not listed), the value as a
// budget classification code of the identifier's kind, or a field of the
// record whose "ID" is the value in the identifier's reference store of
// PlanningDM, ExpenseDM, ClientDM, StdDM or SysDM ("1021": the caption of the
// budget's level). Empty when no record matches; a failing store raises.
std::string RowCaption(const std::string& DimensionID, const std::string& Value);

// AnalysisDM's dimensions: the "NAME" of the record with this "ID", and the
// "ID" of the record with this "NAME"; empty when there is none.
std::string DimensionNameByID(const std::string& ID);
std::string DimensionIDByName(const std::string& Name);

// The three routines above as the dimensions' lookups.
CCDimension_Object::TDimensionLookups HostLookups();
// Makes HostLookups the process's dimension lookups (replaceable later
// through SetDimensionLookups).
void InstallHostLookups();

} // namespace CCDimension_Captions
