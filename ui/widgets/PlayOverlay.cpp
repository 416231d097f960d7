/*
 * Builds the page on which the step pattern is edited and played, and keeps it matching the
 * processor. The constructor caches parameter pointers, wires the controls and loads the pattern;
 * from then on user actions go out as queued notes, pattern writes or parameter gestures. Changes
 * made elsewhere come back through the pattern listener and through tick, which compares the
 * processor's state with the values last shown. The release, hold, panic and hiding paths share
 * overlayHeld, auditionNote and holdFlag, so the page can let go of the notes it started. While
 * code fills the grid, suppressGridEcho keeps its callbacks from writing back.
 */
#include "ui/widgets/PlayOverlay.h"

#include "processor/ChoiceLists.h"
#include "processor/VeskandAudioProcessor.h"
#include "ui/ControlSurfaces.h"
#include "ui/ThemePalette.h"
#include "varrin/theme/Typography.h"
#include "varrin/widgets/NoteNames.h"

#include <cmath>

namespace veskand::ui::widgets
{
namespace
{
// ---- layout, in design-canvas pixels
constexpr int pagePadding = 16;
constexpr int titleHeight = 22;
constexpr int titleGap = 8;
constexpr int titleRightInset = 44;
constexpr int titleRightGap = 8;
constexpr int captionHeight = 22;
constexpr int controlRowHeight = 44;
constexpr int rowGap = 8;
constexpr int groupGap = 16;
constexpr int itemGap = 8;

// Three tabs and two gaps: (304 - 2 * 8) / 3 = 96 for a tab.
constexpr int transportWidth = 304;
// Serves two groups: four edit tabs of (200 - 3 * 8) / 4 = 44, and the caption over loop length
// and rate, 96 + 8 + 96 = 200. A change here moves both.
constexpr int editModeWidth = 200;
constexpr int loopLengthWidth = 96;
constexpr int sequencerRateWidth = 96;
// Three danger tabs of 96 with two gaps of 8 fill this exactly.
constexpr int dangerWidth = 304;
constexpr int dangerTabWidth = 96;

// Three mode tabs with their gaps: 3 * 44 + 2 * 8 = 148.
constexpr int modeWidth = 148;
constexpr int modeTabWidth = 44;
constexpr int scaleRootWidth = 88;
constexpr int scaleLockWidth = 140;
// The caption spans both boxes below it: 88 + 8 + 140 = 236. The arpeggiator caption (140 + 8 +
// 96) and the trigger caption (96 + 8 + 140) are summed the same way, so a changed control width
// needs its caption changed too.
constexpr int keyScaleCaptionWidth = 236;
constexpr int rootFieldWidth = 88;
constexpr int arpPatternWidth = 140;
constexpr int arpRateWidth = 96;
constexpr int arpCaptionWidth = 244;
constexpr int retriggerWidth = 96;
constexpr int releaseModeWidth = 140;
constexpr int seqTrigCaptionWidth = 244;

// The gap under the grid plus the keyboard row: 16 + 96 = 112.
constexpr int gridReservedBelow = 112;
constexpr int gridMinimumHeight = 200;
constexpr int octaveButtonWidth = 56;
constexpr int octaveButtonHeight = 16;

constexpr int bottomRowHeight = 96;
// The wheel, two sliders and the pad with three gaps: 3 * 44 + 96 + 3 * 8 = 252.
constexpr int performanceWidth = 252;
constexpr int wheelWidth = 44;
constexpr int sliderWidth = 44;
constexpr int padWidth = 96;
constexpr int keyboardGap = 16;

constexpr float borderAlpha = 0.54f;
constexpr float disabledAlpha = 0.45f;

// ---- what the controls offer: the parameters' own choice texts, in their order (the boxes' item
// id n is choice n - 1); the key root by its note name
juce::StringArray rootLabels()
{
    juce::StringArray labels;
    for (int pitchClass = 0; pitchClass < 12; ++pitchClass)
        labels.add (varrin::widgets::notes::name (pitchClass, false));
    return labels;
}
constexpr int loopBarChoices[] = { 1, 2, 4, 8 };
constexpr int stepsPerBar = 16;
// Row 4 of rateGroupings, four steps a beat and four beats a bar, the same counts setUpGrid starts
// with.
constexpr int defaultRateIndex = 4;

// How the grid counts each sequencer rate: steps per beat, beats per bar.
struct RateGrouping
{
    int stepsPerBeat, beatsPerBar;
};
// Indexed by the value of patternSyncDiv, so the rows must keep the order of the choices. A
// quarter triplet bar is 3 * 2 = 6 steps and a sixteenth bar 4 * 4 = 16. The tick clamps its index
// to 6, the last row here, so a row added or removed needs that bound changed as well.
constexpr RateGrouping rateGroupings[] = {
    { 1, 4 }, // 1/4
    { 3, 2 }, // 1/4t
    { 2, 4 }, // 1/8
    { 3, 4 }, // 1/8t
    { 4, 4 }, // 1/16
    { 6, 4 }, // 1/16t
    { 8, 4 }, // 1/32
};

bool isLoopBarChoice (int bars) { return std::find (std::begin (loopBarChoices), std::end (loopBarChoices), bars) != std::end (loopBarChoices); }

juce::String bendText (float value)
{
    // Full bend reads as two semitones, rounded to whole ones: 1 gives "+2 st", -0.5 gives "-1
    // st", and 0.2 gives 0.4, which shows as "0".
    const auto n = juce::roundToInt (2.0f * value);
    return n == 0 ? juce::String ("0") : (n > 0 ? "+" : "") + juce::String (n) + " st";
}

// The 0..1 range is shown on the 0..127 scale of MIDI controllers: 0.5 gives 63.5 and reads "64".
// Values outside the range are clamped first.
juce::String midiValueText (float value) { return juce::String (juce::roundToInt (juce::jlimit (0.0f, 1.0f, value) * 127.0f)); }

juce::String rootNoteText (double value)
{
    // Rounded to the nearest note and not truncated, so 59.6 names note 60; refreshPatternRoot
    // rounds the parameter in the same way.
    return varrin::widgets::notes::name (juce::jlimit (0, 127, (int) std::lround (value)), true);
}

// Converting a NaN or an infinity to int is undefined in C++, so those become 0. Other values lose
// their fraction: 2.9 gives 2.
int truncated (float value) { return std::isfinite (value) ? (int) value : 0; }

// The page's own colours come from the editor's palette, read when they are used.
juce::Colour frameFill() { return ThemePalette::bgSurface; }
juce::Colour frameBorder() { return ThemePalette::borderHair.withAlpha (borderAlpha); }
} // namespace

// ---------------------------------------------------------------------------------------------
PlayOverlay::PlayOverlay (VeskandAudioProcessor& p) : varrin::widgets::FrameClock::Client (*this, timerHz), processor (p)
{
    getProperties().set (veskandHierarchyTier, hierarchyTierName (HierarchyTier::secondary));
    setFillColour (frameFill());
    setBorderColour (frameBorder());
    setBorderWidth (1.0f);
    setWantsKeyboardFocus (true);
    setPadding (pagePadding);

    auto& tree = processor.apvts;
    // These pointers are null when the tree has no such parameter, so their readers test them or
    // go through rawValue. They are fetched before the set-up calls because setUpLoopAndRate
    // already reads the rate through one of them.
    keyRootValue = tree.getRawParameterValue ("keyRoot");
    keyScaleValue = tree.getRawParameterValue ("keyScale");
    patternRootValue = tree.getRawParameterValue ("patternRoot");
    patternSyncDivValue = tree.getRawParameterValue ("patternSyncDiv");
    performModeValue = tree.getRawParameterValue ("performMode");
    seqRetriggerValue = tree.getRawParameterValue ("seqRetrigger");

    // The grid comes first: the edit tabs and the rate set-up below both change its settings.
    setUpGrid();
    setUpPerformanceControls();
    setUpTransportAndEditTabs();
    setUpLoopAndRate();
    setUpActionsAndModes();
    setUpKeyAndArpeggiator();
    setUpRootField();

    refreshScale();
    refreshPatternRoot();
    // The setter writes to the parameter only on a difference, so handing it the parameter's own
    // value just brings the tabs into line.
    if (performModeValue != nullptr)
        setPerformMode (truncated (performModeValue->load()));
    if (seqRetriggerValue != nullptr)
        setSeqRetrigger (seqRetriggerValue->load() > 0.5f);
    // The page takes the loop length the processor holds: opening the editor changes nothing.
    loadPatternFromProcessor();

    patternListener = varrin::widgets::AsyncChangeListener::forComponent (processor.patternChanged, *this, [] (PlayOverlay& page)
    {
        page.loadPatternFromProcessor();
        page.refreshScale();
        page.refreshPatternRoot();
    });
    // the page lets go of its own notes when the processor drops hold, also while another page shows
    setTickedWhileHidden (true);
}

PlayOverlay::~PlayOverlay()
{
    // Closing the editor stops the phrase and lets go of the page's own notes, bend and pressure.
    // Without hold it cuts nothing the host or a controller plays (no panic). With hold on it also
    // switches hold off, which lets go of everything hold latched, the host's notes included: with
    // the editor closed no HOLD is to be seen, and a latch nobody can see is a note that never ends.
    processor.setPatternPlaying (false);
    // The page's own note-offs are queued while holdFlag and overlayHeld are still as the user
    // left them; the processor's hold is switched off after that.
    releaseAllNotes();
    returnBendAndPressureToRest();
    processor.setHoldEnabled (false);
    // Listener and attachments go here, while the controls they refer to surely exist, whatever
    // order the members are destroyed in.
    patternListener.reset();
    comboAttachments.clear();
}

void PlayOverlay::setUpGrid()
{
    grid.setNoteRange (gridLowestNote, gridRows);
    // Starting values; applySequencerRate replaces them later in the constructor with the counts
    // of the chosen rate.
    grid.setStepsPerBeat (4);
    grid.setBeatsPerBar (4);
    grid.setHeaderVisible (true);
    grid.setKeepSquareCells (false);
    grid.onStepChanged = [this] (int index, varrin::widgets::StepPhraseGrid::Step step) { gridStepChanged (index, step); };
    grid.onAuditionStart = [this] (int note) { gridAuditionStarted (note); };
    grid.onAuditionEnd = [this] (int note)
    {
        // An end that arrives for an earlier note, after the audition has moved on to another,
        // must not silence the newer one.
        if (note == auditionNote)
            stopAudition();
    };
    addAndMakeVisible (grid);
}

void PlayOverlay::setUpPerformanceControls()
{
    keyboard.setRange (keyboardLowestNote, keyboardKeys);
    keyboard.onNoteOn = [this] (int note, float velocity) { keyboardNoteOn (note, velocity); };
    keyboard.onNoteOff = [this] (int note) { keyboardNoteOff (note); };
    addAndMakeVisible (keyboard);

    bendWheel.setCaption ("BEND");
    bendWheel.setValueFormatter (bendText);
    // Bend, modulation and pressure go straight to the processor's queue. Where the page itself
    // moves the wheel or the pad, it passes false to setValue and queues the message separately.
    bendWheel.onValueChange = [this] (float v) { processor.queuePitchWheel (v); };
    modSlider.setCaption ("MOD");
    modSlider.setValueFormatter (midiValueText);
    modSlider.onValueChange = [this] (float v) { processor.queueModWheel (v); };
    // The velocity slider only scales the notes the page starts; it sends nothing itself.
    velocitySlider.setCaption ("VEL");
    velocitySlider.setValueFormatter (midiValueText);
    velocitySlider.setValue (initialVelocity, false);
    pressurePad.setCaption ("PRESS");
    pressurePad.setValueFormatter (midiValueText);
    pressurePad.onValueChange = [this] (float v) { processor.queuePressure (v); };
    for (auto* c : std::initializer_list<juce::Component*> { &bendWheel, &modSlider, &velocitySlider, &pressurePad })
        addAndMakeVisible (c);
}

void PlayOverlay::setUpTransportAndEditTabs()
{
    playTab.setTooltip ("Phrase playback");
    // The pattern may already be playing when the editor opens, so the tab starts from the
    // processor's state.
    playTab.setToggleState (processor.isPatternPlaying(), juce::dontSendNotification);
    playTab.onClick = [this] { processor.setPatternPlaying (playTab.getToggleState()); };

    previewTab.setTooltip ("Preview edited notes");
    previewTab.setToggleState (true, juce::dontSendNotification);
    previewTab.onClick = [this]
    {
        // Switching the preview off also ends the note now sounding, since gridAuditionStarted
        // merely keeps new ones from starting.
        if (! previewTab.getToggleState())
            stopAudition();
    };

    holdTab.setTooltip ("Hold notes");
    // The page's own copy of the hold state, which the key handlers read. The tick compares it
    // with the processor's flag to notice a hold that was dropped elsewhere.
    holdFlag = processor.holdEnabled.load();
    holdTab.setToggleState (holdFlag, juce::dontSendNotification);
    holdTab.onClick = [this] { setHold (holdTab.getToggleState()); };

    const std::pair<varrin::widgets::Tab*, const char*> editTabs[] = {
        { &noteTab, "Note edit mode" }, { &tieTab, "Tie edit mode" }, { &accentTab, "Accent edit mode" }, { &eraseTab, "Erase edit mode" }
    };
    // The position in this table is the mode number given to the grid: 0 note, 1 tie, 2 accent, 3
    // erase. The tab array in setEditMode must keep the same order, or the wrong tab lights up.
    for (int mode = 0; mode < (int) std::size (editTabs); ++mode)
    {
        editTabs[mode].first->setTooltip (editTabs[mode].second);
        editTabs[mode].first->onClick = [this, mode] { setEditMode (mode); };
    }
    setEditMode (0);

    for (auto* c : std::initializer_list<juce::Component*> { &playTab, &previewTab, &holdTab, &noteTab, &tieTab, &accentTab, &eraseTab })
        addAndMakeVisible (c);
}

void PlayOverlay::setUpLoopAndRate()
{
    // Here the item id is the bar count itself, 1, 2, 4 or 8, unlike the other boxes, whose ids
    // are the choice index plus one. That lets the id go to setLoopBars unchanged.
    for (auto barsChoice : loopBarChoices)
        loopLength.addItem (juce::String (barsChoice) + (barsChoice == 1 ? " BAR" : " BARS"), barsChoice);
    loopLength.setTooltip ("Loop length");
    loopLength.onChange = [this]
    {
        // Id 0 means that nothing is selected, which is how showLoopLength shows a length outside
        // the list. It is not a length to set.
        if (const auto id = loopLength.getSelectedId(); id > 0)
            setLoopBars (id);
    };
    addAndMakeVisible (loopLength);

    addCombo (sequencerRate, ParameterChoiceLists::divisionChoices, "Sequencer rate");
    attachCombo (sequencerRate, "patternSyncDiv");
    applySequencerRate();
}

void PlayOverlay::setUpActionsAndModes()
{
    clearTab.setTooltip ("Clear phrase");
    clearTab.setVariant (varrin::widgets::Tab::danger);
    // Clear, random and panic are commands without an on state, so a click must not leave their
    // tabs lit.
    clearTab.setClickingTogglesState (false);
    clearTab.onClick = [this] { clearPhrase(); };
    randomTab.setTooltip ("Random phrase");
    randomTab.setClickingTogglesState (false);
    randomTab.onClick = [this] { generateRandomPhrase(); };
    panicTab.setTooltip ("MIDI panic");
    panicTab.setVariant (varrin::widgets::Tab::danger);
    panicTab.setClickingTogglesState (false);
    panicTab.onClick = [this] { panic(); };

    octaveUp.setTooltip ("Octave up");
    octaveDown.setTooltip ("Octave down");
    styleCommandButton (octaveUp);
    styleCommandButton (octaveDown);
    // Twelve semitones to the octave; moveOctave cuts the step short at the ends of the note
    // range.
    octaveUp.onClick = [this] { moveOctave (12); };
    octaveDown.onClick = [this] { moveOctave (-12); };

    modeOffTab.setTooltip ("Pattern off");
    modeSeqTab.setTooltip ("Sequencer mode");
    modeArpTab.setTooltip ("Arpeggiator mode");
    // The numbers are the choice indices of performMode: 0 off, 1 sequencer, 2 arpeggiator.
    modeOffTab.onClick = [this] { setPerformMode (0); };
    modeSeqTab.onClick = [this] { setPerformMode (1); };
    modeArpTab.onClick = [this] { setPerformMode (2); };
    retriggerTab.setTooltip ("Seq retrigger");
    retriggerTab.onClick = [this] { setSeqRetrigger (retriggerTab.getToggleState()); };

    for (auto* c : std::initializer_list<juce::Component*> { &clearTab, &randomTab, &panicTab, &octaveUp, &octaveDown,
                                                             &modeOffTab, &modeSeqTab, &modeArpTab, &retriggerTab })
        addAndMakeVisible (c);
}

void PlayOverlay::setUpKeyAndArpeggiator()
{
    addCombo (scaleRoot, rootLabels(), "Scale root");
    attachCombo (scaleRoot, "keyRoot");
    addCombo (scaleLock, ParameterChoiceLists::keyScaleChoices, "Scale lock");
    attachCombo (scaleLock, "keyScale");
    addCombo (arpPattern, ParameterChoiceLists::arpModeChoices, "Arpeggiator pattern");
    attachCombo (arpPattern, "arpMode");
    addCombo (arpRate, ParameterChoiceLists::divisionChoices, "Arpeggiator rate");
    attachCombo (arpRate, "arpRate");
    addCombo (releaseMode, ParameterChoiceLists::holdReleaseChoices, "Release mode");
    attachCombo (releaseMode, "holdReleaseMode");
}

void PlayOverlay::setUpRootField()
{
    rootField.setLabel ("ROOT");
    rootField.setValueFormatter (rootNoteText);
    rootField.setBaseTooltip ("Pattern root");
    // Without the parameter the field is still laid out and shown, but is bound to nothing.
    if (processor.apvts.getParameter ("patternRoot") != nullptr)
        rootField.attach (processor.apvts, "patternRoot");
    addAndMakeVisible (rootField);
}

// Items before the attachment, so the attachment's first look at the parameter selects the item
// (it never writes the parameter back).
void PlayOverlay::addCombo (juce::ComboBox& box, const juce::StringArray& items, const juce::String& tooltip)
{
    // Ids start at 1 because a JUCE ComboBox keeps 0 for no selection.
    box.addItemList (items, 1);
    box.setTooltip (tooltip);
    addAndMakeVisible (box);
}

void PlayOverlay::attachCombo (juce::ComboBox& box, const juce::String& parameterId)
{
    // The attachments are kept in comboAttachments because each one works only while it lives; the
    // destructor clears them. A missing parameter leaves the box visible and unattached.
    if (processor.apvts.getParameter (parameterId) != nullptr)
        comboAttachments.push_back (std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (processor.apvts, parameterId, box));
}

float PlayOverlay::rawValue (std::atomic<float>* value, float fallback) const
{
    // Relaxed order is enough: a single number is read for display, and no other data is reached
    // on the strength of it.
    return value != nullptr ? value->load (std::memory_order_relaxed) : fallback;
}

// ---------------------------------------------------------------------------------------------
// Layout

void PlayOverlay::resized()
{
    SectionFrame::resized();
    // What is left of the page, cut from the top downwards: title, two rows of captions and
    // controls, grid, then keyboard. The order of the cuts below is therefore the order on screen.
    auto area = getContentBounds();
    const auto takeGap = [&area] (int gap) { area.removeFromTop (juce::jmin (gap, area.getHeight())); };
    // Cuts a piece off the left of a row and returns it, for controls as well as captions. Widths
    // are capped at what remains, so a page that is too narrow yields empty rectangles, not
    // negative ones.
    const auto caption = [] (juce::Rectangle<int>& row, int width) { return row.removeFromLeft (juce::jmin (width, row.getWidth())); };
    const auto skip = [] (juce::Rectangle<int>& row, int width) { row.removeFromLeft (juce::jmin (width, row.getWidth())); };

    if (! area.isEmpty())
    {
        area.removeFromTop (titleHeight);
        if (area.getHeight() > titleGap)
            area.removeFromTop (titleGap);
    }

    // captions and controls of row 1: transport, edit mode, length and rate, and the danger group
    auto captionRow = area.removeFromTop (captionHeight);
    captions[3] = { "DANGER", captionRow.removeFromRight (juce::jmin (captionRow.getWidth(), dangerWidth)), true };
    // The left groups are cut with the same widths and gaps here and in the control row, which
    // keeps the captions above their controls. A full row takes 304 + 16 + 200 + 16 + 200 = 736 on
    // the left and 304 on the right, 1040 together.
    captions[0] = { "TRANSPORT", caption (captionRow, transportWidth) };
    skip (captionRow, groupGap);
    captions[1] = { "EDIT MODE", caption (captionRow, editModeWidth) };
    skip (captionRow, groupGap);
    captions[2] = { "LENGTH / SEQ RATE", caption (captionRow, editModeWidth) };

    auto row = area.removeFromTop (controlRowHeight);
    const auto layOutGroup = [] (juce::Rectangle<int> group, std::initializer_list<juce::Component*> items, int itemWidth)
    {
        auto index = 0;
        for (auto* item : items)
        {
            // The last item takes whatever the group has left, so the remainder of an integer
            // division ends up there and not as a hole at the edge.
            const auto isLast = ++index == (int) items.size();
            item->setBounds (isLast ? group : group.removeFromLeft (juce::jmin (itemWidth, group.getWidth())));
            group.removeFromLeft (juce::jmin (itemGap, group.getWidth()));
        }
    };
    layOutGroup (caption (row, transportWidth), { &playTab, &previewTab, &holdTab }, (transportWidth - 2 * itemGap) / 3);
    skip (row, groupGap);
    layOutGroup (caption (row, editModeWidth), { &noteTab, &tieTab, &accentTab, &eraseTab }, (editModeWidth - 3 * itemGap) / 4);
    skip (row, groupGap);
    loopLength.setBounds (caption (row, loopLengthWidth));
    skip (row, itemGap);
    sequencerRate.setBounds (caption (row, sequencerRateWidth));
    {
        auto danger = row.removeFromRight (juce::jmin (row.getWidth(), dangerWidth));
        for (auto* tab : { &randomTab, &clearTab, &panicTab })
        {
            tab->setBounds (danger.removeFromLeft (juce::jmin (dangerTabWidth, danger.getWidth())));
            danger.removeFromLeft (juce::jmin (itemGap, danger.getWidth()));
        }
    }

    // captions and controls of row 2: mode, key and scale, root, arpeggiator, retrigger and release
    takeGap (rowGap);
    captionRow = area.removeFromTop (captionHeight);
    captions[4] = { "MODE", caption (captionRow, modeWidth) };
    skip (captionRow, groupGap);
    captions[5] = { "KEY / SCALE", caption (captionRow, keyScaleCaptionWidth) };
    skip (captionRow, groupGap);
    captions[6] = { "ROOT", caption (captionRow, rootFieldWidth) };
    skip (captionRow, groupGap);
    captions[7] = { "ARP", caption (captionRow, arpCaptionWidth) };
    skip (captionRow, groupGap);
    captions[8] = { "SEQ TRIG / HOLD", caption (captionRow, seqTrigCaptionWidth) };

    row = area.removeFromTop (controlRowHeight);
    // The captions just above used the same group widths and gaps, so these cuts have to change
    // together with them.
    layOutGroup (caption (row, modeWidth), { &modeOffTab, &modeSeqTab, &modeArpTab }, modeTabWidth);
    skip (row, groupGap);
    scaleRoot.setBounds (caption (row, scaleRootWidth));
    skip (row, itemGap);
    scaleLock.setBounds (caption (row, scaleLockWidth));
    skip (row, groupGap);
    rootField.setBounds (caption (row, rootFieldWidth));
    skip (row, groupGap);
    arpPattern.setBounds (caption (row, arpPatternWidth));
    skip (row, itemGap);
    arpRate.setBounds (caption (row, arpRateWidth));
    skip (row, groupGap);
    retriggerTab.setBounds (caption (row, retriggerWidth));
    skip (row, itemGap);
    releaseMode.setBounds (caption (row, releaseModeWidth));

    // the grid, with the octave buttons above and below its left edge
    takeGap (groupGap);
    // Leaves 112 below when there is room, gives the grid at least 200, and stops at the height
    // there is. With 500 left the grid gets 388; with 250 it gets 200 and 50 remain for the
    // keyboard; with 150 it takes them all.
    const auto gridHeight = juce::jmin (area.getHeight(), juce::jmax (area.getHeight() - gridReservedBelow, gridMinimumHeight));
    auto gridArea = area.removeFromTop (gridHeight);
    const auto buttonWidth = juce::jmin (gridArea.getWidth(), octaveButtonWidth);
    octaveUp.setBounds (gridArea.getX(), gridArea.getY(), buttonWidth, juce::jmin (gridHeight, octaveButtonHeight));
    // The lower button gets what the upper one leaves, so the two do not overlap: at a grid height
    // of 24 it is 8 high, at 16 or less it vanishes.
    const auto downHeight = juce::jlimit (0, octaveButtonHeight, gridHeight - octaveButtonHeight);
    octaveDown.setBounds (gridArea.getX(), gridArea.getBottom() - downHeight, buttonWidth, downHeight);
    // The button strips are taken off across the full width, so the grid itself starts 16 lower
    // and ends 16 higher: 388 becomes 356.
    gridArea.removeFromTop (octaveButtonHeight);
    gridArea.removeFromBottom (octaveButtonHeight);
    grid.setBounds (gridArea);

    // keyboard and performance controls
    takeGap (groupGap);
    auto bottom = area.removeFromTop (bottomRowHeight);
    // The performance controls are cut off first and the keyboard gets the rest, so a change in
    // page width goes to the keyboard as long as the controls fit.
    auto performance = bottom.removeFromRight (juce::jmin (bottom.getWidth(), performanceWidth));
    for (auto [control, width] : { std::pair<juce::Component*, int> { &bendWheel, wheelWidth }, { &modSlider, sliderWidth },
                                   { &velocitySlider, sliderWidth }, { &pressurePad, padWidth } })
    {
        control->setBounds (performance.removeFromLeft (juce::jmin (width, performance.getWidth())));
        performance.removeFromLeft (juce::jmin (itemGap, performance.getWidth()));
    }
    bottom.removeFromRight (juce::jmin (keyboardGap, bottom.getWidth()));
    keyboard.setBounds (bottom);
}

// ---------------------------------------------------------------------------------------------
// Painting

juce::String PlayOverlay::getTitleText() const { return juce::String (grid.getStepCount()) + " STEPS"; }

void PlayOverlay::paint (juce::Graphics& g)
{
    // the frame in the palette's current colours, so a theme change shows at the next paint
    varrin::widgets::paintFrame (g, getLocalBounds(), frameFill(), frameBorder(), getCornerRadius(), getBorderWidth());
    paintTitle (g);
    paintCaptions (g);
}

void PlayOverlay::paintTitle (juce::Graphics& g) const
{
    // Must match the strip resized takes off the top, or the title would run into the captions.
    auto strip = getContentBounds();
    strip = strip.removeFromTop (juce::jmin (strip.getHeight(), titleHeight));
    strip.removeFromRight (juce::jmin (titleRightInset, strip.getWidth()));
    // The gap of 8 is taken from a strip of at least 9, so a pixel is left for the text.
    if (strip.getWidth() >= titleRightGap + 1)
        strip.removeFromRight (titleRightGap);
    varrin::drawStyledText (g, varrin::TextStyle::dialogTitle, "PATTERN", strip,
                            varrin::themeColour (varrin::ColourRole::textPrimary), juce::Justification::centredLeft);
    varrin::drawStyledText (g, varrin::TextStyle::caption, getTitleText(), strip,
                            varrin::themeColour (varrin::ColourRole::textDisabled), juce::Justification::centredRight);
}

void PlayOverlay::paintCaptions (juce::Graphics& g) const
{
    // Captions that got no room in resized are skipped.
    for (const auto& c : captions)
        if (! c.bounds.isEmpty())
            varrin::drawStyledText (g, varrin::TextStyle::caption, c.text, c.bounds, varrin::themeColour (varrin::ColourRole::textDisabled),
                                    c.rightAligned ? juce::Justification::centredRight : juce::Justification::centredLeft);
}

// ---------------------------------------------------------------------------------------------
// Keys and visibility

bool PlayOverlay::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    // Space with a modifier is passed on by returning false. A plain press, and its repeats too,
    // return true, so they do not travel on to a parent component.
    if (key.getKeyCode() != juce::KeyPress::spaceKey || mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown())
        return false;
    // held, the key repeats: the pattern starts or stops once a press, and not at all when the
    // press went to a control that handed the keys to the page
    if (varrin::widgets::HeldKey::space().isRepeat (*this))
        return true;
    // Flipped without notification, then sent by hand: the same call the tab's onClick makes, made
    // once.
    playTab.setToggleState (! playTab.getToggleState(), juce::dontSendNotification);
    processor.setPatternPlaying (playTab.getToggleState());
    return true;
}

