#pragma once

#include "Application/Program/KRApplication.h"

namespace corvane
{
/** The bass edition: its name, version and mode list. */
class CorvaneApplication : public KRApplication
{
public:
    CorvaneApplication();
};
} // namespace corvane
