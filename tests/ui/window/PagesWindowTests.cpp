// The Matrix, Macros and Fx pages of the whole editor in a real window, played with real pointer
// and key events: a route made and cleared on an empty matrix row, its depth dragged; a macro
// turned on its card (and heard), reset by a double-click and renamed; every effect switched,
// mixed and set from its card, and switched off and on while a note plays without a click.

#include "processor/VeskandAudioProcessor.h"
#include "support/AudioMeasure.h"
#include "support/GestureLog.h"
#include "ui/Editor.h"
#include "ui/matrix/SlotAccess.h"
#include "ui/support/EditorWindow.h"
#include "ui/support/MatrixFixture.h"
#include "ui/views/WorkspaceHost.h"
#include "ui/widgets/FxCards.h"
#include "ui/widgets/FxPage.h"
#include "ui/widgets/MacrosSlideOut.h"
#include "ui/widgets/MatrixPage.h"
#include "varrin/window/ValueControlWindow.h"

#include <gtest/gtest.h>

using veskand::test::GestureLog;
using veskand::ui::Editor;
using veskand::ui::MainPage;
using varrin::test::FakeInput;
namespace m = veskand::ui::matrix;
namespace w = veskand::ui::widgets;

namespace
{
// Used both to prepare the processor and to turn seconds into blocks and samples, so the
// measurements below agree with what was rendered.
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;

class PagesWindow : public veskand::test::EditorWindowFixture
{
protected:
    void clearMatrixAndMacros() { veskand::test::clearModulation (processor.apvts); }

    // ---- rendering through the processor, on this thread, between the pointer's edits

    void startNote (int note = 45)
    {
        // In JUCE this call sets the rate and block size that the processor itself reports. It
        // comes first so that prepareToPlay already sees the right values if it asks for them.
        processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);
        // The note is only queued here. It reaches the processor at sample 0 of the first block
        // that render() asks for, so a test must call render() before anything can sound.
        pendingMidi.addEvent (juce::MidiMessage::noteOn (1, note, 0.9f), 0);
    }

    // Appends the next seconds of both channels' mix to `out`.
    void render (double seconds, veskand::test::Samples& out)
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        // Only whole blocks are rendered and the fraction is dropped: 0.35 s is 16800 samples or
        // 65.6 blocks, so 65 blocks and 16640 samples are appended. Tests that need a position
        // read the size of the output instead of working it out from the seconds.
        for (int n = 0; n < (int) (seconds * sampleRate / blockSize); ++n)
        {
            // processBlock takes its input from the same buffer it writes to, so without this the
            // last block's output would be handed back as input.
            buffer.clear();
            processor.processBlock (buffer, pendingMidi);
            // Events are sent once. Left in place, the note-on would start the note again at the
            // top of every block.
            pendingMidi.clear();
            for (int i = 0; i < blockSize; ++i)
                out.push_back (0.5f * (buffer.getSample (0, i) + buffer.getSample (1, i)));
        }
    }

    // Events waiting for the next rendered block. It lives in the fixture so that a note queued by
    // startNote() lasts until render() is called.
    juce::MidiBuffer pendingMidi;
};
} // namespace

// ---- Matrix page