void PlayOverlay::visibilityChanged()
{
    if (isVisible())
    {
        // The pattern, scale and root are read afresh, so the page comes back showing the
        // processor's present state.
        loadPatternFromProcessor();
        refreshScale();
        refreshPatternRoot();
        return;
    }
    // A hidden page can no longer release what it holds: let go of it now, latched notes included.
    // Hold itself stays on, as its tab shows when the page comes back.
    releaseAllNotes();
    returnBendAndPressureToRest();
}

// Bend and pressure go back to rest only when the page moved them, so showing and hiding the
// page never overrides what a controller or the host sent.
void PlayOverlay::returnBendAndPressureToRest()
{
    // Zero is exact here: the page sets rest as 0.0f, so any other value means the control was
    // moved. The modulation and velocity sliders have no rest position and stay where they are.
    if (bendWheel.getValue() != 0.0f)
    {
        bendWheel.setValue (0.0f, false);
        processor.queuePitchWheel (0.0f);
    }
    if (pressurePad.getValue() != 0.0f)
    {
        pressurePad.setValue (0.0f, false);
        processor.queuePressure (0.0f);
    }
}

// ---------------------------------------------------------------------------------------------
// Pattern

void PlayOverlay::setLoopBars (int newBars)
{
    // A count outside 1, 2, 4 and 8 becomes 8. Two bars are 2 * 16 = 32 steps, eight are 128.
    bars = isLoopBarChoice (newBars) ? newBars : 8;
    processor.setPatternLength (bars * stepsPerBar);
    // the newly visible steps show what the processor plays there
    loadPatternFromProcessor();
}

