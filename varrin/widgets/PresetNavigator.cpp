/*
 * Shows a preset's name and position beside buttons for stepping and browsing, and lets the name
 * be edited in place. The buttons just forward to callbacks; no preset is loaded here. A non-null
 * nameEditor means that a rename is open: paint then draws nothing and resized places the field.
 * Return, or the focus moving elsewhere in the window, commits the text and Escape drops it; both
 * paths end in discardPresetNameEdit, which removes the field. nameArea and resized work out the
 * same space separately, so their widths must be changed together.
 */
#include "varrin/widgets/PresetNavigator.h"

#include "varrin/theme/Surfaces.h"
#include "varrin/theme/Typography.h"
#include "varrin/widgets/ClickMenu.h"
#include "varrin/widgets/KeyFocus.h"

#include <cmath>

namespace varrin::widgets
{
namespace
{
void paintCommandChip (juce::Graphics& g, juce::Rectangle<float> bounds, bool highlighted, bool down, bool focused,
                       bool enabled)
{
    constexpr float radius = 2.0f;
    const auto stroke = focused ? 2.0f : 1.0f;
    paintSurface (g, bounds, SurfaceRole::controlCommand, radius, stroke);

    if (highlighted || down)
    {
        const auto alpha = ! enabled ? 0.03f : highlighted ? 0.07f : 0.2f;
        g.setColour ((highlighted ? juce::Colours::white : juce::Colours::black).withAlpha (alpha));
        g.fillRoundedRectangle (bounds, radius);
    }

    auto outlineAlpha = 0.74f;
    if (! enabled)
    {
        // A disabled chip gets a dark veil over its surface and any hover tint, and its outline
        // drops to a third of the usual strength.
        g.setColour (juce::Colours::black.withAlpha (0.32f));
        g.fillRoundedRectangle (bounds, radius);
        outlineAlpha = 0.24f;
    }

    // The inset of one pixel leaves room for the thicker focus stroke: two pixels wide and centred
    // on this path, it just reaches the edge without being cut.
    const juce::Rectangle<float> outline (bounds.getX() + 1.0f, bounds.getY() + 1.0f, juce::jmax (0.0f, bounds.getWidth() - 2.0f),
                                          juce::jmax (0.0f, bounds.getHeight() - 2.0f));
    g.setColour (themeColour (focused ? ColourRole::borderFocus : ColourRole::borderSubtle).withAlpha (outlineAlpha));
    g.drawRoundedRectangle (outline, radius, stroke);
}
} // namespace

void PresetNavigator::ArrowButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto b = getLocalBounds().toFloat();
    constexpr float radius = 2.0f;

    auto base = themeColour ((highlighted || down) ? ColourRole::surfaceRaised : ColourRole::surfaceOverlay);
    if (! isEnabled())
        base = base.withMultipliedAlpha (0.5f);
    auto top = base.brighter (0.055f), bottom = base.darker (0.13f);
    // Light above and dark below looks raised; swapping the ends makes the pressed button look
    // sunk.
    if (down)
        std::swap (top, bottom);
    // Both ends share x = 0, so the shading runs straight down.
    juce::ColourGradient gradient (top, 0.0f, b.getY(), bottom, 0.0f, b.getBottom(), false);
    gradient.addColour (0.5, base);
    g.setGradientFill (gradient);
    g.fillRoundedRectangle (b, radius);

    const auto focused = hasKeyboardFocus (false);
    const auto stroke = focused ? 2.0f : 1.0f;
    g.setColour (themeColour (focused ? ColourRole::borderFocus : ColourRole::borderSubtle));
    g.drawRoundedRectangle (b.getX() + 0.5f, b.getY() + 0.5f, juce::jmax (0.0f, b.getWidth() - 1.0f),
                            juce::jmax (0.0f, b.getHeight() - 1.0f), radius, stroke);

