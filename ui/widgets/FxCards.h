#pragma once

// The seven effect cards of the Fx page: the voice chain's multiband drive, mod FX and post EQ,
// and the master rack's delay, reverb, bit crush and limiter. Each is a switchable panel with a
// power chip on the effect's enable parameter, its choice fields and one row of small knobs;
// every value lives in the parameter tree. Knobs that are modulation destinations are wired to
// the matrix. Message thread only.

#include "varrin/widgets/BypassablePanel.h"
#include "varrin/widgets/ChoiceDropdown.h"
#include "varrin/widgets/FieldBox.h"
#include "varrin/widgets/Knob.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <vector>

class VeskandAudioProcessor;

namespace veskand::ui::widgets
{
// Texts of the FX knobs' values (the parameter's value in its own units).
namespace fxText
{
juce::String percent (double value);          // "50 %"
juce::String bits (double value);             // "12.0 b"
juce::String hertzAuto (double value);        // "440 Hz", "15.0 kHz"
juce::String millisAuto (double value);       // "99 ms", "1.25 s"
juce::String decibels (double value);         // "-0.3 dB"
juce::String hertzTwoDecimals (double value); // "0.60 Hz"
juce::String signedDecibels (double value);   // "-3.5 dB", "3.5 dB"
juce::String wholeHertz (double value);       // "2500 Hz"
juce::String wholeMillis (double value);      // "10 ms"
} // namespace fxText

// How a card arranges its fields above the knob row.
enum class FxCardBody
{
    fieldAbove,        // one field across the content width
    threeFields,       // three fields side by side, centred
    emptyFieldRow,     // no field: the field row is left empty, so the card's knobs line up with
                       // those of the cards with fields beside it
    knobsUnderTitle    // no field: the knob row sits directly under the title
};

struct FxFieldSpec
{
    const char* label;
    const char* parameterId;
    const char* dropdownName;
    const char* tooltip;
};

struct FxKnobSpec
{
    const char* caption;
    const char* parameterId;
    const char* tooltip;
    juce::String (*format) (double);
    int destination = 0; // a modulation destination id when the knob is one
    bool bipolar = false;
};

struct FxCardSpec
{
    const char* title;
    const char* enableId;
    const char* enableName;
    const char* enableHelp;
    FxCardBody body;
    std::vector<FxFieldSpec> fields;
    std::vector<FxKnobSpec> knobs;
};

class FxCard : public varrin::widgets::BypassablePanel
{
public:
    // ---- layout, in card units
    static constexpr int contentInset = 16;   // on every side
    static constexpr int titleAreaHeight = 38;
    static constexpr int fieldRowHeight = 66;
    static constexpr int fieldWidth = 96, fieldGap = 8;
    static constexpr int fieldToKnobsGap = 12;
    static constexpr int knobWidth = 44, knobRowHeight = 96, knobGap = 8;
    static constexpr int enableChipWidth = 22;

    FxCard (juce::AudioProcessorValueTreeState& state, VeskandAudioProcessor& processor, const FxCardSpec& spec);
    ~FxCard() override;

    juce::AudioProcessorValueTreeState& getState() const noexcept { return state; }
    varrin::widgets::BypassToggleChip* getEnableChip() const noexcept { return enableChip.get(); }
    int getNumKnobs() const noexcept { return (int) knobs.size(); }
    varrin::widgets::Knob& getKnob (int index) const { return *knobs[(size_t) index]; }
    // The knob bound to a parameter id; null when the card has none.
    varrin::widgets::Knob* findKnob (const juce::String& parameterId) const;
    int getNumFields() const noexcept { return (int) fieldBoxes.size(); }
    varrin::widgets::FieldBox& getFieldBox (int index) const { return *fieldBoxes[(size_t) index]; }
    varrin::widgets::ChoiceDropdown& getDropdown (int index) const { return *dropdowns[(size_t) index]; }

    void resized() override;

private:
    // The knob row's top edge below y, shifted up by half of what it lacks of its height.
    int knobRowTop (int y, int bottom) const;
    void layoutFields (juce::Rectangle<int> row);
    void layoutKnobs (int top, juce::Rectangle<int> column);

    juce::AudioProcessorValueTreeState& state;
    FxCardBody body;
    juce::StringArray knobParameterIds;
    std::unique_ptr<varrin::widgets::BypassToggleChip> enableChip;
    std::vector<std::unique_ptr<varrin::widgets::ChoiceDropdown>> dropdowns;
    std::vector<std::unique_ptr<varrin::widgets::FieldBox>> fieldBoxes;
    std::vector<std::unique_ptr<varrin::widgets::Knob>> knobs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FxCard)
};

// The seven cards, each its own type so pages and tests can tell them apart.
class MultibandDriveCard : public FxCard
{
public:
    MultibandDriveCard (juce::AudioProcessorValueTreeState& state, VeskandAudioProcessor& processor);
    static const FxCardSpec& spec();
};

class ModFxCard : public FxCard
{
public:
    ModFxCard (juce::AudioProcessorValueTreeState& state, VeskandAudioProcessor& processor);
    static const FxCardSpec& spec();
};

class PostEqCard : public FxCard
{
public:
    PostEqCard (juce::AudioProcessorValueTreeState& state, VeskandAudioProcessor& processor);
    static const FxCardSpec& spec();
};

class DelayCard : public FxCard
{
public:
    DelayCard (juce::AudioProcessorValueTreeState& state, VeskandAudioProcessor& processor);
    static const FxCardSpec& spec();
};

class ReverbCard : public FxCard
{
public:
    ReverbCard (juce::AudioProcessorValueTreeState& state, VeskandAudioProcessor& processor);
    static const FxCardSpec& spec();
};

class BitCrushCard : public FxCard
{
public:
    BitCrushCard (juce::AudioProcessorValueTreeState& state, VeskandAudioProcessor& processor);
    static const FxCardSpec& spec();
};

class LimiterCard : public FxCard
{
public:
    LimiterCard (juce::AudioProcessorValueTreeState& state, VeskandAudioProcessor& processor);
    static const FxCardSpec& spec();
};
} // namespace veskand::ui::widgets
