/*
 * Checks only that the test binary links and runs JUCE string code.
 */
#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

TEST (JuceLinkage, StringsWork) { EXPECT_EQ (juce::String ("bass").toUpperCase(), "BASS"); }
