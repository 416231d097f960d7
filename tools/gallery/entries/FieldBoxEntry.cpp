// Gallery entries of the field box (normal and compact) and the knob row in its size kinds.

#include "ControlStage.h"
#include "Gallery.h"

#include "varrin/theme/Typography.h"
#include "varrin/widgets/FieldBox.h"
#include "varrin/widgets/InlineChips.h"
#include "varrin/widgets/KnobRow.h"

namespace
{
using namespace varrin;
using namespace varrin::widgets;
using gallery::Entry;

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

// Stands where a knob goes: the cell a knob of this size fills, with a dial face.
class KnobPlaceholder : public juce::Component
{
public:
    explicit KnobPlaceholder (juce::String name) : caption (std::move (name)) {}
    void paint (juce::Graphics& g) override
    {
        const auto b = getLocalBounds();
        paintRoleSurface (g, b.toFloat(), ColourRole::surfacePanel, 4.0f, ColourRole::borderSubtle, 1.0f);
        const auto d = (float) juce::jmin (b.getWidth() - 8, b.getHeight() - 36);
        const juce::Rectangle<float> face ((float) b.getCentreX() - d / 2.0f, 6.0f, d, d);
        g.setColour (currentTheme().colour (ColourRole::surfaceOverlay));
        g.fillEllipse (face);
        g.setColour (currentTheme().colour (ColourRole::accentDisplay));
        g.drawEllipse (face.reduced (2.0f), 2.0f);
        drawStyledText (g, TextStyle::smallCaps, caption, b.withTop (b.getBottom() - 26).withHeight (14),
                        currentTheme().colour (ColourRole::textMuted), juce::Justification::centred);
    }

private:
    juce::String caption;
};

std::unique_ptr<juce::Component> knobRow (const juce::String& stateName)
{
    auto stage = std::make_unique<gallery::Stage>();
    const auto kind = stateName == "small" ? 0 : stateName == "tall" ? 3 : 1;
    auto& row = stage->add (std::make_unique<KnobRow> (kind), { 0, 0, 480, 140 });
    std::vector<juce::Component*> items;
    const char* names[] = { "Cutoff", "Reso", "Drive", "Env" };
    for (const auto* name : names)
        items.push_back (&stage->add (std::make_unique<KnobPlaceholder> (name), {}));
    if (stateName == "gap")
    {
        items[1] = nullptr; // an empty cell keeps its width
        row.setGap (5);
    }
    row.setItems (items);
    return stage;
}

const gallery::GalleryRegistration registration { {
    Entry { "field-box", 140, 96, { gallery::state::idle, "compact" }, fieldBox },
    Entry { "knob-row", 480, 140, { gallery::state::idle, "small", "tall", "gap" }, knobRow },
} };
} // namespace
