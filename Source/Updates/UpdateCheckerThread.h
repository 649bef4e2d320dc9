#pragma once

#include <juce_core/juce_core.h>

namespace corvane
{
/** The worker that fetches the update information of a product. For now it
    only knows the product it checks for; the fetching comes later. It lives
    from the application's start to its end. */
class UpdateCheckerThread
{
public:
    explicit UpdateCheckerThread (const juce::String& name) : productName (name) {}

    const juce::String& getProductName() const noexcept { return productName; }

private:
    const juce::String productName;

    JUCE_DECLARE_NON_COPYABLE (UpdateCheckerThread)
};
} // namespace corvane
