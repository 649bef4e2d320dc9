#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace corvane
{
class TarnwickInterface;

/** The maker's site: the setting "websiteAddress" of the running
    controller, "https://vennor.example/" by default, always ending in "/". */
juce::String getWebsiteAddress();

/** The site's host name, as users read it in help topics and on the
    tooltip bar's link. */
juce::String getWebsiteName();

/** Where the update information document is fetched: the setting
    "updateInfoUrl" of `controller` (the running controller when null); by
    default "http://" followed by the site's host name and
    "/downloads/updateinfo.json". */
juce::String getUpdateInfoAddress (TarnwickInterface* controller);
} // namespace corvane
