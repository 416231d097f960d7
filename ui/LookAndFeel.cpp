#include "ui/LookAndFeel.h"

#include "ui/ControlSurfaces.h"
#include "ui/IconLibrary.h"
#include "ui/ThemePalette.h"
#include "ui/Typography.h"
#include "varrin/widgets/ClickMenu.h"
#include "varrin/widgets/KeyFocus.h"
#include "varrin/widgets/WindowPlace.h"

namespace veskand::ui
{
namespace
{
using P = ThemePalette;

// text buttons
constexpr int smallButtonHeight = 20;   // lower buttons get a font that fits them
constexpr int smallButtonFontMargin = 8;
constexpr float smallestButtonFont = 8.0f;
constexpr int buttonTextInsetX = 8;

// combo boxes: the arrow zone at the right end, and where the text label sits
constexpr int arrowZoneWidth = 30, compactArrowZoneWidth = 20;
constexpr int chevronFromRight = 15, compactChevronFromRight = 9;
constexpr float chevronHalfWidth = 4.0f, chevronHalfHeight = 2.0f, chevronStroke = 1.5f;
constexpr int separatorTop = 5, separatorShorter = 8;
constexpr int textLeft = 8, textRightReserve = 34;
constexpr int compactTextLeft = 5, compactTextRightReserve = 24;

void paintArrowZone (juce::Graphics& g, int w, int h, bool compact, bool enabled)
{
    const auto zx = w - (compact ? compactArrowZoneWidth : arrowZoneWidth);
    g.setColour (P::controlDropdownBgActive.withAlpha (enabled ? 0.72f : 0.24f));
    g.fillRoundedRectangle ((float) (zx + 1), 1.0f, (float) juce::jmax (juce::jmax (w - zx, 0) - 2, 0),
                            (float) juce::jmax (h - 2, 0), 2.0f);

    g.setColour (P::controlDropdownBorder.withAlpha (enabled ? 0.82f : 0.24f));
    g.fillRect (zx + 1, separatorTop, 1, juce::jmax (h - 2, 0) - separatorShorter);
}

void paintChevron (juce::Graphics& g, int w, int h, bool compact, bool enabled)
{
    const auto ax = (float) (w - (compact ? compactChevronFromRight : chevronFromRight));
    const auto cy = (float) h / 2.0f;
    juce::Path chevron;
    chevron.startNewSubPath (ax - chevronHalfWidth, cy - chevronHalfHeight);
    chevron.lineTo (ax, cy + chevronHalfHeight);
    chevron.lineTo (ax + chevronHalfWidth, cy - chevronHalfHeight);
    g.setColour (enabled ? P::controlDropdownMark : P::textDisabled);
    g.strokePath (chevron, juce::PathStrokeType (chevronStroke, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

// alerts, in the alert's own units
constexpr int alertEdge = 20;
constexpr int alertIconSize = 32, alertIconGap = 14;
constexpr int alertTitleHeight = 24, alertTitleToMessage = 6;
constexpr float alertLeading = 4.0f;
constexpr int alertMaxLines = 16;                        // a longer message is cut short
constexpr int alertMinColumn = 240, alertMaxColumn = 400; // the text column's width
constexpr int alertTextToButtons = 22;
constexpr int alertButtonHeight = 28, alertButtonGap = 8, alertMinButtonWidth = 88, alertButtonPadding = 18;
const juce::String ellipsis { "..." };

juce::Font alertMessageFont() { return fontForRole (FontRole::body); }

// The message wrapped to the width, its first line's top at topLeft, at most alertMaxLines lines
// (a word longer than the width is broken where it reaches the edge); a message cut short ends
// in an ellipsis.
juce::GlyphArrangement messageGlyphs (const juce::String& message, juce::Point<int> topLeft, int width)
{
    const auto font = alertMessageFont();
    const auto firstBaseline = (float) topLeft.y + font.getAscent();
    juce::GlyphArrangement glyphs;
    glyphs.addJustifiedText (font, message, (float) topLeft.x, firstBaseline, (float) width, juce::Justification::left,
                             alertLeading);

    const auto lastBaseline = firstBaseline + (font.getHeight() + alertLeading) * (float) (alertMaxLines - 1);
    int kept = 0;
    while (kept < glyphs.getNumGlyphs() && glyphs.getGlyph (kept).getBaselineY() < lastBaseline + 0.5f)
        ++kept;
    if (kept == glyphs.getNumGlyphs())
        return glyphs;

    glyphs.removeRangeOfGlyphs (kept, -1);
    const auto right = (float) (topLeft.x + width) - font.getStringWidthFloat (ellipsis);
    while (glyphs.getNumGlyphs() > 0)
    {
        const auto& last = glyphs.getGlyph (glyphs.getNumGlyphs() - 1);
        if (! last.isWhitespace() && last.getRight() <= right)
            break;
        glyphs.removeRangeOfGlyphs (glyphs.getNumGlyphs() - 1, 1);
    }
    juce::Point<float> end ((float) topLeft.x, lastBaseline);
    if (const auto count = glyphs.getNumGlyphs(); count > 0)
        end = { glyphs.getGlyph (count - 1).getRight(), glyphs.getGlyph (count - 1).getBaselineY() };
    glyphs.addLineOfText (font, ellipsis, end.x, end.y);
    return glyphs;
}

// The number of lines the message takes, from the first line's baseline to the last glyph's.
int lineCount (juce::GlyphArrangement glyphs, juce::Point<int> topLeft)
{
    if (glyphs.getNumGlyphs() == 0)
        return 0;
    const auto font = alertMessageFont();
    const auto firstBaseline = (float) topLeft.y + font.getAscent();
    const auto last = glyphs.getGlyph (glyphs.getNumGlyphs() - 1).getBaselineY();
    return juce::roundToInt ((last - firstBaseline) / (font.getHeight() + alertLeading)) + 1;
}

// The widest line of the text as it would stand unwrapped.
int widestLine (const juce::String& text, const juce::Font& font)
{
    float widest = 0.0f;
    for (const auto& line : juce::StringArray::fromLines (text))
        widest = juce::jmax (widest, font.getStringWidthFloat (line));
    return (int) std::ceil (widest);
}

int alertButtonWidth (juce::LookAndFeel& lookAndFeel, const juce::String& text)
{
    juce::TextButton probe;
    const auto font = lookAndFeel.getTextButtonFont (probe, alertButtonHeight);
    return juce::jmax (alertMinButtonWidth, (int) std::ceil (font.getStringWidthFloat (text.toUpperCase())) + 2 * alertButtonPadding);
}

// The button Return presses: the only one, or the first of two (the keys JUCE's own alerts bind).
bool pressedByReturn (int index, int buttonCount) { return index == 0 && buttonCount <= 2; }

Icon alertIcon (juce::MessageBoxIconType type)
{
    return type == juce::MessageBoxIconType::WarningIcon ? Icon::triangleAlert
           : type == juce::MessageBoxIconType::QuestionIcon ? Icon::circleHelp
                                                            : Icon::info;
}

juce::Colour alertIconColour (juce::MessageBoxIconType type)
{
    return type == juce::MessageBoxIconType::WarningIcon ? P::semanticWarn : P::accentPrimary;
}

// The look lives in a base of its own, made before the window and destroyed after it, so the
// window never holds a look that is gone.
struct OwnLook
{
    LookAndFeel look;
};

// An alert window on a look-and-feel of its own: the window has no parent, so it would take
// JUCE's default look, and it may outlive the editor that opened it (the palette and the fonts are
// process-wide, so every instance of the look paints the same).
class AlertBox : private OwnLook,
                 public juce::AlertWindow
{
public:
    AlertBox (const juce::MessageBoxOptions& alertContent, juce::Component* associated)
        : juce::AlertWindow (alertContent.getTitle(), alertContent.getMessage(), alertContent.getIconType(), associated),
          content (alertContent),
          centredOver (associated)
    {
        setLookAndFeel (&look);
        addButtons();
    }

    const juce::MessageBoxOptions& getContent() const noexcept { return content; }
    const AlertLayout& getLayout() const noexcept { return layout; }

    // JUCE's own layout runs whenever a button is added or the look changes and puts everything
    // its way: this puts it back.
    void arrange()
    {
        layout = look.layoutAlert (content);
        if (isVisible())
            setBounds (getBounds().withSizeKeepingCentre (layout.box.getWidth(), layout.box.getHeight()));
        else
            centreAroundComponent (centredOver, layout.box.getWidth(), layout.box.getHeight());
        place.keepWhereItIs();
        LookAndFeel::placeAlertButtons (layout, ownButtons);
    }

    void lookAndFeelChanged() override
    {
        juce::AlertWindow::lookAndFeelChanged();
        arrange();
    }

private:
    // JUCE's keys: one button takes Return and Escape; of two, the first takes Return and the
    // second Escape; of three, the last takes Escape; the first two also take their first
    // letter, unless both start alike.
    void addButtons()
    {
        const auto count = juce::jmin (content.getNumButtons(), 3);
        const auto letter = [this] (int i) { return juce::KeyPress ((int) juce::CharacterFunctions::toLowerCase (content.getButtonText (i)[0]), 0, 0); };
        const juce::KeyPress escape (juce::KeyPress::escapeKey), enter (juce::KeyPress::returnKey);
        if (count == 1)
        {
            add (0, 0, escape, enter);
        }
        else if (count >= 2)
        {
            const auto first = letter (0);
            const auto second = letter (1) == first ? juce::KeyPress() : letter (1);
            if (count == 2)
            {
                add (0, 1, enter, first);
                add (1, 0, escape, second);
            }
            else
            {
                add (0, 1, first, {});
                add (1, 2, second, {});
                add (2, 0, escape, {});
            }
        }
        arrange();
    }

    void add (int index, int result, const juce::KeyPress& key1, const juce::KeyPress& key2)
    {
        addButton (content.getButtonText (index), result, key1, key2);
        for (auto* child : getChildren())
        {
            auto* button = dynamic_cast<juce::TextButton*> (child);
            if (button == nullptr || std::find (ownButtons.begin(), ownButtons.end(), button) != ownButtons.end())
                continue;
            // the keys start on the buttons in the alert's order, wherever the layout puts them
            button->setExplicitFocusOrder (index + 1);
            ownButtons.push_back (button);
            return;
        }
        jassertfalse;
    }

    juce::MessageBoxOptions content;
    juce::Component* centredOver;
    std::vector<juce::Button*> ownButtons;
    AlertLayout layout;
    // over what it was opened for, whatever a window manager makes of it on the way
    varrin::widgets::WindowPlace place { *this };
};
} // namespace

LookAndFeel::LookAndFeel() = default;
LookAndFeel::~LookAndFeel() = default;

bool LookAndFeel::isCompactChoice (const juce::ComboBox& box)
{
    const auto& props = box.getProperties();
    return (bool) props.getWithDefault (libraryCompactChoiceProperty, false)
           || (bool) props.getWithDefault (compactChoiceProperty, false);
}

void LookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool highlighted,
                                        bool down)
{
    paintCanonicalSurface (g, button.getLocalBounds().toFloat(), highlighted, down, button.getToggleState(),
                           button.hasKeyboardFocus (false), button.isEnabled(),
                           surfaceVariantOf (button, SurfaceVariant::plainButton));
}

juce::Font LookAndFeel::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    auto font = fontForRole (FontRole::button);
    if (buttonHeight < smallButtonHeight)
        font.setHeight (juce::jmax ((float) (buttonHeight - smallButtonFontMargin), smallestButtonFont));
    return font;
}

void LookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool)
{
    const auto colour = ! button.isEnabled()                                          ? P::textDisabled
                        : (bool) button.getProperties()[alertDefaultButtonProperty] ? P::accentPrimary
                        : (highlighted || button.getToggleState())                  ? P::controlText
                                                                                      : P::textSecondary;
    g.setColour (colour);
    g.setFont (getTextButtonFont (button, button.getHeight()));
    const auto r = button.getLocalBounds();
    g.drawFittedText (button.getButtonText().toUpperCase(),
                      { r.getX() + buttonTextInsetX, r.getY(), juce::jmax (r.getWidth() - 2 * buttonTextInsetX, 0),
                        juce::jmax (r.getHeight(), 0) },
                      juce::Justification::centred, 1);
}

juce::Font LookAndFeel::getAlertWindowTitleFont() { return fontForRole (FontRole::dialogTitle); }
juce::Font LookAndFeel::getAlertWindowMessageFont() { return fontForRole (FontRole::body); }
juce::Font LookAndFeel::getAlertWindowFont() { return fontForRole (FontRole::body); }
juce::Font LookAndFeel::getPopupMenuFont() { return fontForRole (FontRole::body); }

// ---- alerts

AlertLayout LookAndFeel::layoutAlert (const juce::MessageBoxOptions& alert)
{
    AlertLayout layout;
    const auto hasIcon = alert.getIconType() != juce::MessageBoxIconType::NoIcon;
    const auto textX = alertEdge + (hasIcon ? alertIconSize + alertIconGap : 0);

    const auto titleWidth = widestLine (applyRoleCase (FontRole::dialogTitle, alert.getTitle()), fontForRole (FontRole::dialogTitle));
    auto column = juce::jlimit (alertMinColumn, alertMaxColumn, juce::jmax (titleWidth, widestLine (alert.getMessage(), alertMessageFont())));
    // the lines are balanced: the narrowest column that wraps the message into as few lines (a
    // message cut short keeps the widest, which shows the most of it)
    const auto linesAt = [&alert] (int width) { return lineCount (messageGlyphs (alert.getMessage(), {}, width), {}); };
    const auto fewest = linesAt (column);
    for (auto narrowest = juce::jmax (alertMinColumn, titleWidth); fewest > 1 && fewest < alertMaxLines && narrowest < column;)
    {
        const auto middle = (narrowest + column) / 2;
        if (linesAt (middle) > fewest)
            narrowest = middle + 1;
        else
            column = middle;
    }

    const auto rowHeight = hasIcon ? juce::jmax (alertIconSize, alertTitleHeight) : alertTitleHeight;
    if (hasIcon)
        layout.icon = { alertEdge, alertEdge, alertIconSize, alertIconSize };
    layout.title = { textX, alertEdge + (rowHeight - alertTitleHeight) / 2, column, alertTitleHeight };

    auto textBottom = alertEdge + rowHeight;
    if (alert.getMessage().isNotEmpty())
    {
        const juce::Point<int> messageTopLeft (textX, layout.title.getBottom() + alertTitleToMessage);
        const auto lines = lineCount (messageGlyphs (alert.getMessage(), messageTopLeft, column), messageTopLeft);
        const auto lineHeight = alertMessageFont().getHeight();
        const auto height = (int) std::ceil ((float) lines * lineHeight + (float) juce::jmax (0, lines - 1) * alertLeading);
        layout.message = { messageTopLeft.x, messageTopLeft.y, column, height };
        textBottom = juce::jmax (textBottom, layout.message.getBottom());
    }

    std::vector<int> widths;
    auto row = 0;
    for (int i = 0; i < alert.getNumButtons(); ++i)
    {
        widths.push_back (alertButtonWidth (*this, alert.getButtonText (i)));
        row += widths.back() + (i > 0 ? alertButtonGap : 0);
    }

    const auto width = juce::jmax (textX + column + alertEdge, row + 2 * alertEdge);
    const auto buttonY = textBottom + alertTextToButtons;
    auto right = width - alertEdge;
    for (const auto w : widths)
    {
        layout.buttons.push_back ({ right - w, buttonY, w, alertButtonHeight });
        right -= w + alertButtonGap;
    }
    layout.box = { width, widths.empty() ? textBottom + alertEdge : buttonY + alertButtonHeight + alertEdge };
    return layout;
}

void LookAndFeel::paintAlert (juce::Graphics& g, const juce::MessageBoxOptions& alert, const AlertLayout& layout)
{
    g.setColour (P::bgSurface);
    g.fillRect (layout.box);
    g.setColour (P::borderHair);
    g.drawRect (layout.box);

    if (! layout.icon.isEmpty())
        IconLibrary::draw (g, alertIcon (alert.getIconType()), layout.icon.toFloat(), alertIconColour (alert.getIconType()));
    drawRoleText (g, FontRole::dialogTitle, alert.getTitle(), layout.title, P::textPrimary, juce::Justification::centredLeft);
    if (! layout.message.isEmpty())
    {
        g.setColour (P::textSecondary);
        messageGlyphs (alert.getMessage(), layout.message.getTopLeft(), layout.message.getWidth()).draw (g);
    }
}

void LookAndFeel::placeAlertButtons (const AlertLayout& layout, const std::vector<juce::Button*>& buttons)
{
    const auto count = (int) juce::jmin (buttons.size(), layout.buttons.size());
    for (int i = 0; i < count; ++i)
    {
        buttons[(size_t) i]->setBounds (layout.buttons[(size_t) i]);
        buttons[(size_t) i]->getProperties().set (alertDefaultButtonProperty, pressedByReturn (i, count));
    }
}

const AlertLayout* LookAndFeel::layoutOf (const juce::AlertWindow& alert)
{
    const auto* box = dynamic_cast<const AlertBox*> (&alert);
    return box != nullptr ? &box->getLayout() : nullptr;
}

juce::AlertWindow* LookAndFeel::createAlertWindow (const juce::String& title, const juce::String& message,
                                                   const juce::String& button1, const juce::String& button2,
                                                   const juce::String& button3, juce::MessageBoxIconType iconType,
                                                   int numButtons, juce::Component* associatedComponent)
{
    auto content = juce::MessageBoxOptions().withIconType (iconType).withTitle (title).withMessage (message);
    for (const auto* text : { &button1, &button2, &button3 })
        if (content.getNumButtons() < numButtons)
            content = content.withButton (*text);
    return new AlertBox (content, associatedComponent);
}

void LookAndFeel::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>& textArea,
                                juce::TextLayout& textLayout)
{
    if (const auto* box = dynamic_cast<const AlertBox*> (&alert))
    {
        // a window at a fractional scale may come out a pixel off the size it was given
        auto layout = box->getLayout();
        layout.box = alert.getLocalBounds();
        paintAlert (g, box->getContent(), layout);
        return;
    }
    // an alert window made elsewhere: its own text layout, with no icon to cover it
    g.fillAll (P::bgSurface);
    g.setColour (P::borderHair);
    g.drawRect (alert.getLocalBounds());
    textLayout.draw (g, textArea.toFloat());
}

