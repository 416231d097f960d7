#include "ui/matrix/ModSources.h"

#include "ui/ThemePalette.h"

namespace veskand::ui::matrix
{
const juce::StringArray ModSourceIds { "off",        "velocity",     "key",       "modwheel", "aftertouch", "lfo1",
                                       "dcw1Env",    "dcw2Env",      "filterEnv", "ampEnv",   "noteRandom", "smoothRandom",
                                       "beatPhase",  "macro1",       "macro2",    "macro3",   "macro4" };

const juce::StringArray ModSourceShortLabels { "OFF",  "VEL",  "KEY",  "MWHL", "AT",   "LFO 1", "DCW 1", "DCW 2", "FENV",
                                               "AENV", "NRND", "SRND", "BEAT", "M1",   "M2",    "M3",    "M4" };

namespace
{
using P = ThemePalette;

// One row per source id: its colour by id and its colour by key. The five sources without a
// colour of their own show in the ring colour on knobs and borrow one of the seven on chips.
struct SourceColours
{
    juce::Colour* byId;
    juce::Colour* byKey;
};

const SourceColours colourTable[] = {
    { &P::accentModRing, &P::accentPrimary },      // off
    { &P::sourceVelocity, &P::sourceVelocity },    // velocity
    { &P::sourceKey, &P::sourceKey },              // key
    { &P::sourceModwheel, &P::sourceModwheel },    // modwheel
    { &P::sourceAftertouch, &P::sourceAftertouch },// aftertouch
    { &P::sourceLfo1, &P::sourceLfo1 },            // lfo1
    { &P::sourceDcw1, &P::sourceDcw1 },            // dcw1Env
    { &P::sourceDcw2, &P::sourceDcw2 },            // dcw2Env
    { &P::accentModRing, &P::sourceKey },          // filterEnv
    { &P::accentModRing, &P::sourceVelocity },     // ampEnv
    { &P::accentModRing, &P::sourceAftertouch },   // noteRandom
    { &P::accentModRing, &P::sourceModwheel },     // smoothRandom
    { &P::accentModRing, &P::sourceLfo1 },         // beatPhase
    { &P::accentEmber, &P::accentPrimary },        // macro1
    { &P::accentModRing, &P::accentPrimary },      // macro2
    { &P::accentDisplay, &P::accentPrimary },      // macro3
    { &P::accentLive, &P::accentPrimary },         // macro4
};

constexpr int lastKeyedSource = 12; // beatPhase; the macro keys name no routable source
} // namespace

int sourceIdForKey (const juce::String& key)
{
    const auto id = ModSourceIds.indexOf (key, false);
    return id >= 1 && id <= lastKeyedSource ? id : 0;
}

juce::Colour sourceColour (int sourceId)
{
    if (sourceId < 0 || sourceId >= (int) std::size (colourTable))
        return P::accentModRing;
    return *colourTable[sourceId].byId;
}

juce::Colour sourceColourForKey (const juce::String& key)
{
    const auto id = sourceIdForKey (key);
    return id > 0 ? *colourTable[id].byKey : P::accentPrimary;
}

juce::StringArray menuSourceNames()
{
    return { "Velocity", "Key", "Mod wheel", "Aftertouch", "LFO 1", "DCW env osc 1", "DCW env osc 2" };
}

juce::String sourceDisplayName (int sourceId)
{
    const auto names = menuSourceNames();
    if (sourceId >= 1 && sourceId <= names.size())
        return names[sourceId - 1];
    return ModSourceShortLabels[juce::jlimit (0, ModSourceShortLabels.size() - 1, sourceId)];
}
} // namespace veskand::ui::matrix
