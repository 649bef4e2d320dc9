#pragma once

#include "Updates/WebsiteAddress.h"

namespace corvane
{
/** Opens the product's page: the site address followed by the application
    name in lower case, blanks as "-". */
bool openProductHomePage();

/** Opens the site's "plugins" page. */
bool openPluginsPage();
} // namespace corvane
