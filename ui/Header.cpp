#include "ui/Header.h"

#include "processor/VeskandAudioProcessor.h"
#include "ui/IconLibrary.h"
#include "ui/ThemePalette.h"
#include "ui/Typography.h"
#include "ui/ValueFormatters.h"
#include "varrin/theme/Surfaces.h"
#include "varrin/widgets/InlineValueEditor.h"

namespace veskand::ui
{
namespace
{
const juce::String productWord { "VESKAND" };
constexpr double defaultTempo = 120.0;
constexpr double wholeTempoFrom = 100.0;

juce::AudioParameterChoice* choiceParameter (juce::AudioProcessorValueTreeState& tree, const juce::String& id)
{
    return dynamic_cast<juce::AudioParameterChoice*> (tree.getParameter (id));
}

// The choice whose name is the number nearest to the one typed ("+1" or "1" is the choice "+1"),
// for a chip that shows numbered choices by name: the chip's own value is the choice's place.
std::optional<double> nearestNumberedChoice (const juce::AudioParameterChoice* choice, const juce::String& typed)
{
    const auto number = varrin::widgets::parseValueText (typed, -1.0e9, 1.0e9);
    if (choice == nullptr || ! number.has_value())
        return std::nullopt;
    std::optional<double> nearest;
    auto distance = 0.0;
    for (int i = 0; i < choice->choices.size(); ++i)
        if (const auto named = varrin::widgets::parseValueText (choice->choices[i], -1.0e9, 1.0e9))
            if (! nearest.has_value() || std::abs (*named - *number) < distance)
                nearest = (double) i, distance = std::abs (*named - *number);
    return nearest;
}
} // namespace

Header::MenuButton::MenuButton()
    : primitives::canonical::IconButton ("menu", IconLibrary::painter (Icon::menu, menuIconSize), SurfaceVariant::iconButton)
{
    setTitle ("Workflow & settings");
    setTooltip ("Workflow menu");
}

Header::Header (VeskandAudioProcessor& p) : processor (p), parameters (p.apvts)
{
    addAndMakeVisible (navigator);
    navigator.onPrevious = [this]
    {
        if (onPrevPreset)
            onPrevPreset();
    };
    navigator.onNext = [this]
    {
        if (onNextPreset)
            onNextPreset();
    };
    navigator.onBrowse = [this]
    {
        if (onBrowse)
            onBrowse();
    };

    struct SliderChip
    {
        varrin::widgets::InlineChipSlider& chip;
        const char* parameterId;
        const char* tooltip;
        std::function<juce::String (double)> formatter;
    };
    const SliderChip sliderChips[] = {
        { octaveChip, "octave", "Octave offset", [this] (double) { return octaveText(); } },
        { glideChip, "glideTime", "Portamento time", [] (double seconds) { return formatMillisOrSeconds (seconds); } },
        { tempoChip, "lfoSyncBpm", nullptr, [] (double bpm) { return tempoText (bpm); } },
        { masterChip, "outputGain", "Master output", [] (double db) { return masterText (db); } },
    };
    for (const auto& c : sliderChips)
    {
        addAndMakeVisible (c.chip);
        c.chip.setTextStyle (chipTextStyle);
        c.chip.attach (parameters, c.parameterId);
        if (c.tooltip != nullptr)
            c.chip.setTooltip (c.tooltip);
        c.chip.setValueFormatter (c.formatter);
    }
    octaveChip.setValueParser ([this] (const juce::String& typed)
                               { return nearestNumberedChoice (choiceParameter (parameters, "octave"), typed); });
    addAndMakeVisible (legatoChip);
    legatoChip.setTextStyle (chipTextStyle);
    legatoChip.attach (parameters, "legato");
    legatoChip.setTooltip ("Legato mode");
    // The chip's switch shows on and off; beside the label and the switch, 96 units leave no room
    // for the word too, which would be cut down to "..".
    legatoChip.setStateFormatter ([] (bool) { return juce::String(); });

    addAndMakeVisible (meter);
    addAndMakeVisible (menuButton);
    menuButton.onClick = [this]
    {
        if (onMenu)
            onMenu();
    };

    // The octave chip repaints through its own attachment; the tempo chip follows the editor's
    // 20 Hz refresh, which must also catch host tempo changes that come with no parameter change.
    octaveChip.repaint();
    refreshBpm();
}

Header::~Header() = default;

juce::String Header::octaveText() const
{
    auto* octave = choiceParameter (parameters, "octave");
    if (octave == nullptr || octave->choices.isEmpty())
        return "0";
    const auto index = juce::jlimit (0, octave->choices.size() - 1, octave->getIndex());
    auto text = octave->choices[index].trim();
    if (text.startsWith ("oct"))
        text = text.fromFirstOccurrenceOf (" ", false, false);
    return text.isEmpty() ? juce::String ("0") : text;
}

juce::String Header::masterText (double db)
{
    if (db <= masterSilentDb)
        return unicodeMinusSign() + juce::String::fromUTF8 ("\xe2\x88\x9e dB");
    return formatSignedValue (db, 1, false, false) + " dB";
}

juce::String Header::tempoText (double bpm)
{
    return juce::String (bpm, bpm < wholeTempoFrom ? 1 : 0);
}

void Header::refresh() { refreshBpm(); }

// While the LFO follows the beat, the chip shows the tempo it follows: the host's, as the audio
// callback last read it from the play head (hosts give the play head only to the audio thread),
// else the tempo parameter. The chip cannot set that tempo, so it is switched off meanwhile.
void Header::refreshBpm()
{
    auto* sync = choiceParameter (parameters, "lfo1Sync");
    const auto synced = sync != nullptr && sync->getIndex() != 0;

    auto tempo = 0.0;
    if (synced)
    {
        tempo = (double) processor.hostTempoBpm.load (std::memory_order_relaxed);
        if (! (tempo > 0.0))
        {
            auto* raw = parameters.getRawParameterValue ("lfoSyncBpm");
            tempo = raw != nullptr ? (double) raw->load (std::memory_order_relaxed) : defaultTempo;
        }
    }
    // the timer asks 20 times a second; the chip changes only when the tempo it shows does
    if (shownTempo.has_value() && synced == tempoSynced && tempo == *shownTempo)
        return;
    tempoSynced = synced;
    shownTempo = tempo;

    tempoChip.setLabel (synced ? "SYNC" : "BPM");
    tempoChip.setEnabled (! synced);
    if (synced)
    {
        tempoChip.setValueFormatter ([tempo] (double) { return tempoText (tempo); });
        tempoChip.setTooltip ("Host tempo");
    }
    else
    {
        tempoChip.setValueFormatter ([] (double bpm) { return tempoText (bpm); });
        tempoChip.setTooltip ("Modulation tempo");
    }
    tempoChip.repaint();
}

void Header::setMeterLevel (float levelDb)
{
    meterLevel = levelDb;
    meter.setLevel (levelDb);
}

void Header::setPresetPosition (int position, int count) { navigator.setPosition (position, count); }

void Header::setPresetName (const juce::String& name) { navigator.setPresetName (name); }

void Header::paint (juce::Graphics& g)
{
    varrin::paintRail (g, getLocalBounds(), varrin::SurfaceRole::railHeader);
    // the meter and the chips repaint many times a second over the rail; the brand is drawn
    // only when it is inside what is repainted
    const auto top = (getHeight() - rowHeight) / 2;
    if (g.clipRegionIntersects ({ logoX, top, wordX + wordWidth - logoX, rowHeight }))
        paintBrand (g, top);
}

void Header::paintBrand (juce::Graphics& g, int top)
{
    {
        const juce::Graphics::ScopedSaveState clip (g);
        juce::Path mark;
        mark.addRoundedRectangle (juce::Rectangle<float> ((float) logoX, (float) top, (float) logoSize, (float) logoSize), (float) logoCorner);
        g.reduceClipRegion (mark);
        IconLibrary::draw (g, Icon::logo,
                           juce::Rectangle<int> (logoX + logoInset, top + logoInset, logoSize - 2 * logoInset, logoSize - 2 * logoInset).toFloat(),
                           ThemePalette::accentBrand);
    }
    // the product word is narrowed rather than cut: a brand mark that ends in an ellipsis reads
    // as broken
    g.setColour (ThemePalette::accentBrand);
    g.setFont (fontForRole (FontRole::display));
    g.drawFittedText (applyRoleCase (FontRole::display, productWord), { wordX, top, wordWidth, rowHeight },
                      juce::Justification::centredLeft, 1, wordMinimumScale);
}

void Header::resized()
{
    const auto top = (getHeight() - rowHeight) / 2;
    const auto place = [top] (juce::Component& c, int x, int width) { c.setBounds (x, top, width, rowHeight); };
    place (menuButton, menuX, menuWidth);
    place (navigator, navigatorX, navigatorWidth);
    place (octaveChip, octaveX, chipWidth);
    place (glideChip, glideX, chipWidth);
    place (legatoChip, legatoX, chipWidth);
    place (tempoChip, tempoX, chipWidth);
    place (masterChip, masterX, masterWidth);
    place (meter, meterX, meterWidth);
}
} // namespace veskand::ui