void PlayOverlay::loadPatternFromProcessor()
{
    {
        // Filling the grid may fire onStepChanged, which would write half-loaded steps back into
        // the pattern being read. The flag returns to its earlier value at the end of the block.
        const juce::ScopedValueSetter<bool> suppress (suppressGridEcho, true);
        grid.setStepCount (processor.getPatternLength());
        // Steps beyond the current length are loaded too, so they are right as soon as the loop is
        // lengthened.
        for (int i = 0; i < varrin::widgets::StepPhraseGrid::maxSteps; ++i)
        {
            const auto stepFlags = processor.getPatternStepFlags (i);
            grid.setStep (i, { processor.getPatternStepNote (i), (stepFlags & PatternStep::tieFlag) != 0,
                               (stepFlags & PatternStep::accentFlag) != 0, processor.getPatternStepVelocity (i) });
        }
        // The length is asked for again after the copying; if it changed in the meantime, the grid
        // takes the newer one before showLoopLength reads it.
        if (processor.getPatternLength() != grid.getStepCount())
            grid.setStepCount (processor.getPatternLength());
    }
    showLoopLength();
}

// A length that is not a whole number of the offered bars selects no item.
void PlayOverlay::showLoopLength()
{
    const auto length = grid.getStepCount();
    // 24 steps give 1 bar with 8 left over, and 48 give 3 whole bars that are not offered: both
    // select nothing. 32 steps give 2 and select that item.
    bars = length / stepsPerBar;
    const auto offered = length % stepsPerBar == 0 && isLoopBarChoice (bars);
    loopLength.setSelectedId (offered ? bars : 0, juce::dontSendNotification);
    // The step count in the title is painted by the page itself, so a new length needs a repaint.
    repaint();
}

