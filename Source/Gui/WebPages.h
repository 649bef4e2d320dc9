#pragma once

#include <juce_core/juce_core.h>

namespace corvane
{
/** The maker's site: the setting "websiteAddress" of the running
    controller, "https://vennor.example/" by default, always ending in "/". */
juce::String getWebsiteAddress();

/** The site's host name, as users read it in help topics. */
juce::String getWebsiteName();

/** Opens the product's page: the site address followed by the application
    name in lower case, blanks as "-". */
bool openProductHomePage();

/** Opens the site's "plugins" page. */
bool openPluginsPage();
} // namespace corvane
