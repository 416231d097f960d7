/*
 * Draws a centred placeholder: an optional icon, a title and an optional message, one below the
 * other. The setters store a part and ask for a repaint; paint has layout work the positions out
 * afresh, so none are kept that a new size or text could make stale. layout in turn takes the
 * message's share from messageHeight.
 */
#include "varrin/widgets/EmptyState.h"

#include "varrin/theme/Theme.h"
#include "varrin/theme/Typography.h"

namespace varrin::widgets
{
namespace
{
constexpr int iconSize = 32;
constexpr int iconGap = 12;
constexpr int messageGap = 4;
} // namespace

EmptyState::EmptyState()
{
    setOpaque (false);
    // Clicks pass through to what lies beneath, though child components still get theirs.
    setInterceptsMouseClicks (false, true);
}

EmptyState::~EmptyState() = default;

void EmptyState::setTitle (juce::String newTitle)
{
    if (newTitle == title)
        return;
    title = std::move (newTitle);
    // Qualified, because the class's own setTitle hides the base one; a plain call would come back
    // here and return at the equality test.
    juce::Component::setTitle (title);
    repaint();
}

void EmptyState::setMessage (juce::String newMessage)
{
    if (newMessage == message)
        return;
    message = std::move (newMessage);
    setDescription (message);
    repaint();
}

void EmptyState::setIcon (IconPainter painter)
{
    iconPainter = std::move (painter);
    repaint();
}

int EmptyState::messageHeight (int width) const
{
    if (message.isEmpty() || width <= 0)
        return 0;
    juce::AttributedString text;
    text.append (message, fontForStyle (TextStyle::caption));
    text.setWordWrap (juce::AttributedString::byWord);
    juce::TextLayout layout;
    layout.createLayout (text, (float) width);
    // Whole lines, rounded up before the cap: text 2.3 lines tall counts as 3.
    const auto lines = juce::jlimit (1, maxMessageLines, (int) std::ceil (layout.getHeight() / (float) lineHeight));
    return lines * lineHeight;
}

EmptyState::Layout EmptyState::layout() const
{
    const auto b = getLocalBounds();
    const auto bx = b.getX(), by = b.getY(), bw = b.getWidth(), bh = b.getHeight();

    auto a = iconPainter != nullptr ? iconSize + iconGap + lineHeight : lineHeight;
    if (message.isNotEmpty())
        a += messageHeight (columnWidth) + messageGap;

    const auto cw = juce::jmin (bw, columnWidth);
    // In a box narrower or lower than the block both limits meet, so the block starts at the left
    // or top edge.
    const auto cx = juce::jlimit (bx, bx + juce::jmax (bw - columnWidth, 0), bx + bw / 2 - columnWidth / 2);
    auto cy = juce::jlimit (by, by + juce::jmax (bh - a, 0), by + bh / 2 - a / 2);
    // r is the height still left; the parts take their shares from the top down, so the lowest run
    // short first. With an icon and r = 40, the icon takes 32, the gap 8 and the title gets 0.
    auto r = juce::jmin (bh, a);

    Layout result;
    result.column = { cx, cy, cw, r };

    if (iconPainter != nullptr)
    {
        const auto ih = juce::jmin (r, iconSize);
        result.icon = { cx + (cw - iconSize) / 2, cy, iconSize, ih };
        const auto gap = juce::jmin (r - ih, iconGap);
        cy += ih + gap;
        r -= ih + gap;
    }

    const auto th = juce::jmin (r, lineHeight);
    result.title = { cx, cy, cw, th };

    if (message.isNotEmpty())
    {
        r -= th;
        const auto gap = juce::jmin (r, messageGap);
        result.message = { cx, cy + th + gap, cw, juce::jmin (r - gap, messageHeight (cw)) };
    }
    return result;
}

void EmptyState::paint (juce::Graphics& g)
{
    const auto& theme = currentTheme();
    const auto parts = layout();

    if (iconPainter != nullptr)
        iconPainter (g, parts.icon.toFloat(), theme.colour (ColourRole::textMuted).withMultipliedAlpha (0.62f));

    drawStyledText (g, TextStyle::dialogTitle, title, parts.title, theme.colour (ColourRole::textPrimary),
                    juce::Justification::centred);

    if (message.isNotEmpty())
    {
        g.setColour (theme.colour (ColourRole::textMuted));
        g.setFont (fontForStyle (TextStyle::caption));
        g.drawFittedText (message, parts.message, juce::Justification::centredTop, maxMessageLines);
    }
}
} // namespace varrin::widgets
