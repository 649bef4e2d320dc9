/*
 * Keeps a list of (name, id) items and a selected index, shows the selected name in a painted box,
 * and steps the selection with optional arrow buttons. A click calls listClicked on each listener
 * and then asks the main component for a picker overlay. The pick comes back through
 * selectionChanged, which selects the item, notifies the listeners and then reports to the main
 * component. setText alone decides the shown text, so the text and the selection can differ after
 * selectItemByName misses or after an out-of-range index.
 */
#include "Gui/TWList.h"

#include "Gui/MainComponentBase.h"

namespace corvane
{
namespace
{
const juce::Colour boxGrey (0xff242424);
const juce::Colour lineGrey (0xff505050);
const juce::Colour darkText (0xff262626);
const juce::Colour lightText (0xffdddddd);
} // namespace

TWList::TWList (MainComponentBase& main, const juce::String& t, bool withArrows, bool search)
    : TWComponent (main.getResources()), mainComponent (main), title (t), withSearch (search)
{
    // The box has no hover or press look, so mouse movement should not trigger repaints.
    setRepaintsOnMouseActivity (false);
    if (withArrows)
    {
        // Both arrows have this list as their listener, so their clicks arrive in buttonClicked.
        leftButton = makeArrowButton (*resources, "lb", "leftarrow", this);
        rightButton = makeArrowButton (*resources, "rb", "rightarrow", this);
        addAndMakeVisible (*leftButton);
        addAndMakeVisible (*rightButton);
    }
}

TWList::~TWList() = default;

void TWList::addListener (TWListListener* listener) { listeners.addIfNotAlreadyThere (listener); }

void TWList::removeListener (TWListListener* listener) { listeners.removeFirstMatchingValue (listener); }

void TWList::notifyChanged()
{
    // The loop runs backwards with a bounds check, so a listener that removes itself, or others,
    // during its callback never causes an out-of-range read.
    for (int i = listeners.size(); --i >= 0;)
        if (i < listeners.size())
            listeners.getUnchecked (i)->listChanged (this);
}

//==============================================================================
void TWList::addItem (const juce::String& name, int id) { items.push_back ({ name, id }); }

void TWList::addItems (const juce::StringArray& names)
{
    // Ids restart at 1 on every call and existing items are kept. Calling this twice with
    // {"A","B"} gives ids 1, 2, 1, 2, and setSelectedId then finds the first match.
    int id = 1;
    for (const auto& name : names)
        addItem (name, id++);
}

void TWList::clear()
{
    // Listeners are not told; the cleared selection is silent.
    items.clear();
    selectedIndex = -1;
    shownText.clear();
    repaint();
}

juce::String TWList::getItemName (int index) const
{
    return index >= 0 && index < (int) items.size() ? items[(size_t) index].name : juce::String();
}

int TWList::getSelectedId() const
{
    return selectedIndex >= 0 && selectedIndex < (int) items.size() ? items[(size_t) selectedIndex].id : -1;
}

void TWList::setSelectedIndex (int index, bool notify)
{
    // The shown text is refreshed even when the index is unchanged. An invalid index such as -1
    // changes the selection but leaves the old text on screen.
    if (index >= 0 && index < (int) items.size())
        setText (items[(size_t) index].name);
    if (index == selectedIndex)
        return;
    selectedIndex = index;
    if (notify)
        notifyChanged();
}

void TWList::setSelectedId (int id, bool notify)
{
    // When no item has `id`, the selection stays as it was.
    for (size_t i = 0; i < items.size(); ++i)
    {
        if (items[i].id == id)
        {
            setSelectedIndex ((int) i, notify);
            break;
        }
    }
    // This runs after setSelectedIndex, so a real change with `notify` reaches each listener
    // twice, and a missing id still notifies once.
    if (notify)
        notifyChanged();
}

bool TWList::selectItemByName (const juce::String& text)
{
    for (size_t i = 0; i < items.size(); ++i)
    {
        if (items[i].name == text)
        {
            setSelectedIndex ((int) i, false);
            return true;
        }
    }
    // On a miss the selection is cleared directly, without notifying, while the box shows the
    // unmatched text.
    setText (text);
    selectedIndex = -1;
    return false;
}

void TWList::setText (const juce::String& text)
{
    // The raw text is compared first to skip work when nothing changed. The display name is
    // compared next because different raw texts can shorten to the same shown name.
    if (text == shownText)
        return;
    const auto name = wholeNames ? text : displayName (text);
    if (name == shownText)
        return;
    shownText = name;
    repaint();
}

juce::String TWList::displayName (const juce::String& text)
{
    // For example, "Osc (12)" and "Osc (2_1)" both give "Osc", while "Osc (a)" and "Osc 12" are
    // returned unchanged.
    const int cut = text.lastIndexOf (" (");
    if (! text.endsWithChar (')') || cut < 0)
        return text;
    const auto suffix = text.fromLastOccurrenceOf ("(", false, false).dropLastCharacters (1);
    return suffix.containsOnly ("0123456789_") ? text.substring (0, cut) : text;
}

//==============================================================================
void TWList::openPicker()
{
    // Listeners hear the click even when there are no items, and then no picker opens.
    for (int i = listeners.size(); --i >= 0;)
        if (i < listeners.size())
            listeners.getUnchecked (i)->listClicked (this);
    // This list is both the list to show and the picker's listener, so the pick arrives in
    // selectionChanged.
    if (! items.empty())
        mainComponent.showListPicker (this, title, this);
}

void TWList::mouseDown (const juce::MouseEvent&) { openPicker(); }

void TWList::buttonClicked (juce::Button* button)
{
    // At index 0 or -1 the left arrow does nothing. With no selection (-1), the right arrow
    // selects index 0, because -1 + 1 < size whenever there are items.
    if (button == leftButton.get() && selectedIndex > 0)
        setSelectedIndex (selectedIndex - 1, true);
    else if (button == rightButton.get() && selectedIndex + 1 < (int) items.size())
        setSelectedIndex (selectedIndex + 1, true);
}

void TWList::selectionChanged (TWSelectionSlider*, int index)
{
    // A listener notified by setSelectedIndex may delete this list, so the main component is only
    // told if the list still exists.
    juce::Component::SafePointer<TWList> self (this);
    setSelectedIndex (index, true);
    if (self != nullptr)
        mainComponent.onListPicked (this);
}

//==============================================================================
int TWList::arrowButtonWidth() const
{
    // Only called when the arrows exist, since it dereferences leftButton.
    const auto* image = leftButton->getNormalImage();
    if (image == nullptr)
        return 0;
    const auto area = image->getDrawableBounds();
    const float aspect = area.getHeight() > 0.0f ? area.getWidth() / area.getHeight() : 0.0f;
    // The arrow keeps its image's aspect at the list's full height; for example, a 10×20 image in
    // a 30 px high list gives 15 px.
    return (int) (aspect * (float) getHeight());
}

void TWList::resized()
{
    const int w = getWidth(), h = getHeight();
    // When the list is 4 rows wide or narrower, the arrows keep their previous bounds and paint()
    // draws a plain box instead.
    if (leftButton == nullptr || w <= 4 * getRowHeight())
        return;
    const int b = arrowButtonWidth();
    leftButton->setBounds (0, 0, b, h);
    rightButton->setBounds (w - b, 0, b, h);
}

juce::Colour TWList::textColour (float dimLimit) const
{
    // Dark text is used only on a bright box when dimming is below `dimLimit`; otherwise the text
    // is light.
    return colour.getBrightness() > 0.5f && resources->dimAmount < dimLimit ? darkText : lightText;
}

void TWList::paintBox (juce::Graphics& g, int corner) const
{
    const int w = getWidth(), h = getHeight();
    g.setColour (boxGrey);
    g.fillRoundedRectangle (0.0f, 0.0f, (float) w, (float) h, (float) corner);
    // A fully transparent black box colour selects the plain style: a grey box with a thin bottom
    // line inset by the corner radius. The line is skipped when the width is not above twice the
    // corner.
    if (colour == juce::Colour (0x00000000))
    {
        if (w - corner > corner)
        {
            g.setColour (lineGrey);
            g.fillRect (corner, h - 1, w - 2 * corner, 1);
        }
        return;
    }
    const float fh = (float) h;
    // A radial gradient runs from `colour` at the centre to 10% darker at the right edge, inside a
    // box inset by 4% of the height.
    g.setGradientFill (juce::ColourGradient (colour, (float) w / 2.0f, fh / 2.0f, colour.darker (0.1f), (float) w,
                                             fh / 2.0f, true));
    g.fillRoundedRectangle (0.04f * fh, 0.04f * fh, (float) w - 0.08f * fh, 0.94f * fh, (float) corner);
}

void TWList::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight(), row = getRowHeight();
    // Taller than wide means a vertical list. The text is rotated a quarter turn anticlockwise,
    // then moved down by h so that it runs from bottom to top inside the bounds.
    if (h > w)
    {
        paintBox (g, (int) (0.1 * w));
        juce::Graphics::ScopedSaveState saved (g);
        g.addTransform (juce::AffineTransform::rotation (-juce::MathConstants<float>::halfPi).translated (0.0f, (float) h));
        g.setColour (textColour (0.1f));
        g.setFont (resources->titleFont.withHeight (0.8f * (float) w));
        // In rotated space the text box is h long and one row high, starting 7% of the width in.
        g.drawText (shownText, 0, (int) (0.07 * w), h, row, juce::Justification::centred, true);
        return;
    }

