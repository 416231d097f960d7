// Gallery entries of the field box (normal and compact) and the knob row in its size kinds.

#include "ControlStage.h"
#include "Gallery.h"

#include "varrin/widgets/FieldBox.h"
#include "varrin/widgets/InlineChips.h"
#include "varrin/widgets/Knob.h"
#include "varrin/widgets/KnobRow.h"

namespace
{
using namespace varrin;
using namespace varrin::widgets;
using gallery::Entry;

// Shows a field box around a slider chip, and a row of four knobs in several size kinds. In both
// builders the stage owns the controls, while the box gets a reference and the row gets plain
// pointers, so neither has to delete them. The controls are added with empty bounds, as their
// place depends on the container they are handed to.
std::unique_ptr<juce::Component> fieldBox (const juce::String& stateName)
{
    auto stage = std::make_unique<gallery::Stage>();
    const auto compact = stateName == "compact";
    auto& box = stage->add (std::make_unique<FieldBox> ("Glide"), { 0, 0, 140, compact ? 66 : 96 });
    auto& chip = stage->add (std::make_unique<InlineChipSlider> (""), {});
    chip.attach (stage->tree.state, "glide");
    chip.setValueFormatter ([] (double v) { return juce::String (juce::roundToInt (v)) + " ms"; });
    box.setCompact (compact);
    box.setContent (chip);
    return stage;
}

std::unique_ptr<juce::Component> knobRow (const juce::String& stateName)
{
    auto stage = std::make_unique<gallery::Stage>();
    // Idle and "gap" both fall through to kind 1. The same number goes to the row and to its
    // knobs, which keeps the two in step.
    const auto kind = stateName == "small" ? 0 : stateName == "tall" ? 3 : 1;
    auto& row = stage->add (std::make_unique<KnobRow> (kind), { 0, 0, 480, 140 });
    std::vector<juce::Component*> items;
    const char* names[] = { "Cutoff", "Reso", "Drive", "Env" };
    for (const auto* name : names)
    {
        auto& knob = stage->add (std::make_unique<Knob> (kind), {});
        knob.setLabel (name);
        // All four knobs are bound to the same parameter, so they share one value and differ in
        // their labels.
        knob.attach (stage->tree.state, "glide");
        items.push_back (&knob);
    }
    if (stateName == "gap")
    {
        // The knob labelled "Reso" still exists and stays owned by the stage; it is only missing
        // from the list given to the row.
        items[1] = nullptr; // an empty cell keeps its width
        row.setGap (5);
    }
    row.setItems (items);
    return stage;
}

const gallery::GalleryRegistration fieldBoxEntry { {
    Entry { "field-box", 140, 96, { gallery::state::idle, "compact" }, fieldBox },
    Entry { "knob-row", 480, 140, { gallery::state::idle, "small", "tall", "gap" }, knobRow },
} };
} // namespace