void PlayOverlay::gridStepChanged (int index, varrin::widgets::StepPhraseGrid::Step step)
{
    if (! suppressGridEcho)
        processor.setPatternStep (index, step.note, step.tie, step.accent, step.velocity);
}

void PlayOverlay::clearPhrase()
{
    {
        // The grid is emptied silently and the processor by a single clearPattern, not by one
        // write for each step.
        const juce::ScopedValueSetter<bool> suppress (suppressGridEcho, true);
        grid.clearSteps();
    }
    processor.clearPattern();
    shownStep = -2; // clearing hid the playhead; the next tick shows it again
    clearTab.setToggleState (false, juce::dontSendNotification);
}

void PlayOverlay::generateRandomPhrase()
{
    // The overload below takes its randomness from the caller, so a fixed source can be passed in
    // where the outcome has to be known.
    SeededPhraseRandom freshSeed;
    generateRandomPhrase (freshSeed);
}

void PlayOverlay::generateRandomPhrase (PhraseRandomSource& random)
{
    const auto keyRoot = keyRootValue != nullptr ? truncated (keyRootValue->load()) : shownKeyRoot;
    const auto scale = keyScaleValue != nullptr ? truncated (keyScaleValue->load()) : shownKeyScale;
    // The notes on offer are the rows the grid shows now, so moving the octave first changes what
    // the phrase is made from. A negative root is raised to 0.
    const PhraseFrame frame { juce::jmax (0, keyRoot), VeskandAudioProcessor::getScaleMask (scale), grid.getLowestNote(),
                              grid.getRowCount(), grid.getStepCount() };
    const auto phrase = makeRandomPhrase (frame, random);

    // The loop writes each step to the processor itself; without the flag the grid's callback
    // could send it a second time. Steps past the current length are left alone.
    const juce::ScopedValueSetter<bool> suppress (suppressGridEcho, true);
    for (int i = 0; i < frame.stepCount; ++i)
    {
        const auto& step = phrase[(size_t) i];
        grid.setStep (i, step);
        processor.setPatternStep (i, step.note, step.tie, step.accent, step.velocity);
    }
    randomTab.setToggleState (false, juce::dontSendNotification);
}

