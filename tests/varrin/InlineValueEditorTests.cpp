/*
 * Follows a typed value from the text field to the number its owner receives. The first part gives
 * texts straight to the parser with a range and expects a clamped number or no value. The second
 * types into a field opened over a shown text, where a bare number takes the unit on show, and
 * parses what the field commits. The last part checks the field itself: its look, how it fits its
 * text, and how Return and Escape reach the owner. Commits and cancels arrive through the message
 * loop, so each test pumps it before looking at the result.
 */
#include "tests/varrin/support/ControlTree.h"
#include "varrin/theme/Theme.h"
#include "varrin/theme/Typography.h"
#include "varrin/widgets/InlineEditSession.h"
#include "varrin/widgets/InlineValueEditor.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace varrin::widgets;
using varrin::test::pumpFor;
using varrin::test::pumpUntil;

namespace
{
// The bytes have to be declared as UTF-8, since a juce::String made from a plain char pointer
// expects ASCII.
juce::String utf8 (const char* text)
{
    return juce::String::fromUTF8 (text);
}
} // namespace

TEST (ParseValueText, UnitsMultipliersAndRanges)
{
    struct Case
    {
        juce::String typed;
        double minimum, maximum, expected;
    };
    // Results are clamped, so 10 becomes 20 in a range from 20. The range also settles what a
    // percentage means: 50% is 0.5 in 0..1 but 50 in 0..100. Times come out in seconds, 150ms as
    // 0.15, and minus infinity gives the minimum. The literal before "6 dB" is split because a hex
    // escape takes in every hex digit that follows, so \x92 would swallow the 6.
    const Case cases[] = {
        { "2.5 kHz", 20, 20000, 2500 },
        { "440hz", 20, 20000, 440 },
        { "3k", 20, 20000, 3000 },
        { "10", 20, 20000, 20 },
        { utf8 ("\xe2\x88\x92" "6 dB"), -60, 6, -6 },
        { "50%", 0, 1, 0.5 },
        { "50 %", 0, 1, 0.5 },
        { "50%", 0, 100, 50 },
        { "-50%", -1, 1, -0.5 },
        { "1.5 s", 0, 10, 1.5 },
        { "150ms", 0, 10, 0.15 },
        { "2 st", -24, 24, 2 },
        { "-12 st", -24, 24, -12 },
        { "+7", -24, 24, 7 },
        { "1e3", 0, 20000, 1000 },
        { "x0", -1, 1, 0 },
        { "0", -1, 1, 0 },
        { "-0", -1, 1, 0 },
        { "0.0", -1, 1, 0 },
        { "5 K", 0, 20000, 5000 },
        { "1khz", 0, 1e7, 1000 },
        { "100 cents", -1200, 1200, 100 },
        { utf8 ("25" "\xc2\xa2"), -100, 100, 25 },
        { "2 secs", 0, 10, 2 },
        { "3sec", 0, 10, 3 },
        { " \t12\r\n", 0, 100, 12 },
        { "1e6", 0, 20000, 20000 },
        { "-1e6", -60, 6, -60 },
        { utf8 ("\xe2\x88\x92\xe2\x88\x9e dB"), -90, 6, -90 }, // what a level knob shows at the bottom
        { utf8 ("-\xe2\x88\x9e"), -120, 0, -120 },
        // a decimal comma, as many musicians write the point
        { "1,5k", 20, 20000, 1500 },
        { "2,5 kHz", 20, 20000, 2500 },
        { "0,5 s", 0, 10, 0.5 },
        { "1,5", 0, 10, 1.5 },
        { "-0,25", -1, 1, -0.25 },
        { "12,5%", 0, 1, 0.125 },
        { ",5", 0, 10, 0.5 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        const auto v = parseValueText (c.typed, c.minimum, c.maximum);
        // The next line reads the value, so a refused text has to stop the test here.
        ASSERT_TRUE (v.has_value());
        EXPECT_NEAR (*v, c.expected, 1e-9);
    }
}

// Typed into a field opened over a control's shown text, then read as its owner reads it.
TEST (TypedValue, ANumberIsReadAsTheFieldShowedIt)
{
    // An expected nullopt means the text must be refused. secondsPerUnit is the size of the
    // owner's unit: 1 for a value held in seconds, 0.001 for one in milliseconds.
    struct Case
    {
        juce::String typed, shown;
        double minimum, maximum;
        std::optional<double> expected;
        double secondsPerUnit = 1.0;
    };
    const auto minus = utf8 ("\xe2\x88\x92");
    // Worked through: 0.5 over "35%" is half a percent, 0.005, and is clamped to 0.05. 0.5 over
    // "0.25 s" is half a second, and 0.5 / 0.001 = 500 in milliseconds. 40 over "22.0 kHz" is 40
    // Hz, clamped to 100. Notes count from C-1 = 0 with twelve to the octave, so A3 is 12 * 4 + 9
    // = 57, Bb1 is 12 * 2 + 10 = 34, and B12 is clamped to 127.
    const Case cases[] = {
        // a number alone is in the unit shown
        { "25", "0 %", 0, 1, 0.25 },
        { "0.5", "35%", 0.05, 0.95, 0.05 },
        { "-40", "+35 %", -1, 1, -0.4 },
        { "500", "200ms", 0.001, 8, 0.5 },
        { "3", "2.0s", 0.001, 8, 3 },
        { "1e3", "200ms", 0.001, 8, 1 },
        { "-6", minus + utf8 ("\xe2\x88\x9e dB"), -90, 6, -6 },
        { minus + "6", "0.0 dB", -60, 6, -6 },
        { "+7", "0 st", -24, 24, 7 },
        { "12", "+3.5 c", -50, 50, 12 },
        { "45", utf8 ("0\xc2\xb0"), -180, 180, 45 },
        { "8", "12.0 b", 4, 16, 8 },
        { "120", "90", 40, 240, 120 },
        // ... and a bare frequency is hertz, whatever prefix the shown one has
        { "2500", "2.5 kHz", 20, 20000, 2500 },
        { "440", "800 Hz", 20, 20000, 440 },
        { "40", "22.0 kHz", 100, 96000, 100 },
        // a number with a unit is read in that unit
        { "1.5 s", "200ms", 0.001, 8, 1.5 },
        { "2.5k", "800 Hz", 20, 20000, 2500 },
        { "2.5 khz", "800 Hz", 20, 20000, 2500 },
        { "50%", "0 %", 0, 1, 0.5 },
        // into a value held in milliseconds
        { "50", "10 ms", 0, 200, 50, 0.001 },
        { "0.1 s", "10 ms", 0, 200, 100, 0.001 },
        { "0.5", "0.25 s", 1, 1500, 500, 0.001 },
        { "40 ms", "0.25 s", 1, 1500, 40, 0.001 },
        // a note over a note
        { "A3", "C4", 0, 127, 57 },
        { "a#3", "C4", 0, 127, 58 },
        { "Bb1", "C4", 0, 127, 34 },
        { utf8 ("E\xe2\x99\xad" "2"), "G#7", 0, 127, 39 },
        { "c-1", "C4", 0, 127, 0 },
        { "G9", "C4", 0, 127, 127 },
        { "B12", "C4", 0, 127, 127 },
        { "48", "C4", 0, 127, 48 },
        { "H4", "C4", 0, 127, std::nullopt },
        { "C", "C4", 0, 127, std::nullopt },
        { "A3", "800 Hz", 20, 20000, std::nullopt },
        // a decimal comma reads as the point, also in the unit shown
        { "1,5k", "800 Hz", 20, 20000, 1500 },
        { "2,5", "200ms", 0.001, 8, 0.0025 },
        { "12,5", "0 %", 0, 1, 0.125 },
        { "0,5", "0.25 s", 1, 1500, 500, 0.001 },
        // nothing to read
        { "abc", "0 %", 0, 1, std::nullopt },
        { "-", "200ms", 0.001, 8, std::nullopt },
        { "0,250 s", "0.25 s", 0.001, 8, 0.25 }, // no thousands start with a nought
        { "1234,5", "800 Hz", 20, 20000, 1234.5 },
        // commas between thousands, where no comma can be the point
        { "1,000,000", "800 Hz", 20, 2e6, 1e6 },
        { "1,000.5", "800 Hz", 20, 20000, 1000.5 },
        { "1,000,000", "200ms", 0.001, 8, 8 },
        // commas that leave the number in doubt: the value stays as it was
        { "2,500", "2.50 kHz", 20, 20000, std::nullopt }, // two and a half, or thousands?
        { "1,000", "200ms", 0.001, 8, std::nullopt },
        { "1,000 ms", "200ms", 0.001, 8, std::nullopt },
        { "-2,500", "0.0 dB", -60, 6, std::nullopt },
        { "12,500k", "800 Hz", 20, 20000, std::nullopt },
        { "1,,5", "800 Hz", 20, 20000, std::nullopt },
        { "1,2,3", "800 Hz", 20, 20000, std::nullopt },
        { "1,00,000", "800 Hz", 20, 20000, std::nullopt },
        { "1.2,5", "0 %", 0, 1, std::nullopt },
        { "1.000,5", "800 Hz", 20, 20000, std::nullopt },
        { "1,5.2k", "800 Hz", 20, 20000, std::nullopt },
        { "5 dB,", "0.0 dB", -60, 6, std::nullopt },
    };
    juce::Component parent;
    parent.setSize (200, 60);
    // Declared after the parent, so it is destroyed first, while the component its editor sits in
    // still exists. One session serves all cases, which also shows that it can be opened again
    // after a commit.
    InlineEditSession session;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed + " over " + c.shown);
        // The outer optional tells whether a commit came at all, the inner one whether its text
        // was a number. A refused text is thus not mistaken for a missing commit.
        std::optional<std::optional<double>> read;
        inline_value_editor::Config config;
        config.text = c.shown;
        // The parser is not told what was shown, so the unit of a bare number has to be in the
        // text the field commits: 500 over "200ms" must read as 0.5, not as 500 clamped to 8. The
        // lambda refers to locals of this round of the loop, so the commit has to be awaited
        // before the round ends.
        config.onCommit = [&] (const juce::String& text) { read = parseValueText (text, c.minimum, c.maximum, c.secondsPerUnit); };
        session.open (parent, { 10, 10, 120, 24 }, config);
        ASSERT_NE (session.getEditor(), nullptr);
        // Replaces the whole shown text, its unit included, as typing over the selection would.
        session.getEditor()->setText (c.typed);
        session.getEditor()->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        ASSERT_TRUE (pumpUntil ([&] { return read.has_value(); })) << "no commit";
        // Both must agree before the value is read: past this line, an expected number means there
        // is one in read as well.
        ASSERT_EQ (read->has_value(), c.expected.has_value());
        if (c.expected.has_value())
            EXPECT_NEAR (**read, *c.expected, 1e-9);
    }
}