TEST_F (PagesWindow, AnEmptyRowMakesARouteSetsItsDepthAndClearsIt)
{
    clearMatrixAndMacros();
    auto& page = showPage<w::MatrixPage> (MainPage::Matrix);
    // The page shows the cleared matrix only after a refresh, so the test waits for it before the
    // first click.
    ASSERT_TRUE (waitFor ([&] { return page.getActiveCountText() == "0 / 8 ACTIVE"; }));
    auto& row = page.getRow (0);

    GestureLog log (processor);
    auto& chip = row.getSourceChip();
    input.click (chip, chip.getLocalBounds().getCentre());
    // Rows count from 0 with OFF as row 0, so LFO 1 is row 5, the same number the source parameter
    // is checked for next.
    pickOpenMenuRow (5); // OFF, VEL, KEY, MWHL, AT, LFO 1
    EXPECT_EQ (m::choiceIndex (processor.apvts, m::modSourceId (1)), 5);
    // A source alone already makes the row count as active. Choosing the destination below must
    // therefore leave the count at 1.
    EXPECT_TRUE (waitFor ([&] { return page.getActiveCountText() == "1 / 8 ACTIVE"; })) << page.getActiveCountText();

    auto& box = row.getDestination().comboBox();
    input.click (box, box.getLocalBounds().getCentre());
    pickOpenMenuRow (1); // off, cutoff
    EXPECT_EQ (m::choiceIndex (processor.apvts, m::modTargetDestId (1, 1)), 1);
    // Page rows count from 0 and slots from 1, so the route made in row 0 has to be found in slot
    // 1.
    EXPECT_EQ (m::findModSlot (processor, 5, 1), 1) << "LFO 1 -> cutoff lives in slot 1";
    EXPECT_EQ (page.getActiveCountText(), "1 / 8 ACTIVE");
    EXPECT_TRUE (log.pairingFaults().empty()) << log.pairingFaults().front();

    // the depth bar: a drag from the centre of its track to the right
    ASSERT_TRUE (waitFor ([&] { return row.getDepthBar().isVisible(); }));
    auto& bar = row.getDepthBar();
    // Every matrix parameter except the dragged depth, written out as one line of text. The lambda
    // is called on the spot, so this is the state before the drag; the same text is built again
    // afterwards and the two are compared.
    const auto others = [&]
    {
        juce::String s;
        for (const auto& id : m::matrixParameterIds())
            if (id != m::modTargetDepthId (1, 1))
                s << id << "=" << processor.apvts.getParameter (id)->getValue() << " ";
        return s;
    }();
    // Drops the source and destination picks, so the counts below are the drag's own.
    log.clear();
    const auto track = bar.getTrackWidth();
    const auto y = bar.getHeight() / 2;
    // The drag covers 3/10 of the track from its middle. Half the track stands for a depth of 1,
    // so 0.3 / 0.5 gives the expected 0.6; the tolerance leaves room for positions rounded to
    // whole pixels.
    input.drag (bar, { track / 2, y }, { track / 2 + track * 3 / 10, y });
    EXPECT_NEAR (m::parameterValue (processor.apvts, m::modTargetDepthId (1, 1)), 0.6f, 0.03f);
    EXPECT_EQ (log.writtenIds(), juce::StringArray { "mod1Target1Depth" });
    EXPECT_EQ (log.count ("mod1Target1Depth", GestureLog::Kind::begin), 1);
    EXPECT_EQ (log.count ("mod1Target1Depth", GestureLog::Kind::end), 1);
    EXPECT_TRUE (log.pairingFaults().empty()) << log.pairingFaults().front();
    juce::String after;
    for (const auto& id : m::matrixParameterIds())
        if (id != m::modTargetDepthId (1, 1))
            after << id << "=" << processor.apvts.getParameter (id)->getValue() << " ";
    EXPECT_EQ (after, others) << "the drag changes that slot's depth and nothing else";

    // clear: the slot is free again, and the next route made by hand lands in it
    log.clear();
    auto& clear = row.getClearButton();
    input.click (clear, clear.getLocalBounds().getCentre());
    // Source and depth are read straight after the click, while the count and the row's look are
    // waited for, as the page refreshes them later.
    EXPECT_EQ (m::choiceIndex (processor.apvts, m::modSourceId (1)), 0);
    EXPECT_EQ (m::parameterValue (processor.apvts, m::modTargetDepthId (1, 1)), 0.0f);
    EXPECT_TRUE (log.pairingFaults().empty()) << log.pairingFaults().front();
    EXPECT_TRUE (waitFor ([&] { return page.getActiveCountText() == "0 / 8 ACTIVE"; })) << page.getActiveCountText();
    EXPECT_TRUE (waitFor ([&] { return ! row.isRouted(); }));
    // Routed through the code and not by pointer. If slot 1 still counted as taken, this route
    // would land in a later slot and the next line would fail.
    ASSERT_TRUE (m::routeSourceToDestination (processor, 2, 2));
    EXPECT_EQ (m::findModSlot (processor, 2, 2), 1);
}

// ---- Macros page

