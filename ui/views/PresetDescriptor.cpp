/*
 * Turns a preset's XML document into the summary the browser searches and draws. Control enters at
 * buildPresetDescriptor, which fetches the document from a user file or an embedded resource and
 * hands it to describePreset. That takes the tags from the catalogue entry, then fills in
 * metadata, stages, routes and macros from the document. Stages and routes read numbers through
 * ParamValues, an index built once per document that borrows its texts, so the document must stay
 * alive until they are done. The finished descriptor holds its own strings and no link to the
 * document.
 */
#include "ui/views/PresetDescriptor.h"

#include "ui/PresetFileReader.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace veskand::ui::views
{
namespace
{
// The position is the source id stored in a preset, so new entries go at the end and
// modSourceLabelCount grows with them. With fewer entries than the count, the rest would be null
// pointers.
constexpr std::array<const char*, modSourceLabelCount> sourceLabels {
    "OFF", "VEL", "KEY", "MWHL", "AT", "LFO1", "DCW1 ENV", "DCW2 ENV", "FILTER ENV",
    "AMP ENV", "NOTE RND", "SMOOTH RND", "BEAT", "M1", "M2", "M3", "M4",
};

// Indexed by destination id in the same way: 1 reads CUTOFF, 19 OUTPUT and 51 MACRO 1.
constexpr std::array<const char*, modDestinationLabelCount> destinationLabels {
    "OFF", "CUTOFF", "DRIVE", "AMP", "OSC1 DCW", "OSC2 DCW", "SUB LEVEL", "PITCH", "OSC1 LEVEL", "OSC2 LEVEL",
    "OSC2 DETUNE", "OSC2 HZ", "OSC2 PHASE", "SUB DCW", "RESONANCE", "FILTER ENV", "DRIFT", "LFO1 RATE", "LFO1 DEPTH",
    "OUTPUT", "NOISE LEVEL", "OSC1 PW", "OSC2 PW", "PD MORPH", "REESE BEAT", "REESE SPREAD", "PHASE MIX",
    "PHASE NOTCH", "FEEDBACK", "MBD LOW", "MBD MID", "MBD HIGH", "MODFX RATE", "MODFX DEPTH", "EQ NOTCH",
    "OSC1 ATK", "OSC1 DEC", "OSC1 SUS", "OSC1 REL", "OSC2 ATK", "OSC2 DEC", "OSC2 SUS", "OSC2 REL",
    "AMP ATK", "AMP DEC", "AMP SUS", "AMP REL", "FILTER ATK", "FILTER DEC", "FILTER SUS", "FILTER REL",
    "MACRO 1", "MACRO 2", "MACRO 3", "MACRO 4", "OSC1 SEMI", "OSC1 FINE", "OSC2 SEMI", "OSC2 FINE",
};

constexpr std::array<const char*, 4> defaultMacroNames { "GROW", "MOTION", "WEIGHT", "AIR" };
const juce::String unassigned { "UNASSIGNED" };
const juce::String unavailable { "UNAVAILABLE" };

constexpr int modSlots = 8, modTargets = 8;
// Depths are compared by magnitude, so -0.5 is a route while 0.0005 counts as none.
constexpr float minRouteDepth = 0.001f;
// The -90 fallbacks in the stage table lie below this, so a level that is absent and has no known
// parameter leaves its stage unlisted.
constexpr float stageAudibleDb = -80.0f;

// A stage is listed when its test holds; the second parameter, where there is one, is asked
// only when the first says no.
struct StageTest
{
    const char* label;
    const char* id;
    float fallback;
    bool above;       // the value must lie above the threshold (else below)
    float threshold;
    const char* orId = nullptr;
    float orFallback = 0.0f;
    bool orAbove = true;
    float orThreshold = 0.0f;
};

// Table order is the order of the labels in signalFlow. FILTER shows how the second test works:
// with filterEnabled at 0 and a cutoff of 12000 the stage is still listed, because 12000 is below
// 18000; at 20000 it is not.
constexpr StageTest stageTests[] {
    { "OSC 1", "osc1Level", 0.0f, true, stageAudibleDb },
    { "OSC 2", "osc2Level", -90.0f, true, stageAudibleDb },
    { "SUB", "subLevel", -90.0f, true, stageAudibleDb },
    { "NOISE", "noiseLevel", -90.0f, true, stageAudibleDb },
    { "FILTER", "filterEnabled", 1.0f, true, 0.5f, "filterCutoff", 20000.0f, false, 18000.0f },
    { "DRIVE", "drive", 0.0f, true, 0.05f, "mbdEnable", 0.0f, true, 0.5f },
};

constexpr const char* fxSwitches[] { "delayEnable", "reverbEnable", "crushEnable", "modFxEnable", "postEqEnable" };

// Hashes the text, so equal ids meet in one bucket; the containers still compare the strings
// themselves, and a collision cannot merge two ids.
struct StringHash
{
    size_t operator() (const juce::String& s) const noexcept { return (size_t) s.hashCode64(); }
};

// The preset's values by id, indexed once per document. Of several entries naming one id the last
// counts, whatever its element, as it does when the preset is loaded. A value's text is read as a
// number only when asked for: a description reads a few dozen of several hundred.
class ParamValues
{
public:
    ParamValues (const juce::XmlElement& preset, const PresetParameters* p) : parameters (p)
    {
        values.reserve (512);
        // Only direct children are indexed. An entry without a value is stored as null and
        // replaces an earlier one that had a value, so that id then reads as missing.
        for (auto* child : preset.getChildIterator())
            if (child->hasAttribute ("id"))
                values.insert_or_assign (child->getStringAttribute ("id"),
                                         child->hasAttribute ("value") ? &child->getStringAttribute ("value") : nullptr);
    }

    // As the instrument would take it on loading: a missing value or one that is not finite gives
    // the parameter's default (slot 1's velocity route is one), out of range the nearest end.
    float get (const juce::String& id, float fallback) const
    {
        const auto* parameter = parameters != nullptr ? parameters->find (id) : nullptr;
        const auto it = values.find (id);
        if (it == values.end() || it->second == nullptr)
            return parameter != nullptr ? parameter->defaultValue : fallback;
        // Text that is no number reads as 0, which is finite: it is clamped like any other value
        // and does not give the default.
        auto v = it->second->getFloatValue();
        if (parameter == nullptr)
            return std::isfinite (v) ? v : fallback;
        // Has to come before the clamp, since jlimit lets a NaN through. With a range of 0 to 1,
        // "3" gives 1 and "nan" the default.
        if (! std::isfinite (v))
            return parameter->defaultValue;
        return juce::jlimit (parameter->start, parameter->end, v);
    }

private:
    // the value texts live in the document, which outlives this index
    std::unordered_map<juce::String, const juce::String*, StringHash> values;
    // Not owned, and may be null; then there are no ranges or defaults and the caller's fallback
    // stands in.
    const PresetParameters* parameters;
};

// A choice index written as a number: halves go to the even neighbour; huge values stay countable.
int roundedId (float value) { return (int) std::nearbyint (juce::jlimit (-1.0e6, 1.0e6, (double) value)); }

float finiteOr (double value, float fallback) { return std::isfinite (value) ? (float) value : fallback; }

juce::String trimmedChildText (const juce::XmlElement& root, const char* name)
{
    if (const auto* child = root.getChildByName (name))
        return child->getAllSubText().trim();
    return {};
}

using presetTextLimits::kept;
constexpr auto maxField = presetTextLimits::maxFieldLength;

// "filterCutoff" reads FILTER CUTOFF: a space before each capital after the first letter. A
// parameter id is a few words: a label of one is cut at the field length.
juce::String labelOfParameterId (const juce::String& id)
{
    // The limit counts characters of the id, not the added spaces, so the label can be longer than
    // maxField. Eight bytes per character leave room for a four-byte UTF-8 character and a space.
    juce::String label;
    label.preallocateBytes ((size_t) maxField * 8);
    auto first = true;
    auto length = 0;
    for (auto p = id.getCharPointer(); ! p.isEmpty() && length < maxField; ++length)
    {
        const auto c = p.getAndAdvance();
        if (! first && c >= 'A' && c <= 'Z')
            label << ' ';
        label << c;
        first = false;
    }
    return label.toUpperCase();
}

void readMetadata (const juce::XmlElement& root, PresetDescriptor& d)
{
    // An author or pack attribute wins over the child element even when it is empty. The date
    // differs: it moves on to the child elements whenever the attributes gave an empty text.
    d.author = root.hasAttribute ("author") ? root.getStringAttribute ("author") : trimmedChildText (root, "author");
    d.date = root.hasAttribute ("modified") ? root.getStringAttribute ("modified") : root.getStringAttribute ("created");
    if (d.date.isEmpty())
        d.date = trimmedChildText (root, "modified");
    if (d.date.isEmpty())
        d.date = trimmedChildText (root, "created");
    d.pack = root.hasAttribute ("pack") ? root.getStringAttribute ("pack") : trimmedChildText (root, "pack");
    d.author = kept (d.author, maxField);
    d.date = kept (d.date, maxField);
    d.pack = kept (d.pack, maxField);
}

void readStages (const ParamValues& values, PresetDescriptor& d)
{
    const auto holds = [] (float v, bool above, float threshold) { return above ? v > threshold : v < threshold; };
    for (const auto& test : stageTests)
    {
        auto on = holds (values.get (test.id, test.fallback), test.above, test.threshold);
        if (! on && test.orId != nullptr)
            on = holds (values.get (test.orId, test.orFallback), test.orAbove, test.orThreshold);
        if (on)
            d.signalFlow.push_back (test.label);
    }
    // However many effects are on, they make one FX entry, last in the flow.
    for (const auto* id : fxSwitches)
    {
        if (values.get (id, 0.0f) > 0.5f)
        {
            d.signalFlow.push_back ("FX");
            break;
        }
    }
}

void readRoutes (const ParamValues& values, PresetDescriptor& d)
{
    for (int i = 1; i <= modSlots; ++i)
    {
        const auto slot = "mod" + juce::String (i);
        const auto source = roundedId (values.get (slot + "Source", 0.0f));
        // Id 0 is OFF, so the slot's eight targets are not looked up at all.
        if (source <= 0)
            continue;
        for (int j = 1; j <= modTargets; ++j)
        {
            const auto target = slot + "Target" + juce::String (j);
            const auto destination = roundedId (values.get (target + "Dest", 0.0f));
            const auto depth = values.get (target + "Depth", 0.0f);
            if (destination <= 0 || std::abs (depth) < minRouteDepth)
                continue;
            d.routes.push_back ({ modSourceLabel (source), modDestinationLabel (destination), depth });
            // Leaves both loops: of up to 64 slot and target pairs, the first five active ones are
            // kept.
            if (d.routes.size() >= PresetDescriptor::maxRoutes)
                return;
        }
    }
}

void readMacros (const juce::XmlElement& root, PresetDescriptor& d)
{
    const auto* macros = root.getChildByName ("MACROS");
    if (macros == nullptr)
        return;
    int seen = 0;
    for (auto* macro : macros->getChildWithTagNameIterator ("MACRO"))
    {
        // A macro without an index takes its position among the MACRO elements. Those with an
        // index, even one out of range, count too: after a first macro with index 2, an unnumbered
        // second one gets 1.
        const auto k = macro->getIntAttribute ("index", seen);
        ++seen;
        if (k < 0 || k > 3)
            continue;
        auto& m = d.macros[(size_t) k];
        // Normally the default name set by the constructor, or the name from an earlier element
        // with the same index. The numbered name appears only when such an element left the name
        // blank.
        const auto current = m.name.isNotEmpty() ? m.name : "MACRO " + juce::String (k + 1);
        m.name = kept (macro->getStringAttribute ("name", current), maxField).toUpperCase();
        const auto destination = macro->getStringAttribute ("dest").trim();
        m.destinationLabel = destination.isEmpty() ? unassigned : labelOfParameterId (destination);
        // The finite test comes first because jlimit would pass a NaN on to the descriptor.
        m.depth = juce::jlimit (-1.0f, 1.0f, finiteOr (macro->getDoubleAttribute ("depth"), 0.0f));
        m.value = juce::jlimit (0.0f, 1.0f, finiteOr (macro->getDoubleAttribute ("value"), 0.0f));
        m.assigned = m.destinationLabel != unassigned;
    }
}
} // namespace

juce::String presetTextLimits::kept (const juce::String& text, int maxLength)
{
    // counts no further than the limit: a huge text costs no more than a short one
    auto p = text.getCharPointer();
    for (int i = 0; i < maxLength; ++i)
        if (p.getAndAdvance() == 0)
            return text;
    // Reached when at least maxLength characters were read. With a limit of 3, "abc" is returned
    // whole and "abcd" becomes "abc". Stepping by characters keeps a multi-byte one from being
    // split.
    return p.isEmpty() ? text : juce::String (text.getCharPointer(), p);
}

PresetDescriptor::PresetDescriptor()
{
    // Set here so that a preset with no MACROS element, or no document at all, still shows four
    // named macros.
    for (size_t k = 0; k < macros.size(); ++k)
        macros[k].name = defaultMacroNames[k];
}

void PresetDescriptor::addTag (const juce::String& tag)
{
    // Cut and upper-cased before the lookup, so tags that differ only in case, or only beyond the
    // limit, count as one.
    const auto t = kept (tag.trim(), presetTextLimits::maxTagLength).toUpperCase();
    if (t.isNotEmpty() && std::find (tags.begin(), tags.end(), t) == tags.end())
        tags.push_back (t);
}

bool PresetDescriptor::operator== (const PresetDescriptor& other) const
{
    // The four-iterator form also compares the lengths, so a list that is merely the start of the
    // other is not equal. Depths must match exactly.
    const auto sameRoutes = std::equal (routes.begin(), routes.end(), other.routes.begin(), other.routes.end(),
                                        [] (const RouteSummary& a, const RouteSummary& b)
                                        {
                                            return a.sourceLabel == b.sourceLabel && a.destinationLabel == b.destinationLabel
                                                && a.depth == b.depth;
                                        });
    const auto sameMacros = std::equal (macros.begin(), macros.end(), other.macros.begin(),
                                        [] (const MacroSummary& a, const MacroSummary& b)
                                        {
                                            return a.name == b.name && a.destinationLabel == b.destinationLabel && a.depth == b.depth
                                                && a.value == b.value && a.assigned == b.assigned;
                                        });
    return tags == other.tags && signalFlow == other.signalFlow && sameRoutes && sameMacros && author == other.author
        && date == other.date && pack == other.pack;
}

juce::String modSourceLabel (int id)
{
    return id >= 0 && id < modSourceLabelCount ? juce::String (sourceLabels[(size_t) id]) : "SRC " + juce::String (id);
}

juce::String modDestinationLabel (int id)
{
    return id >= 0 && id < modDestinationLabelCount ? juce::String (destinationLabels[(size_t) id]) : "DEST " + juce::String (id);
}

// Gives the number as written, with no clamping, finite test or parameter default, unlike
// ParamValues::get. It walks all children on each call, so an index is cheaper for many ids.
float presetParamValue (const juce::XmlElement& preset, const juce::String& id, float fallback)
{
    // the last entry of the id counts, as on loading
    const juce::XmlElement* found = nullptr;
    for (auto* child : preset.getChildIterator())
        if (child->getStringAttribute ("id") == id)
            found = child;
    return found != nullptr && found->hasAttribute ("value") ? found->getStringAttribute ("value").getFloatValue() : fallback;
}

PresetDescriptor describePreset (const presets::PresetEntry& entry, const juce::XmlElement* document,
                                 const PresetParameters* parameters)
{
    PresetDescriptor d;
    // as addTag does, with the tags seen so far kept for a lookup that does not grow with their count
    std::unordered_set<juce::String, StringHash> seen;
    const auto add = [&] (const juce::String& tag)
    {
        auto t = kept (tag.trim(), presetTextLimits::maxTagLength).toUpperCase();
        if (t.isNotEmpty() && seen.insert (t).second)
            d.tags.push_back (std::move (t));
    };
    for (const auto& tag : entry.tags)
        add (tag);
    if (document == nullptr)
    {
        // The preset keeps its catalogue tags and can be found by this one; stages and routes stay
        // empty and the macros keep their defaults.
        add (unavailable);
        return d;
    }
    readMetadata (*document, d);
    const ParamValues values (*document, parameters);
    readStages (values, d);
    readRoutes (values, d);
    readMacros (*document, d);
    return d;
}

std::unique_ptr<juce::XmlElement> loadPresetDocument (const presets::PresetEntry& entry, const PresetParameters* parameters)
{
    // The form of the path alone decides: an absolute one is a user's file, anything else the name
    // of an embedded resource.
    if (juce::File::isAbsolutePath (entry.xml))
        return readLoadablePresetFile (juce::File (entry.xml), parameters).root;
    return presets::loadResourceXml (entry.xml);
}

PresetDescriptor buildPresetDescriptor (const presets::PresetEntry* entry, const PresetParameters* parameters)
{
    // No entry is not the same as an entry that fails to load: this result carries no UNAVAILABLE
    // tag.
    if (entry == nullptr)
        return {};
    const auto document = loadPresetDocument (*entry, parameters);
    return describePreset (*entry, document.get(), parameters);
}
} // namespace veskand::ui::views