TEST (ParseValueText, TextsWithoutAFiniteNumberAreNoValue)
{
    // JUCE's number reader accepts "nan", "inf" and overflowing exponents; clamping NaN or infinity
    // into a range would hand the parameter a value nobody typed.
    const juce::String refused[] = { "abc", "-", "+", "", "   ", "k", "%", "hz", "dB", "nan", "NaN", "inf", "-inf",
                                     "Infinity", "1e999", "-1e999", "1e308k", "nan%", "inf dB",
                                     utf8 ("\xe2\x88\x9e"), utf8 ("+\xe2\x88\x9e dB") };
    // A range this wide accepts every ordinary number, so a refusal comes from the text and not
    // from the limits.
    for (const auto& text : refused)
        EXPECT_FALSE (parseValueText (text, -1e300, 1e300).has_value()) << text;
}

TEST (ParseValueText, StripUnitSuffixCountsCharacters)
{
    // The cent sign is one character but two bytes in UTF-8. Cutting by bytes would take the 2
    // away with it.
    juce::String text = utf8 ("12" "\xc2\xa2");
    EXPECT_TRUE (stripUnitSuffix (text, "\xc2\xa2"));
    EXPECT_EQ (text, "12");
    EXPECT_FALSE (stripUnitSuffix (text, "Hz"));
    juce::String hz = "440Hz";
    // A suffix that does not match must leave the text as it was, since the next line strips from
    // the same string.
    EXPECT_FALSE (stripUnitSuffix (hz, "hz")) << "case-sensitive";
    EXPECT_TRUE (stripUnitSuffix (hz, "Hz"));
    EXPECT_EQ (hz, "440");
}

