#pragma once

// The editing block of one ADSR envelope, given by its four parameter ids: a row that draws the
// envelope as a curve with four draggable points and/or shows its four knobs (AdsrRow), and the
// editor that stacks a curve-only row above a knob-only row, with room for one control of its
// owner at the left of the knobs (AdsrEnvelopeEditor). The curve shows the parameters as
// positions of their ranges (0..1), not in seconds. Used for the amplitude, filter and DCW
// envelopes. Message thread only.

#include "varrin/apvts/ParameterGesture.h"
#include "varrin/widgets/FrameClock.h"
#include "varrin/widgets/Knob.h"
#include "varrin/widgets/KnobRow.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>

namespace veskand::ui::widgets
{
// An envelope's four values as positions of their parameters' ranges.
struct AdsrValues
{
    float attack = 0.1f, decay = 0.1f, sustain = 0.7f, release = 0.2f;
};

// The peak, the end of the decay, the end of the sustain and the end of the release in the
// rectangle: the four times share its width by their weights (sustain always weighs 1), the
// sustain level sets the height of the plateau. Values are clamped to 0..1 (one that is not a
// number takes its default) first; an empty rectangle gives four points at (0, 0).
std::array<juce::Point<float>, 4> adsrHandlePositions (juce::Rectangle<float> bounds, AdsrValues values);
// From the bottom left corner straight through the four points; empty for an empty rectangle.
juce::Path adsrEnvelopePath (juce::Rectangle<float> bounds, AdsrValues values);

class AdsrRow : public juce::Component,
                public varrin::widgets::FrameClock::Client
{
public:
    enum DragMode : int32_t
    {
        none = 0,
        attackPoint = 1,
        decayPoint = 2,   // moves decay sideways and sustain up and down
        sustainPoint = 3, // moves sustain only
        releasePoint = 4
    };

    // ---- layout numbers
    static constexpr int defaultWidth = 280, defaultHeight = 141;
    static constexpr int margin = 8;
    static constexpr int compactBelow = 44;         // a row lower than this draws only a compact curve
    static constexpr int compactInsetY = 4;
    static constexpr int knobBandReserve = 120;     // height the knobs need below a graph
    static constexpr int knobBandSpacing = 104;     // graph height = row height - 16 - this
    static constexpr int knobRowHeight = 96;
    static constexpr int fullKnobFace = 44;          // a knob narrower than this draws a smaller face
    static constexpr int timerHz = 20;
    static constexpr float grabRadius = 12.0f;
    static constexpr float handleDiameter = 8.0f;
    static constexpr float grabbedHandleDiameter = 12.0f;
    static constexpr float curveStroke = 1.5f;

    AdsrRow (juce::AudioProcessorValueTreeState& parameters, const juce::String& attackId, const juce::String& decayId,
             const juce::String& sustainId, const juce::String& releaseId);
    ~AdsrRow() override;

    void setGraphOnly (bool shouldBeGraphOnly);
    void setShowGraph (bool shouldShowGraph);
    void setGraphHeightRange (int minimum, int maximum);
    void setKnobLabels (const juce::String& attack, const juce::String& decay, const juce::String& sustain,
                        const juce::String& release);
    // Knobs edge to edge, without the row's side margins: for a card too narrow for full-size
    // knobs with the usual spacing. Knobs that still come out narrower than a full face sit lower
    // by the difference, so their captions and values stay on the line of full-size knobs beside
    // them.
    void setCompactKnobs (bool shouldBeCompact);

    bool isGraphOnly() const noexcept { return graphOnly; }
    bool isShowingGraph() const noexcept { return showGraph; }
    int getMinGraphHeight() const noexcept { return minGraphHeight; }
    int getMaxGraphHeight() const noexcept { return maxGraphHeight; }

    // Where the curve is drawn for the current size; empty when the row draws none.
    juce::Rectangle<int> graphBounds() const;
    // Whether the curve is drawn at the current size.
    bool drawsCurve() const;
    std::array<juce::Point<float>, 4> handlePositions() const;
    // The values the curve shows: the last polled ones, the defaults before the first poll.
    AdsrValues shownValues() const;
    int getDragMode() const noexcept { return dragMode; }

    // 0 attack, 1 decay, 2 sustain, 3 release.
    varrin::widgets::Knob& knob (int index) { return *knobs[(size_t) juce::jlimit (0, 3, index)]; }
    varrin::widgets::KnobRow& getKnobRow() noexcept { return knobRow; }

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    // Polls the four parameters; repaints the curve when one moved.
    void tick() override;

private:
    int graphHeightFor (int height) const;
    bool graphWithKnobs() const;
    void endGestures();
    void paintCurve (juce::Graphics& g) const;

    juce::AudioProcessorValueTreeState& tree;
    std::array<juce::RangedAudioParameter*, 4> params {};
    std::array<std::unique_ptr<varrin::widgets::Knob>, 4> knobs;
    varrin::widgets::KnobRow knobRow { 0 };
    std::array<juce::String, 4> captions { "ATTACK", "DECAY", "SUSTAIN", "RELEASE" };
    std::array<float, 4> cached { -1.0f, -1.0f, -1.0f, -1.0f };
    bool showGraph = true;
    bool graphOnly = false;
    bool compactKnobs = false;
    int minGraphHeight = 48;
    int maxGraphHeight = 72;
    int32_t dragMode = none;
    juce::Point<float> downPosition;
    std::array<float, 4> startValues {};
    std::array<varrin::apvts::ParameterGesture, 4> gestures;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AdsrRow)
};

