/*
 * Out-of-line default constructor and destructor for the reference-counted groove.
 */
#include "Song/Groove.h"

namespace corvane
{
Groove::Groove() = default;
Groove::~Groove() = default;
} // namespace corvane
