/*
 * Loads modules as ScriptedEffect objects through createScriptedEffect and checks the results. It
 * checks which family, NHX or EQX, each module becomes from the hooks it exports, or whether it is
 * refused. It checks that parameters, programs, state, editor queries and plugin descriptions are
 * passed to and from the module. It checks that bad module answers and corrupt state blocks stay
 * bounded. It also checks that two effects from one library share what Prepare hands out.
 */
#include "Effects/Scripted/ScriptedEQXEffect.h"
#include "Effects/Scripted/ScriptedEffects.h"
#include "Effects/Scripted/ScriptedNHXEffect.h"
#include "Engine/Processors/ScriptedEditorStream.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <cmath>

namespace corvane::test
{
namespace
{
// Resolves a module name to name.so inside the CORVANE_TEST_MODULES directory.
juce::File moduleFile (const char* name) { return juce::File (CORVANE_TEST_MODULES).getChildFile (juce::String (name) + ".so"); }

juce::ReferenceCountedObjectPtr<ScriptedEffect> load (const char* name) { return createScriptedEffect (20, moduleFile (name)); }

// NHX is tested first, a null effect reads as "refused", and any other type reads as "?".
juce::String familyOf (ScriptedEffect* effect)
{
    if (effect == nullptr)
        return "refused";
    if (dynamic_cast<ScriptedNHXEffect*> (effect) != nullptr)
        return "NHX";
    return dynamic_cast<ScriptedEQXEffect*> (effect) != nullptr ? "EQX" : "?";
}
} // namespace

TEST (ScriptedEffect, TheExportedHooksChooseTheFamily)
{
    // Each pair names a module and the family it must load as.
    const std::pair<const char*, const char*> cases[] = {
        { "prepare_only", "refused" }, { "prepare_frame", "refused" }, { "frame_eq", "EQX" },
        { "frame_sample", "NHX" },     { "frame_sample_eq", "EQX" },   { "transient_only", "NHX" },
    };
    for (const auto& [module, family] : cases)
        EXPECT_EQ (familyOf (load (module).get()), family) << module;

    // A file that is no library, and one that does not exist.
    const auto text = juce::File::createTempFile (".so");
    text.replaceWithText ("not a library");
    // A file that is not a library and a path that does not exist both give nullptr.
    EXPECT_EQ (createScriptedEffect (20, text), nullptr);
    text.deleteFile();
    EXPECT_EQ (createScriptedEffect (20, juce::File ("/nonexistent/module.so")), nullptr);
}

TEST (ScriptedEffect, ForwardsParametersProgramsStateAndDescriptionToTheModule)
{
    auto effect = load ("frame_sample");
    ASSERT_NE (effect, nullptr);
    EXPECT_EQ (effect->getName(), "frame_sample");
    EXPECT_EQ (effect->getEditorKind(), EditorKind::resynthesisEditor);
    // The module names thirteen parameters, so index 13 gives an empty name.
    EXPECT_EQ (effect->getNumParameters(), 13);
    EXPECT_EQ (effect->getParameterName (12), "Twelve");
    EXPECT_EQ (effect->getParameterName (13), "");
    EXPECT_EQ (effect->getNumPrograms(), 1);
    EXPECT_EQ (effect->getCurrentProgramName(), "Default");
    EXPECT_EQ (effect->getProgramName (0), "");
    // This height is the module's GetEditorWidth answer of 21.
    EXPECT_EQ (effect->getEditorHeightUnits (5), 21);

    std::vector<int> layout;
    effect->getParameterLayout (2, layout);
    // The layout lists the thirteen parameters with a -2 entry between 6 and 7.
    EXPECT_EQ (layout, (std::vector<int> { 0, 1, 2, 3, 4, 5, 6, -2, 7, 8, 9, 10, 11, 12 }));

    effect->setParameter (3, 0.25f);
    EXPECT_FLOAT_EQ (effect->getParameter (3), 0.25f);
    // The text joins the module's integer value, 0.25·100 = 25, to its " units" suffix.
    EXPECT_EQ (effect->getParameterText (3), "25 units");

    juce::MemoryBlock state;
    effect->getStateInformation (state);
    // Example: 13·4 = 52 bytes of floats, then "Default" with its zero byte at offset 52, 60 bytes
    // in all.
    EXPECT_EQ (state.getSize(), 13u * 4u + 8u); // thirteen floats, "Default" and its zero byte
    EXPECT_EQ (juce::String (static_cast<const char*> (state.getData()) + 52), "Default");

    effect->setParameter (3, 0.0f);
    effect->setParameter (4, 0.5f);
    // A 16-byte block restores parameters 0 to 3; parameter 4 keeps 0.5 and the program name is
    // unchanged.
    effect->setStateInformation (state.getData(), 4 * 4); // covers parameters 0..3 only
    EXPECT_FLOAT_EQ (effect->getParameter (3), 0.25f);
    EXPECT_FLOAT_EQ (effect->getParameter (4), 0.5f);
    EXPECT_EQ (effect->getCurrentProgramName(), "Default");

    juce::PluginDescription d;
    effect->fillInPluginDescription (d);
    EXPECT_EQ (d.pluginFormatName, "NHX");
    EXPECT_EQ (d.category, "NHX");
    // The identifier is the module file's full path, so it can be loaded again.
    EXPECT_EQ (d.fileOrIdentifier, moduleFile ("frame_sample").getFullPathName());

    auto eq = load ("frame_eq");
    eq->fillInPluginDescription (d);
    EXPECT_EQ (d.pluginFormatName, "EQX");
    // This EQX module has no parameters and no editor, but still answers a height of 16.
    EXPECT_EQ (eq->getNumParameters(), 0);
    ScriptedEditorStream stream;
    EXPECT_FALSE (eq->createScriptedEditor (0, stream));
    EXPECT_FALSE (eq->paintScriptedEditor (0, stream));
    EXPECT_EQ (eq->getEditorHeightUnits (3), 16);
    juce::MemoryBlock eqState;
    eq->getStateInformation (eqState);
    // With no parameters, the state begins directly with the program name.
    EXPECT_EQ (juce::String (static_cast<const char*> (eqState.getData())), "Default");
}

TEST (ScriptedEffect, BadInputFromModulesAndStatesStaysBounded)
{
    auto effect = load ("bad_texts");
    ASSERT_NE (effect, nullptr);
    EXPECT_EQ (effect->getNumParameters(), ScriptedEffect::maximumParameters); // a name list that never ends
    // The module fills 32 bytes of prefix and suffix with no terminator, and each is read no
    // further than 32 bytes.
    EXPECT_EQ (effect->getParameterText (0), juce::String::repeatedString ("p", 32) + "7" + juce::String::repeatedString ("s", 32));
    EXPECT_EQ (effect->getProgramName (1), ""); // null reads as empty
    EXPECT_EQ (effect->getCurrentProgramName(), "");
    // The module's NaN is handed back as is.
    EXPECT_TRUE (std::isnan (effect->getParameter (0)));

    // NaN, infinities and garbage blocks of every size.
    juce::Random random (7);
    for (int size : { 0, 1, 3, 4, 5, 511, 512, 513, 520, 2000 })
    {
        juce::MemoryBlock junk ((size_t) size);
        for (int i = 0; i < size; ++i)
            static_cast<juce::uint8*> (junk.getData())[i] = (juce::uint8) random.nextInt (256);
        effect->setStateInformation (junk.getData(), size);
    }
    // A null pointer with a non-zero size must also be handled.
    effect->setStateInformation (nullptr, 100);
    const float specials[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -1e30f };
    juce::MemoryBlock block (specials, sizeof (specials));
    effect->setStateInformation (block.getData(), (int) block.getSize());
    effect->setParameter (0, std::numeric_limits<float>::infinity());
    // Reaching here without a crash is the whole check.
    SUCCEED();
}

TEST (ScriptedEffect, EffectsOfOneLibraryShareWhatPrepareHandsOutAndOutliveEachOther)
{
    auto first = load ("frame_sample");
    first->prepare (48000, 256);
    auto* nhx = dynamic_cast<ScriptedNHXEffect*> (first.get());
    ASSERT_NE (nhx, nullptr);
    {
        auto second = load ("frame_sample");
        second->prepare (48000, 256);
        second = nullptr; // the library keeps what its hooks point at
    }
    // The module's SetParameterValue writes 0.5·100 = 50 through the pointer its Prepare kept, and
    // getAttackMs reads that value, even after the second instance is gone.
    first->setParameter (0, 0.5f); // the module writes through the pointer "Prepare" gave it
    EXPECT_EQ (nhx->getAttackMs(), 50);
}
} // namespace corvane::test
