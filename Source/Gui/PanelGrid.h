#pragma once

#include <juce_graphics/juce_graphics.h>

namespace corvane
{
/** The standard row layout of the panels: a label column and one, two or
    three control columns across a panel of `width` with rows of `rowHeight`.
    Every rectangle has y = gap and height gap; panels take only x and width
    from them. */
struct PanelGrid
{
    int width = 0;
    int gap = 0;
    int gapY = 0;
    int rowHeight = 0;
    int lineHeight = 0;
    int innerWidth = 0;
    int halfWidth = 0;
    int twoColumnWidth = 0;
    int threeColumnWidth = 0;

    juce::Rectangle<int> fullRow;
    juce::Rectangle<int> innerRow;
    juce::Rectangle<int> label;
    juce::Rectangle<int> controls;
    juce::Rectangle<int> twoColumns1;
    juce::Rectangle<int> twoColumns2;
    juce::Rectangle<int> threeColumns1;
    juce::Rectangle<int> threeColumns12;
    juce::Rectangle<int> threeColumns2;
    juce::Rectangle<int> threeColumns3;
    juce::Rectangle<int> threeColumns23;
};

/** The grid of a panel `width` pixels wide with rows `rowHeight` pixels high. */
PanelGrid computePanelGrid (int width, int rowHeight);
} // namespace corvane