namespace
{
// Plays the owner of an editor: it holds the pointer and records what the callbacks deliver. The
// parent is declared before the editor and so outlives it.
class InlineEditorTest : public ::testing::Test
{
protected:
    juce::Component parent;
    std::unique_ptr<juce::TextEditor> editor;
    juce::StringArray commits;
    int cancels = 0;

    void SetUp() override { parent.setSize (200, 60); }

    // With destroyInCallbacks the owner drops the editor from inside the callback, the hardest
    // moment for the editor's own code.
    inline_value_editor::Config config (bool destroyInCallbacks)
    {
        inline_value_editor::Config c;
        c.text = "2.50 kHz";
        c.onCommit = [this, destroyInCallbacks] (const juce::String& text)
        {
            // Recorded before the reset: once the editor is gone, the text and the callback's
            // captures may be gone with it.
            commits.add (text);
            if (destroyInCallbacks)
                editor.reset();
        };
        c.onCancel = [this, destroyInCallbacks]
        {
            ++cancels;
            if (destroyInCallbacks)
                editor.reset();
        };
        return c;
    }

    // Hands the key straight to the editor, so the tests need neither a window nor keyboard focus.
    // The commit or cancel that follows still has to be pumped for.
    void press (int keyCode)
    {
        ASSERT_NE (editor, nullptr);
        editor->keyPressed (juce::KeyPress (keyCode));
    }
};
} // namespace

