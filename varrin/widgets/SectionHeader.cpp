/*
 * Draws a title strip whose trailing text can act as a button without being a child component.
 * paint is also the layout step: it measures the trailing text and stores actionBounds, which the
 * mouse handlers test through hasAction. The pointer therefore finds no action before the first
 * paint, and a new text keeps the old hit area until the next one. The keyboard path depends on
 * onAction alone. SectionTitle reuses the drawing with input switched off.
 */
#include "varrin/widgets/SectionHeader.h"

#include "varrin/theme/Theme.h"
#include "varrin/theme/Typography.h"
#include "varrin/widgets/KeyFocus.h"

namespace varrin::widgets
{
namespace
{
constexpr int rowHeight = 44;
constexpr int actionTextStyle = static_cast<int> (TextStyle::button);

int measuredWidth (const juce::String& text, const juce::Font& font)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    // The count of -1 takes in all glyphs and true includes white space; rounding up keeps a
    // fraction of a pixel from being cut off.
    return (int) std::ceil (glyphs.getBoundingBox (0, -1, true).getWidth());
}
} // namespace

SectionHeader::SectionHeader()
{
    setSize (420, rowHeight);
    setWantsKeyboardFocus (true);
    keepKeysOnClick (*this);
}

SectionHeader::~SectionHeader() = default;

void SectionHeader::setTitle (juce::String newTitle)
{
    title = std::move (newTitle);
    juce::Component::setTitle (title); // what a screen reader announces
    repaint();
}

void SectionHeader::setTrailingText (juce::String text)
{
    trailingText = std::move (text);
    repaint();
}

void SectionHeader::setTitleStyle (int style)
{
    if (style == titleStyle)
        return;
    titleStyle = style;
    repaint();
}

void SectionHeader::setActionHovered (bool hovered)
{
    // mouseMove calls this for each pointer step, so repainting is limited to real changes of
    // state.
    if (hovered == actionHovered)
        return;
    actionHovered = hovered;
    repaint();
}

void SectionHeader::mouseMove (const juce::MouseEvent& e)
{
    if (hasAction() && actionBounds.contains (e.getPosition()))
    {
        setActionHovered (true);
        setMouseCursor (juce::MouseCursor::PointingHandCursor);
        if (actionTooltip.isNotEmpty())
            setTooltip (actionTooltip);
        return;
    }
    setActionHovered (false);
    setMouseCursor (juce::MouseCursor::NormalCursor);
    setTooltip ({});
}

void SectionHeader::mouseExit (const juce::MouseEvent&)
{
    actionHovered = false;
    setMouseCursor (juce::MouseCursor::NormalCursor);
    setTooltip ({});
    repaint();
}

void SectionHeader::mouseDown (const juce::MouseEvent& e)
{
    // Runs on the press, not the release, and inside the area the last paint stored.
    if (hasAction() && actionBounds.contains (e.getPosition()))
        onAction();
}

bool SectionHeader::keyPressed (const juce::KeyPress& key)
{
    if (onAction == nullptr)
        return false;
    const auto mods = key.getModifiers();
    // Return or Space with Shift, Ctrl or Alt held is left unhandled, so JUCE can offer it to the
    // parent components.
    const auto plain = ! (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown());
    if (plain && (key.getKeyCode() == juce::KeyPress::returnKey || key.getKeyCode() == juce::KeyPress::spaceKey))
    {
        onAction();
        return true;
    }
    return false;
}

void SectionHeader::focusGained (FocusChangeType) { repaint(); }
void SectionHeader::focusLost (FocusChangeType) { repaint(); }

void SectionHeader::paint (juce::Graphics& g)
{
    const auto& theme = currentTheme();
    const auto b = getLocalBounds();
    const auto x = b.getX(), y = b.getY(), w = b.getWidth();
    // A header taller than 44 keeps its strip at the top; a lower one shrinks the strip to fit.
    const auto r = juce::jmin (rowHeight, b.getHeight());
    auto area = juce::Rectangle<int> (x, y, w, r);

    if (trailingText.isNotEmpty())
    {
        const auto tw = measuredWidth (trailingText.toUpperCase(), fontForStyle (actionTextStyle));
        // The action gets its text width plus 4, but at most half the strip, so a long text cannot
        // crowd out the title. With w 420 and tw 60, a is 64, the action starts at x + 356 and the
        // title keeps 420 - 64 - 4 = 352. The inner jmin stops the gap from making that width
        // negative in a very narrow strip.
        const auto a = juce::jmin (tw + 4, w / 2);
        actionBounds = { x + w - a, y, a, r };
        area.setWidth (w - a - juce::jmin (4, w - a));

        auto textColour = theme.colour (ColourRole::textMuted);
        if (onAction != nullptr)
        {
            textColour = theme.colour (ColourRole::textPrimary);
            const auto focused = hasKeyboardFocus (false);
            if (actionHovered || focused)
            {
                const auto chip = juce::Rectangle<float> ((float) actionBounds.getX(), (float) actionBounds.getY() + 4.0f,
                                                          (float) a, (float) juce::jmax (0, r - 8));
                // Hover picks the fill and focus picks the outline, so both states stay visible
                // when they coincide.
                g.setColour (theme.colour (actionHovered ? ColourRole::accentSelection : ColourRole::surfaceOverlay));
                g.fillRoundedRectangle (chip, 2.0f);
                g.setColour (theme.colour (focused ? ColourRole::borderFocus : ColourRole::borderSubtle));
                g.drawRoundedRectangle (chip.reduced (0.5f), 2.0f, focused ? 2.0f : 1.0f);
            }
        }
        drawStyledText (g, actionTextStyle, trailingText, actionBounds, textColour, juce::Justification::centredRight);
    }
    else
    {
        actionBounds = {};
    }

    if (titleStyle == static_cast<int> (TextStyle::dialogTitle) && title.isNotEmpty())
    {
        g.setColour (theme.colour (ColourRole::borderSubtle).withAlpha (0.28f));
        // A faint upright mark, 1 x 7 and centred in the strip: at r 44 it starts 18 below the
        // top. The title then moves right by 4, or by what width is left if that is less.
        g.fillRoundedRectangle (juce::Rectangle<int> (x, y + (r - 7) / 2, 1, 7).toFloat(), 1.0f);
        const auto shift = juce::jmin (4, area.getWidth());
        area.removeFromLeft (shift);
    }

    titleArea = area;
    const auto titleColour = theme.colour (titleStyle == static_cast<int> (TextStyle::dialogTitle) ? ColourRole::textPrimary
                                                                                                   : ColourRole::textMuted);
    drawStyledText (g, titleStyle, title, area, titleColour, juce::Justification::centredLeft);
}

SectionTitle::SectionTitle (juce::String newTitle)
{
    setTitleStyle (static_cast<int> (TextStyle::dialogTitle));
    setTitle (std::move (newTitle));
    // Mouse events pass through to the component behind, so the inherited hover and click handlers
    // stay idle. The next call takes back the focus request made by the base constructor.
    setInterceptsMouseClicks (false, false);
    setWantsKeyboardFocus (false);
}

SectionTitle::~SectionTitle() = default;
} // namespace varrin::widgets