void PlayOverlay::setEditMode (int mode)
{
    grid.setEditMode (mode);
    // The tabs act as one group: setting them all also relights the active tab when a click on it
    // has just turned it off.
    varrin::widgets::Tab* tabs[] = { &noteTab, &tieTab, &accentTab, &eraseTab };
    for (int i = 0; i < (int) std::size (tabs); ++i)
        tabs[i]->setToggleState (i == mode, juce::dontSendNotification);
}

void PlayOverlay::moveOctave (int semitones)
{
    const auto rows = grid.getRowCount();
    // The top row must not pass note 127. A grid of 24 rows can start at 104 at most, so from 100
    // an octave up moves it by 4; at the limit nothing happens.
    const auto lowest = juce::jlimit (0, 128 - rows, grid.getLowestNote() + semitones);
    if (lowest != grid.getLowestNote())
        grid.setNoteRange (lowest, rows);
}

// ---------------------------------------------------------------------------------------------
// Settings bound to parameters

void PlayOverlay::applySequencerRate()
{
    // Clamped to the table before it is used as an index, so a stray parameter value cannot read
    // outside it.
    const auto index = patternSyncDivValue != nullptr ? juce::jlimit (0, (int) std::size (rateGroupings) - 1, truncated (patternSyncDivValue->load()))
                                                      : defaultRateIndex;
    grid.setStepsPerBeat (rateGroupings[index].stepsPerBeat);
    grid.setBeatsPerBar (rateGroupings[index].beatsPerBar);
    shownRateIndex = index;
}

