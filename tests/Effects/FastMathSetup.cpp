#include "Engine/Dsp/FastMathTables.h"

// The triode's tube function reads the fast exponential's table, which is
// zero until filled; fill it before any test of this executable runs.
namespace
{
const bool tablesFilled = (corvane::initFastMathTables(), true);
}