int LookAndFeel::getAlertWindowButtonHeight() { return alertButtonHeight; }

juce::Array<int> LookAndFeel::getWidthsForTextButtons (juce::AlertWindow&, const juce::Array<juce::TextButton*>& buttons)
{
    juce::Array<int> widths;
    for (auto* button : buttons)
        widths.add (alertButtonWidth (*this, button->getButtonText()));
    return widths;
}

void LookAndFeel::drawComboBox (juce::Graphics& g, int w, int h, bool down, int, int, int, int, juce::ComboBox& box)
{
    const auto enabled = box.isEnabled();
    const auto compact = isCompactChoice (box);
    paintCanonicalSurface (g, { 0.0f, 0.0f, (float) w, (float) h }, box.isMouseOver (true), down, false,
                           box.hasKeyboardFocus (false), enabled, surfaceVariantOf (box, SurfaceVariant::choiceField));
    paintArrowZone (g, w, h, compact, enabled);
    paintChevron (g, w, h, compact, enabled);
}

juce::Font LookAndFeel::getComboBoxFont (juce::ComboBox&) { return fontForRole (FontRole::value); }

void LookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    if (isCompactChoice (box))
        label.setBounds (compactTextLeft, 1, box.getWidth() - compactTextRightReserve, box.getHeight() - 2);
    else
        label.setBounds (textLeft, 1, box.getWidth() - textRightReserve, box.getHeight() - 2);
    label.setFont (fontForRole (FontRole::value));
    label.setJustificationType (box.getJustificationType());
}

