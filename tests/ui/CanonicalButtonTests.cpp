/*
 * Tests the icon button and the labelled chip by asking them for their colours and layout and by
 * painting them into off-screen images. Where the icon matters, a probe takes the place of the
 * icon painter and logs the rectangle and colour it is handed, which the tests compare with the
 * button's bounds or its computed layout. Size, enabled state and toggle state are set on the
 * button before painting, while hover and press are passed to each paint call. Expected colours
 * are read from the shared palette, so the state tests hold for whatever theme is loaded.
 */
#include "PaintProbe.h"
#include "ui/CanonicalButtons.h"

namespace canonical_button_tests
{

using namespace veskand::ui;
using namespace veskand::ui::primitives::canonical;
using veskand::test::coloursMatch;
using veskand::test::paintInto;

namespace
{
using P = ThemePalette;

// Records what a button asked its icon painter to draw.
struct PainterProbe
{
    // Shared, because the painter is handed to a button and may outlive the probe or be copied.
    // The closure and the probe must append to and read from one list.
    std::shared_ptr<std::vector<std::pair<juce::Rectangle<float>, juce::Colour>>> calls =
        std::make_shared<std::vector<std::pair<juce::Rectangle<float>, juce::Colour>>>();

    IconPainter painter() const
    {
        // Captures the pointer and not the probe itself, so a painter taken from a temporary
        // probe, as the layout tests do, stays valid.
        return [c = calls] (juce::Graphics&, const juce::Rectangle<float>& r, juce::Colour colour) { c->push_back ({ r, colour }); };
    }
};

struct StateCase
{
    // The first two are set on the button; the third is only passed on when painting or asking for
    // a colour.
    bool enabled, on, over;
    // Refers to the live palette entry. The table is built at namespace scope, and binding a
    // reference copies no colour at that point.
    const juce::Colour& expected;
    const char* name;
};

// clang-format off
const StateCase contentColourCases[] = {
    { true,  false, false, P::textSecondary,     "idle" },
    { true,  false, true,  P::textPrimary,       "hovered" },
    { true,  true,  false, P::accentPrimaryText, "on" },
    { true,  true,  true,  P::accentPrimaryText, "on and hovered" },
    { false, false, false, P::textDisabled,      "disabled" },
    { false, true,  true,  P::textDisabled,      "disabled, on and hovered" },
};
// clang-format on

template <typename ButtonType>
void setUp (ButtonType& b, const StateCase& c)
{
    b.setEnabled (c.enabled);
    // Sends no notification, so setting up a state can't set off a click or state callback.
    b.setToggleState (c.on, juce::dontSendNotification);
}

juce::Colour at (const juce::Image& image, int x, int y) { return image.getPixelAt (x, y); }
} // namespace

TEST (CanonicalButtons, BothButtonsTakeFocusAndShowAPointingHand)
{
    IconButton icon ("Settings", {});
    LabeledChipButton chip ("Browse");
    // The casts to the base class give both pointers one type, which the braced list needs.
    for (juce::Button* b : { (juce::Button*) &icon, (juce::Button*) &chip })
    {
        EXPECT_TRUE (b->getWantsKeyboardFocus());
        EXPECT_EQ (b->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
        b->setTooltip ("Open the settings.");
        EXPECT_EQ (b->getTooltip(), "Open the settings.");
    }
    EXPECT_EQ (icon.getName(), "Settings");
    EXPECT_EQ (icon.getVariant(), SurfaceVariant::iconButton);
    EXPECT_EQ (chip.getButtonText(), "Browse");
    EXPECT_EQ (chip.getRole(), FontRole::button);
    EXPECT_EQ (chip.getVariant(), SurfaceVariant::plainButton);
    EXPECT_EQ (chip.getIconSize(), 16);
    EXPECT_EQ (chip.getFont().getTypefaceStyle(), "ExtraBold");
}

TEST (CanonicalButtons, IconsAndTextTakeTheStatesColourAndTheIconGetsTheWholeButton)
{
    for (const auto& c : contentColourCases)
    {
        SCOPED_TRACE (c.name);
        // A new probe for each state, so the count of one below belongs to this paint alone.
        PainterProbe probe;
        IconButton icon ("x", probe.painter());
        icon.setSize (28, 24);
        setUp (icon, c);
        paintInto (28, 24, [&] (juce::Graphics& g) { icon.paintButton (g, c.over, false); });
        // An assertion that ends the test, because taking the front of an empty list is undefined.
        ASSERT_EQ (probe.calls->size(), 1u);
        EXPECT_EQ (probe.calls->front().first, juce::Rectangle<float> (0, 0, 28, 24));
        EXPECT_TRUE (coloursMatch (probe.calls->front().second, c.expected, 0));

        LabeledChipButton chip ("Save");
        setUp (chip, c);
        // The chip needs no size or paint here: its text colour depends on its state and the hover
        // argument.
        EXPECT_TRUE (coloursMatch (chip.textColour (c.over), c.expected, 0));
    }

    IconButton empty ("nothing", {});
    empty.setSize (28, 24);
    paintInto (28, 24, [&] (juce::Graphics& g) { empty.paintButton (g, false, false); }); // no painter: the surface only
}

TEST (CanonicalButtons, ADisabledToggledIconButtonKeepsItsMarkUnderTheVeil)
{
    IconButton b ("link", {});
    b.setSize (40, 24);
    b.setEnabled (false);
    b.setToggleState (true, juce::dontSendNotification);
    const auto image = paintInto (40, 24, [&] (juce::Graphics& g) { b.paintButton (g, false, false); }, juce::Colours::black);
    // The pixel lies in the mark at the top edge. The expected colour is the mark with the veil
    // laid over it, so the veil has to be painted last; the tolerance of 1 allows for rounding in
    // the blend.
    EXPECT_TRUE (coloursMatch (at (image, 20, 1), P::controlBorderHover.overlaidWith (P::disabledVeil), 1));
    EXPECT_TRUE (coloursMatch (b.iconColour (false), P::textDisabled, 0));
}

TEST (CanonicalButtons, AChipCentresIconAndTextAndNarrowsTheTextFirst)
{
    // Measures the upper-case text rounded up to a whole pixel, which is the width the layout must
    // reserve. Measuring the text as typed would give another result.
    const auto textWidth = [] (const LabeledChipButton& b)
    { return (float) std::ceil (b.getFont().getStringWidthFloat (b.getButtonText().toUpperCase())); };

    // roomy: icon, 8-px gap, the whole text, centred as one group
    {
        LabeledChipButton b ("Browse");
        b.setIcon (PainterProbe().painter(), 16);
        b.setSize (140, 28);
        // The icon's top is (28 - 16) / 2 = 6. Left and right margins may differ by up to a pixel
        // because positions can be rounded.
        const auto layout = b.contentLayout();
        EXPECT_EQ (layout.icon.getWidth(), 16.0f);
        EXPECT_EQ (layout.icon.getHeight(), 16.0f);
        EXPECT_EQ (layout.icon.getY(), 6.0f);
        EXPECT_EQ (layout.text.getX() - layout.icon.getRight(), 8.0f);
        EXPECT_EQ (layout.text.getWidth(), textWidth (b));
        EXPECT_NEAR (layout.icon.getX(), 140.0f - layout.text.getRight(), 1.0f) << "centred";
        EXPECT_EQ (layout.text.getHeight(), 28.0f);
    }
    // too narrow for all three: the icon keeps its size, the text gives way
    {
        LabeledChipButton b ("Randomise");
        b.setIcon (PainterProbe().painter(), 16);
        b.setSize (60, 28);
        // Makes sure the case is really a narrow one: with a slimmer font, icon, gap and text
        // might fit and the numbers below would no longer apply.
        ASSERT_GT (textWidth (b) + 24.0f, 60.0f);
        // The icon and gap use 16 + 8 = 24 px, which leaves 60 - 24 = 36 px for the text.
        const auto layout = b.contentLayout();
        EXPECT_EQ (layout.icon, juce::Rectangle<float> (0, 6, 16, 16));
        EXPECT_EQ (layout.text, juce::Rectangle<float> (24, 0, 36, 28));
    }
    // narrower than the icon itself: the icon stays whole and centred on what is left, no text
    {
        LabeledChipButton b ("Go");
        b.setIcon (PainterProbe().painter(), 16);
        b.setSize (10, 28);
        // (10 - 16) / 2 = -3, so the icon sticks out by 3 px on both sides rather than shrink.
        const auto layout = b.contentLayout();
        EXPECT_EQ (layout.icon, juce::Rectangle<float> (-3, 6, 16, 16));
        EXPECT_EQ (layout.text.getWidth(), 0.0f);
    }
    // no text: no gap, the icon alone in the middle
    {
        LabeledChipButton b ("");
        b.setIcon (PainterProbe().painter(), 16);
        b.setSize (44, 28);
        // (44 - 16) / 2 = 14. Had the gap still been counted, the icon would start at (44 - 24) /
        // 2 = 10.
        const auto layout = b.contentLayout();
        EXPECT_EQ (layout.icon, juce::Rectangle<float> (14, 6, 16, 16));
        EXPECT_EQ (layout.text.getWidth(), 0.0f);
    }
    // a toggle chip keeps its switch clear: the content centres right of it
    {
        LabeledChipButton b ("Link", FontRole::button, SurfaceVariant::toggle);
        b.setIcon (PainterProbe().painter(), 16);
        b.setSize (100, 28);
        // The switch takes the first 16 px, so the left margin is measured from there and not from
        // the chip's edge.
        const auto layout = b.contentLayout();
        EXPECT_GE (layout.icon.getX(), 16.0f);
        EXPECT_NEAR (layout.icon.getX() - 16.0f, 100.0f - layout.text.getRight(), 1.0f);
    }
    // without an icon the text area is the whole chip (less the switch)
    {
        LabeledChipButton plain ("Init");
        plain.setSize (80, 24);
        EXPECT_EQ (plain.contentLayout().text, juce::Rectangle<float> (0, 0, 80, 24));
        EXPECT_TRUE (plain.contentLayout().icon.isEmpty());
        LabeledChipButton toggle ("Init", FontRole::button, SurfaceVariant::toggle);
        toggle.setSize (80, 24);
        // 80 - 16 = 64 px remain beside the switch.
        EXPECT_EQ (toggle.contentLayout().text, juce::Rectangle<float> (16, 0, 64, 24));
    }
}

TEST (CanonicalButtons, AChipPaintsItsIconWhereItsLayoutSaysInTheTextColour)
{
    PainterProbe probe;
    LabeledChipButton b ("Save");
    // Uses 20 px and not the default 16, so that an ignored size argument would show.
    b.setIcon (probe.painter(), 20);
    b.setSize (120, 32);
    b.setToggleState (true, juce::dontSendNotification);
    paintInto (120, 32, [&] (juce::Graphics& g) { b.paintButton (g, false, false); });
    ASSERT_EQ (probe.calls->size(), 1u);
    EXPECT_EQ (probe.calls->front().first, b.contentLayout().icon);
    EXPECT_EQ (probe.calls->front().first.getWidth(), 20.0f);
    EXPECT_TRUE (coloursMatch (probe.calls->front().second, P::accentPrimaryText, 0));

    // a painter replaced by an empty one draws no icon any more
    b.setIcon ({}, 20);
    paintInto (120, 32, [&] (juce::Graphics& g) { b.paintButton (g, false, false); });
    // Still one call: the log keeps the entry from the first paint, and the second paint added
    // none.
    EXPECT_EQ (probe.calls->size(), 1u);
}

TEST (CanonicalButtons, AToggleChipsSwitchKnobMovesRightWhenOn)
{
    // Paints a new chip for each reading and samples its middle row. The position is cut to a
    // whole pixel, so 8.5 reads column 8 and 15.5 column 15.
    const auto knobBrightness = [] (bool on, float x)
    {
        LabeledChipButton b ("Sync", FontRole::button, SurfaceVariant::toggle);
        b.setSize (90, 24);
        b.setToggleState (on, juce::dontSendNotification);
        const auto image = paintInto (90, 24, [&] (juce::Graphics& g) { b.paintButton (g, false, false); }, juce::Colours::black);
        return veskand::test::brightness (image.getPixelAt ((int) x, 12));
    };
    // the knob is centred 3.5 px into the track when off, 10.5 px when on; the track starts at x 5
    EXPECT_GT (knobBrightness (false, 8.5f), knobBrightness (false, 15.5f));
    // Each state compares the two knob positions with each other, so the test needs no exact knob
    // or track colour.
    EXPECT_GT (knobBrightness (true, 15.5f), knobBrightness (true, 8.5f));

    // no switch on other variants
    LabeledChipButton plain ("Sync");
    plain.setSize (90, 24);
    const auto image = paintInto (90, 24, [&] (juce::Graphics& g) { plain.paintButton (g, false, false); }, juce::Colours::black);
    // The same two columns as above. Without a switch there is only the body, so they match almost
    // exactly.
    EXPECT_TRUE (coloursMatch (image.getPixelAt (8, 12), image.getPixelAt (15, 12), 2));
}

} // namespace canonical_button_tests