class AdsrEnvelopeEditor : public juce::Component
{
public:
    static constexpr int gap = 8;
    static constexpr int compactSideGap = 4;
    static constexpr int minGraphHeight = 44, maxGraphHeight = 204;
    static constexpr int knobAreaHeight = 96;
    static constexpr int sideWidth = 44;

    AdsrEnvelopeEditor (juce::AudioProcessorValueTreeState& parameters, const juce::String& attackId,
                        const juce::String& decayId, const juce::String& sustainId, const juce::String& releaseId);
    ~AdsrEnvelopeEditor() override;

    // Times in ms below a second and in s with one decimal above ("250ms", "1.5s"); the sustain in
    // percent ("70 %").
    void setDefaultAdsrFormatters();
    void setKnobLabels (const juce::String& attack, const juce::String& decay, const juce::String& sustain,
                        const juce::String& release);
    // The four knobs edge to edge and the side control 4 px from them, so a narrow editor keeps
    // full-size knobs.
    void setCompactKnobs (bool shouldBeCompact);

    // The knob row's knobs, for the owner to wire to their modulation destinations.
    varrin::widgets::Knob& attackKnob() { return knobs->knob (0); }
    varrin::widgets::Knob& decayKnob() { return knobs->knob (1); }
    varrin::widgets::Knob& sustainKnob() { return knobs->knob (2); }
    varrin::widgets::Knob& releaseKnob() { return knobs->knob (3); }

    // One control of the owner's at the left of the knobs; the owner keeps it.
    void setSideComponent (juce::Component* component);
    juce::Component* getSideComponent() const { return side.getComponent(); }

    AdsrRow& getGraphRow() noexcept { return *graph; }
    AdsrRow& getKnobRow() noexcept { return *knobs; }

    void resized() override;

private:
    std::unique_ptr<AdsrRow> graph;
    std::unique_ptr<AdsrRow> knobs;
    juce::Component::SafePointer<juce::Component> side;
    int sideGap = gap;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AdsrEnvelopeEditor)
};

// The value texts of an envelope's knobs.
juce::String formatEnvelopeTime (double seconds); // "250ms", "1.5s"
juce::String formatEnvelopeLevel (double level);  // "70 %"
} // namespace veskand::ui::widgets