// JUCE's own label drawing, with the text in capitals (an open editor shows what is typed).
// A dropdown acts on its click and leaves the keys where they were, like every button of the
// editor. Its text box is made anew whenever the look changes, and a click on it would otherwise
// climb to the box and hand it the keys, so both are told here.
juce::Label* LookAndFeel::createComboBoxTextBox (juce::ComboBox& box)
{
    auto* label = juce::LookAndFeel_V4::createComboBoxTextBox (box);
    varrin::widgets::keepKeysOnClick (box);
    varrin::widgets::keepKeysOnClick (*label);
    return label;
}

// JUCE's list (as wide as the box, the chosen item shown), hanging from the box. A list longer
// than the room above and below the box, which JUCE would slide back over the box and the pointer
// (the release of the press that opened it picking the item there), stands beside the pointer. The
// box shows its list in this look, so the list is measured in it.
juce::PopupMenu::Options LookAndFeel::getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label& label)
{
    auto list = *box.getRootMenu();
    if (list.getNumItems() == 0)
        list.addItem (1, box.getTextWhenNoChoicesAvailable(), false, false);
    return varrin::widgets::menuHangingFrom (list, box, juce::LookAndFeel_V4::getOptionsForComboBoxPopupMenu (box, label), this);
}

void LookAndFeel::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& field)
{
    // an alert's field lies on the alert's own box, which outlines it
    if (! field.isEnabled() || dynamic_cast<juce::AlertWindow*> (field.getParentComponent()) != nullptr)
        return;
    if (field.hasKeyboardFocus (true) && ! field.isReadOnly())
    {
        // JUCE's own colour for it is a grey that no theme chose
        const auto own = field.isColourSpecified (juce::TextEditor::focusedOutlineColourId);
        g.setColour (own ? field.findColour (juce::TextEditor::focusedOutlineColourId) : P::borderFocus);
        g.drawRect (0, 0, width, height, 2);
        return;
    }
    g.setColour (field.findColour (juce::TextEditor::outlineColourId));
    g.drawRect (0, 0, width, height);
}

void LookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    g.fillAll (label.findColour (juce::Label::backgroundColourId));

    if (! label.isBeingEdited())
    {
        const auto alpha = label.isEnabled() ? 1.0f : 0.5f;
        const auto font = getLabelFont (label);

        g.setColour (label.findColour (juce::Label::textColourId).withMultipliedAlpha (alpha));
        g.setFont (font);

        const auto textArea = getLabelBorderSize (label).subtractedFrom (label.getLocalBounds());
        g.drawFittedText (label.getText().toUpperCase(), textArea, label.getJustificationType(),
                          juce::jmax (1, (int) ((float) textArea.getHeight() / font.getHeight())),
                          label.getMinimumHorizontalScale());

        g.setColour (label.findColour (juce::Label::outlineColourId).withMultipliedAlpha (alpha));
    }
    else if (label.isEnabled())
    {
        g.setColour (label.findColour (juce::Label::outlineColourId));
    }

    g.drawRect (label.getLocalBounds());
}

juce::Font LookAndFeel::getLabelFont (juce::Label& label) { return label.getFont(); }

juce::Font LookAndFeel::getSliderPopupFont (juce::Slider&) { return fontForRole (FontRole::value); }
} // namespace veskand::ui