void PlayOverlay::setPerformMode (int mode)
{
    mode = juce::jlimit (0, 2, mode);
    // The check for a difference keeps the host from seeing a gesture when nothing changes. A real
    // change is wrapped in a gesture, so it counts as one user edit.
    if (auto* parameter = dynamic_cast<juce::AudioParameterChoice*> (processor.apvts.getParameter ("performMode"));
        parameter != nullptr && parameter->getIndex() != mode)
    {
        parameter->beginChangeGesture();
        // Hosts take normalised values: with three choices, mode 1 is sent as 0.5.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) mode));
        parameter->endChangeGesture();
    }
    showPerformMode (mode);
}

void PlayOverlay::showPerformMode (int mode)
{
    // Changes the display alone and writes no parameter, which is why the tick can call it to
    // follow the host without answering back.
    modeOffTab.setToggleState (mode == 0, juce::dontSendNotification);
    modeSeqTab.setToggleState (mode == 1, juce::dontSendNotification);
    modeArpTab.setToggleState (mode == 2, juce::dontSendNotification);
    // retrigger only means something to the sequencer; the tab does not draw its disabled state itself
    retriggerTab.setEnabled (mode == 1);
    retriggerTab.setAlpha (mode == 1 ? 1.0f : disabledAlpha);
    shownPerformMode = mode;
}

