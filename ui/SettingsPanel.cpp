/*
 * Builds, lays out and paints the settings panel, and turns its controls into callbacks for its
 * owner. The constructor sets the controls up one by one and numbers their focus order from a
 * single counter, so Tab follows the order of the code. Clicks go out through the callbacks, and
 * the setters bring the state back in without notifying, so showing a value never reports it as a
 * new choice. resized cuts the area from top to bottom and records the divider heights that paint
 * draws later.
 */
#include "ui/SettingsPanel.h"

#include "ui/BuiltInThemes.h"
#include "ui/ControlSurfaces.h"
#include "ui/IconLibrary.h"
#include "ui/ThemePalette.h"
#include "ui/Typography.h"
#include "varrin/theme/ApproximatelyEqual.h"
#include "varrin/widgets/TabStops.h"

namespace veskand::ui::widgets
{
namespace
{
using P = ThemePalette;

const juce::String customThemeName { "custom" };

#if defined(JucePlugin_Name) && defined(JucePlugin_VersionString)
// Taken from the plugin's build settings where those are defined; otherwise the fixed text below
// is shown.
const juce::String productAndVersion { juce::String (JucePlugin_Name) + " " + JucePlugin_VersionString };
#else
const juce::String productAndVersion { "Veskand 0.3.0" };
#endif

// Takes n rows off the top of the area (fewer when fewer are left).
juce::Rectangle<int> take (juce::Rectangle<int>& area, int n)
{
    // With 12 rows left, asking for 20 gives those 12, and the next call returns an empty
    // rectangle. A panel that is too short therefore loses its lowest controls instead of stacking
    // them on each other.
    if (area.isEmpty())
        return {};
    return area.removeFromTop (juce::jmin (n, area.getHeight()));
}

void skipIfMoreThan (juce::Rectangle<int>& area, int n)
{
    // A gap is cut only when something remains after it: with n at 8, a height of 8 is kept whole
    // for the next row.
    if (area.getHeight() > n)
        area.removeFromTop (n);
}

void quietHeading (varrin::widgets::SectionHeader& heading, const juce::String& text)
{
    heading.setTitle (text);
    // a heading without an action is no place for the keyboard to stop
    heading.setWantsKeyboardFocus (false);
}
} // namespace

void styleSettingsLabel (juce::Label& label, const juce::String& text, const juce::Font& font, juce::Colour colour)
{
    label.setText (text, juce::dontSendNotification);
    label.setFont (font);
    label.setColour (juce::Label::textColourId, colour);
    // The role's name is stored with the label so that restyleSubtree can find the new colour
    // after a theme change. A colour without a role stores nothing, which leaves the label to the
    // capitals rule in restyleLabel.
    if (const auto role = paletteRoleName (colour); role.isNotEmpty())
        label.getProperties().set (themeProperty::label, role);
    label.setJustificationType (juce::Justification::topLeft);
    // flush with the headings above it
    label.setBorderSize ({ 1, 0, 1, 0 });
    // Clicks on a caption pass through to the panel, which takes the keys as it does for a click
    // on its empty area.
    label.setInterceptsMouseClicks (false, false);
}

SettingsPanel::SettingsPanel()
    : closeButton ("Close settings", IconLibrary::painter (Icon::x, iconSize)),
      importButton ("Import theme"),
      themesFolderButton ("Folder"),
      userPresetsButton ("Reveal user preset folder")
{
    const auto caption = fontForRole (FontRole::caption);
    // Raised before each use, so the first stop gets 1; JUCE reads an order of 0 as none given.
    int focusOrder = 0;

    quietHeading (title, "SETTINGS");
    addAndMakeVisible (title);
    styleSettingsLabel (subtitle, "Editor preferences and local files.", caption, P::textTertiary);
    addAndMakeVisible (subtitle);

    closeButton.setTitle ("Close settings");
    closeButton.setTooltip ("Close settings");
    closeButton.setHelpText ("Close the settings panel.");
    // The callback is tested at the click, not here, so the owner can set it after construction or
    // leave it unset. The other controls follow the same pattern.
    closeButton.onClick = [this] { if (onClose) onClose(); };
    // Tab comes to it first, as it is read at the top: the panel itself holds the keys when it
    // opens, so Return still closes nothing before the musician has moved onto it
    closeButton.setExplicitFocusOrder (++focusOrder);
    addAndMakeVisible (closeButton);

    quietHeading (displayHeading, "DISPLAY");
    addAndMakeVisible (displayHeading);
    styleSettingsLabel (scaleLabel, "Scale", caption, P::textSecondary);
    addAndMakeVisible (scaleLabel);
    for (size_t i = 0; i < scaleTabs.size(); ++i)
    {
        const auto value = scaleChoices[i];
        // A choice of 1.25 reads "125%". Rounding keeps a product that lands just under a whole
        // number from losing a percent.
        const auto percent = juce::String (juce::roundToInt (value * 100.0f)) + "%";
        auto tab = std::make_unique<varrin::widgets::Tab> (percent);
        tab->setTitle (percent + " editor scale");
        tab->setTooltip (percent + " editor scale");
        tab->setRadioGroupId (scaleRadioGroup, juce::dontSendNotification);
        // the tab shows the scale the editor reports back, not the click
        tab->setClickingTogglesState (false);
        tab->setExplicitFocusOrder (++focusOrder);
        // The value is captured by copy, so each tab goes on reporting its own scale after the
        // loop has ended.
        tab->onClick = [this, value] { if (onScaleChosen) onScaleChosen (value); };
        addAndMakeVisible (*tab);
        scaleTabs[i] = std::move (tab);
    }

    styleSettingsLabel (tooltipsLabel, "Tooltips", caption, P::textSecondary);
    addAndMakeVisible (tooltipsLabel);
    for (auto* tab : { &tooltipsOn, &tooltipsOff })
    {
        const auto on = tab == &tooltipsOn;
        tab->setButtonText (on ? "On" : "Off");
        tab->setTitle (on ? "Show tooltips" : "Hide tooltips");
        tab->setTooltip (on ? "Show tooltips" : "Hide tooltips");
        tab->setRadioGroupId (tooltipRadioGroup, juce::dontSendNotification);
        tab->setExplicitFocusOrder (++focusOrder);
        // the radio group "clicks" the tab it switches off too: only the tab left on speaks
        tab->onClick = [this, tab, on] { if (tab->getToggleState() && onTooltipsChosen) onTooltipsChosen (on); };
        addAndMakeVisible (*tab);
    }

    quietHeading (appearanceHeading, "APPEARANCE");
    addAndMakeVisible (appearanceHeading);
    styleSettingsLabel (themeLabel, "Theme", caption, P::textSecondary);
    addAndMakeVisible (themeLabel);
    themeBox.setTitle ("Theme");
    themeBox.setTextWhenNothingSelected ("Theme");
    themeBox.setTooltip ("Editor colour theme");
    // JUCE keeps item id 0 for nothing selected, so an id is the position in the list plus one.
    // The onChange handler below and setThemeName rely on the same sum.
    for (size_t i = 0; i < builtInThemes().size(); ++i)
        themeBox.addItem (builtInThemes()[i].displayName, (int) i + 1);
    themeBox.setExplicitFocusOrder (++focusOrder);
    themeBox.onChange = [this]
    {
        // Id 3 is entry 2 of the list. An id outside the list, such as 0 for no selection, still
        // calls the callback, with an empty key.
        const auto id = themeBox.getSelectedId();
        const auto key = id >= 1 && id <= builtInThemeCount ? juce::String (builtInThemes()[(size_t) id - 1].key) : juce::String();
        if (onThemeChosen)
            onThemeChosen (key);
    };
    addAndMakeVisible (themeBox);
    // the box's text is a value the user reads, in the control's text colour in every theme
    for (auto* child : themeBox.getChildren())
        if (auto* text = dynamic_cast<juce::Label*> (child))
            text->getProperties().set (themeProperty::label, "control.text");

    const auto folderIcon = IconLibrary::painter (Icon::folderOpen, iconSize);
    for (auto* button : { &importButton, &themesFolderButton })
    {
        const auto import = button == &importButton;
        button->setIcon (folderIcon, iconSize);
        button->setTitle (import ? "Import JSON theme" : "Reveal themes folder");
        button->setTooltip (import ? "Import JSON theme" : "Reveal themes folder");
        button->setExplicitFocusOrder (++focusOrder);
        addAndMakeVisible (*button);
    }
    importButton.onClick = [this] { if (onImportTheme) onImportTheme(); };
    themesFolderButton.onClick = [this] { if (onRevealThemes) onRevealThemes(); };

    quietHeading (presetsHeading, "PRESETS");
    addAndMakeVisible (presetsHeading);
    styleSettingsLabel (userPresetsLabel, "User presets", caption, P::textSecondary);
    addAndMakeVisible (userPresetsLabel);
    userPresetsButton.setIcon (folderIcon, iconSize);
    userPresetsButton.setTitle ("Reveal user preset folder");
    userPresetsButton.setTooltip ("Reveal user preset folder");
    userPresetsButton.setHelpText ("Open the folder used for user presets.");
    userPresetsButton.setExplicitFocusOrder (++focusOrder);
    userPresetsButton.onClick = [this] { if (onRevealUserPresets) onRevealUserPresets(); };
    addAndMakeVisible (userPresetsButton);

    quietHeading (aboutHeading, "ABOUT");
    addAndMakeVisible (aboutHeading);
    styleSettingsLabel (versionLabel, productAndVersion, caption, P::textTertiary);
    addAndMakeVisible (versionLabel);
    styleSettingsLabel (frameworkLabel, juce::SystemStats::getJUCEVersion(), caption, P::textTertiary);
    addAndMakeVisible (frameworkLabel);

    // JUCE then need not paint what lies behind the panel, so paintBackground has to fill the
    // whole bounds first.
    setOpaque (true);
    // The panel itself holds the keys when it opens and after a click on its empty area, so Return
    // presses nothing the musician did not choose; Tab then works the controls, going round them
    // without leaving the panel.
    setWantsKeyboardFocus (true);
    setFocusContainerType (FocusContainerType::keyboardFocusContainer);

    // Pushes the members' initial values through the setters so that the controls show them from
    // the start. This has to follow the loop that creates the scale tabs, because setScale uses
    // each of them.
    setScale (scale);
    setTooltipsShown (tooltipsShown);
    setThemeName (themeName);
}

SettingsPanel::~SettingsPanel() = default;

void SettingsPanel::setScale (float newScale)
{
    scale = newScale;
    // Compared with a tolerance, since a scale that has been through arithmetic may differ in its
    // last bits. A scale that matches no choice leaves no tab on.
    for (size_t i = 0; i < scaleTabs.size(); ++i)
        scaleTabs[i]->setToggleState (varrin::approximatelyEqual (scaleChoices[i], newScale), juce::dontSendNotification);
}

void SettingsPanel::setTooltipsShown (bool shown)
{
    tooltipsShown = shown;
    tooltipsOn.setToggleState (shown, juce::dontSendNotification);
    tooltipsOff.setToggleState (! shown, juce::dontSendNotification);
}

void SettingsPanel::setThemeName (const juce::String& name)
{
    themeName = name;
    const auto* theme = findBuiltInTheme (name);
    // The distance from the start of the list is the entry's index, so entry 4 gets id 5. This
    // holds only while findBuiltInTheme returns a pointer into builtInThemes() itself and not to a
    // copy. An unknown name gives 0, which clears the selection.
    const auto id = theme != nullptr ? (int) (theme - builtInThemes().data()) + 1 : 0;
    themeBox.setSelectedId (id, juce::dontSendNotification);
    // Written after the selection, because selecting id 0 empties the box's text.
    if (name == customThemeName)
        themeBox.setText ("Custom", juce::dontSendNotification);
}

bool SettingsPanel::isInterestedInFileDrag (const juce::StringArray& files)
{
    // One JSON file among those dragged is enough; filesDropped uses the same test to pick it out.
    for (const auto& path : files)
        if (juce::File (path).hasFileExtension ("json"))
            return true;
    return false;
}

void SettingsPanel::filesDropped (const juce::StringArray& files, int, int)
{
    for (const auto& path : files)
    {
        if (juce::File (path).hasFileExtension ("json"))
        {
            if (onThemeFileDropped)
                onThemeFileDropped (juce::File (path));
            // Only the first JSON file counts: of a.png, b.json and c.json, b.json is passed on
            // and c.json is ignored.
            return;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// layout

void SettingsPanel::resized()
{
    // Each pass adds its dividers afresh, so those of the last size have to go first.
    dividers.clearQuick();
    auto area = getLocalBounds().reduced (inset);

    auto header = take (area, headerRowHeight);
    const auto closePart = header.removeFromRight (juce::jmin (closeButtonSize, header.getWidth()));
    // When the header is smaller than the button, the centred square sticks out of its part, and
    // the intersection trims it back so that it cannot cover the title.
    closeButton.setBounds (closePart.withSizeKeepingCentre (closeButtonSize, closeButtonSize).getIntersection (closePart));
    title.setBounds (header);

    subtitle.setBounds (take (area, subtitleHeight));
    skipIfMoreThan (area, subtitleGap);

    // Cuts one section off the top of the area: heading, gap, content, gap. The content goes to
    // its layout function as a rectangle of its own, so nothing done there can shift where the
    // next section starts.
    const auto section = [this, &area] (varrin::widgets::SectionHeader& heading, int contentHeight, auto layoutContent)
    {
        // Read before the heading is cut, since the top of the area moves down with each take. The
        // line lies dividerAbove pixels higher than the heading.
        if (dividers.size() < maxDividers)
            dividers.add (area.getY() - dividerAbove);
        heading.setBounds (take (area, headingHeight));
        skipIfMoreThan (area, headingGap);
        const auto content = contentHeight >= 1 ? take (area, contentHeight) : juce::Rectangle<int>();
        skipIfMoreThan (area, sectionGap);
        (this->*layoutContent) (content);
    };
    section (displayHeading, displayContentHeight, &SettingsPanel::layoutDisplay);
    section (appearanceHeading, appearanceContentHeight, &SettingsPanel::layoutAppearance);
    section (presetsHeading, presetsContentHeight, &SettingsPanel::layoutPresets);

    if (dividers.size() < maxDividers)
        dividers.add (area.getY() - dividerAbove);
    aboutHeading.setBounds (take (area, headingHeight));
    skipIfMoreThan (area, aboutGap);
    auto about = take (area, labelHeight);
    // In a row narrower than 9 pixels the version label gets no width and the framework label has
    // the rest. Otherwise the two share what the gap leaves: a row of 208 with a gap of 8 gives
    // 100 to each.
    const auto versionWidth = about.getWidth() >= 9 ? (about.getWidth() - aboutGap) / 2 : 0;
    versionLabel.setBounds (about.removeFromLeft (versionWidth));
    if (about.getWidth() > aboutGap)
        about.removeFromLeft (aboutGap);
    frameworkLabel.setBounds (about);
}

void SettingsPanel::layoutDisplay (juce::Rectangle<int> area)
{
    scaleLabel.setBounds (take (area, labelHeight));
    auto row = take (area, rowHeight);
    skipIfMoreThan (area, rowGap);
    // Three gaps between four tabs, so these numbers must match the size of scaleTabs. The
    // division drops up to three pixels, which the last tab picks up by taking the rest of the
    // row: a row of 214 with gaps of 4 gives 50, 50, 50 and 52.
    const auto tabWidth = (row.getWidth() - 3 * tabGap) / 4;
    for (size_t i = 0; i < scaleTabs.size(); ++i)
    {
        const auto last = i + 1 == scaleTabs.size();
        scaleTabs[i]->setBounds (last ? row : row.removeFromLeft (tabWidth));
        if (! last)
            row.removeFromLeft (juce::jmin (tabGap, row.getWidth()));
    }

    tooltipsLabel.setBounds (take (area, labelHeight));
    auto switches = take (area, rowHeight);
    // An odd pixel goes to the second tab: 101 wide with a gap of 4 gives 48 and 49.
    tooltipsOn.setBounds (switches.removeFromLeft ((switches.getWidth() - tabGap) / 2));
    switches.removeFromLeft (juce::jmin (tabGap, switches.getWidth()));
    tooltipsOff.setBounds (switches);
}

void SettingsPanel::layoutAppearance (juce::Rectangle<int> area)
{
    themeLabel.setBounds (take (area, labelHeight));
    themeBox.setBounds (take (area, rowHeight));
    skipIfMoreThan (area, rowGap);
    auto buttons = take (area, rowHeight);
    // Two thirds of the width without the gap, multiplied before dividing to lose less in the
    // rounding: 304 with a gap of 4 gives 200 here and leaves 100 for the folder button.
    importButton.setBounds (buttons.removeFromLeft (2 * (buttons.getWidth() - tabGap) / 3));
    buttons.removeFromLeft (juce::jmin (tabGap, buttons.getWidth()));
    themesFolderButton.setBounds (buttons);
}

void SettingsPanel::layoutPresets (juce::Rectangle<int> area)
{
    userPresetsLabel.setBounds (take (area, labelHeight));
    userPresetsButton.setBounds (take (area, rowHeight));
}

// ---------------------------------------------------------------------------------------------
// painting

void SettingsPanel::paintBackground (juce::Graphics& g, juce::Rectangle<float> b) const
{
    // an opaque panel paints every pixel: what lies behind the rounded corners is the ground
    g.setColour (P::bgGround);
    g.fillRect (b);

    // The layers go on from back to front: ground, shadow, surface, edge lines, border. The shadow
    // is the panel's shape grown by shadowSpread on each side and moved down by shadowOffset, and
    // JUCE clips what goes past the bounds.
    g.setColour (juce::Colours::black.withAlpha (shadowAlpha));
    g.fillRoundedRectangle (b.getX() - shadowSpread, b.getY() + shadowOffset - shadowSpread, b.getWidth() + 2.0f * shadowSpread,
                            b.getHeight() + 2.0f * shadowSpread, cornerRadius);

    fillCanonicalSurface (g, b, cornerRadius, P::bgSurface, false, false, true, SurfaceVariant::plainButton);

    // The one-pixel lines along the top and bottom come after the surface, whose fill would
    // otherwise cover them.
    g.setColour (P::bgSurface2.brighter (topLineLift));
    g.fillRoundedRectangle (b.getX(), b.getY(), b.getWidth(), 1.0f, cornerRadius);
    g.setColour (P::bgPanel);
    g.fillRoundedRectangle (b.getX(), b.getBottom() - 1.0f, b.getWidth(), 1.0f, cornerRadius);

    g.setColour (P::borderHair);
    // Half a pixel inwards puts the middle of the stroke on pixel centres, so at a scale of 1 its
    // straight edges fill one row instead of blurring over two. The size shrinks by 1 to match,
    // and stops at 0 for a panel that has no size yet.
    g.drawRoundedRectangle (b.getX() + 0.5f, b.getY() + 0.5f, juce::jmax (b.getWidth() - 1.0f, 0.0f),
                            juce::jmax (b.getHeight() - 1.0f, 0.0f), cornerRadius, 1.0f);
}

void SettingsPanel::paint (juce::Graphics& g)
{
    const auto b = getLocalBounds().toFloat();
    paintBackground (g, b);

    // Drawn after the background, so the bar covers the border along the left edge.
    g.setColour (P::accentModRing);
    g.fillRect (b.getX(), b.getY(), (float) accentBarWidth, b.getHeight());
    g.setColour (P::borderHair);
    g.fillRect (b.getRight() - 1.0f, b.getY(), 1.0f, b.getHeight());

    g.setColour (P::borderHair.withAlpha (dividerAlpha));
    // The heights come from the last resized, in the panel's own coordinates. A panel narrower
    // than both insets gets lines of no width instead of negative ones.
    for (const auto y : dividers)
        g.fillRect (inset, y, juce::jmax (getWidth() - 2 * inset, 0), 1);
}

// From the panel itself, Tab enters its controls at the first (Shift + Tab at the last).
bool SettingsPanel::keyPressed (const juce::KeyPress& key) { return varrin::widgets::tabIntoControls (*this, key); }

// JUCE asks a focus container for this when Tab moves the focus, so the library's traverser picks
// the stops within the panel, which the constructor made such a container.
std::unique_ptr<juce::ComponentTraverser> SettingsPanel::createKeyboardFocusTraverser()
{
    return std::make_unique<varrin::widgets::ControlStopsTraverser>();
}
} // namespace veskand::ui::widgets
