/*
 * Draws a caption and places one hosted control beneath it, in a normal or a compact arrangement.
 * Painting and layout both work from the current bounds and the compact flag, so the caption
 * offsets in getCaptionBounds and resized have to agree.
 */
#include "varrin/widgets/FieldBox.h"

#include "varrin/theme/Theme.h"
#include "varrin/theme/Typography.h"

namespace varrin::widgets
{
namespace
{
constexpr int captionHeight = 22;
constexpr int controlHeight = 44;
constexpr int normalTopSpace = 30; // keeps captions of neighbouring boxes on one line under a card title
constexpr int normalInset = 12;
} // namespace

FieldBox::FieldBox (juce::String text) : label (std::move (text))
{
    // Reads the member, because the parameter has already been moved from.
    juce::Component::setTitle (label);
}

FieldBox::~FieldBox() = default;

void FieldBox::setContent (juce::Component& control)
{
    if (&control == content)
        return;
    if (content != nullptr)
        removeChildComponent (content);
    content = &control;
    addAndMakeVisible (control);
    // Swapping the child doesn't change the box's size, so the new control is placed by hand.
    resized();
}

void FieldBox::setCompact (bool shouldBeCompact)
{
    if (shouldBeCompact == compact)
        return;
    compact = shouldBeCompact;
    resized();
    repaint();
}

juce::Rectangle<int> FieldBox::getCaptionBounds() const
{
    const auto b = getLocalBounds();
    if (compact)
        return { b.getX(), b.getY(), b.getWidth(), juce::jmin (b.getHeight(), captionHeight) };
    const auto t = juce::jmin (b.getHeight(), normalTopSpace);
    // Whatever height is left after the top space goes to the caption: a 40 px high box gives it
    // 10 px, from y 30.
    return { b.getX(), b.getY() + t, b.getWidth(), juce::jmin (b.getHeight() - t, captionHeight) };
}

void FieldBox::paint (juce::Graphics& g)
{
    drawStyledText (g, TextStyle::button, label, getCaptionBounds(), currentTheme().colour (ColourRole::textMuted),
                    juce::Justification::centredLeft);
}

void FieldBox::resized()
{
    if (content == nullptr)
        return;
    const auto b = getLocalBounds();
    const auto x = b.getX(), y = b.getY(), w = b.getWidth(), h = b.getHeight();
    if (compact)
    {
        const auto c = juce::jmin (h, captionHeight);
        content->setBounds (x, y + c, w, juce::jmin (h - c, controlHeight));
        return;
    }
    // With full height the control starts at 52 (30 + 22) and ends at 96; a 70 px high box leaves
    // it 18 px.
    const auto c = juce::jmin (h, normalTopSpace + captionHeight);
    content->setBounds (x + normalInset, y + c, juce::jmax (0, w - 2 * normalInset),
                        juce::jmax (0, juce::jmin (h - c, controlHeight)));
}
} // namespace varrin::widgets
