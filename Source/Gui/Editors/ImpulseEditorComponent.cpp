/*
 * Each Random or Similar click builds a new ConvolverEffect named "Custom Cabinet", installs it in
 * the slot and tells the main component the slot changed. slotCabinet reads the slot again on
 * every call, so once the slot holds something other than a cabinet, the editor's actions do
 * nothing. The reference is a string identifier plus a copied picture. Set Reference copies both
 * from the cabinet currently in the slot.
 */
#include "Gui/Editors/ImpulseEditorComponent.h"

#include "Application/TarnwickInterface.h"
#include "Effects/Convolution/ConvolverEffect.h"
#include "Gui/Editors/GeneratedModules.h"
#include "Gui/MainComponent.h"

namespace corvane
{
namespace
{
// Every cabinet this editor generates carries this name.
const juce::String generatedName ("Custom Cabinet");
} // namespace

ImpulseEditorComponent::ImpulseEditorComponent (MainComponent& m, TarnwickInterface& c, int s)
    : ProcessorEditor (m, c, s), main (m)
{
    setName ("Impulse Response");
    // The views and buttons are built only when the slot held a module. resized and the button
    // handlers rely on their absence otherwise.
    if (processor != nullptr)
    {
        // The reference starts as the cabinet the editor was built for, or as empty when that
        // module is not a cabinet.
        referenceCabinet = getCabinetIdentifier();
        referenceView = std::make_unique<CabinetComponent> (resources, "Reference");
        addOnTop (*referenceView);
        similarButton = addButton (this, "Similar", "Generate new Cabinet, that is somewhat similar to the reference cabinet");
        randomButton = addButton (this, "Random", "Generate a new Cabinet randomly");
        currentView = std::make_unique<CabinetComponent> (resources, "Current");
        addOnTop (*currentView);
        setReferenceButton = addButton (this, "Set Reference",
                                        "When you find a cabinet you like, set it as new reference and generate similar ones.");
    }
    // The current picture is filled first, so the reference picture can start as a copy of it.
    refreshFromCabinet();
    if (referenceView != nullptr)
        referenceView->picture = currentView->picture.createCopy();
}

ImpulseEditorComponent::~ImpulseEditorComponent() = default;

int ImpulseEditorComponent::getPreferredWidth (int) { return 6 * getRowHeight(); }

void ImpulseEditorComponent::resized()
{
    ProcessorEditor::resized();
    // Without the views, only the base layout applies.
    if (currentView == nullptr || randomButton == nullptr)
        return;

    const int row = getRowHeight(), g = getGap();
    // Example: row = 20, g = 4 and a width of 120 give m = 8, w = 104, h = 62 and y0 = 38. The
    // buttons then sit at y = 104, the reference view at y1 = 140, and Set Reference at 206.
    const int m = (int) (0.4 * row);
    const int w = getWidth() - 2 * m, h = (int) (0.6 * w);
    const int y0 = (int) (2 * g + 1.5 * row);
    currentView->setBounds (m, y0, w, h);
    randomButton->setBounds (m, y0 + h + g, w / 2, row);
    similarButton->setBounds (m + w / 2, y0 + h + g, w / 2, row);
    const int y1 = y0 + h + g + row + 4 * g;
    referenceView->setBounds (m, y1, w, h);
    setReferenceButton->setBounds (m, y1 + h + g, w, row);
}

void ImpulseEditorComponent::buttonClicked (juce::Button* button)
{
    if (button == randomButton.get())
    {
        // The seed is always positive, so after the cast it is never 0 and never takes the
        // reference search path.
        generateCabinet ((std::uint64_t) randomPositiveSeed());
        refreshFromCabinet();
    }
    else if (button == similarButton.get())
    {
        // A seed of 0 asks for a search for a cabinet close to the reference.
        generateCabinet (0);
        refreshFromCabinet();
    }
    else if (button == setReferenceButton.get())
    {
        // The identifier and the picture are both taken after refreshing, so they describe the
        // cabinet now in the slot.
        referenceCabinet = getCabinetIdentifier();
        refreshFromCabinet();
        if (referenceView != nullptr && currentView != nullptr)
            referenceView->picture = currentView->picture.createCopy();
        repaint();
    }
}

ConvolverEffect* ImpulseEditorComponent::slotCabinet (VSTHostProcessor::Ptr& holder) const
{
    // holder gives the caller its own reference to the module for as long as it uses the returned
    // pointer. Any module that is not a cabinet gives null.
    holder = controller.getSlotProcessor (slot);
    return dynamic_cast<ConvolverEffect*> (holder.get());
}

juce::String ImpulseEditorComponent::getCabinetIdentifier() const
{
    VSTHostProcessor::Ptr holder;
    const auto* cabinet = slotCabinet (holder);
    // A slot that is not a cabinet gives an empty identifier, which generateCabinet treats as
    // having no reference.
    if (cabinet == nullptr)
        return {};
    // Unsigned: the matching search reads a leading minus sign as a file path.
    if (cabinet->getSeed() != 0)
        return juce::String ((juce::uint64) cabinet->getSeed());
    return cabinet->getFilePath();
}

int ImpulseEditorComponent::readSearchSeconds (const juce::PropertySet& settings)
{
    // A missing setting reads as the default 1, and any lower value is raised to 1.
    return juce::jmax (1, settings.getIntValue ("cabinetSearchTime", 1));
}

void ImpulseEditorComponent::generateCabinet (std::uint64_t seed)
{
    VSTHostProcessor::Ptr old;
    // Nothing is built once the slot no longer holds a cabinet.
    if (slotCabinet (old) == nullptr)
        return;

    // Both the rate and the block size are 0 while no engine exists.
    const auto format = currentEngineFormat (controller);
    VSTHostProcessor::Ptr fresh;
    // A non-zero seed builds that cabinet directly. Seed 0 searches against the reference for
    // readSearchSeconds seconds on this thread, and without a reference nothing is built.
    if (seed != 0)
        fresh = new ConvolverEffect (generatedName, cabinet, seed, false, format.sampleRate, format.blockSize);
    else if (referenceCabinet.isEmpty())
        return;
    else
        fresh = new ConvolverEffect (generatedName, referenceCabinet, readSearchSeconds (controller.getSettingsFile()),
                                     format.sampleRate, format.blockSize);

    // The new module replaces the old one in the slot. processor then points this editor at it, so
    // later clicks follow the new cabinet, and the main component is told the slot changed.
    installGeneratedModule (controller, slot, fresh);
    processor = fresh;
    main.refreshSlot (slot);
}

void ImpulseEditorComponent::refreshFromCabinet()
{
    VSTHostProcessor::Ptr holder;
    auto* effect = slotCabinet (holder);
    if (effect == nullptr)
        return;
    // The column title follows the cabinet's name, which becomes "Custom Cabinet" after any
    // generation.
    setName (effect->getName());
    if (currentView != nullptr)
    {
        // The preview of the cabinet now in the slot replaces the current picture, while the
        // reference picture is left untouched.
        currentView->picture = effect->getPreviewImage();
        currentView->repaint();
    }
    repaint();
}
} // namespace corvane
