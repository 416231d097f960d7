// Values no control would set, as a host's automation or a damaged preset can leave them in the
// parameters: every preview of the Sound page draws from clamped values or its fallbacks.
#include "processor/VeskandAudioProcessor.h"
#include "support/JuceAssertionLogger.h"
#include "tests/varrin/support/HeadlessInput.h"
#include "ui/support/CardFixture.h"
#include "ui/widgets/AdsrEnvelopeEditor.h"
#include "ui/widgets/DriveCard.h"
#include "ui/widgets/FilterResponseStrip.h"
#include "ui/widgets/LfoCard.h"
#include "ui/widgets/PreviewValues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
bool isFinite (juce::Point<float> p) { return std::isfinite (p.x) && std::isfinite (p.y); }

class PreviewValues : public veskand::test::CardFixture
{
protected:
    // JUCE complains about such values, as it should; the test runner clears this after the test
    void SetUp() override { veskand::test::JuceAssertionLogger::instance().allowAssertions = true; }

    // What a release build takes from a host that writes garbage (JUCE only complains).
    void poison (std::initializer_list<const char*> ids, float value)
    {
        for (const auto* id : ids)
            processor.apvts.getParameter (id)->setValue (value);
    }
};

const float notANumber = std::numeric_limits<float>::quiet_NaN();
const float infinity = std::numeric_limits<float>::infinity();
} // namespace

TEST_F (PreviewValues, ReadersGiveTheFallbackForNoNumberAndClampEverythingElse)
{
    juce::AudioParameterFloat p (juce::ParameterID { "p", 1 }, "p", juce::NormalisableRange<float> (20.0f, 20000.0f, 0.0f, 0.3f), 1000.0f);
    struct Case
    {
        float normalised, expectedNormalised, expectedPlain;
    };
    for (const auto& c : { Case { notANumber, 0.25f, 440.0f }, Case { 0.0f, 0.0f, 20.0f }, Case { 1.0f, 1.0f, 20000.0f } })
    {
        static_cast<juce::AudioProcessorParameter&> (p).setValue (c.normalised); // as the host's side of it does
        EXPECT_FLOAT_EQ (veskand::ui::widgets::normalisedOr (&p, 0.25f), c.expectedNormalised) << c.normalised;
        EXPECT_NEAR (veskand::ui::widgets::plainOr (&p, 440.0f), c.expectedPlain, 0.01f) << c.normalised;
    }
    EXPECT_FLOAT_EQ (veskand::ui::widgets::normalisedOr (nullptr, 0.3f), 0.3f);
    EXPECT_FLOAT_EQ (veskand::ui::widgets::finiteWithin (infinity, 0.0f, 1.0f, 0.5f), 0.5f);
    EXPECT_FLOAT_EQ (veskand::ui::widgets::finiteWithin (7.0f, 0.0f, 1.0f, 0.5f), 1.0f);
}

TEST_F (PreviewValues, EveryPreviewDrawsFiniteShapesFromParametersThatAreNoNumbers)
{
    for (const auto bad : { notANumber, infinity, -infinity })
    {
        SCOPED_TRACE (bad);
        poison ({ "ampAttack", "ampDecay", "ampSustain", "ampRelease", "filterCutoff", "filterReso", "filterModel",
                  "phaseMix", "phaseNotch", "drive", "driveMode", "lfo1Rate", "lfo1Depth", "lfo1Shape", "lfo1Sync",
                  "lfoSyncBpm" },
                bad);
        processor.hostTempoBpm.store (bad);

        veskand::ui::widgets::AdsrRow envelope (tree, "ampAttack", "ampDecay", "ampSustain", "ampRelease");
        envelope.setGraphOnly (true);
        envelope.tick();
        for (const auto& h : envelope.handlePositions())
            EXPECT_TRUE (isFinite (h));

        veskand::ui::widgets::FilterResponseStrip strip (tree);
        strip.refresh();
        EXPECT_TRUE (strip.getResponsePath().getBounds().isFinite());
        EXPECT_TRUE (strip.getPlot().toFloat().expanded (0.01f).contains (strip.getResponsePath().getBounds()));
        EXPECT_TRUE (isFinite (strip.cutoffHandlePosition()));

        veskand::ui::widgets::DriveThumbnail drive (tree);
        EXPECT_TRUE (std::isfinite (drive.shownDriveDb()));
        EXPECT_GE (drive.shownMode(), 0);
        EXPECT_LE (drive.shownMode(), 2);

        veskand::ui::widgets::LfoPreviewStrip lfo (tree, &processor.hostTempoBpm);
        EXPECT_TRUE (std::isfinite (lfo.currentFrequency()));
        lfo.tick();
        EXPECT_TRUE (std::isfinite (lfo.getPhase()));
        EXPECT_GE (lfo.shownDepth(), 0.0f);
        EXPECT_LE (lfo.shownDepth(), 1.0f);

        // and each paints without tripping over them
        for (juce::Component* c : std::initializer_list<juce::Component*> { &envelope, &strip, &drive, &lfo })
            varrin::test::paintOnce (*c);
    }
}
