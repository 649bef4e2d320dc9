/*
 * Reads SFZ text in a single scan over the bytes. The scan skips blanks, counts line ends, skips
 * from '/' to the end of the line, and handles the region, group and control tags and name=value
 * opcodes. A group resets the defaults that every later region starts from. The region being built
 * is owned here until the next tag or the end of the text, when it is moved into the sound.
 * setOpcode converts each value with the saturating integer parser, the note-name parser or the
 * float parser. Errors and warnings go to the sound, tagged with the current line.
 */
#include "Instruments/Sfz/Reader.h"

#include "Instruments/Sfz/Sound.h"

#include <limits>
#include <memory>

namespace corvane::sfzero
{
namespace
{
bool isBlank (char c) noexcept { return c == ' ' || c == '\t'; }
bool isLineEnd (char c) noexcept { return c == '\r' || c == '\n'; }

/** Decimal as the C library reads it (leading white space, a sign, digits up
    to the first other byte; 0 without digits), but saturating where the C
    conversion would overflow, and never reading past the slice. */
juce::int64 parseInteger (const char* p, const char* end) noexcept
{
    // Skips the same white space as the C library: space and '\t' through '\r'.
    while (p < end && (*p == ' ' || (*p >= '\t' && *p <= '\r')))
        ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-'))
        negative = *p++ == '-';
    constexpr auto limit = std::numeric_limits<juce::int64>::max();
    juce::uint64 value = 0;
    // A negative number may reach one more in magnitude, so the int64 minimum can be represented.
    const juce::uint64 cap = negative ? (juce::uint64) limit + 1 : (juce::uint64) limit;
    for (; p < end && *p >= '0' && *p <= '9'; ++p)
    {
        const auto digit = (juce::uint64) (*p - '0');
        // value > (cap - digit) / 10 is exactly when value * 10 + digit would exceed cap; from
        // then on the value stays at cap.
        value = value > (cap - digit) / 10 ? cap : value * 10 + digit;
    }
    if (negative)
        return value > (juce::uint64) limit ? std::numeric_limits<juce::int64>::min() : -(juce::int64) value;
    return (juce::int64) value;
}

int toInt (juce::int64 v) noexcept
{
    return (int) juce::jlimit<juce::int64> (std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), v);
}

int parseInt (const StringSlice& s) noexcept { return toInt (parseInteger (s.start, s.end)); }

float parseNumber (const StringSlice& s) { return s.toString().getFloatValue(); }

/** A MIDI note number, or a note name such as c#4, bb3 or C-1 (C4 = 60). */
int parseKey (const StringSlice& s) noexcept
{
    const char* p = s.start;
    // A text starting with a digit is a plain note number.
    if (p < s.end && *p >= '0' && *p <= '9')
        return parseInt (s);

    // Values per letter put C at 3, so that octave * 12 + worth + 9 gives C4 = 4 * 12 + 3 + 9 =
    // 60. Example: bb3 is 14 - 1 + 36 + 9 = 58.
    int worth = 0;
    if (p < s.end)
    {
        switch (*p)
        {
            case 'A': case 'a': worth = 12; break;
            case 'B': case 'b': worth = 14; break;
            case 'C': case 'c': worth = 3; break;
            case 'D': case 'd': worth = 5; break;
            case 'E': case 'e': worth = 7; break;
            case 'F': case 'f': worth = 8; break;
            case 'G': case 'g': worth = 10; break;
            default: break;
        }
        // The first byte is consumed even if it is not a note letter, in which case the worth
        // stays 0.
        ++p;
    }
    // Only a lowercase 'b' after the letter counts as a flat.
    if (p < s.end && *p == 'b')
    {
        --worth;
        ++p;
    }
    else if (p < s.end && *p == '#')
    {
        ++worth;
        ++p;
    }
    const auto octave = parseInteger (p, s.end);
    return toInt (octave * 12 + worth + 9);
}

/** The plain value rule: up to the first blank, tab or line end. */
const char* plainValueEnd (const char* p, const char* end) noexcept
{
    while (p < end && ! isBlank (*p) && ! isLineEnd (*p))
        ++p;
    return p;
}
} // namespace

Reader::Reader (Sound& soundToFill) : sound (soundToFill) {}

void Reader::readFile (const juce::File& file)
{
    juce::MemoryBlock bytes;
    // A missing or unreadable file produces one error and no regions.
    if (! file.existsAsFile() || ! file.loadFileAsData (bytes))
    {
        sound.reportError ("Couldn't read \"" + file.getFullPathName() + "\"");
        return;
    }
    parseText (static_cast<const char*> (bytes.getData()), bytes.getSize());
}

