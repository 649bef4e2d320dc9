/*
 * Wraps a value tree in which each key is a child element holding one "value" property. Setters
 * create the child on first use and overwrite its value. Getters find the child and convert
 * whatever is stored into the kind asked for. Text values, such as those read from a file, go
 * through parseDouble and parseInteger, which take only a leading decimal number and otherwise
 * give 0. setPatchModuleValue and getStringForBuild meet on the "-64" suffix.
 */
#include "Patches/PatchTree.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale>
#include <sstream>

namespace corvane
{
namespace
{
const juce::Identifier valueProperty ("value");
} // namespace

PatchTree::PatchTree() : tree ("patch") {}

PatchTree::PatchTree (juce::ValueTree t) : tree (std::move (t)) {}

PatchTree createPatchTree() { return PatchTree(); }

juce::ValueTree getChildTree (const juce::ValueTree& tree, const juce::String& name)
{
    return tree.getChildWithName (juce::Identifier (name));
}

juce::ValueTree getOrCreateChildTree (juce::ValueTree tree, const juce::String& name)
{
    return tree.getOrCreateChildWithName (juce::Identifier (name), nullptr);
}

void setPatchModuleValue (PatchTree& tree, const juce::String& key, const juce::String& text, bool bothBuilds)
{
    // "-32" is set before "-64", so two new keys are appended in that order.
    if (bothBuilds)
        tree.setString (key + "-32", text);
    tree.setString (key + "-64", text);
}

void PatchTree::setFloat (const juce::String& key, double value)
{
    // No undo manager is passed, so these changes cannot be undone.
    getOrCreateChildTree (tree, key).setProperty (valueProperty, value, nullptr);
}

void PatchTree::setInt (const juce::String& key, int value)
{
    getOrCreateChildTree (tree, key).setProperty (valueProperty, value, nullptr);
}

void PatchTree::setInt64 (const juce::String& key, juce::int64 value)
{
    getOrCreateChildTree (tree, key).setProperty (valueProperty, value, nullptr);
}

void PatchTree::setString (const juce::String& key, const juce::String& value)
{
    getOrCreateChildTree (tree, key).setProperty (valueProperty, value, nullptr);
}

const juce::var* PatchTree::find (const juce::String& key) const
{
    const auto child = getChildTree (tree, key);
    // A child without a "value" property also gives null, so the getter returns its default.
    return child.isValid() ? child.getPropertyPointer (valueProperty) : nullptr;
}

double PatchTree::getFloat (const juce::String& key, double defaultValue) const
{
    const auto* value = find (key);
    if (value == nullptr)
        return defaultValue;
    if (value->isString())
        return parseDouble (value->toString());
    return (double) *value;
}

juce::int64 PatchTree::getInt64 (const juce::String& key, juce::int64 defaultValue) const
{
    const auto* value = find (key);
    if (value == nullptr)
        return defaultValue;
    if (value->isString())
        return parseInteger (value->toString());
    if (value->isDouble())
    {
        const auto d = (double) *value;
        // The 9.2e18 bound stays below the int64 maximum (about 9.22e18), so the cast stays in
        // range. For example, 1e19 or NaN gives 0.
        return std::isfinite (d) && std::abs (d) < 9.2e18 ? (juce::int64) d : 0;
    }
    return (juce::int64) *value;
}

int PatchTree::getInt (const juce::String& key, int defaultValue) const
{
    // The int getter goes through the 64-bit path, so the same parsing and default rules apply.
    return (int) getInt64 (key, defaultValue);
}

juce::String PatchTree::getString (const juce::String& key) const
{
    const auto* value = find (key);
    return value != nullptr ? value->toString() : juce::String();
}

juce::String PatchTree::getStringForBuild (const juce::String& key) const { return getString (key + "-64"); }

double PatchTree::parseDouble (const juce::String& text)
{
    // strtod would also take "nan", "inf" and hexadecimal numbers, which are no
    // decimal numbers: only the decimal prefix is handed to it.
    const auto utf8 = text.toStdString();
    size_t i = 0;
    // Only space, tab, LF and CR are skipped before the number.
    while (i < utf8.size() && (utf8[i] == ' ' || utf8[i] == '\t' || utf8[i] == '\n' || utf8[i] == '\r'))
        ++i;
    const auto start = i;
    if (i < utf8.size() && (utf8[i] == '+' || utf8[i] == '-'))
        ++i;
    size_t digits = 0;
    while (i < utf8.size() && juce::CharacterFunctions::isDigit (utf8[i]))
        ++i, ++digits;
    if (i < utf8.size() && utf8[i] == '.')
        for (++i; i < utf8.size() && juce::CharacterFunctions::isDigit (utf8[i]); ++i)
            ++digits;
    // Digits may sit on either side of the point. "." or "+" alone has none and reads 0, while
    // ".5" reads 0.5.
    if (digits == 0)
        return 0.0;
    if (i < utf8.size() && (utf8[i] == 'e' || utf8[i] == 'E'))
    {
        auto j = i + 1;
        if (j < utf8.size() && (utf8[j] == '+' || utf8[j] == '-'))
            ++j;
        // The exponent is taken only when a digit follows, so "1.5e" reads as 1.5 and " 1.5e1" as
        // 15.
        if (j < utf8.size() && juce::CharacterFunctions::isDigit (utf8[j]))
        {
            while (j < utf8.size() && juce::CharacterFunctions::isDigit (utf8[j]))
                ++j;
            i = j;
        }
    }
    const auto number = std::string (utf8, start, i - start);
    // The C library reads "." or "," by the locale, which a hosted plug-in may change.
    std::istringstream stream (number);
    stream.imbue (std::locale::classic());
    double value = 0.0;
    stream >> value;
    // A number too large for a double, such as "1e400", fails or is infinite and reads 0.
    return ! stream.fail() && std::isfinite (value) ? value : 0.0;
}

juce::int64 PatchTree::parseInteger (const juce::String& text)
{
    auto p = text.getCharPointer();
    while (juce::CharacterFunctions::isWhitespace (*p))
        ++p;
    bool negative = false;
    if (*p == '-' || *p == '+')
        negative = p.getAndAdvance() == '-';
    juce::uint64 value = 0;
    for (; juce::CharacterFunctions::isDigit (*p); ++p)
    {
        value = value * 10 + (juce::uint64) (*p - '0');
        // For example, "9223372036854775808" reaches one more than the int64 maximum at its last
        // digit and reads 0.
        if (value > (juce::uint64) std::numeric_limits<juce::int64>::max())
            return 0; // out of range, as a number that is not one
    }
    return negative ? -(juce::int64) value : (juce::int64) value;
}
} // namespace corvane
