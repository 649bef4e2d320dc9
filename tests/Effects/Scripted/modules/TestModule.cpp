// A scripted effect module for the tests, built several times with different
// hooks switched on, as a module library would export them.

#include <cstdint>
#include <cstring>

#define HOOK extern "C" __attribute__ ((visibility ("default")))

namespace
{
double values[200] {};

int* firstOutput = nullptr;
} // namespace

HOOK void Prepare (std::uint8_t, int, int, int* first, int*, double*)
{

    firstOutput = first;
}


#ifdef WITH_FRAME
HOOK void ProcessFrame (int, std::uint8_t*, float*, float*, float**) {}
#endif

#ifdef WITH_EQ
HOOK void ProcessEq (float*, float*) {}
#endif

#ifdef WITH_SAMPLE
HOOK void ProcessSample() {}
#endif

#ifdef WITH_VOICE
HOOK void ProcessVoice (int, int, double*, double*) {} // the harmonics pass unchanged
#endif

#ifdef WITH_TRANSIENT
HOOK double ProcessTransient (double sample, double) { return sample; }
#endif

#ifdef WITH_PARAMETERS
HOOK const char* GetParameterName (int i)
{
    static const char* const names[] = { "Zero", "One", "Two", "Three", "Four", "Five", "Six",
                                         "Seven", "Eight", "Nine", "Ten", "Eleven", "Twelve" };
    return i >= 0 && i < 13 ? names[i] : nullptr;
}
HOOK double GetParameterValue (int i) { return i >= 0 && i < 200 ? values[i] : 0.0; }
HOOK void SetParameterValue (int i, double v)
{
    if (i >= 0 && i < 200)
        values[i] = v;
    if (firstOutput != nullptr) // as a module that keeps Prepare's pointer would
        *firstOutput = (int) (v * 100.0);
}
HOOK void GetParameterText (int i, char*, int* value, char* suffix)
{
    *value = (int) (values[i] * 100.0);
    std::strcpy (suffix, " units");
}
HOOK int GetEditorWidth (int) { return 21; }
#endif

#ifdef WITH_BAD_TEXTS
// Never ends its name list, fills every text byte, answers NaN.
HOOK const char* GetParameterName (int) { return "endless"; }
HOOK double GetParameterValue (int) { return __builtin_nan (""); }
HOOK void SetParameterValue (int i, double v)
{
    if (i >= 0 && i < 200)
        values[i] = v;
}
HOOK void GetParameterText (int, char* prefix, int* value, char* suffix)
{
    std::memset (prefix, 'p', 32);
    std::memset (suffix, 's', 32);
    *value = 7;
}
HOOK const char* GetProgramName (int) { return nullptr; }
HOOK int GetNumPrograms() { return 3; }
#endif
