#include "MidiProcessors/Lua/LuaVoiceGlobals.h"

#include "Engine/Dsp/NumericRoutines.h"
#include "Instruments/PadSampleBank.h"
#include "MidiProcessors/Lua/LuaArguments.h"
#include "MidiProcessors/Lua/ScriptFiles.h"

#include <lua.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <numbers>
#include <utility>

namespace corvane
{
namespace
{
using namespace LuaArguments;

constexpr int lowestGeneratedNote = 40;
constexpr int highestGeneratedNote = 87;

/** A double as a float; beyond the float range the infinity of its sign,
    where a plain conversion would be undefined. */
float toFloat (double value) noexcept
{
    constexpr double largest = std::numeric_limits<float>::max();
    if (value > largest)
        return std::numeric_limits<float>::infinity();
    if (value < -largest)
        return -std::numeric_limits<float>::infinity();
    return (float) value;
}

int rounded (double value) noexcept { return LuaScriptGlobals::toInteger (std::floor (value + 0.5)); }

bool isNumber (lua_State* state, int index) { return lua_isnumber (state, index) != 0; }

/** A spectrum position as a bin index in 0..spectrumBins, clamped while still
    a double so that no huge or negative position reaches the conversion. */
int binIndex (double position) noexcept
{
    if (! (position > 0.0))
        return 0;
    return (int) std::min (std::trunc (position), (double) PadSampleBank::spectrumBins);
}

/** Takes the wall time of its scope out of the host's deadline: the work is
    ours, not the script's. */
class OutsideDeadline
{
public:
    explicit OutsideDeadline (LuaAPI& h) : host (h) {}
    ~OutsideDeadline() { LuaVoiceGlobals::excuseFromDeadline (host, std::chrono::steady_clock::now() - start); }

    OutsideDeadline (const OutsideDeadline&) = delete;
    OutsideDeadline& operator= (const OutsideDeadline&) = delete;

private:
    LuaAPI& host;
    const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
};

/** Points the host's generation pointers at a bank for its lifetime and puts
    back what they held (null, or an enclosing generation's bank) however the
    scope is left, a script error unwinding through it included: a later
    Harmonic must never write into a released bank. */
class GenerationScope
{
public:
    GenerationScope (LuaAPI& h, PadSampleBank& bank)
        : host (h),
          outerSpectrum (std::exchange (LuaVoiceGlobals::generationSpectrumOf (h), bank.spectrum.data())),
          outerEnvelope (std::exchange (LuaVoiceGlobals::generationEnvelopeOf (h), &bank.envelope))
    {
    }

    ~GenerationScope()
    {
        LuaVoiceGlobals::generationSpectrumOf (host) = outerSpectrum;
        LuaVoiceGlobals::generationEnvelopeOf (host) = outerEnvelope;
    }