TEST_F (InlineEditorTest, OpensThemedWithItsTextSelectedOverTheGivenBounds)
{
    auto c = config (false);
    c.font = varrin::fontForStyle (varrin::TextStyle::value);
    c.justification = juce::Justification::centredRight;
    c.backgroundColour = juce::Colours::darkgrey;
    c.border = { 1, 2, 3, 4 };
    c.leftIndent = 5;
    c.topIndent = 1;
    juce::Component sibling;
    // Added before the editor, so that being topmost has something to be above.
    parent.addAndMakeVisible (sibling);

    editor = inline_value_editor::begin (parent, { 10, 12, 120, 24 }, c);
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getParentComponent(), &parent);
    EXPECT_EQ (parent.getIndexOfChildComponent (editor.get()), parent.getNumChildComponents() - 1) << "topmost";
    EXPECT_TRUE (editor->isVisible());
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (10, 12, 120, 24));
    EXPECT_EQ (editor->getText(), "2.50 kHz");
    // All eight characters of "2.50 kHz" are selected, so the first key typed replaces them.
    EXPECT_EQ (editor->getHighlightedRegion(), juce::Range<int> (0, 8));
    EXPECT_FALSE (editor->isMultiLine());
    EXPECT_EQ (editor->getJustificationType().getFlags(), juce::Justification::centredRight);
    EXPECT_EQ (editor->getFont().getTypefaceName(), "Archivo Expanded");
    EXPECT_EQ (editor->getBorder(), juce::BorderSize<int> (1, 2, 3, 4));
    EXPECT_EQ (editor->getLeftIndent(), 5);
    EXPECT_EQ (editor->getTopIndent(), 1);

    const auto& theme = varrin::currentTheme();
    // The background comes from the config, while text, caret and highlight fall back to the theme
    // as long as their use flags are off.
    EXPECT_EQ (editor->findColour (juce::TextEditor::backgroundColourId), juce::Colours::darkgrey);
    EXPECT_EQ (editor->findColour (juce::TextEditor::outlineColourId), juce::Colours::transparentBlack);
    EXPECT_EQ (editor->findColour (juce::TextEditor::textColourId), theme.colour (varrin::ColourRole::textPrimary));
    EXPECT_EQ (editor->findColour (juce::CaretComponent::caretColourId), theme.colour (varrin::ColourRole::textPrimary));
    EXPECT_EQ (editor->findColour (juce::TextEditor::highlightColourId),
               theme.colour (varrin::ColourRole::accentPrimary).withAlpha (0.35f));

    // The colours count once their flags are set. The text colour then also serves for highlighted
    // text.
    c.useTextColour = true;
    c.textColour = juce::Colours::orange;
    c.useHighlightColour = true;
    c.highlightColour = juce::Colours::blue;
    const auto second = inline_value_editor::begin (parent, { 0, 0, 50, 20 }, c);
    EXPECT_EQ (second->findColour (juce::TextEditor::textColourId), juce::Colours::orange);
    EXPECT_EQ (second->findColour (juce::TextEditor::highlightedTextColourId), juce::Colours::orange);
    EXPECT_EQ (second->findColour (juce::TextEditor::highlightColourId), juce::Colours::blue);
}

