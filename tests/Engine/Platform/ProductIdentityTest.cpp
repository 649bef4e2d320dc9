/*
 * Checks the free functions that format the version text and derive names from the product kind.
 * setProductIdentity stores the kind, name, version, beta flag and one more text for the getters
 * to read. Each expectation therefore depends on the last call before it, and an empty name falls
 * back to a name chosen by kind.
 */
#include "Engine/Platform/ProductIdentity.h"

#include <gtest/gtest.h>

namespace corvane
{
TEST (ProductIdentity, FormatsVersionsAndNamesByKind)
{
    struct VersionCase
    {
        const char* version;
        bool beta;
        const char* shown;
    };
    // A beta suffix or the beta flag moves the third number behind "BETA" with two spaces before
    // it, and digits after the suffix are dropped: "2.0.4BETA7" shows as "2.0  BETA 4".
    for (auto c : { VersionCase { "1.3.0beta", false, "1.3  BETA 0" }, VersionCase { "1.2.1", false, "1.2.1" },
                    VersionCase { "1.2.1", true, "1.2  BETA 1" }, VersionCase { "2.0.4BETA7", false, "2.0  BETA 4" } })
        EXPECT_EQ (formatVersionText (c.version, c.beta), c.shown) << c.version;

    struct KindCase
    {
        int kind;
        const char* name;
        const char* instrument;
    };
    for (auto c : { KindCase { 20, "Corvane", "Bass" }, KindCase { 30, "Larkspire", "Violin" },
                    KindCase { 10, "Tarnwick", "Guitar" }, KindCase { 100, "Tarnwick", "Bellwyn" },
                    KindCase { 7, "Tarnwick", "UNDEFINED INSTRUMENT" } })
    {
        // Kinds other than those listed get the fallback name and the undefined-instrument text.
        setProductIdentity (c.kind, "", "1.2.1", false, "Standalone");
        EXPECT_EQ (getProductName(), c.name);
        EXPECT_EQ (getInstrumentTypeName(), c.instrument);
    }

    setProductIdentity (20, "Corvane Pro", "1.2.1", true, "Standalone");
    EXPECT_EQ (getProductName(), "Corvane Pro");
    EXPECT_EQ (getDisplayVersion(), "1.2  BETA 1");
    // Spaces in both the name and the version become hyphens, and the platform name is added
    // before the extension.
    EXPECT_EQ (getUpdatePackageFileName ("1.3 rc"), "Corvane-Pro-1.3-rc-Linux.zip");
    // An empty version gives no file name at all.
    EXPECT_EQ (getUpdatePackageFileName (""), "");
    // The same address on both calls shows that getUndefinedText returns one shared object, not a
    // fresh string.
    EXPECT_EQ (&getUndefinedText(), &getUndefinedText());
    EXPECT_EQ (getUndefinedText(), "Undefined");
}
} // namespace corvane
