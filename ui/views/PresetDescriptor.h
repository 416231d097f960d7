#pragma once

// The preset browser's summary of one preset, read from its document: tags, the sound stages it
// uses, its first active modulation routes with their labels, its four macros and who made it.
// The search matches against it and the detail panel draws it. Values read from a document are
// taken as the instrument would take them on loading: a number that is not finite counts as the
// parameter's default and one outside the parameter's range as the nearest end of it.

#include "processor/presets/Catalogue.h"
#include "ui/PresetParameters.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>
#include <vector>

namespace veskand::ui::views
{
// What is kept of a preset's own texts: more than any real preset holds, and a bound on what one
// crafted file can make the browser keep, search through and draw.
namespace presetTextLimits
{
constexpr int maxTags = 256;              // the first pieces of a tag list, as they come
constexpr int maxTagLength = 64;          // characters; a longer tag is cut
constexpr int maxNameLength = 256;
constexpr int maxDescriptionLength = 2000;
constexpr int maxFieldLength = 256;       // author, date, pack, macro names and destinations

// The text, or its first maxLength characters.
juce::String kept (const juce::String& text, int maxLength);
} // namespace presetTextLimits

struct RouteSummary
{
    juce::String sourceLabel;
    juce::String destinationLabel;
    float depth = 0.0f;
};

struct MacroSummary
{
    juce::String name;
    juce::String destinationLabel { "UNASSIGNED" };
    float depth = 0.0f;
    float value = 0.0f;   // 0..1
    bool assigned = false;
};

struct PresetDescriptor
{
    static constexpr size_t maxRoutes = 5;

    PresetDescriptor();

    std::vector<juce::String> tags;        // upper case, trimmed, none empty or repeated
    std::vector<juce::String> signalFlow;  // stage labels in signal order
    std::vector<RouteSummary> routes;      // at most maxRoutes, slot then target order
    std::array<MacroSummary, 4> macros;
    juce::String author, date, pack;

    // Trimmed, cut to the tag length and upper-cased; nothing when empty or already there.
    void addTag (const juce::String& tag);

    bool operator== (const PresetDescriptor& other) const;
};

// Labels of the modulation sources (0..16) and destinations (0..58); an id outside them reads
// "SRC n" or "DEST n".
juce::String modSourceLabel (int id);
juce::String modDestinationLabel (int id);
constexpr int modSourceLabelCount = 17;
constexpr int modDestinationLabelCount = 59;

// The "value" of the first PARAM child with that id, as written; the fallback without one.
float presetParamValue (const juce::XmlElement& preset, const juce::String& id, float fallback);

// The descriptor of an entry from its preset document (none: the preset would not load). The
// parameters give the ranges values are kept to and the defaults that missing values take, so
// the summary tells what loading the preset gives; without them, missing values and values that
// are not finite take the fixed fallbacks and nothing is clamped. Linear in the document's size.
PresetDescriptor describePreset (const presets::PresetEntry& entry, const juce::XmlElement* document,
                                 const PresetParameters* parameters);

// The preset document of an entry when it would load: a user preset's file (read with every
// safety check and the loading test) or the embedded factory preset of that name. A factory name
// is never looked up on disk.
std::unique_ptr<juce::XmlElement> loadPresetDocument (const presets::PresetEntry& entry, const PresetParameters* parameters);

// Reads the entry's document and describes it; a null entry gives the defaults.
PresetDescriptor buildPresetDescriptor (const presets::PresetEntry* entry, const PresetParameters* parameters);
} // namespace veskand::ui::views