// The whole text shows, narrowed as the controls narrow their own (down to the narrowest they
// draw, after which a longer text scrolls); the part of the bounds outside the parent is left out.
TEST_F (InlineEditorTest, TheFieldShowsItsWholeText)
{
    auto c = config (false);
    c.font = varrin::fontForStyle (varrin::TextStyle::value);
    c.text = "19.8 kHz";
    editor = inline_value_editor::begin (parent, { -4, 30, 52, 24 }, c);
    const auto visibleWidth = [this] { return editor->getWidth() - editor->getBorder().getLeftAndRight(); };
    // The bounds run from x -4 to 48 and the parent starts at 0, so 48 of the 52 px remain. The
    // height stays whole, as 30 + 24 = 54 is within the parent's 60.
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 30, 48, 24));
    EXPECT_LE (editor->getTextWidth(), visibleWidth());
    EXPECT_LT (editor->getFont().getHorizontalScale(), 1.0f) << "this text needs narrowing to fit";

    // the editor tells of a change on the next turn of the message loop
    const auto type = [this] (const char* text)
    {
        editor->setText (text);
        pumpFor (20);
    };
    type ("-19.85 kHz");
    EXPECT_LE (editor->getTextWidth(), visibleWidth()) << "a typed text is fitted as well";
    type ("1");
    // Shows that the fit starts again from the full width on each change, and does not build on
    // the narrowing of the text before.
    EXPECT_EQ (editor->getFont().getHorizontalScale(), 1.0f) << "a text that fits is not narrowed";
    // Too long for 48 px at any permitted width, so the scale has to stop at its lower limit.
    type ("12345678901234567890 Hz");
    EXPECT_GE (editor->getFont().getHorizontalScale(), 0.6f) << "never narrower than the controls' own texts";
}

TEST_F (InlineEditorTest, ReturnCommitsTheTypedTextAndEscapeCancels)
{
    editor = inline_value_editor::begin (parent, { 0, 0, 100, 20 }, config (false));
    editor->setText ("-6 dB", false);
    press (juce::KeyPress::returnKey);
    ASSERT_TRUE (pumpUntil ([&] { return commits.size() == 1; }));
    EXPECT_EQ (commits[0], "-6 dB");

    // The same editor takes this key: its owner kept it after the commit, and a committed field
    // can still be cancelled.
    press (juce::KeyPress::escapeKey);
    ASSERT_TRUE (pumpUntil ([&] { return cancels == 1; }));
    // Escape must not commit the text on its way out.
    EXPECT_EQ (commits.size(), 1);
}

TEST_F (InlineEditorTest, TheOwnerMayDestroyTheEditorInsideItsCallbacks)
{
    editor = inline_value_editor::begin (parent, { 0, 0, 100, 20 }, config (true));
    press (juce::KeyPress::returnKey);
    ASSERT_TRUE (pumpUntil ([&] { return editor == nullptr; }));
    // Gives messages still queued for the destroyed editor time to run. A second commit would show
    // in the list below.
    pumpFor (50);
    EXPECT_EQ (commits, juce::StringArray ("2.50 kHz"));
    // Destroying the editor also takes it off its parent, so no stale child stays behind.
    EXPECT_EQ (parent.getNumChildComponents(), 0);

    editor = inline_value_editor::begin (parent, { 0, 0, 100, 20 }, config (true));
    press (juce::KeyPress::escapeKey);
    ASSERT_TRUE (pumpUntil ([&] { return editor == nullptr; }));
    EXPECT_EQ (cancels, 1);
}

TEST_F (InlineEditorTest, EmptyCallbacksLeaveTheEditorOpen)
{
    // A default config has no callbacks at all. The keys must neither call an empty function nor
    // close the field, since closing is left to the owner.
    editor = inline_value_editor::begin (parent, { 0, 0, 100, 20 }, inline_value_editor::Config {});
    press (juce::KeyPress::returnKey);
    press (juce::KeyPress::escapeKey);
    // Key results arrive on a later turn of the loop, so checking straight after the presses would
    // prove nothing.
    pumpFor (50);
    EXPECT_NE (editor, nullptr);
    EXPECT_EQ (editor->getJustificationType().getFlags(), juce::Justification::centred);
}