void PlayOverlay::setSeqRetrigger (bool retrigger)
{
    if (auto* parameter = dynamic_cast<juce::AudioParameterBool*> (processor.apvts.getParameter ("seqRetrigger"));
        parameter != nullptr && parameter->get() != retrigger)
    {
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (retrigger ? 1.0f : 0.0f);
        parameter->endChangeGesture();
    }
    retriggerTab.setToggleState (retrigger, juce::dontSendNotification);
    // Kept as a number because the tick compares it with its own 0 or 1.
    shownRetrigger = retrigger ? 1 : 0;
}

void PlayOverlay::refreshScale()
{
    const auto root = truncated (rawValue (keyRootValue, 0.0f));
    const auto scale = truncated (rawValue (keyScaleValue, 0.0f));
    // Grid and keyboard get the same root and mask, so both follow the same scale.
    const auto mask = VeskandAudioProcessor::getScaleMask (scale);
    grid.setScale (root, mask);
    keyboard.setScale (root, mask);
    shownKeyRoot = root;
    shownKeyScale = scale;
}

void PlayOverlay::refreshPatternRoot()
{
    // This rounding and clamping must stay the same as in tick. If they differed, the tick could
    // find a change each time and refresh without end.
    const auto root = juce::jlimit (0, 127, (int) std::lround (rawValue (patternRootValue, 60.0f)));
    grid.setRootNote (root);
    shownPatternRoot = root;
}

// ---------------------------------------------------------------------------------------------
// Notes

float PlayOverlay::scaledVelocity (float velocity) const { return juce::jlimit (0.05f, 1.0f, velocity); }

void PlayOverlay::gridAuditionStarted (int note)
{
    if (! previewTab.getToggleState())
        return;
    note = juce::jlimit (0, 127, note);
    // The same note reported again keeps sounding and is not struck anew.
    if (note == auditionNote)
        return;
    // One audition at a time: the old note gets its note-off before the new one starts.
    stopAudition();
    auditionNote = note;
    // Lights the key at once; the tick would do it later, and only while the keyboard is in view.
    keyboard.setNoteHeld (note, true);
    processor.queueNoteOn (note, scaledVelocity (velocitySlider.getValue()));
}

void PlayOverlay::stopAudition()
{
    if (auditionNote < 0)
        return;
    // Cleared before anything else is called, so a second stop returns at the top and sends no
    // second note-off.
    const auto note = std::exchange (auditionNote, -1);
    // a key of the page's keyboard holding (or latching) the same note keeps it sounding
    if (! overlayHeld[(size_t) note])
        processor.queueNoteOff (note);
    // The key stays lit if a press or latch on the page, or the processor, still holds it. Notes
    // outside the keyboard's range have no key to update.
    if (note >= keyboard.getLowestNote() && note < keyboard.getLowestNote() + keyboard.getKeyCount())
        keyboard.setNoteHeld (note, overlayHeld[(size_t) note] || processor.isNoteHeld (note));
}

void PlayOverlay::keyboardNoteOn (int note, float velocity)
{
    note = juce::jlimit (0, 127, note);
    overlayHeld[(size_t) note] = true;
    keyboard.setNoteHeld (note, true);
    // With hold on, the key is marked from the press, as keyboardNoteOff marks it again when it
    // latches.
    if (holdFlag)
        keyboard.setNoteMarked (note, true);
    // Slider and key strength multiply: 0.5 * 0.5 gives 0.25. The result is held at 0.05 or more,
    // so a slider at zero still starts a quiet note.
    processor.queueNoteOn (note, scaledVelocity (velocitySlider.getValue() * velocity));
}

