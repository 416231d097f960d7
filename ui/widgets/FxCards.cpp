#include "ui/widgets/FxCards.h"

#include "processor/VeskandAudioProcessor.h"
#include "ui/ValueFormatters.h"
#include "ui/widgets/BoundKnob.h"

#include <cmath>

namespace veskand::ui::widgets
{
namespace fxText
{
juce::String percent (double value) { return juce::String (juce::roundToInt (value * 100.0)) + " %"; }

juce::String bits (double value) { return juce::String::formatted ("%.1f b", value); }

// The switch looks at the unrounded value: 999.6 reads "1000 Hz", not "1.0 kHz".
juce::String hertzAuto (double value)
{
    if (std::abs (value) < 1000.0)
        return juce::String (juce::roundToInt (value)) + " Hz";
    return juce::String (value / 1000.0, 1) + " kHz";
}

juce::String millisAuto (double value)
{
    if (value < 100.0)
        return juce::String (juce::roundToInt (value)) + " ms";
    return juce::String (value * 0.001, 2) + " s";
}

juce::String decibels (double value) { return juce::String::formatted ("%.1f dB", value); }

juce::String hertzTwoDecimals (double value) { return juce::String::formatted ("%.2f Hz", value); }

juce::String signedDecibels (double value) { return formatSignedValue (value, 1, false, false) + " dB"; }

juce::String wholeHertz (double value) { return juce::String (juce::roundToInt (value)) + " Hz"; }

juce::String wholeMillis (double value) { return juce::String (juce::roundToInt (value)) + " ms"; }
} // namespace fxText

FxCard::FxCard (juce::AudioProcessorValueTreeState& s, VeskandAudioProcessor& processor, const FxCardSpec& spec)
    : varrin::widgets::BypassablePanel (spec.title), state (s), body (spec.body)
{
    enableChip = installEnableControl (state, spec.enableId, spec.enableName, spec.enableHelp, enableChipWidth);

    for (const auto& f : spec.fields)
    {
        auto dropdown = std::make_unique<varrin::widgets::ChoiceDropdown> (state, f.parameterId, f.dropdownName);
        dropdown->setJustification (juce::Justification::centredLeft);
        dropdown->setCompact (true);
        dropdown->comboBox().setTooltip (f.tooltip);
        auto box = std::make_unique<varrin::widgets::FieldBox> (f.label);
        box->setCompact (true);
        box->setContent (*dropdown);
        addAndMakeVisible (*box);
        addDimmableChild (*box);
        dropdowns.push_back (std::move (dropdown));
        fieldBoxes.push_back (std::move (box));
    }

    for (const auto& k : spec.knobs)
    {
        auto knob = makeBoundKnob (state, processor, { k.caption, k.tooltip, k.parameterId, k.format, k.destination, k.bipolar });
        addAndMakeVisible (*knob);
        addDimmableChild (*knob);
        knobs.push_back (std::move (knob));
        knobParameterIds.add (k.parameterId);
    }
}

// The knobs hold their attachments: they go before the field boxes, drop-downs and chip.
FxCard::~FxCard()
{
    knobs.clear();
    fieldBoxes.clear();
    dropdowns.clear();
    enableChip.reset();
}

varrin::widgets::Knob* FxCard::findKnob (const juce::String& parameterId) const
{
    const auto i = knobParameterIds.indexOf (parameterId);
    return i >= 0 ? knobs[(size_t) i].get() : nullptr;
}

int FxCard::knobRowTop (int y, int bottom) const
{
    const auto shortfall = knobRowHeight - (bottom - y);
    return shortfall > 0 ? y - shortfall / 2 : y;
}

void FxCard::layoutFields (juce::Rectangle<int> row)
{
    if (body == FxCardBody::threeFields)
    {
        const auto n = (int) fieldBoxes.size();
        const auto group = juce::jmin (row.getWidth(), n * fieldWidth + (n - 1) * fieldGap);
        auto area = row.withSizeKeepingCentre (group, row.getHeight());
        for (auto& box : fieldBoxes)
        {
            box->setBounds (area.removeFromLeft (juce::jmin (fieldWidth, area.getWidth())));
            area.removeFromLeft (juce::jmin (fieldGap, area.getWidth()));
        }
        return;
    }
    if (! fieldBoxes.empty())
        fieldBoxes.front()->setBounds (row);
}

void FxCard::layoutKnobs (int top, juce::Rectangle<int> column)
{
    const auto n = (int) knobs.size();
    const auto group = juce::jmin (column.getWidth(), n * knobWidth + (n - 1) * knobGap);
    auto area = juce::Rectangle<int> (column.getX() + (column.getWidth() - group) / 2, top, group, knobRowHeight);
    for (auto& knob : knobs)
    {
        knob->setBounds (area.removeFromLeft (juce::jmin (knobWidth, area.getWidth())));
        area.removeFromLeft (juce::jmin (knobGap, area.getWidth()));
    }
}

void FxCard::resized()
{
    varrin::widgets::BypassablePanel::resized();
    if (knobs.empty())
        return;

    const auto b = getLocalBounds();
    const auto width = b.getWidth() > 2 * contentInset ? b.getWidth() - 2 * contentInset : 0;
    const auto usable = b.getHeight() > 2 * contentInset ? b.getHeight() - 2 * contentInset : 0;
    const auto bottom = b.getY() + contentInset + usable;
    const juce::Rectangle<int> column (b.getX() + contentInset, b.getY() + contentInset, width, usable);
    auto y = column.getY() + juce::jmin (titleAreaHeight, usable);
    if (body == FxCardBody::knobsUnderTitle)
    {
        layoutKnobs (knobRowTop (y, bottom), column);
        return;
    }

    const auto rowHeight = juce::jmin (fieldRowHeight, bottom - y);
    layoutFields ({ column.getX(), y, width, rowHeight });
    y += rowHeight;
    y += juce::jmin (fieldToKnobsGap, bottom - y);
    layoutKnobs (knobRowTop (y, bottom), column);
}

// ---- the seven cards

const FxCardSpec& MultibandDriveCard::spec()
{
    static const FxCardSpec s {
        "MULTIBAND DRIVE", "mbdEnable", "Multiband drive enable", "Enable multiband drive.", FxCardBody::threeFields,
        { { "MODE", "mbdLowMode", "Multiband low mode", "Low drive mode" },
          { "MODE", "mbdMidMode", "Multiband mid mode", "Mid drive mode" },
          { "MODE", "mbdHighMode", "Multiband high mode", "High drive mode" } },
        { { "LOW", "mbdLowAmount", "Low drive", fxText::signedDecibels, 29 },
          { "MID", "mbdMidAmount", "Mid drive", fxText::signedDecibels, 30 },
          { "HIGH", "mbdHighAmount", "High drive", fxText::signedDecibels, 31 },
          { "X-LOW", "mbdLowCross", "Low crossover", fxText::wholeHertz },
          { "X-HI", "mbdHighCross", "High crossover", fxText::wholeHertz },
          { "MIX", "mbdMix", "Multiband mix", fxText::percent } }
    };
    return s;
}

const FxCardSpec& ModFxCard::spec()
{
    static const FxCardSpec s {
        "MOD FX", "modFxEnable", "Mod FX enable", "Enable mod FX.", FxCardBody::fieldAbove,
        { { "MODE", "modFxMode", "Mod FX mode", "Effect type" } },
        { { "RATE", "modFxRate", "Mod FX rate", fxText::hertzTwoDecimals, 32 },
          { "DEPTH", "modFxDepth", "Sweep depth", fxText::percent, 33 },
          { "FDBK", "modFxFeedback", "Mod FX feedback", fxText::percent },
          { "MIX", "modFxMix", "Mod FX mix", fxText::percent } }
    };
    return s;
}

const FxCardSpec& PostEqCard::spec()
{
    static const FxCardSpec s {
        "POST EQ", "postEqEnable", "Post EQ enable", "Enable post EQ.", FxCardBody::knobsUnderTitle,
        {},
        { { "TILT", "postEqTilt", "Spectral tilt", fxText::signedDecibels, 0, true },
          { "NOTCH", "postEqNotchHz", "Notch frequency", fxText::wholeHertz, 34 },
          { "DEPTH", "postEqNotchDepth", "Notch depth", fxText::percent } }
    };
    return s;
}

const FxCardSpec& DelayCard::spec()
{
    static const FxCardSpec s {
        "DELAY", "delayEnable", "Delay enable", "Enable master delay.", FxCardBody::fieldAbove,
        { { "MODE", "delayPingPong", "Delay mode", "Delay mode" } },
        { { "TIME", "delayTimeMs", "Delay time", fxText::millisAuto },
          { "FDBK", "delayFeedback", "Delay feedback", fxText::percent },
          { "TONE", "delayTone", "Delay tone", fxText::hertzAuto },
          { "MIX", "delayMix", "Delay mix", fxText::percent } }
    };
    return s;
}

const FxCardSpec& ReverbCard::spec()
{
    static const FxCardSpec s {
        "REVERB", "reverbEnable", "Reverb enable", "Enable plate reverb.", FxCardBody::knobsUnderTitle,
        {},
        { { "PRE", "reverbPredelayMs", "Pre-delay", fxText::wholeMillis },
          { "BW", "reverbBandwidth", "Reverb bandwidth", fxText::percent },
          { "DECAY", "reverbDecay", "Reverb decay", fxText::percent },
          { "DAMP", "reverbDamping", "Reverb damping", fxText::percent },
          { "MIX", "reverbMix", "Reverb mix", fxText::percent } }
    };
    return s;
}

const FxCardSpec& BitCrushCard::spec()
{
    static const FxCardSpec s {
        "BIT CRUSH", "crushEnable", "Bit crush enable", "Enable bit crusher.", FxCardBody::fieldAbove,
        { { "DITHER", "crushDither", "Crush dither", "Dither shape" } },
        { { "BITS", "crushBits", "Bit depth", fxText::bits },
          { "RATE", "crushRateHz", "Crush rate", fxText::hertzAuto },
          { "JITT", "crushJitter", "Clock jitter", fxText::percent },
          { "MIX", "crushMix", "Crush mix", fxText::percent } }
    };
    return s;
}

const FxCardSpec& LimiterCard::spec()
{
    static const FxCardSpec s {
        "LIMITER", "limiterEnable", "Limiter enable", "Enable final output limiter.", FxCardBody::emptyFieldRow,
        {},
        { { "CEIL", "limiterCeilingDb", "Limiter ceiling", fxText::decibels },
          { "REL", "limiterReleaseMs", "Limiter release", fxText::millisAuto } }
    };
    return s;
}

MultibandDriveCard::MultibandDriveCard (juce::AudioProcessorValueTreeState& s, VeskandAudioProcessor& p) : FxCard (s, p, spec()) {}
ModFxCard::ModFxCard (juce::AudioProcessorValueTreeState& s, VeskandAudioProcessor& p) : FxCard (s, p, spec()) {}
PostEqCard::PostEqCard (juce::AudioProcessorValueTreeState& s, VeskandAudioProcessor& p) : FxCard (s, p, spec()) {}
DelayCard::DelayCard (juce::AudioProcessorValueTreeState& s, VeskandAudioProcessor& p) : FxCard (s, p, spec()) {}
ReverbCard::ReverbCard (juce::AudioProcessorValueTreeState& s, VeskandAudioProcessor& p) : FxCard (s, p, spec()) {}
BitCrushCard::BitCrushCard (juce::AudioProcessorValueTreeState& s, VeskandAudioProcessor& p) : FxCard (s, p, spec()) {}
LimiterCard::LimiterCard (juce::AudioProcessorValueTreeState& s, VeskandAudioProcessor& p) : FxCard (s, p, spec()) {}
} // namespace veskand::ui::widgets