void Reader::error (const juce::String& text)
{
    sound.reportError (text + " (line " + juce::String (line) + ").");
}

void Reader::parseText (const char* text, size_t length)
{
    const char* p = text;
    const char* const end = text + length;

    // Every new region starts as a copy of these defaults.
    Region groupDefaults;
    std::unique_ptr<Region> building;
    // Points at the region being built, at groupDefaults inside a group, or is null where opcodes
    // are not allowed.
    Region* target = nullptr;
    bool inControl = false;
    juce::String defaultPath;

    // Moves a finished region into the sound. The pointer is cleared, so after control tags, and
    // before any tag at all, region opcodes are rejected.
    auto storeBuilding = [&] {
        if (building != nullptr)
            sound.appendRegion (std::move (building));
        target = nullptr;
    };

    while (p < end)
    {
        const char c = *p;
        if (isBlank (c))
        {
            ++p;
        }
        else if (isLineEnd (c))
        {
            // A CR LF pair counts as one line.
            p += (c == '\r' && p + 1 < end && p[1] == '\n') ? 2 : 1;
            ++line;
        }
        else if (c == '/')
        {
            // Any '/' starts a comment that runs to the end of the line.
            while (p < end && ! isLineEnd (*p))
                ++p;
        }
        else if (c == '<')
        {
            const char* close = p + 1;
            while (close < end && *close != '>' && ! isLineEnd (*close))
                ++close;
            // A tag must close before the end of its line, and a '>' that is the text's last byte
            // also counts as unterminated. This stops the scan, but the region being built is
            // still stored after the loop.
            if (close >= end || *close != '>' || close == end - 1)
            {
                error ("Unterminated tag");
                break;
            }
            const StringSlice name (p + 1, close);
            if (name == "region")
            {
                storeBuilding();
                building = std::make_unique<Region> (groupDefaults);
                target = building.get();
                inControl = false;
            }
            else if (name == "group")
            {
                storeBuilding();
                // Opcodes from an earlier group do not carry into the next one.
                groupDefaults = Region();
                target = &groupDefaults;
                inControl = false;
            }
            else if (name == "control")
            {
                storeBuilding();
                // A control tag also clears the group defaults, so regions after it start from
                // plain Region values until a group sets new ones.
                groupDefaults = Region();
                inControl = true;
            }
            else
            {
                // The unknown tag is skipped after its '>', and the current target stays in place.
                error ("Illegal tag");
            }
            p = close + 1;
        }
        else
        {
            const char* nameEnd = p;
            while (nameEnd < end && ! isBlank (*nameEnd) && ! isLineEnd (*nameEnd) && *nameEnd != '=')
                ++nameEnd;
            // The name must end at a '=' that is not the last byte; a blank or line end before '='
            // makes the parameter malformed.
            if (nameEnd >= end || *nameEnd != '=' || nameEnd == end - 1)
            {
                error ("Malformed parameter");
                // A line end that ended the name still counts as one.
                p = (nameEnd < end && ! isLineEnd (*nameEnd)) ? nameEnd + 1 : nameEnd;
                continue;
            }

            const StringSlice name (p, nameEnd);
            const char* valueStart = nameEnd + 1;

            // Inside control only default_path takes the path rule; elsewhere only sample does.
            const bool pathValue = inControl ? name == "default_path" : name == "sample";
            if (pathValue)
            {
                // Path rule: blanks belong to the value, unless another "=" shows that the
                // line goes on with more opcodes after it.
                const char* stop = valueStart;
                while (stop < end && *stop != '\t' && ! isLineEnd (*stop) && *stop != '=')
                    ++stop;
                const char* valueEnd = stop;
                p = stop;
                // Example: for "sample=a.wav lokey=60" the value is cut at the first space to
                // a.wav, and scanning resumes at that blank. For "sample=my piano.wav" with no
                // later '=', the value runs to the line end, spaces included.
                if (stop < end && *stop == '=')
                {
                    const char* blank = valueStart;
                    while (blank < stop && *blank != ' ')
                        ++blank;
                    valueEnd = blank < stop ? blank : valueStart;
                    p = valueEnd;
                }
                const auto value = StringSlice (valueStart, valueEnd).toString().trim();

                if (inControl)
                    defaultPath = value;
                else if (value.isEmpty())
                    error ("Empty sample path");
                else if (target == nullptr)
                    error ("Adding sample outside a group or region");
                else
                    target->sample = sound.sampleFor (value, defaultPath);
                continue;
            }

            const char* valueEnd = plainValueEnd (valueStart, end);
            const StringSlice value (valueStart, valueEnd);
            p = valueEnd;

            // Inside control, every opcode except default_path is only reported as unsupported.
            if (inControl)
                sound.reportUnsupported (name.toString() + " (in <control>)");
            else if (target == nullptr)
                error ("Setting a parameter outside a region or group");
            else if (name == "default_path")
                error ("\"default_path\" outside of <control> tag");
            else
                setOpcode (*target, name, value);
        }
    }

    storeBuilding();
}