    GenerationScope (const GenerationScope&) = delete;
    GenerationScope& operator= (const GenerationScope&) = delete;

private:
    LuaAPI& host;
    float* const outerSpectrum;
    Envelope* const outerEnvelope;
};

/** Bins that overflowed would turn the whole note into NaNs: such a note is
    silent instead. */
void silenceUnlessFinite (std::vector<float>& spectrum)
{
    if (! std::all_of (spectrum.begin(), spectrum.end(), [] (float bin) { return std::isfinite (bin); }))
        std::fill (spectrum.begin(), spectrum.end(), 0.0f);
}

/** A pad bank whose note m comes from the spectrum that generator (at stack
    index generator) builds when called with m's frequency. The generator's
    errors propagate; the partial bank goes with them. */
SampleBank::Ptr generateBank (lua_State* state, LuaAPI& host, int generator)
{
    PadSampleBank::Ptr bank = new PadSampleBank();
    const GenerationScope generation (host, *bank);
    for (int note = lowestGeneratedNote; note <= highestGeneratedNote; ++note)
    {
        {
            const OutsideDeadline synthesis (host);
            std::fill (bank->spectrum.begin(), bank->spectrum.end(), 0.0f);
        }
        lua_pushvalue (state, generator);
        lua_pushnumber (state, midiNoteToHz (note));
        lua_call (state, 1, 0);

        const OutsideDeadline synthesis (host);
        silenceUnlessFinite (bank->spectrum);
        bank->normalizeSpectrum();
        bank->generateNoteSound (note);
    }
    return bank;
}

/** The bank of the tab file that name selects, or null: no name, no reader,
    no regular file (a FIFO would block the thread), or a reader that finds no
    bank or fails. */
SampleBank::Ptr readBankFile (LuaAPI& host, const juce::String& name)
{
    const auto& reader = LuaVoiceGlobals::readerOf (host);
    const auto file = LuaVoiceGlobals::sampleBankFile (LuaScriptGlobals::scriptFolderOf (host), name);
    if (! reader || file == juce::File() || ! ScriptFiles::isRegularFile (file))
        return nullptr;

    const OutsideDeadline reading (host);
    try
    {
        return reader (file);
    }
    catch (...) // whatever the reader throws, the file holds no bank we can use
    {
        return nullptr;
    }
}

void storeBank (LuaAPI& host, int key, const SampleBank::Ptr& bank)
{
    host.getContext().setSampleBank (key, bank);
    for (auto* listener : LuaScriptGlobals::listenersOf (host))
        listener->sampleBankChanged (key, bank);
}

/** The default envelope's loop flag with the points (argument i, argument
    i + 1) for i = first, first + 2, ...; a last duration alone gets level 0. */
Envelope envelopeFromArguments (lua_State* state, const Envelope& defaultEnvelope, int first)
{
    Envelope envelope;
    envelope.loop = defaultEnvelope.loop;
    const int count = lua_gettop (state);
    envelope.points.reserve ((size_t) (count - first) / 2 + 1);
    for (int i = first; i <= count; i += 2)
        envelope.points.push_back ({ toFloat (numberArgument (state, i)), i < count ? toFloat (numberArgument (state, i + 1)) : 0.0f });
    // The sum that adding the points one by one would leave, taken once.
    for (const auto& point : envelope.points)
        envelope.total += point.duration;
    return envelope;
}

//==============================================================================
int setRenderer (lua_State* state, LuaAPI& host)
{
    if (lua_gettop (state) < 2 || ! isNumber (state, 1) || ! isNumber (state, 2))
        return 0;
    host.getContext().setRendererSelection (rounded (numberArgument (state, 1)), rounded (numberArgument (state, 2)));
    return 0;
}

int setSampleBank (lua_State* state, LuaAPI& host)
{
    if (lua_gettop (state) < 2 || ! isNumber (state, 1))
        return 0;
    const int key = integerArgument (state, 1);
    switch (lua_type (state, 2))
    {
        case LUA_TNIL:
            storeBank (host, key, nullptr);
            break;
        case LUA_TFUNCTION:
            storeBank (host, key, generateBank (state, host, 2));
            break;
        case LUA_TNUMBER:
        case LUA_TSTRING:
            if (const auto bank = readBankFile (host, *textArgument (state, 2)))
                storeBank (host, key, bank);
            break;
        default:
            break;
    }
    return 0;
}

int setEnvelope (lua_State* state, LuaAPI& host)
{
    if (lua_gettop (state) < 7 || ! isNumber (state, 1))
        return 0;
    auto& context = host.getContext();
    context.setEnvelope (rounded (numberArgument (state, 1)), envelopeFromArguments (state, context.getDefaultEnvelope(), 2));
    return 0;
}

int harmonic (lua_State* state, LuaAPI& host)
{
    auto* spectrum = LuaVoiceGlobals::generationSpectrumOf (host);
    if (lua_gettop (state) < 3 || spectrum == nullptr)
        return 0;
    LuaVoiceGlobals::addHarmonic (spectrum, numberArgument (state, 1), numberArgument (state, 2), numberArgument (state, 3));
    return 0;
}

int adsr (lua_State* state, LuaAPI& host)
{
    auto* envelope = LuaVoiceGlobals::generationEnvelopeOf (host);
    if (lua_gettop (state) < 7 || envelope == nullptr)
        return 0;
    *envelope = envelopeFromArguments (state, host.getContext().getDefaultEnvelope(), 1);
    return 0;
}

/** sin (t / 1000 * pi/2 * f): one cycle takes 4 / f seconds. The phase is
    rounded to float and the sine taken in float, as scripts expect of it. */
int lfo (lua_State* state, LuaAPI&)
{
    if (lua_gettop (state) != 2)
        return 0;
    const double phase = numberArgument (state, 2) / 1000.0 * (std::numbers::pi / 2.0) * numberArgument (state, 1);
    lua_pushnumber (state, std::sin (toFloat (phase)));
    return 1;
}

float tableNumber (lua_State* state, int table, int index)
{
    lua_rawgeti (state, table, index);
    const float value = toFloat (numberArgument (state, -1));
    lua_pop (state, 1);
    return value;
}

/** The level of the flat list d1, l1, d2, l2, ... (seconds, levels) at s
    seconds, starting from level 0; read raw, so no metamethod runs. */
float envelopeAt (lua_State* state, int table, float s)
{
    const auto pairs = (lua_Integer) (lua_rawlen (state, table) / 2);
    float level = 0.0f, start = 0.0f;
    for (lua_Integer pair = 0; pair < pairs; ++pair)
    {
        const float duration = tableNumber (state, table, (int) (2 * pair + 1));
        const float target = tableNumber (state, table, (int) (2 * pair + 2));
        const float end = start + duration;
        if (s < end)
            return level + (s - start) / duration * (target - level);
        start = end;
        level = target;
    }
    return level;
}

int env (lua_State* state, LuaAPI&)
{
    if (lua_gettop (state) != 2)
        return 0;
    const float s = toFloat (numberArgument (state, 2)) / 1000.0f;
    lua_pushnumber (state, lua_type (state, 1) == LUA_TTABLE ? envelopeAt (state, 1, s) : 0.0f);
    return 1;
}
} // namespace

//==============================================================================
juce::File LuaVoiceGlobals::sampleBankFile (const juce::File& scriptFolder, const juce::String& name)
{
    if (name.isEmpty())
        return {};
    return ScriptFiles::resolve (scriptFolder.getSiblingFile ("SampleBanks"), name).withFileExtension ("tabfx");
}

void LuaVoiceGlobals::addHarmonic (float* spectrum, double frequency, double amplitude, double bandwidthCents) noexcept
{
    if (! std::isfinite (frequency) || ! std::isfinite (amplitude) || ! std::isfinite (bandwidthCents))
        return;

    const double rate = PadSampleBank::sampleRate;
    const double n = PadSampleBank::transformSize;
    const double t = frequency / rate;
    const double w = (std::pow (2.0, bandwidthCents / 1200.0) - 1.0) * frequency / (2.0 * rate);
    // A band without width has no bins to fill (and its profile would divide by zero).
    if (! (w > 0.0) || ! std::isfinite (w))
        return;

    const int first = binIndex ((t - 4.0 * w) * n);
    const int end = binIndex ((t + 4.0 * w) * n + 1.0);
    for (int i = first; i < end; ++i)
    {
        const double x = ((double) i / n - t) / w;
        const double x2 = x * x;
        if (x2 <= 14.71280603)
            spectrum[i] = toFloat ((double) spectrum[i] + std::exp (-x2) * amplitude / w);
    }
}

void LuaVoiceGlobals::registerAll (lua_State* state, LuaAPI& host)
{
    const std::pair<const char*, lua_CFunction> globals[] = {
        { "SetRenderer", guarded<setRenderer> }, { "SetSampleBank", guarded<setSampleBank> },
        { "SetEnvelope", guarded<setEnvelope> }, { "Harmonic", guarded<harmonic> },
        { "ADSR", guarded<adsr> },               { "Lfo", guarded<lfo> },
        { "Env", guarded<env> },
    };
    registerGlobals (state, host, globals);
}
} // namespace corvane
