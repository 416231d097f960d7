// The restyling after a theme change: copied colours are taken again from the palette role or tier
// a component names, and only from there.

#include "PaintProbe.h"
#include "ui/BuiltInThemes.h"
#include "ui/ControlSurfaces.h"
#include "ui/Restyle.h"
#include "ui/ThemeLayers.h"
#include "ui/ThemePalette.h"
#include "varrin/widgets/SectionFrame.h"

using namespace veskand::ui;
using P = ThemePalette;

namespace
{
// Runs each test under a theme set in SetUp and puts the former colours back afterwards. The guard
// is a member, so it saves the palette when the fixture is constructed, before SetUp changes
// anything, and restores it when the fixture is destroyed.
class RestyleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // restyled under a theme where every role has a colour of its own
        ASSERT_TRUE (applyBuiltInTheme ("violetPhase"));
        // Has to follow the change of palette, because the widget library keeps a theme of its own
        // that is filled from it. The frame test reads its expected colours from there.
        syncVarrinThemeFromPalette();
    }
    veskand::test::PaletteGuard guard;
};
} // namespace

TEST_F (RestyleTest, LabelsTakeTheirNamedRoleOrTheCaptionOrNoteColour)
{
    struct Case
    {
        const char* text;
        const char* role; // empty: no property
        const juce::Colour& expected;
    };
    // Without a role the text decides: a label without lower-case letters takes the secondary
    // colour, also when it is empty or padded with spaces, and "Osc 1" takes the tertiary one. A
    // named role overrides this, as the last two cases show with the same text.
    const Case cases[] = {
        { "OSC 1", "", P::textSecondary },
        { "Osc 1", "", P::textTertiary },
        { "", "", P::textSecondary },
        { "  LFO  ", "", P::textSecondary },
        { "Osc 1", "accent.live", P::accentLive },
        { "Osc 1", "control.text", P::controlText },
    };
    for (const auto& c : cases)
    {
        juce::Label label;
        label.setText (c.text, juce::dontSendNotification);
        // Red is the starting colour throughout these tests, so a colour that was not taken again
        // is easy to tell from one that was.
        label.setColour (juce::Label::textColourId, juce::Colours::red);
        if (juce::String (c.role).isNotEmpty())
            label.getProperties().set (themeProperty::label, c.role);
        restyleComponent (label);
        EXPECT_EQ (label.findColour (juce::Label::textColourId), c.expected) << c.text << " / " << c.role;
    }

    // a role that names nothing keeps what the label had
    juce::Label odd;
    odd.setColour (juce::Label::textColourId, juce::Colours::red);
    odd.getProperties().set (themeProperty::label, "accent.nothing");
    // This label is empty and would turn to the secondary colour if it had no role, so red shows
    // that an unknown role does not fall back to the rule for the text.
    restyleComponent (odd);
    EXPECT_EQ (odd.findColour (juce::Label::textColourId), juce::Colours::red);
}

TEST_F (RestyleTest, TextFieldsTakeEachNamedRoleIntoItsColours)
{
    juce::TextEditor field;
    // The type is spelled out because the ids come from the enums of two classes, from which a
    // plain braced list cannot deduce one type.
    for (const int id : std::initializer_list<int> { juce::TextEditor::backgroundColourId, juce::TextEditor::outlineColourId,
                                                     juce::TextEditor::focusedOutlineColourId, juce::CaretComponent::caretColourId,
                                                     juce::TextEditor::textColourId, juce::TextEditor::highlightedTextColourId })
        field.setColour (id, juce::Colours::red);
    // Three properties cover five colours: the focus role goes to the focused outline and the
    // caret, and the text role to normal and highlighted text. The plain outline gets no role here
    // and must stay red.
    field.getProperties().set (themeProperty::editorBackground, "bg.panel");
    field.getProperties().set (themeProperty::editorFocus, "border.focus");
    field.getProperties().set (themeProperty::editorText, "text.primary");

    restyleComponent (field);
    EXPECT_EQ (field.findColour (juce::TextEditor::backgroundColourId), P::bgPanel);
    EXPECT_EQ (field.findColour (juce::TextEditor::outlineColourId), juce::Colours::red) << "no role named, nothing taken";
    EXPECT_EQ (field.findColour (juce::TextEditor::focusedOutlineColourId), P::borderFocus);
    EXPECT_EQ (field.findColour (juce::CaretComponent::caretColourId), P::borderFocus);
    EXPECT_EQ (field.findColour (juce::TextEditor::textColourId), P::textPrimary);
    EXPECT_EQ (field.findColour (juce::TextEditor::highlightedTextColourId), P::textPrimary);
}