void Reader::setOpcode (Region& r, const StringSlice& name, const StringSlice& value)
{
    // Parsed only in the branches that need a 64-bit value.
    auto int64Value = [&value] { return parseInteger (value.start, value.end); };

    if (name == "lokey")
        r.lokey = parseKey (value);
    else if (name == "hikey")
        r.hikey = parseKey (value);
    else if (name == "key")
        r.lokey = r.hikey = r.pitch_keycenter = parseKey (value);
    else if (name == "lovel")
        r.lovel = parseInt (value);
    else if (name == "hivel")
        r.hivel = parseInt (value);
    else if (name == "trigger")
        r.trigger = value == "release" ? Region::release
                  : value == "first"   ? Region::first
                  : value == "legato"  ? Region::legato
                                       : Region::attack;
    else if (name == "group")
        r.group = (int) int64Value();
    else if (name == "off_by")
        r.off_by = int64Value();
    else if (name == "offset")
        r.offset = int64Value();
    else if (name == "end")
    {
        const auto e = int64Value();
        // A negative end only sets the flag and leaves any earlier end value in place.
        if (e < 0)
            r.negativeEnd = true;
        else
            r.end = e;
    }
    else if (name == "loop_mode")
    {
        if (value == "no_loop")
            r.loop_mode = Region::noLoop;
        else if (value == "one_shot")
            r.loop_mode = Region::oneShot;
        else if (value == "loop_continuous")
            r.loop_mode = Region::loopContinuous;
        else
            sound.reportUnsupported (name.toString() + "=" + value.toString());
    }
    else if (name == "loop_start")
        r.loop_start = int64Value();
    else if (name == "loop_end")
        r.loop_end = int64Value();
    else if (name == "transpose")
        r.transpose = parseInt (value);
    else if (name == "tune")
        r.tune = parseInt (value);
    else if (name == "pitch_keycenter")
        r.pitch_keycenter = parseKey (value);
    else if (name == "pitch_keytrack")
        r.pitch_keytrack = parseInt (value);
    else if (name == "bend_up")
        r.bend_up = parseInt (value);
    else if (name == "bend_down")
        r.bend_down = parseInt (value);
    else if (name == "volume")
        r.volume = parseNumber (value);
    else if (name == "pan")
        r.pan = parseNumber (value);
    else if (name == "amp_veltrack")
        r.amp_veltrack = parseNumber (value);
    else if (name == "ampeg_delay")
        r.ampeg.delay = parseNumber (value);
    else if (name == "ampeg_start")
        r.ampeg.start = parseNumber (value);
    else if (name == "ampeg_attack")
        r.ampeg.attack = parseNumber (value);
    else if (name == "ampeg_hold")
        r.ampeg.hold = parseNumber (value);
    else if (name == "ampeg_decay")
        r.ampeg.decay = parseNumber (value);
    else if (name == "ampeg_sustain")
        r.ampeg.sustain = parseNumber (value);
    else if (name == "ampeg_release")
        r.ampeg.release = parseNumber (value);
    else if (name == "ampeg_vel2delay")
        r.ampegVelocity.delay = parseNumber (value);
    else if (name == "ampeg_vel2attack")
        r.ampegVelocity.attack = parseNumber (value);
    else if (name == "ampeg_vel2hold")
        r.ampegVelocity.hold = parseNumber (value);
    else if (name == "ampeg_vel2decay")
        r.ampegVelocity.decay = parseNumber (value);
    else if (name == "ampeg_vel2sustain")
        r.ampegVelocity.sustain = parseNumber (value);
    else if (name == "ampeg_vel2release")
        r.ampegVelocity.release = parseNumber (value);
    else
        sound.reportUnsupported (name.toString());
}
} // namespace corvane::sfzero
