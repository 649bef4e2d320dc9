#include "Engine/Processors/PluginManager.h"

#include "Engine/Processors/ProcessorDescriptions.h"
#include "Engine/Processors/VSTPluginWindow.h"

namespace corvane
{
namespace
{
[[maybe_unused]] bool isMessageThreadOrHeadless()
{
    auto* manager = juce::MessageManager::getInstanceWithoutCreating();
    return manager == nullptr || manager->isThisTheMessageThread();
}
} // namespace

PluginManager::PluginManager()
    // Room for a stereo block of the largest size, so that a fade-out on the
    // audio thread never allocates.
    : sideBuffer (2, VSTHostProcessor::maximumBlockSize)
{
}

PluginManager::~PluginManager()
{
    jassert (isMessageThreadOrHeadless());
    closeEditor();
}

VSTHostProcessor::Ptr PluginManager::setProcessor (VSTHostProcessor::Ptr processor, int bendRange)
{
    jassert (isMessageThreadOrHeadless());
    if (processor == nullptr)
    {
        clear();
        return nullptr;
    }

    processor->setPitchBendRange (bendRange);
    // Held until the publish, so that a device starting meanwhile prepares
    // this module too, at its new rate.
    const std::lock_guard<std::mutex> guard (preparationLock);
    if (deviceSampleRate > 0)
        processor->prepareForRate (deviceSampleRate, deviceBlockSize);
    if (getProcessor() == processor)
        return processor;

    closeEditor();
    // One publish for the whole replacement: a block sees either the old module
    // or the new one with the old fading out, never the empty slot in between.
    state.update ([&] (SlotState s) {
        if (s.current != nullptr)
        {
            s.previous = std::move (s.current);
            s.fadeId = nextFadeId++;
        }
        else if (s.previous == processor)
        {
            // Re-installed before its fade-out: it must not also run as the fading module.
            s.previous = nullptr;
            s.fadeId = 0;
        }
        s.current = processor;
        return s;
    });
    return processor;
}

void PluginManager::clear()
{
    jassert (isMessageThreadOrHeadless());
    closeEditor();
    if (! hasProcessor())
        return;

    // A device starting now must not hold the last reference to the module
    // that this clear lets go.
    const std::lock_guard<std::mutex> guard (preparationLock);
    state.update ([&] (SlotState s) {
        s.previous = std::move (s.current);
        s.current = nullptr;
        s.fadeId = nextFadeId++;
        return s;
    });
}

bool PluginManager::hasProcessor() const { return getProcessor() != nullptr; }

VSTHostProcessor::Ptr PluginManager::getProcessor() const { return state.latest().current; }

void PluginManager::showEditor (const EditorFactory& factory)
{
    jassert (isMessageThreadOrHeadless());
    auto processor = getProcessor();
    if (processor == nullptr)
        return;

    if (editorWindow != nullptr)
    {
        editorWindow->toFront (true);
        return;
    }

    if (factory)
    {
        factory (*this);
        return;
    }

    auto editor = processor->createEditor();
    if (editor == nullptr)
        return;
    editor->setName (processor->getName());
    editorWindow = std::make_unique<VSTPluginWindow> (*this, std::move (editor), windowX, windowY);
}

void PluginManager::toggleEditor()
{
    if (editorWindow != nullptr)
        closeEditor();
    else
        showEditor (nullptr);
}

void PluginManager::closeEditor()
{
    jassert (isMessageThreadOrHeadless());
    // reset() clears the pointer before the window's destructor stores its position.
    editorWindow.reset();
}

void PluginManager::showEditorIfLoaded()
{
    if (hasProcessor())
        showEditor (nullptr);
}

juce::String PluginManager::getProcessorDisplayName() const
{
    auto processor = getProcessor();
    return processor != nullptr ? getDisplayName (*processor) : juce::String();
}

juce::String PluginManager::getCurrentProgramName() const
{
    auto processor = getProcessor();
    return processor != nullptr ? processor->getCurrentProgramName() : juce::String();
}

void PluginManager::releaseRetired() { state.releaseRetired(); }

void PluginManager::prepareModules (int sampleRate, int blockSize)
{
    const std::lock_guard<std::mutex> guard (preparationLock);
    deviceSampleRate = sampleRate;
    deviceBlockSize = blockSize;
    const auto s = state.latest();
    if (s.current != nullptr)
        s.current->prepareForRate (sampleRate, blockSize);
    if (s.previous != nullptr && s.fadeId != fadedId.load (std::memory_order_relaxed))
        s.previous->prepareForRate (sampleRate, blockSize);
}

void PluginManager::releaseModule()
{
    const std::lock_guard<std::mutex> guard (preparationLock);
    if (const auto current = getProcessor())
        current->releaseResources();
}

bool PluginManager::process (const juce::AudioBuffer<float>& in, juce::AudioBuffer<float>& out, int sampleRate,
                             VorlanFrame& frame)
{
    const auto access = state.read();
    if (! access)
        return false;

    bool written = false;
    if (access->current != nullptr)
        written = access->current->processBlock (in, out, sampleRate, frame);

    if (access->previous != nullptr && access->fadeId != fadedId.load (std::memory_order_relaxed))
    {
        fadedId.store (access->fadeId, std::memory_order_relaxed);
        if (access->current == nullptr)
            out.clear();

        const int channels = out.getNumChannels();
        const int n = out.getNumSamples();
        sideBuffer.setSize (channels, n, false, false, true);
        if (access->previous->processBlock (in, sideBuffer, sampleRate, frame))
        {
            for (int c = 0; c < channels; ++c)
            {
                sideBuffer.applyGainRamp (c, 0, n, 1.0f, 0.0f);
                out.addFrom (c, 0, sideBuffer, c, 0, n);
            }
            written = true;
        }
    }
    return written;
}
} // namespace corvane
