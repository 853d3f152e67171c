#pragma once
// ICustomCalcConversionResult (what the conversion of a legacy Excel
// calculation book asks of the document or module it converts for) and
// ICustomCalcAddFunc (what the host's function dialogs offer it): declared
// with the host's analysis package, which shares them.

#include "platform/analysis/Cccustomcalc.h"