    const int p = (int) (0.1 * h);
    // The box is drawn between the arrows with a gap p on each side. For example, w 200, h 30 and
    // b 15 give p 3 and a box from x 18 that is 164 wide.
    if (leftButton != nullptr && w > 4 * row)
    {
        const int b = arrowButtonWidth();
        const bool plain = colour == juce::Colour (0x00000000);
        g.setColour (plain ? boxGrey : colour);
        g.fillRoundedRectangle ((float) (b + p), 0.0f, (float) (w - 2 * (b + p)), (float) h, (float) p);
        g.setColour (lineGrey);
        g.fillRect (b + p, h - 1, w - 2 * (b + p), 1);
    }
    else
    {
        paintBox (g, p);
    }

    const int gap = row / 6;
    // The modern style uses the title font at 80% of the height. The other style uses the body
    // font at 60% with white light text. Both allow up to two fitted lines.
    if (resources->modernStyle)
    {
        g.setColour (textColour (0.1f));
        g.setFont (resources->titleFont.withHeight (0.8f * (float) h));
        g.drawFittedText (shownText, gap / 2, (int) (0.05 * h), w - gap, h, juce::Justification::centred, 2);
    }
    else
    {
        g.setColour (colour.getBrightness() > 0.5f && resources->dimAmount < 0.1f ? darkText : juce::Colours::white);
        g.setFont (resources->bodyFont.withHeight (0.6f * (float) h));
        g.drawFittedText (shownText, gap / 2, 0, w - gap, h, juce::Justification::centred, 2);
    }
}
} // namespace corvane
