#include "Engine/Dsp/FloatRing.h"

// FloatRing is a header-only template; this unit keeps the library non-empty
// and checks the header compiles on its own.
template struct corvane::FloatRing<20>;