TEST_F (PagesWindow, TurningACardMovesItsMacroAndWhatItIsRoutedToInTheSound)
{
    clearMatrixAndMacros();
    setPlain ("osc1DcwDepth", 1.0f); // a full saw: harmonics for the filter to open onto
    // The cutoff sits far below the 3 kHz at which brightness is measured, so that band is weak
    // until the macro raises it.
    setPlain ("filterCutoff", 250.0f);
    setPlain ("filterReso", 0.1f);
    setPlain (m::macroTargetDestId (1, 1), 1.0f); // macro 1 -> cutoff
    setPlain (m::macroTargetDepthId (1, 1), 1.0f);
    auto& page = showPage<w::MacrosSlideOut> (MainPage::Macros);
    auto& card = page.getCard (0);
    ASSERT_TRUE (waitFor ([&] { return card.destinationText() == "cutoff"; })) << card.destinationText();

    startNote();
    veskand::test::Samples closed, open;
    // The first 0.3 s holds the note's onset and is thrown away. Only the next 0.4 s, 75 blocks or
    // 19200 samples, is kept as the sound before the turn.
    render (0.3, closed);
    closed.clear();
    render (0.4, closed);

    GestureLog log (processor);
    const auto centre = card.getLocalBounds().getCentre();
    input.drag (card, centre, centre - juce::Point<int> (0, 105), 7);
    EXPECT_NEAR (processor.getMacroValue (0), 0.5f, 0.011f) << "105 px of a 210 px sweep";
    // The processor's own getter and the parameter a host sees must agree, since the card is drawn
    // from one value and the host records the other.
    EXPECT_NEAR (plain ("macro1Value"), processor.getMacroValue (0), 1.0e-6f);
    EXPECT_EQ (log.writtenIds(), juce::StringArray { "macro1Value" });
    EXPECT_EQ (log.count ("macro1Value", GestureLog::Kind::begin), 1);
    EXPECT_TRUE (log.pairingFaults().empty()) << log.pairingFaults().front();

    // The note is still held, as no note-off was queued. Again the first part is dropped, so that
    // the sound has settled at the new macro value before it is measured.
    render (0.3, open);
    open.clear();
    render (0.4, open);
    const auto brightness = [] (const veskand::test::Samples& x)
    {
        return veskand::test::averagedOctaveBandLevelDb (x, sampleRate, 3000.0, 13);
    };
    // Both stretches come from the same held note and differ only in the macro, so the difference
    // in decibels shows the macro's effect whatever the overall level is.
    EXPECT_GT (brightness (open) - brightness (closed), 10.0f)
        << "the macro opens the filter: " << brightness (closed) << " dB -> " << brightness (open) << " dB at 3 kHz";
    processor.releaseResources();
}

TEST_F (PagesWindow, ADoubleClickResetsACardToZeroInOneGestureAtATime)
{
    auto& page = showPage<w::MacrosSlideOut> (MainPage::Macros);
    auto& card = page.getCard (2);
    // Macro indices count from 0 while the parameter ids count from 1, so index 2 is
    // "macro3Value". Waiting until the card shows 0.7 makes sure the reset starts from a value
    // that is not already zero.
    processor.setMacroValue (2, 0.7f, -1);
    ASSERT_TRUE (waitFor ([&] { return std::abs (card.getShownValue() - 0.7f) < 1.0e-4f; }));

    GestureLog log (processor);
    input.doubleClick (card, card.getLocalBounds().getCentre());
    input.settle (100);
    EXPECT_FLOAT_EQ (processor.getMacroValue (2), 0.0f);
    EXPECT_FLOAT_EQ (plain ("macro3Value"), 0.0f);
    EXPECT_FLOAT_EQ (card.getShownValue(), 0.0f);
    EXPECT_EQ (log.writtenIds(), juce::StringArray { "macro3Value" });
    EXPECT_TRUE (log.pairingFaults().empty()) << log.pairingFaults().front();
    // The number of gestures is left open, because a double-click is two presses and each may open
    // a gesture of its own. What must hold is that every begin has its end.
    EXPECT_EQ (log.count ("macro3Value", GestureLog::Kind::begin), log.count ("macro3Value", GestureLog::Kind::end));
    // the reset itself is the last gesture, and it writes only zero
    ASSERT_FALSE (log.events.empty());
    EXPECT_EQ (log.events.back().kind, GestureLog::Kind::end);
    // Walks back from the last event to the nearest begin, which covers just the final gesture.
    // Earlier writes are not looked at, and the rend() test ends the walk if there is no begin.
    auto it = log.events.rbegin();
    while (it != log.events.rend() && it->kind != GestureLog::Kind::begin)
    {
        if (it->kind == GestureLog::Kind::write)
        {
            EXPECT_FLOAT_EQ (it->value, 0.0f);
        }
        ++it;
    }
}

