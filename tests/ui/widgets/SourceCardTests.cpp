// The sub and noise cards: silent sources dim exactly at the bottom of their level range, and the
// sub's SHAPE knob stands for its two choices in both directions.

#include "processor/VeskandAudioProcessor.h"
#include "support/GestureLog.h"
#include "ui/ControlSurfaces.h"
#include "ui/matrix/SlotAccess.h"
#include "ui/support/MessageLoop.h"
#include "ui/support/WiredDestinations.h"
#include "ui/widgets/NoiseCard.h"
#include "ui/widgets/SubCard.h"

#include <gtest/gtest.h>

using namespace veskand::ui::widgets;
using veskand::test::GestureLog;
namespace matrix = veskand::ui::matrix;

// Both cards hang on one processor, and each row writes one level and reads the card that owns it.
// The floors differ: -90 silences the noise card but leaves the sub lit, whose floor is -120. The
// last row repeats the first, so the sub must also go dim again after being lit.
TEST (SourceCards, ASourceDimsExactlyAtTheBottomOfItsLevelRange)
{
    VeskandAudioProcessor processor;
    auto& tree = processor.apvts;
    SubCard sub (processor);
    NoiseCard noise (processor);

    struct Case
    {
        const char* id;
        float level;
        bool silent;
    };
    const Case cases[] = {
        { "subLevel", -120.0f, true },  { "subLevel", -119.9f, false }, { "subLevel", -90.0f, false },
        { "subLevel", 0.0f, false },    { "noiseLevel", -90.0f, true }, { "noiseLevel", -89.9f, false },
        { "noiseLevel", -30.0f, false }, { "subLevel", -120.0f, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " at " + juce::String (c.level));
        matrix::setParameterValue (tree, c.id, c.level);
        veskand::test::pumpMessages (50);

        const auto isSub = juce::String (c.id) == "subLevel";
        // The casts bring two unrelated card types to a common base, without which the conditional
        // expression would not compile.
        auto& card = isSub ? (varrin::widgets::SectionFrame&) sub : (varrin::widgets::SectionFrame&) noise;
        auto& title = isSub ? (juce::Component&) sub.getTitle() : (juce::Component&) noise.getTitle();
        const std::vector<juce::Component*> controls = isSub ? std::vector<juce::Component*> { &sub.getKnobRow() }
                                                             : std::vector<juce::Component*> { &noise.typeKnob(), &noise.levelKnob() };
        EXPECT_EQ (isSub ? sub.isLevelMuted() : noise.isLevelMuted(), c.silent);
        EXPECT_EQ (card.getProperties()[veskand::ui::veskandHierarchyTier].toString(), c.silent ? "utility" : "secondary");
        // A JUCE component keeps its alpha in eight bits, so 0.36 comes back as 92/255, about
        // 0.3608; hence the tolerance of one step.
        EXPECT_NEAR (title.getAlpha(), c.silent ? 0.36f : 0.88f, 1.0f / 255.0f);
        for (auto* control : controls)
        {
            EXPECT_NEAR (control->getAlpha(), c.silent ? 0.36f : 0.92f, 1.0f / 255.0f);
            // Dimming is only a look: a silent source's knobs must stay usable, or its level could
            // not be turned up again.
            EXPECT_TRUE (control->isEnabled());
        }
    }
}

// Position 1 is mode 0, whatever wave is stored; positions 2 to 10 are mode 1 with wave = position
// - 2, so 5 gives wave 3. The steps share one knob and each starts where the last one ended.
TEST (SourceCards, TheSubsShapeKnobWritesAndShowsItsTwoChoices)
{
    VeskandAudioProcessor processor;
    auto& tree = processor.apvts;
    matrix::setChoiceIndex (tree, "subMode", 0);
    matrix::setChoiceIndex (tree, "subWave", 3);
    SubCard sub (processor);
    auto& shape = sub.shapeKnob();
    // Wave 3 alone would put the knob at 5; mode 0 takes precedence.
    EXPECT_EQ (shape.getValue(), 1.0);

    struct Step
    {
        double position;
        std::vector<const char*> written; // in order, each in its own gesture
        int mode, wave;
    };
    const Step steps[] = {
        { 2.0, { "subMode", "subWave" }, 1, 0 },  // sine to saw: both
        { 5.0, { "subWave" }, 1, 3 },             // among the waves: the wave only
        { 1.0, { "subMode" }, 0, 3 },             // back to the sine: the last wave kept
        { 6.0, { "subMode", "subWave" }, 1, 4 },
        { 10.0, { "subWave" }, 1, 8 },
    };
    for (const auto& s : steps)
    {
        SCOPED_TRACE (s.position);
        GestureLog log (processor);
        // The synchronous notification runs the knob's callbacks before setValue returns, so the
        // log and the parameters can be read at once. The log is new for each step and counts that
        // step alone.
        shape.setValue (s.position, juce::sendNotificationSync);
        EXPECT_TRUE (log.pairingFaults().empty());
        EXPECT_EQ (log.writtenIds(), juce::StringArray (s.written.data(), (int) s.written.size()));
        for (const auto* id : s.written)
            EXPECT_EQ (log.count (id, GestureLog::Kind::begin), 1) << id;
        EXPECT_EQ (matrix::choiceIndex (tree, "subMode"), s.mode);
        EXPECT_EQ (matrix::choiceIndex (tree, "subWave"), s.wave);
    }

    // a preset with the resonant pulse shows the last position and writes nothing
    GestureLog log (processor);
    // The edits go into a copy, so the processor sees both values together at replaceState.
    auto state = tree.copyState();
    for (auto child : state)
    {
        if (child.getProperty ("id").toString() == "subWave")
            child.setProperty ("value", 9.0f, nullptr);
        if (child.getProperty ("id").toString() == "subMode")
            child.setProperty ("value", 1.0f, nullptr);
    }
    tree.replaceState (state);
    veskand::test::pumpMessages (50);
    // By the rule above wave 9 would need position 11; it shares position 10 with wave 8 instead.
    // The parameter must still read 9 afterwards, or showing a preset would alter its sound.
    EXPECT_EQ (shape.getValue(), 10.0);
    EXPECT_EQ (shape.formatValue (shape.getValue()), "PWM");
    EXPECT_EQ (matrix::choiceIndex (tree, "subWave"), 9);
    EXPECT_EQ (log.count ("subWave", GestureLog::Kind::begin) + log.count ("subMode", GestureLog::Kind::begin), 0);
}

// The two level knobs carry their own destination numbers, while the shape, dirt and type knobs
// read 0.
TEST (SourceCards, LevelsAreModulationDestinations)
{
    VeskandAudioProcessor processor;
    SubCard sub (processor);
    NoiseCard noise (processor);
    EXPECT_EQ (veskand::test::wiredDestination (sub.levelKnob()), 6);
    EXPECT_EQ (veskand::test::wiredDestination (noise.levelKnob()), 20);
    EXPECT_EQ (veskand::test::wiredDestination (sub.shapeKnob()), 0);
    EXPECT_EQ (veskand::test::wiredDestination (sub.dirtKnob()), 0);
    EXPECT_EQ (veskand::test::wiredDestination (noise.typeKnob()), 0);
}
