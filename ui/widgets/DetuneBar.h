#pragma once

// The "Osc Link" card between the two oscillator cards: oscillator 2's detune in cents or hertz,
// drift, oscillator 2's phase offset, stereo width, wave morph and the combine mode. It draws a
// link line under its title while the oscillators are linked ("edit" or "follow"); the processor
// itself keeps the "edit" relation, so it holds with the editor closed. Message thread only.

#include "varrin/widgets/AsyncListeners.h"
#include "varrin/widgets/ChoiceDropdown.h"
#include "varrin/widgets/Knob.h"
#include "varrin/widgets/SectionFrame.h"
#include "varrin/widgets/SectionHeader.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class VeskandAudioProcessor;

namespace veskand::ui::widgets
{
// The knobs' value texts.
juce::String formatDetuneCents (double cents);    // "+12 ct", "0 ct", "-5 ct"
juce::String formatDetuneHertz (double hertz);    // "+2.5 Hz", "0.0 Hz", "-3.0 Hz"
juce::String formatPhaseDegrees (double degrees); // "+90°", "-45°", "0°"
juce::String formatCombineMode (double mode);     // "MIX", "RING"

// The detune carried from one unit to the other, both relative to 440 Hz.
float detuneCentsToHertz (float cents);
float detuneHertzToCents (float hertz); // 0 for -440 Hz and below

class DetuneBar : public varrin::widgets::SectionFrame,
                  private juce::AudioProcessorParameter::Listener
{
public:
    // ---- layout numbers
    static constexpr int titleX = 20, titleY = 8, titleHeight = 22;
    static constexpr int bodyInset = 16, bodyTop = 38;
    static constexpr int bodyHeightForCentring = 230;   // a taller body centres its two rows
    static constexpr int row1Height = 118, rowGap = 16, row2Height = 96;
    static constexpr int columns = 3;
    static constexpr int knobWidth = 44, knobHeight = 96;
    static constexpr int unitChoiceWidth = 56, unitChoiceHeight = 22;
    // the link line under the title, at fixed heights
    static constexpr int linkInset = 8;
    static constexpr float linkLineY = 34.0f, linkMarkY = 33.0f;
    static constexpr float linkMarkWidth = 10.0f, linkMarkHeight = 2.0f, linkMarkRadius = 1.0f;
    static constexpr float followLineAlpha = 0.34f, editLineAlpha = 0.20f;
    static constexpr float followMarkAlpha = 0.90f, editMarkAlpha = 0.72f;

    explicit DetuneBar (VeskandAudioProcessor& processor);
    ~DetuneBar() override;

    // Binds DETUNE to the parameter "detuneMode" names ("osc2Detune" for cents, "osc2DetuneHz" for
    // hertz, cents without the choice). With convertValue, a change of unit carries the current
    // detune over into the newly bound parameter, in one gesture. The bar converts only when the
    // user switched the unit: a preset, a restored state or automation that sets the unit brings
    // the detune it wants along.
    void syncDetuneBinding (bool convertValue);
    const juce::String& getBoundDetuneId() const noexcept { return boundDetuneId; }

    bool isEditLinked() const;
    bool isFollowing() const;

    varrin::widgets::Knob& detuneKnob() noexcept { return *detune; }
    varrin::widgets::Knob& driftKnob() noexcept { return *drift; }
    varrin::widgets::Knob& phaseKnob() noexcept { return *phase; }
    varrin::widgets::Knob& stereoKnob() noexcept { return *stereo; }
    varrin::widgets::Knob& morphKnob() noexcept { return *morph; }
    varrin::widgets::Knob& modeKnob() noexcept { return *mode; }
    varrin::widgets::HeaderChoice& unitChoice() noexcept { return *unit; }
    varrin::widgets::SectionTitle& getTitle() noexcept { return *title; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void paintLinkLine (juce::Graphics& g);
    // The unit choice's edits, as the user makes them: inside a gesture, on the message thread.
    void parameterValueChanged (int, float) override;
    void parameterGestureChanged (int, bool starting) override;

    VeskandAudioProcessor& processor;
    juce::AudioProcessorValueTreeState& tree;
    juce::String boundDetuneId;
    const juce::Thread::ThreadID messageThread;
    juce::RangedAudioParameter* unitParameter = nullptr;
    bool unitGestureOpen = false;
    bool unitSwitchedByUser = false;

    std::unique_ptr<varrin::widgets::SectionTitle> title;
    std::unique_ptr<varrin::widgets::Knob> detune, drift, phase, stereo, morph, mode;
    std::unique_ptr<varrin::widgets::HeaderChoice> unit;
    std::unique_ptr<varrin::widgets::AsyncParamListener> unitListener, relationListener;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DetuneBar)
};
} // namespace veskand::ui::widgets