TEST_F (PagesWindow, ARenamedMacroShowsInTheFooterAndSurvivesASaveAndAReload)
{
    auto& page = showPage<w::MacrosSlideOut> (MainPage::Macros);
    auto& label = page.getInspector().getRow (1).getNameLabel();
    input.click (label, label.getLocalBounds().getCentre());
    // The text editor opens only once the click has been handled. Typing earlier would send the
    // letters somewhere else.
    ASSERT_TRUE (waitFor ([&] { return label.getCurrentTextEditor() != nullptr; }));
    // With the old name selected, the first typed letter replaces it; otherwise the new letters
    // would be added to the old name.
    label.getCurrentTextEditor()->selectAll();
    input.type ("wob");
    // the page's refreshes leave a name being typed alone
    processor.setMacroName (1, "from elsewhere");
    page.refreshAll();
    input.settle (100);
    // The editor is asked for again instead of kept in a variable, because a refresh that closed
    // it would leave an old pointer dangling. The ASSERT guards the dereference on the next line.
    ASSERT_NE (label.getCurrentTextEditor(), nullptr);
    EXPECT_EQ (label.getCurrentTextEditor()->getText(), "wob");
    input.type ("ble");
    input.tap (FakeInput::returnKey);
    ASSERT_TRUE (waitFor ([&] { return label.getCurrentTextEditor() == nullptr; }));
    // "wob" and "ble" join up only if the refresh in between left the text and the caret alone.
    // The typed name also has to win over "from elsewhere", which was set meanwhile.
    EXPECT_EQ (processor.getMacroName (1), "wobble");

    // Ticked by hand, so the footer is up to date on the next line without waiting for a timer.
    editor->tick();
    EXPECT_EQ (editor->getFooter().getMacroLabel (1), "wobble");
    EXPECT_TRUE (waitFor ([&] { return page.getCard (1).titleText() == "wobble"; }));

    // saved by the host, opened again in a fresh instrument with a fresh editor
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    VeskandAudioProcessor reloaded;
    reloaded.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (reloaded.getMacroName (1), "wobble");
    {
        // The braces end this editor before the test moves on. A JUCE editor must never outlive
        // the processor it belongs to.
        Editor second (reloaded);
        second.tick();
        EXPECT_EQ (second.getFooter().getMacroLabel (1), "wobble");
    }

    // saved as a preset and loaded into another instrument
    auto preset = processor.buildPresetTree();
    ASSERT_NE (preset, nullptr);
    VeskandAudioProcessor other;
    // Presets take a different way from the host's state block, through a tree instead of bytes,
    // so the name is checked on both.
    other.applyPresetTree (*preset);
    EXPECT_EQ (other.getMacroName (1), "wobble");
}

// ---- Fx page

namespace
{
// The knob a card's mix is set with, and its main knob (the first).
juce::String mixParameter (const w::FxCardSpec& spec)
{
    // The caption has to be exactly "MIX". A card without such a knob yields an empty string, and
    // the caller then uses the card's last knob.
    for (const auto& k : spec.knobs)
        if (juce::String (k.caption) == "MIX")
            return k.parameterId;
    return {};
}
} // namespace

TEST_F (PagesWindow, EveryEffectCardSwitchesMixesAndSetsItsEffect)
{
    auto& page = showPage<w::FxPage> (MainPage::Fx);
    // Paired with the page's cards by index, so this order has to match that of getCards(). If a
    // card is moved on the page, move its spec here too, or the test will look up one card's
    // parameters on another.
    const std::vector<const w::FxCardSpec*> specs { &w::MultibandDriveCard::spec(), &w::ModFxCard::spec(), &w::PostEqCard::spec(),
                                                    &w::DelayCard::spec(),          &w::ReverbCard::spec(), &w::BitCrushCard::spec(),
                                                    &w::LimiterCard::spec() };
    const auto cards = page.getCards();
    GestureLog log (processor);
    for (size_t c = 0; c < cards.size(); ++c)
    {
        auto& card = *cards[c];
        const auto& spec = *specs[c];
        SCOPED_TRACE (spec.title);

        // The effects need not start in the same state, so the test remembers each one's own and
        // expects the first click to flip it and the second to bring it back.
        const auto wasOn = plain (spec.enableId) > 0.5f;
        auto& chip = *card.getEnableChip();
        input.click (chip, chip.getLocalBounds().getCentre());
        EXPECT_EQ (plain (spec.enableId) > 0.5f, ! wasOn);
        EXPECT_TRUE (waitFor ([&] { return chip.getToggleState() == ! wasOn; }));
        input.click (chip, chip.getLocalBounds().getCentre());
        EXPECT_EQ (plain (spec.enableId) > 0.5f, wasOn);

        juce::StringArray knobs { spec.knobs.front().parameterId };
        if (const auto mix = mixParameter (spec); mix.isNotEmpty())
            knobs.add (mix);
        else
            knobs.add (spec.knobs.back().parameterId);
        for (const auto& id : knobs)
        {
            auto* knob = card.findKnob (id);
            ASSERT_NE (knob, nullptr) << id;
            auto* p = processor.apvts.getParameter (id);
            // The middle of the range leaves room both ways, so neither drag begins at an end
            // stop.
            veskand::test::hostSetNormalised (processor.apvts, id, 0.5f);
            input.settle (30);
            const auto before = p->getValue();
            const juce::Point<int> face (knob->getWidth() / 2, 30);
            input.drag (*knob, face, face - juce::Point<int> (0, 40));
            EXPECT_GT (p->getValue(), before + 0.05f) << id;
            // The first drag left the value 40 px above the start, so this one goes down 80 px to
            // end about 40 px below it. Both results are compared with the same `before`.
            input.drag (*knob, face, face + juce::Point<int> (0, 80));
            EXPECT_LT (p->getValue(), before - 0.05f) << id;
        }
    }
    EXPECT_TRUE (log.pairingFaults().empty()) << log.pairingFaults().front();
}

