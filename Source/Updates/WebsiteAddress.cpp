/*
 * Resolves the maker's site address from the running controller's settings, falling back to a
 * fixed default and always ending it with a slash. The update-information address is derived from
 * that site's host name unless the controller's settings override it.
 */
#include "Updates/WebsiteAddress.h"

#include "Application/TarnwickInterface.h"

namespace corvane
{
namespace
{
const char* const defaultWebsite = "https://vennor.example/";

juce::String websiteAddressOf (TarnwickInterface* controller)
{
    juce::String address (defaultWebsite);
    if (controller != nullptr)
        address = controller->getSettingsFile().getValue ("websiteAddress", defaultWebsite);
    return address.endsWithChar ('/') ? address : address + "/";
}
} // namespace

juce::String getWebsiteAddress() { return websiteAddressOf (TarnwickInterface::getCurrent()); }

juce::String getWebsiteName() { return juce::URL (getWebsiteAddress()).getDomain(); }

juce::String getUpdateInfoAddress (TarnwickInterface* controller)
{
    if (controller == nullptr)
        controller = TarnwickInterface::getCurrent();
    const auto fallback = "http://" + juce::URL (websiteAddressOf (controller)).getDomain() + "/downloads/updateinfo.json";
    if (controller == nullptr)
        return fallback;
    return controller->getSettingsFile().getValue ("updateInfoUrl", fallback);
}
} // namespace corvane