    const auto chevron = ! isEnabled() ? ColourRole::textDisabled
                         : highlighted ? ColourRole::textPrimary
                                       : ColourRole::textMuted;
    const auto c = b.getCentre();
    // The sign mirrors one shape for both directions. In a 44 by 44 button the centre is 22, so
    // "next" runs from x = 13 to its tip at 31 and "previous" from 31 to its tip at 13.
    const auto tip = isNext ? 9.0f : -9.0f;
    juce::Path p;
    p.startNewSubPath (c.x - tip, c.y - 11.0f);
    p.lineTo (c.x + tip, c.y);
    p.lineTo (c.x - tip, c.y + 11.0f);
    g.setColour (themeColour (chevron));
    g.strokePath (p, juce::PathStrokeType (1.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

void PresetNavigator::BrowseButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto b = getLocalBounds();
    paintCommandChip (g, b.toFloat(), highlighted, down, hasKeyboardFocus (false), isEnabled());

    const auto label = themeColour (! isEnabled() ? ColourRole::textDisabled
                             : highlighted ? ColourRole::textPrimary
                                           : ColourRole::textMuted);
    // The label gives up nine pixels on the right for the small chevron: at width 96, w is 88 and
    // the text box covers x = 4 to 83, while the chevron starts at 84.5.
    const auto w = juce::jmax (0, b.getWidth() - 8);
    drawStyledText (g, TextStyle::button, getButtonText(), { b.getX() + 4, b.getY(), w - juce::jmin (w, 9), b.getHeight() },
                    label, juce::Justification::centred);

    const auto r = (float) (b.getX() + b.getWidth() - 9), c = (float) b.getY() + (float) b.getHeight() / 2.0f;
    juce::Path p;
    p.startNewSubPath (r - 2.5f, c - 4.0f);
    p.lineTo (r + 1.5f, c);
    p.lineTo (r - 2.5f, c + 4.0f);
    g.setColour (label.withMultipliedAlpha (isEnabled() ? 0.74f : 0.32f));
    g.strokePath (p, juce::PathStrokeType (1.25f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

std::unique_ptr<PresetNavigator::ArrowButton> PresetNavigator::createArrowButton (bool isNext, const juce::String& name)
{
    auto button = std::make_unique<ArrowButton> (name, isNext);
    button->setWantsKeyboardFocus (true);
    keepKeysOnClick (*button);
    button->setMouseCursor (juce::MouseCursor::PointingHandCursor);
    button->setTitle (isNext ? "Next preset" : "Previous preset");
    button->setTooltip (isNext ? "Load the next preset in this category." : "Load the previous preset in this category.");
    return button;
}

PresetNavigator::PresetNavigator()
{
    previousButton = createArrowButton (false, "prev");
    nextButton = createArrowButton (true, "next");
    browseButton = std::make_unique<BrowseButton> ("BROWSE");
    browseButton->setButtonText ("BROWSE");
    browseButton->setTitle ("Browse presets");
    browseButton->setTooltip ("Open the preset browser.");
    browseButton->setWantsKeyboardFocus (true);
    keepKeysOnClick (*browseButton);
    browseButton->setMouseCursor (juce::MouseCursor::PointingHandCursor);

    // The callbacks are looked up at the moment of the click, so the owner can set or replace them
    // after construction, and an empty one makes the button do nothing.
    previousButton->onClick = [this] { if (onPrevious) onPrevious(); };
    nextButton->onClick = [this] { if (onNext) onNext(); };
    browseButton->onClick = [this] { if (onBrowse) onBrowse(); };
    addAndMakeVisible (*previousButton);
    addAndMakeVisible (*nextButton);
    addAndMakeVisible (*browseButton);
    // The bar itself takes no keys: a click on the name would otherwise hand them to the first
    // arrow, and a Return or Space after the preset menu closed would step to another preset.
    setMouseClickGrabsKeyboardFocus (false);

    setTooltip ("Click name to rename - right-click for preset actions");
    setSize (420, 44);
}

PresetNavigator::~PresetNavigator()
{
    // The dying field's focus loss must not reach a half-destroyed navigator.
    nameEditor.reset();
}

void PresetNavigator::setPosition (int index, int count)
{
    // Positions count from 1, so an empty list passed as 0 of 0 shows "01 / 01".
    presetIndex = juce::jmax (1, index);
    presetCount = juce::jmax (1, count);
    repaint();
}

void PresetNavigator::setPresetName (const juce::String& name)
{
    // While a rename is open the new name is stored but not seen, since neither the field nor its
    // text is touched. A commit then overwrites it with the typed name.
    presetName = name;
    repaint();
}

void PresetNavigator::setPresetMenuHandler (std::function<void (juce::Component&)> handler)
{
    presetMenuHandler = std::move (handler);
}

juce::String PresetNavigator::positionText() const
{
    // Two digits are a minimum, not a limit: 3 of 128 reads "03 / 128".
    return juce::String::formatted ("%02d / %02d", (int) presetIndex, (int) presetCount);
}

juce::Rectangle<int> PresetNavigator::nameArea() const
{
    auto area = getLocalBounds();
    // 52 is the left arrow and its gap (44 + 8); the 156 on the right is the browse button, the
    // next arrow and their gaps (96 + 8 + 44 + 8). At width 420 the name gets 212 pixels from x =
    // 52.
    area.removeFromLeft (juce::jmin (area.getWidth(), 52));
    area.removeFromRight (juce::jmin (area.getWidth(), 156));
    return area;
}

void PresetNavigator::resized()
{
    auto rest = getLocalBounds();
    // The order decides who loses out in a narrow bar: the previous arrow is served first, then
    // browse, then next, and the name takes what is left. At width 100 browse shrinks to 48 and
    // next to 0.
    previousButton->setBounds (rest.removeFromLeft (juce::jmin (rest.getWidth(), 44)));
    rest.removeFromLeft (juce::jmin (rest.getWidth(), 8));
    browseButton->setBounds (rest.removeFromRight (juce::jmin (rest.getWidth(), 96)));
    rest.removeFromRight (juce::jmin (rest.getWidth(), 8));
    nextButton->setBounds (rest.removeFromRight (juce::jmin (rest.getWidth(), 44)));
    rest.removeFromRight (juce::jmin (rest.getWidth(), 8));
    // Opening a rename calls resized as well, which is how a new field gets its bounds.
    if (nameEditor != nullptr)
        nameEditor->setBounds (rest);
}

void PresetNavigator::mouseMove (const juce::MouseEvent& e)
{
    const auto hovered = nameArea().contains (e.getPosition());
    // Redraws just when the pointer crosses the border of the name, not on each move within it.
    if (hovered != nameHovered)
    {
        nameHovered = hovered;
        repaint (nameArea());
    }
}

void PresetNavigator::mouseExit (const juce::MouseEvent&)
{
    if (nameHovered)
    {
        nameHovered = false;
        repaint (nameArea());
    }
}

void PresetNavigator::mouseDown (const juce::MouseEvent& e)
{
    // The gaps around the buttons belong to the bar too, and a press there does nothing.
    if (! nameArea().contains (e.getPosition()))
        return;
    // Returns even without a handler, so a popup-menu click never falls through to the rename.
    if (e.mods.isPopupMenu())
    {
        if (presetMenuHandler)
            presetMenuHandler (*this);
        return;
    }
    beginPresetNameEdit();
}

void PresetNavigator::beginPresetNameEdit()
{
    // A second request leaves the open field and the text typed so far alone.
    if (nameEditor != nullptr)
        return;

    const auto& theme = currentTheme();
    nameEditor = std::make_unique<TextField>();
    nameEditor->setMultiLine (false);
    nameEditor->setFont (fontForStyle (TextStyle::sectionHeading)); // before the text: it applies to text added after it
    // editableName, when set, supplies the text to edit, so the field can start from something
    // other than the name on display.
    nameEditor->setText (editableName ? editableName() : presetName, true);
    nameEditor->setColour (juce::TextEditor::backgroundColourId, theme.colour (ColourRole::surfaceBase));
    nameEditor->setColour (juce::TextEditor::textColourId, theme.colour (ColourRole::textPrimary));
    nameEditor->setColour (juce::TextEditor::highlightColourId, theme.colour (ColourRole::accentSelection));
    nameEditor->setColour (juce::TextEditor::highlightedTextColourId, theme.colour (ColourRole::textPrimary));
    nameEditor->setColour (juce::TextEditor::outlineColourId, theme.colour (ColourRole::borderFocus));
    nameEditor->setIndents (8, 0);
    nameEditor->setJustification (juce::Justification::centredLeft); // level with the name it replaces
    // Closing the rename destroys the field together with the lambdas it owns, so the closing call
    // has to remain the last statement in each of them.
    nameEditor->onReturnKey = [this] { commitPresetNameEdit(); };
    nameEditor->onEscapeKey = [this] { discardPresetNameEdit(); };
    nameEditor->onFocusLost = [this]
    {
        // a window that lost the focus gives the keys back to the field when it gets it again
        if (nameEditor != nullptr && keysWentElsewhereInWindow (*nameEditor))
            commitPresetNameEdit();
    };

    addAndMakeVisible (*nameEditor);
    // Placed through the common layout, so the field lies where the name was painted and follows
    // later size changes.
    resized();
    nameEditor->selectAll();
    // Focus needs a navigator on screen; off screen the field simply opens unfocused.
    giveKeysTo (*nameEditor);
    // The painted name and position have to disappear behind the field.
    repaint();
}

void PresetNavigator::commitPresetNameEdit()
{
    // With no rename open there is nothing to commit, so a late or repeated call does nothing.
    if (nameEditor == nullptr)
        return;
    const auto name = nameEditor->getText().trim();
    // Surrounding blanks are trimmed, so "  Lead " becomes "Lead". A field left blank closes and
    // keeps the old name, without a callback.
    if (name.isNotEmpty())
    {
        // Stored before the callback, so a handler that calls setPresetName with a corrected name
        // has the last word.
        presetName = name;
        if (onNameCommitted)
            onNameCommitted (name);
    }
    discardPresetNameEdit();
}

void PresetNavigator::discardPresetNameEdit()
{
    // Detached before it dies, so the focus loss of the dying field finds no rename to commit.
    auto dying = std::move (nameEditor);
    // With no field open the pointer is empty and this does nothing, so a discard needs no check
    // by its caller.
    dying.reset();
    resized();
    repaint();
}

void PresetNavigator::paint (juce::Graphics& g)
{
    if (nameEditor != nullptr)
        return;

    const auto area = nameArea();
    // The eight pixels match the field's indent, which keeps the text from jumping sideways when a
    // rename opens.
    const auto innerX = area.getX() + 8;
    const auto innerW = juce::jmax (0, area.getWidth() - 16);

    const auto index = positionText();
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (fontForStyle (TextStyle::button), index, 0.0f, 0.0f);
    // Rounded up, because cutting the fraction could leave the box narrower than the position
    // text.
    const auto measured = (int) std::ceil (glyphs.getBoundingBox (0, -1, true).getWidth());
    const auto indexW = juce::jmin (innerW, measured + 8);
    // The position takes its width first and the name gets the rest after an eight pixel gap. With
    // innerW = 196 and a measured width of 48, indexW is 56 and nameW is 132. The inner limits
    // keep the name's width at 0 or more in a narrow bar.
    const auto nameW = juce::jmax (0, innerW - indexW - juce::jmin (innerW - indexW, 8));

    g.setColour (nameHovered ? themeColour (ColourRole::borderFocus).withAlpha (0.66f)
                             : themeColour (ColourRole::borderSubtle).withAlpha (0.34f));
    // One line under both name and position, two pixels above the lower edge; it brightens on
    // hover to show that the name can be clicked.
    g.fillRoundedRectangle ((float) innerX, (float) (area.getBottom() - 2), (float) innerW, 1.0f, 0.5f);

    drawStyledText (g, TextStyle::sectionHeading, presetName, { innerX, area.getY(), nameW, area.getHeight() },
                    themeColour (ColourRole::textPrimary), juce::Justification::centredLeft);
    // The box ends at the right edge of the inner area but the text starts at its left, so the
    // eight spare pixels from indexW end up behind the digits.
    drawStyledText (g, TextStyle::button, index, { innerX + innerW - indexW, area.getY(), indexW, area.getHeight() },
                    themeColour (ColourRole::textMuted), juce::Justification::centredLeft);
}
} // namespace varrin::widgets