void PlayOverlay::keyboardNoteOff (int note)
{
    // releaseAllNotes has already sent this note's note-off
    if (note < 0 || note > 127 || releasingAll)
        return;
    // Hold is judged at release and not at press, so switching it on while a key is down latches
    // that key. overlayHeld stays true, which is how releaseAllNotes finds the note later.
    if (holdFlag)
    {
        // latched until hold goes off, a panic or the page is hidden
        keyboard.setNoteHeld (note, true);
        keyboard.setNoteMarked (note, true);
        return;
    }
    overlayHeld[(size_t) note] = false;
    keyboard.setNoteHeld (note, false);
    keyboard.setNoteMarked (note, false);
    processor.queueNoteOff (note);
}

void PlayOverlay::releaseAllNotes()
{
    // Goes first, while overlayHeld still tells whether a key shares the auditioned note. Then the
    // audition sends nothing and the loop sends the one note-off; the other way round there would
    // be two.
    stopAudition();
    const juce::ScopedValueSetter<bool> releasing (releasingAll, true);
    for (int note = 0; note < 128; ++note)
    {
        if (overlayHeld[(size_t) note])
        {
            overlayHeld[(size_t) note] = false;
            processor.queueNoteOff (note);
        }
    }
    // The keyboard may report releases while it is cleared; releasingAll makes keyboardNoteOff
    // ignore them, so nothing is sent twice or latched again.
    keyboard.clearNotes();
    // Clearing also removed the mark of the sequenced note. Forgetting it lets the next tick with
    // the keyboard in view mark a note that is still playing.
    shownSequencedNote = -1;
}

void PlayOverlay::setHold (bool on)
{
    holdTab.setToggleState (on, juce::dontSendNotification);
    // Both flags must agree before this returns. When the processor has dropped hold by itself,
    // holdFlag is still true, so the call goes on and releases the page's latched notes.
    if (holdFlag == on && processor.holdEnabled.load() == on)
        return;
    holdFlag = on;
    processor.setHoldEnabled (on); // letting go of hold also stops what the processor latched
    if (! on)
        releaseAllNotes();
}

void PlayOverlay::panic()
{
    // The pattern stops first, then the page lets go of its own notes, and the general panic
    // follows.
    processor.setPatternPlaying (false);
    playTab.setToggleState (false, juce::dontSendNotification);
    releaseAllNotes();
    processor.queuePanic();
    // Sent without looking at the page's controls, unlike in returnBendAndPressureToRest: a panic
    // also resets a bend or pressure that came from elsewhere.
    processor.queuePitchWheel (0.0f);
    processor.queuePressure (0.0f);
    bendWheel.setValue (0.0f, false);
    pressurePad.setValue (0.0f, false);
    panicTab.setToggleState (false, juce::dontSendNotification);
}

// ---------------------------------------------------------------------------------------------
// Following the processor (30 Hz)

void PlayOverlay::tick()
{
    // Each part of the tick acts on a difference from what was last shown, so an idle page does
    // little work.
    if (const auto step = processor.getCurrentStep(); step != shownStep)
    {
        grid.setPlayheadStep (step);
        shownStep = step;
    }

    if (const auto playing = processor.isPatternPlaying(); playing != playTab.getToggleState())
        playTab.setToggleState (playing, juce::dontSendNotification);

    // The processor's panic and resets drop hold: the tab follows, and the page lets go too.
    if (holdFlag && ! processor.holdEnabled.load())
        setHold (false);

    // Both values are converted just as refreshScale stores them, so after a refresh the
    // comparison settles.
    if (truncated (rawValue (keyRootValue, 0.0f)) != shownKeyRoot || truncated (rawValue (keyScaleValue, 0.0f)) != shownKeyScale)
        refreshScale();

    if (juce::jlimit (0, 127, (int) std::lround (rawValue (patternRootValue, 60.0f))) != shownPatternRoot)
        refreshPatternRoot();

    // The bound 6 is the last row of rateGroupings and has to equal the clamp in
    // applySequencerRate, or a value beyond it would reapply the rate at each tick.
    if (patternSyncDivValue != nullptr && juce::jlimit (0, 6, truncated (patternSyncDivValue->load())) != shownRateIndex)
        applySequencerRate();

    if (performModeValue != nullptr)
        if (const auto mode = juce::jlimit (0, 2, truncated (performModeValue->load())); mode != shownPerformMode)
            showPerformMode (mode);

    if (seqRetriggerValue != nullptr)
        if (const auto retrigger = seqRetriggerValue->load() > 0.5f ? 1 : 0; retrigger != shownRetrigger)
        {
            // The tab is set directly: the parameter already holds this value, so there is nothing
            // to write.
            retriggerTab.setToggleState (retrigger != 0, juce::dontSendNotification);
            shownRetrigger = retrigger;
        }

    // A keyboard out of view shows no notes: a note it took would start a flash nobody sees. It
    // catches up as the page comes into view.
    if (! varrin::widgets::isVisibleInWindow (keyboard))
        return;

    // A key is lit for three reasons: the page holds or latched it, the processor reports it held,
    // or it is being auditioned. The key number indexes overlayHeld, so the keyboard's range must
    // stay within 0..127.
    for (int key = keyboard.getLowestNote(); key < keyboard.getLowestNote() + keyboard.getKeyCount(); ++key)
        keyboard.setNoteHeld (key, overlayHeld[(size_t) key] || processor.isNoteHeld (key) || key == auditionNote);

    if (const auto note = processor.getSequencedNote(); note != shownSequencedNote)
    {
        // Sequenced and latched notes share one mark. With hold on and key 60 latched, a step from
        // 60 to 62 leaves 60 marked and marks 62; without the latch 60 loses its mark.
        if (shownSequencedNote >= 0)
            keyboard.setNoteMarked (shownSequencedNote, holdFlag && overlayHeld[(size_t) shownSequencedNote]);
        if (note >= 0)
            keyboard.setNoteMarked (note, true);
        shownSequencedNote = note;
    }
}
} // namespace veskand::ui::widgets