TEST_F (RestyleTest, TextButtonsTakeTheirNamedTextRoles)
{
    juce::TextButton named, unnamed;
    for (auto* b : { &named, &unnamed })
        for (const int id : { juce::TextButton::textColourOffId, juce::TextButton::textColourOnId })
            b->setColour (id, juce::Colours::red);
    // The two states get different roles, so a mix-up of off and on would show.
    named.getProperties().set (themeProperty::buttonText, "text.secondary");
    named.getProperties().set (themeProperty::buttonTextOn, "accent.live");

    restyleComponent (named);
    restyleComponent (unnamed);
    EXPECT_EQ (named.findColour (juce::TextButton::textColourOffId), P::textSecondary);
    EXPECT_EQ (named.findColour (juce::TextButton::textColourOnId), P::accentLive);
    EXPECT_EQ (unnamed.findColour (juce::TextButton::textColourOffId), juce::Colours::red) << "no role named, nothing taken";
    EXPECT_EQ (unnamed.findColour (juce::TextButton::textColourOnId), juce::Colours::red);
}

TEST_F (RestyleTest, FramesTakeTheirTierOrTheLibrarysCardColours)
{
    struct Case
    {
        const char* tier; // empty: no property
        const char* writtenBack;
        HierarchyTier expected;
    };
    // Tier names are matched exactly. "Primary" and "bold" are unknown, so the frame is drawn as
    // secondary and its property is rewritten to "secondary", which leaves a valid name on the
    // frame for whatever reads it next.
    const Case cases[] = {
        { "primary", "primary", HierarchyTier::primary },
        { "utility", "utility", HierarchyTier::utility },
        { "secondary", "secondary", HierarchyTier::secondary },
        { "Primary", "secondary", HierarchyTier::secondary },
        { "bold", "secondary", HierarchyTier::secondary },
    };
    for (const auto& c : cases)
    {
        varrin::widgets::SectionFrame frame;
        frame.getProperties().set (veskandHierarchyTier, c.tier);
        restyleComponent (frame);
        const auto style = hierarchyTierStyle (c.expected);
        EXPECT_EQ (frame.getFillColour(), style.fill) << c.tier;
        EXPECT_EQ (frame.getBorderColour(), style.border) << c.tier;
        EXPECT_EQ (frame.getBorderWidth(), style.borderWidth) << c.tier;
        EXPECT_EQ (frame.getProperties()[veskandHierarchyTier].toString(), c.writtenBack);
    }

    // A frame without the tier property takes the library's raised surface and subtle border
    // instead of falling back to the secondary tier.
    varrin::widgets::SectionFrame plain;
    plain.setFillColour (juce::Colours::red);
    restyleComponent (plain);
    EXPECT_EQ (plain.getFillColour(), varrin::themeColour (varrin::ColourRole::surfaceRaised));
    EXPECT_EQ (plain.getBorderColour(), varrin::themeColour (varrin::ColourRole::borderSubtle));
}

TEST_F (RestyleTest, TheWholeSubtreeIsRestyledAndOtherComponentsAreLeftAlone)
{
    juce::Component root, inner;
    juce::Label deep;
    juce::TextButton button;
    deep.setText ("DEEP", juce::dontSendNotification);
    button.setColour (juce::TextButton::buttonColourId, juce::Colours::red);
    // The label lies two levels below the root, so restyling the direct children alone would not
    // reach it.
    root.addAndMakeVisible (inner);
    inner.addAndMakeVisible (deep);
    inner.addAndMakeVisible (button);

    restyleSubtree (root);
    EXPECT_EQ (deep.findColour (juce::Label::textColourId), P::textSecondary);
    // The button names no role, and its background is not a colour that restyling takes from the
    // palette here, so it stays red although it sits in the same subtree.
    EXPECT_EQ (button.findColour (juce::TextButton::buttonColourId), juce::Colours::red);
}