TEST_F (PagesWindow, SwitchingAnEffectOffAndOnWhileANotePlaysGivesNoClick)
{
    clearMatrixAndMacros();
    auto& page = showPage<w::FxPage> (MainPage::Fx);
    // every effect off, each set to be plainly heard when it comes on
    for (const auto* id : { "mbdEnable", "modFxEnable", "postEqEnable", "delayEnable", "reverbEnable", "crushEnable", "limiterEnable" })
        setPlain (id, 0.0f);
    // Set before the note starts, so that none of these jumps falls inside the sound that is
    // measured.
    const std::pair<const char*, float> audible[] = {
        { "mbdLowAmount", 12.0f }, { "mbdMidAmount", 12.0f }, { "mbdHighAmount", 12.0f }, { "mbdMix", 1.0f },
        { "modFxMix", 0.8f },      { "modFxDepth", 0.8f },    { "postEqTilt", 9.0f },     { "postEqNotchDepth", 1.0f },
        { "delayMix", 0.6f },      { "delayFeedback", 0.6f }, { "reverbMix", 0.6f },      { "crushBits", 6.0f },
        { "crushRateHz", 8000.0f }, { "crushMix", 1.0f },     { "limiterCeilingDb", -12.0f },
    };
    for (const auto& [id, value] : audible)
        setPlain (id, value);

    startNote();
    veskand::test::Samples out;
    // Steady sound ahead of the first switch: 93 blocks or 23808 samples. The comparison below
    // reaches back 5000 samples before a switch, so this must not become shorter than that.
    render (0.5, out);
    // One click on an enable chip: a label for the failure message, and the index in `out` of the
    // first sample rendered after it.
    struct Switch
    {
        juce::String effect;
        size_t at;
    };
    std::vector<Switch> switches;
    for (auto* card : page.getCards())
    {
        auto& chip = *card->getEnableChip();
        // All effects were switched off above, so the first flip is "on" and the second "off".
        // Each card is back off before the next one is clicked, so one effect at a time is heard.
        for (int flip = 0; flip < 2; ++flip)
        {
            input.click (chip, chip.getLocalBounds().getCentre());
            switches.push_back ({ chip.getParameterId() + (flip == 0 ? " on" : " off"), out.size() });
            // 65 blocks or 16640 samples between switches. The windows reach 5000 samples to
            // either side, so they never take in a neighbouring switch.
            render (0.35, out);
        }
    }
    processor.releaseResources();

    // the rule of the engine's own switch tests: the worst click around the switch stays under
    // twice the worst of the steady sound on either side (a step is ten times that and more)
    const auto window = [&out] (size_t from, size_t length) { return veskand::test::Samples (out.begin() + (long) from, out.begin() + (long) (from + length)); };
    for (const auto& s : switches)
    {
        const auto around = veskand::test::clickMetric (window (s.at - 1000, 2000), sampleRate);
        // The steady parts stay 1000 samples clear of the stretch around the switch. For a switch
        // at 23808, `around` covers 22808 to 24808, and the steady windows 18808 to 21808 and
        // 25808 to 28808. The larger of the two counts, since the sound with the effect on may be
        // rougher by nature than without it.
        const auto steady = std::max (veskand::test::clickMetric (window (s.at - 5000, 3000), sampleRate),
                                      veskand::test::clickMetric (window (s.at + 2000, 3000), sampleRate));
        EXPECT_LT (around, 2.0f * steady) << s.effect << " switched at sample " << s.at << ": "
                                          << veskand::test::toDb (around / steady) << " dB over the steady sound";
    }
}
