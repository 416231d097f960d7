// The status footer: layout of its groups, the audio readout, page activity and the setters that
// must ignore what they cannot show.
#include "processor/VeskandAudioProcessor.h"
#include "ui/StatusFooter.h"
#include "ui/ThemePalette.h"

#include <gtest/gtest.h>

using veskand::ui::MainPage;
using veskand::ui::widgets::StatusFooter;

namespace
{
// Sets up a footer on a real processor's parameter state and checks it through its getters: where
// the groups sit, how load and rate become text, and what the setters store, clamp or ignore. The
// footer is built from the processor's apvts, so the processor must stay declared first, to be
// built before the footer and destroyed after it.
struct StatusFooterTest : ::testing::Test
{
    VeskandAudioProcessor processor;
    StatusFooter footer { processor.apvts };
    StatusFooterTest() { footer.setBounds (24, 758, 1284, 96); }
};
} // namespace

TEST_F (StatusFooterTest, GroupsSitOnTheRowUnderTheirCaptions)
{
    // A page button is 92 wide with a gap of 12, hence steps of 104: the fifth starts at 436 and
    // ends at 528. The macro dials step by 44 + 8 = 52 from 540.
    for (int p = 0; p < 5; ++p)
        EXPECT_EQ (footer.getPageButton (static_cast<MainPage> (p)).getBounds(), juce::Rectangle<int> (20 + 104 * p, 41, 92, 44)) << p;
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ (footer.macroDialBounds (k), juce::Rectangle<int> (540 + 52 * k, 41, 44, 44)) << k;

    // The five widths add up to 376 and the four gaps to 32, so chips starting at 762 end at 1170.
    // That is 6 short of the strip's right edge at 1176, the same inset as at its left edge, 756.
    const int widths[] = { 64, 84, 60, 80, 88 };
    auto x = 762;
    for (int i = 0; i < StatusFooter::sourceChipCount; ++i)
    {
        EXPECT_EQ (footer.getSourceChip (i).getBounds(), juce::Rectangle<int> (x, 41, widths[i], 44)) << i;
        x += widths[i] + 8;
    }
    EXPECT_EQ (footer.getSourceChip (4).getRight(), 756 + 420 - 6) << "the chips fill the strip exactly";
    EXPECT_EQ (footer.getReadout().getBounds(), juce::Rectangle<int> (1188, 41, 96, 44));
    EXPECT_EQ (footer.getReadout().getRight(), footer.getWidth());
}

TEST_F (StatusFooterTest, TheAudioReadoutShowsLoadAndRate)
{
    const auto dot = juce::String::fromUTF8 (" \xc2\xb7 ");
    EXPECT_EQ (footer.getReadout().getValueText(), "0.0%" + dot + "48 kHz") << "before the first tick";
    struct Case
    {
        double rate;
        float load;
        juce::String text;
    };
    // Load has one decimal, so 0.04 reads 0.0%. The rate drops its decimal when it is a whole
    // number of kHz: 96000 gives "96", 88200 gives "88.2".
    const Case cases[] = { { 44100.0, 73.0f, "73.0%" + dot + "44.1 kHz" }, { 96000.0, 12.5f, "12.5%" + dot + "96 kHz" },
                           { 88200.0, 0.04f, "0.0%" + dot + "88.2 kHz" }, { 192000.0, 100.0f, "100.0%" + dot + "192 kHz" } };
    for (const auto& c : cases)
    {
        footer.setSampleRate (c.rate);
        footer.setCpuLoad (c.load);
        EXPECT_EQ (footer.getReadout().getValueText(), c.text);
    }
}

TEST_F (StatusFooterTest, PageActivityMarksTheButtonAndItsTooltip)
{
    auto& matrix = footer.getPageButton (MainPage::Matrix);
    EXPECT_EQ (matrix.getTooltip(), "Matrix workspace - matrix empty");
    footer.setPageActivity (MainPage::Matrix, true);
    EXPECT_TRUE (matrix.isActive());
    EXPECT_EQ (matrix.getTooltip(), "Matrix workspace - matrix has routes");
    EXPECT_EQ (matrix.getTitle(), "Matrix workspace");
    EXPECT_EQ (matrix.textColour (false), veskand::ui::ThemePalette::textSecondary);
    EXPECT_EQ (footer.getPageButton (MainPage::Sound).getTooltip(), "Sound workspace") << "the Sound page has no state text";

    // Pages run from 0 to 4 and macros from 0 to 3, so these four calls point outside and must
    // change nothing. The loop stops before page 4, which is Matrix and was marked active above.
    footer.setPageActivity (7, true);
    footer.setPageActivity (-1, true);
    footer.setMacroValue (5, 0.3f);
    footer.setMacroLabel (-1, "X");
    for (int p = 0; p < 4; ++p)
        EXPECT_FALSE (footer.getPageActivity (static_cast<MainPage> (p))) << p;
}

TEST_F (StatusFooterTest, SettingThePageTogglesOnlyItsButtonWithoutReporting)
{
    int reported = 0;
    footer.onPageSelected = [&] (MainPage) { ++reported; };
    footer.setActivePage (MainPage::Pattern);
    for (int p = 0; p < 5; ++p)
        EXPECT_EQ (footer.getPageButton (static_cast<MainPage> (p)).getToggleState(), p == 2) << p;
    EXPECT_EQ (reported, 0);
}

TEST_F (StatusFooterTest, MacroValuesAreClampedAndLabelsStored)
{
    // Values are held to 0..1, so 1.7 becomes 1 and -0.2 becomes 0. A label is kept in full
    // however long it is, and an untouched one keeps its default, "M1" for macro 0.
    footer.setMacroValue (1, 1.7f);
    footer.setMacroValue (2, -0.2f);
    footer.setMacroLabel (3, "A very long macro name");
    EXPECT_FLOAT_EQ (footer.getMacroValue (1), 1.0f);
    EXPECT_FLOAT_EQ (footer.getMacroValue (2), 0.0f);
    EXPECT_EQ (footer.getMacroLabel (3), "A very long macro name");
    EXPECT_EQ (footer.getMacroLabel (0), "M1");
}
