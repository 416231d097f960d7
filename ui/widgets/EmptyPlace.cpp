#include "ui/widgets/EmptyPlace.h"

#include "ui/ThemePalette.h"
#include "ui/Typography.h"

namespace veskand::ui::widgets
{
namespace
{
constexpr float outlineInset = 0.5f;
constexpr float cornerRadius = 6.0f;
constexpr float dashLengths[] = { 6.0f, 5.0f };
constexpr int captionHeight = 22;
} // namespace

void paintEmptyPlace (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& caption)
{
    juce::Path outline;
    outline.addRoundedRectangle (area.toFloat().reduced (outlineInset), cornerRadius);
    juce::Path dashed;
    juce::PathStrokeType (1.0f).createDashedStroke (dashed, outline, dashLengths, 2);
    g.setColour (ThemePalette::borderHair.withMultipliedAlpha (0.6f));
    g.fillPath (dashed);

    if (caption.isNotEmpty())
        drawRoleText (g, FontRole::smallCaps, caption, area.withSizeKeepingCentre (area.getWidth() - 8, captionHeight),
                      ThemePalette::textTertiary, juce::Justification::centred);
}
} // namespace veskand::ui::widgets
