#pragma once

// The Pattern page on a real processor, as the tests of the page use it: factory presets and
// stored states loaded the way a host loads them, the saved state to compare, the page's controls
// found by their captions, clicks delivered through JUCE's own button path, and the processor's
// audio rendered block by block on the test's thread (the queue's one consumer).

#include "processor/VeskandAudioProcessor.h"
#include "tests/ui/support/MessageLoop.h"
#include "tests/support/AudioMeasure.h"
#include "ui/widgets/PlayOverlay.h"
#include "varrin/widgets/Tab.h"

#include <gtest/gtest.h>

#include <functional>

namespace veskand::test
{
constexpr double renderRate = 48000.0;
constexpr int renderBlock = 512;

inline bool loadFactoryPreset (VeskandAudioProcessor& p, const juce::String& file)
{
    const auto programs = VeskandAudioProcessor::getFactoryPrograms();
    for (int i = 0; i < (int) programs.size(); ++i)
        if (programs[(size_t) i].xml == file)
        {
            p.setCurrentProgram (i);
            return true;
        }
    return false;
}

inline juce::MemoryBlock savedState (VeskandAudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

// The processor's saved state as XML, changed by edit, and given back as a host restores a session.
inline void restoreEditedState (VeskandAudioProcessor& p, const std::function<void (juce::XmlElement&)>& edit)
{
    const auto block = savedState (p);
    auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    ASSERT_NE (xml, nullptr);
    edit (*xml);
    juce::MemoryBlock edited;
    juce::AudioProcessor::copyXmlToBinary (*xml, edited);
    p.setStateInformation (edited.getData(), (int) edited.getSize());
}

inline varrin::widgets::Tab& tabNamed (juce::Component& parent, const juce::String& name)
{
    for (auto* child : parent.getChildren())
        if (auto* tab = dynamic_cast<varrin::widgets::Tab*> (child); tab != nullptr && tab->getName() == name)
            return *tab;
    ADD_FAILURE() << "no tab " << name;
    static varrin::widgets::Tab none ("none");
    return none;
}

template <typename Type>
Type& childWithTooltip (juce::Component& parent, const juce::String& tooltip)
{
    for (auto* child : parent.getChildren())
        if (auto* t = dynamic_cast<Type*> (child))
            if (auto* client = dynamic_cast<juce::SettableTooltipClient*> (child); client != nullptr && client->getTooltip() == tooltip)
                return *t;
    ADD_FAILURE() << "no control with tooltip " << tooltip;
    static Type none;
    return none;
}

// A click as the button's own click path delivers it (toggle, then onClick), on the message loop.
inline void clickButton (juce::Button& b)
{
    b.triggerClick();
    pumpMessages (10);
}

// What the instrument plays: blocks rendered on this thread, which drains the editor's queue.
class Renderer
{
public:
    explicit Renderer (VeskandAudioProcessor& p) : processor (p)
    {
        processor.setRateAndBufferSizeDetails (renderRate, renderBlock);
        processor.prepareToPlay (renderRate, renderBlock);
    }

    ~Renderer() { processor.releaseResources(); }

    // The left channel of that much audio.
    Samples render (int samples)
    {
        Samples out;
        juce::AudioBuffer<float> buffer (2, renderBlock);
        juce::MidiBuffer midi;
        while ((int) out.size() < samples)
        {
            buffer.clear();
            processor.processBlock (buffer, midi);
            const auto n = juce::jmin (renderBlock, samples - (int) out.size());
            out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + n);
        }
        return out;
    }

    // The level of the last part of a stretch of audio, after the note has had time to settle or die.
    float tailRmsDb (int samples)
    {
        const auto x = render (samples);
        return toDb (rms (Samples (x.end() - juce::jmin ((int) x.size(), 4096), x.end())));
    }

private:
    VeskandAudioProcessor& processor;
};

inline double midiHz (int note) { return 440.0 * std::pow (2.0, (note - 69) / 12.0); }
} // namespace veskand::test
