#pragma once

// A real processor for the headless tests of one card, panel or page of the editor, with a
// registry of modulation destinations of the test's own made current, as an open editor's is
// while its controls are wired: the card is built on processor and tree as the editor builds it.
// The host's edits and the values they leave are at hand.

#include "processor/VeskandAudioProcessor.h"
#include "tests/ui/support/HostEdit.h"
#include "tests/ui/support/MessageLoop.h"
#include "ui/matrix/TargetRegistry.h"

#include <gtest/gtest.h>

#include <vector>

namespace veskand::test
{
class CardFixture : public ::testing::Test
{
protected:
    CardFixture() { ui::matrix::TargetRegistry::makeCurrent (&registry); }

    VeskandAudioProcessor processor;
    juce::AudioProcessorValueTreeState& tree = processor.apvts;
    ui::matrix::TargetRegistry registry; // goes before the processor its watchers listen to

    // A host's edit: one whole gesture, in the parameter's own units or normalised.
    void automate (const juce::String& id, float plain) { hostSetPlain (tree, id, plain); }
    void automateNormalised (const juce::String& id, float normalised) { hostSetNormalised (tree, id, normalised); }

    float plain (const juce::String& id) { return tree.getRawParameterValue (id)->load(); }
    float normalised (const juce::String& id) { return normalisedValue (tree, id); }

    // Runs the message loop until the card's listeners have delivered what done() waits for.
    template <typename Predicate>
    static bool waitFor (Predicate done)
    {
        return pumpUntil (done);
    }
};

// The points of a card's drawn path, in order.
inline std::vector<juce::Point<float>> pointsOf (const juce::Path& path)
{
    std::vector<juce::Point<float>> points;
    juce::Path::Iterator it (path);
    while (it.next())
        points.push_back ({ it.x1, it.y1 });
    return points;
}
} // namespace veskand::test
