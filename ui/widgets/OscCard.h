#pragma once

// The card of one phase-distortion oscillator (1 or 2): its wave as ten cells, a picture of the
// wave with and without its DCW, the DCW depth ("Shape") and level knobs, pitch and pulse-width
// fields and the DCW envelope. Its header copies the other oscillator into this one and shows the
// strongest modulation acting on the oscillator. Card 2 also chooses how oscillator 2 relates to
// oscillator 1; while it follows, the card is dimmed, its controls are off and a badge says so.
// Message thread only.

#include "processor/OscillatorParameters.h"
#include "ui/CanonicalButtons.h"
#include "ui/widgets/AdsrEnvelopeEditor.h"
#include "ui/widgets/DcwVisualiser.h"
#include "ui/widgets/SourceChip.h"
#include "ui/widgets/WaveCell.h"
#include "varrin/widgets/AsyncListeners.h"
#include "varrin/widgets/ChoiceDropdown.h"
#include "varrin/widgets/FrameClock.h"
#include "varrin/widgets/Knob.h"
#include "varrin/widgets/KnobRow.h"
#include "varrin/widgets/ScrubField.h"
#include "varrin/widgets/SectionFrame.h"
#include "varrin/widgets/SectionHeader.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>

class VeskandAudioProcessor;

namespace veskand::ui::widgets
{
// The value texts of the card's controls.
juce::String formatOscPercent (double fraction);   // "50%"
juce::String formatOscLevel (double decibels);     // "\u221212.5 dB", "\u2212\u221e dB" at the bottom
juce::String formatSemitones (double semitones);   // "+7 st", "0 st", "-12 st"
juce::String formatFinePitch (double cents);       // "12.0 c", "\u22123.0 c"

// A route as the card's source chip sums it up: its source's name ("lfo 1") and its depth (-1..1).
struct SourceStripRoute
{
    juce::String sourceName;
    float depth = 0.0f;
};

// The chip's key for a source name: the sources with a colour of their own keep it, the others
// show as "lfo1".
juce::String sourceChipKey (const juce::String& sourceName);
// "+35", "+0", "-20": the depth in whole percent, without the sign.
juce::String sourceChipLabel (float depth);

class OscCard : public varrin::widgets::SectionFrame,
                public varrin::widgets::FrameClock::Client
{
public:
    // ---- layout numbers (card of 420 x 312)
    static constexpr int headerX = 20, headerY = 8, headerWidth = 164, headerHeight = 22;
    static constexpr int headerRightY = 12;           // the header's buttons sit 4 lower than the title
    static constexpr int headerGap = 8;
    static constexpr int copyButtonSize = 22;
    static constexpr int chipWidth = 52, chipHeight = 20, chipY = 13, chipSlot = 60;
    static constexpr int minimumChoiceWidth = 62;
    static constexpr int envelopeTitleX = 236;
    static constexpr int visualiserX = 16, visualiserY = 62, visualiserWidth = 172, visualiserHeight = 126;
    static constexpr int envelopeX = 232;
    static constexpr int cellsX = 16, cellsY = 232, cellsWidth = 172, cellsHeight = 56;
    static constexpr int cellRowHeight = 24, cellGap = 8, cellsPerRow = 5;
    static constexpr int knobAreaX = 216, knobAreaY = 216, knobAreaWidth = 204, knobAreaHeight = 96;
    static constexpr int edgeMargin = 16;
    // two knobs beside the fields: 8 to the fields and 4 between them leave each knob 40 wide
    static constexpr int fieldGap = 8, fieldsToKnobsGap = 8, knobGapToken = 1;
    static constexpr int timerHz = 15;
    // while following oscillator 1
    static constexpr float followAlpha = 0.42f;
    static constexpr int overlayInsetX = 8, overlayTop = 42, overlayBottomTrim = 34, overlayBottomInset = 16;
    static constexpr float overlayFillAlpha = 0.34f, overlayOutlineAlpha = 0.22f, overlayLineAlpha = 0.72f;
    static constexpr int overlayLineInset = 10;
    static constexpr float badgeKerning = 0.08f, badgeFillAlpha = 0.94f, badgeOutlineAlpha = 0.62f;
    static constexpr int badgePadding = 24, badgeHeight = 18;

    OscCard (VeskandAudioProcessor& processor, int oscillator);
    ~OscCard() override;

    int getOscillator() const noexcept { return oscillator; }
    bool isFollowing() const noexcept { return following; }

    // Wave cells 0..9, the controls and the header parts, for the page's tests and screenshots.
    WaveCell& waveCell (int wave) { return *cells[(size_t) juce::jlimit (0, 9, wave)]; }
    DcwVisualiser& visualiser() noexcept { return *dcwVisualiser; }
    varrin::widgets::Knob& shapeKnob() noexcept { return *shape; }
    varrin::widgets::Knob& levelKnob() noexcept { return *level; }
    varrin::widgets::ScrubField& semitoneField() noexcept { return *semitone; }
    varrin::widgets::ScrubField& fineField() noexcept { return *fine; }
    varrin::widgets::ScrubField& pulseWidthField() noexcept { return *pulseWidth; }
    AdsrEnvelopeEditor& envelope() noexcept { return *dcwEnvelope; }
    SourceChip& sourceChip() noexcept { return *chip; }
    primitives::canonical::IconButton& copyButton() noexcept { return *copy; }
    varrin::widgets::SectionTitle& getTitle() noexcept { return *title; }
    varrin::widgets::SectionTitle& getEnvelopeTitle() noexcept { return *envelopeTitle; }
    // Card 2 only; null on card 1.
    varrin::widgets::HeaderChoice* relationChoice() noexcept { return relation.get(); }

    // The strongest matrix route on a destination: the first slot routed to it, with its source.
    SourceStripRoute routeSummary (int destination) const;

    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;
    // The source chip follows the matrix, and the cells the wave, however it was set.
    void tick() override;

private:
    void refreshWaveSelection();
    void refreshRelation();
    void setFollowing (bool shouldFollow);
    void refreshSourceStrip();
    void showChip (bool shouldShow);
    void selectWave (int wave);
    void copyFromOther();

    void layoutHeader (juce::Rectangle<int> bounds);
    void layoutCells (juce::Rectangle<int> area);
    void layoutControls (juce::Rectangle<int> bounds);
    void paintFollowOverlay (juce::Graphics& g);

    VeskandAudioProcessor& processor;
    juce::AudioProcessorValueTreeState& tree;
    const int oscillator;
    const juce::String prefix;
    const int radioGroupId;
    bool following = false;
    juce::String chipKey, chipLabel;

    std::unique_ptr<varrin::widgets::SectionTitle> title;
    std::unique_ptr<varrin::widgets::HeaderChoice> relation;
    std::unique_ptr<SourceChip> chip;
    std::unique_ptr<primitives::canonical::IconButton> copy;
    std::unique_ptr<DcwVisualiser> dcwVisualiser;
    std::array<std::unique_ptr<WaveCell>, 10> cells;
    std::unique_ptr<varrin::widgets::Knob> shape, level;
    std::unique_ptr<varrin::widgets::KnobRow> knobRow;
    std::unique_ptr<varrin::widgets::ScrubField> semitone, fine, pulseWidth;
    std::unique_ptr<varrin::widgets::SectionTitle> envelopeTitle;
    std::unique_ptr<AdsrEnvelopeEditor> dcwEnvelope;
    std::unique_ptr<varrin::widgets::AsyncParamListener> waveListener, relationListener;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OscCard)
};
} // namespace veskand::ui::widgets
