#pragma once

#include "Gui/TWComponent.h"

namespace corvane
{
class TarnwickInterface;

/** The titled panel base of the interface: pages, rack panels and module
    panels derive from it. It paints its background by colour value (opaque
    black gives grey bands down to its first child, transparent white an
    outline, transparent black nothing), carries an optional title strip on
    the left or on top, owns the children its subclass makes, and lays them
    out in one row on request.

    Message thread only.
*/
class SectionComponent : public TWComponent
{
public:
    /** The title strip; it draws its section's name and reports clicks. */
    class Header : public TWComponent
    {
    public:
        Header (SectionComponent& section, juce::Colour colour, float sizeInRows);

        void paint (juce::Graphics& g) override;
        void mouseDown (const juce::MouseEvent&) override;

        /** The colour of the title text over this strip. */
        juce::Colour getTextColour() const;

        SectionComponent& section;
        juce::Colour colour;
        /** Thickness of the strip in rows. */
        float sizeInRows;
        /** True: along the left edge, written upwards; false: a bar on top. */
        bool vertical = true;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Header)
    };

    /** Resources come from the controller. An empty name gives no header. */
    SectionComponent (TarnwickInterface& controller, juce::Colour headerColour, const juce::String& name,
                      juce::Colour backgroundColour, float headerSizeInRows);
    ~SectionComponent() override;

    void paint (juce::Graphics& g) override;
    /** Places the header; subclasses that lay out children call it first. */
    void resized() override;

    /** Called when the header is clicked. */
    virtual void headerClicked() {}

    using TWComponent::addLabel;
    /** A label in the section's font and in a text colour that reads on its
        background; the caller owns it (normally through `own`). */
    std::unique_ptr<juce::Label> addLabel (const juce::String& text);

    /** Owned child `index` when it is a button, else null. */
    juce::Button* getButton (int index) const;

    /** Lays the owned children out left to right in one row of height
        round (rowHeight x heightFactor), `x` from the left and 3 pixels apart,
        at `y` (-1: at the bottom). Labels take the middle 0.8 of the row. */
    void layoutRow (int rowHeight, int x, int y, float heightFactor);

    /** Keeps `child` until the section goes; returns it. */
    template <typename ComponentType>
    ComponentType* own (std::unique_ptr<ComponentType> child)
    {
        return static_cast<ComponentType*> (ownedChildren.add (child.release()));
    }

    Header* getHeader() const noexcept { return header.get(); }
    juce::Colour getBackgroundColour() const noexcept { return backgroundColour; }
    bool isLightBackground() const noexcept { return lightBackground; }
    int getNumOwnedChildren() const noexcept { return ownedChildren.size(); }
    juce::Component* getOwnedChild (int index) const noexcept { return ownedChildren[index]; }

protected:
    /** Deleted from the last to the first, after the header. */
    juce::OwnedArray<juce::Component> ownedChildren;
    TarnwickInterface* const controller;

private:
    void paintBands (juce::Graphics& g) const;

    juce::Colour backgroundColour;
    bool lightBackground = false;
    std::unique_ptr<Header> header;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SectionComponent)
};
} // namespace corvane
