/*
 * Drives the slider, the wheel and the pressure pad through pointer events, keys and setValue,
 * then checks their values, callbacks, texts and pixels. Log joins the callbacks into one string,
 * so a single comparison covers which events came, how many and in what order. The slider and the
 * pad run from 0 to 1 and the wheel from -1 to +1, with 0 as the reset value for the three of
 * them.
 */
#include "tests/varrin/support/HeadlessInput.h"
#include "varrin/theme/Theme.h"
#include "varrin/widgets/PerformanceControls.h"

#include <gtest/gtest.h>

#include <limits>

using namespace varrin::widgets;
using varrin::ColourRole;
using varrin::test::Pointer;

namespace
{
// Everything a control reports, in order: "start", "end" and the values, rounded to 1/1000.
struct Log
{
    juce::StringArray events;

    template <typename Control>
    void attach (Control& c)
    {
        // The lambdas capture this Log's address, so it must not move or go away while the control
        // can still report. One Log may serve several controls; their events then mix in call
        // order.
        c.onGestureStart = [this] { events.add ("start"); };
        c.onGestureEnd = [this] { events.add ("end"); };
        c.onValueChange = [this] (float v) { events.add (juce::String (v, 3)); };
    }

    juce::String joined() const { return events.joinIntoString (" "); }
};

// Presses without releasing, because the wheel and the pad would spring back to 0 before the value
// could be read. Each instantiation is a plain function, which lets the case table store it as a
// pointer.
template <typename Control>
float pressValue (int height, float y)
{
    Control c;
    c.setSize (c.getWidth(), height);
    Pointer (c).down (10.0f, y);
    return c.getValue();
}
} // namespace

TEST (PerformanceControls, PressHeightMapsToTheValueWithTopAsMaximum)
{
    struct Case
    {
        const char* what;
        float (*press) (int, float);
        int height;
        float y, expected;
    };
    // A height of 96 leaves 95 steps between the first and last row, so the slider and pad give 1
    // - y / 95. The wheel gives 1 - 2y / (height - 1): at height 97, row 24 yields 1 - 48 / 96 =
    // 0.5, and row 48 is the exact centre. At a height of one pixel that divisor would be zero,
    // hence the last two cases.
    const Case cases[] = {
        { "slider top", pressValue<PerformanceSlider>, 96, 0.0f, 1.0f },
        { "slider last row", pressValue<PerformanceSlider>, 96, 95.0f, 0.0f },
        { "slider above", pressValue<PerformanceSlider>, 96, -30.0f, 1.0f },
        { "slider below", pressValue<PerformanceSlider>, 96, 300.0f, 0.0f },
        { "slider rounds the pointer", pressValue<PerformanceSlider>, 96, 10.7f, 1.0f - 11.0f / 95.0f },
        { "pad truncates the pointer", pressValue<PressurePad>, 96, 10.7f, 1.0f - 10.0f / 95.0f },
        { "pad bottom", pressValue<PressurePad>, 96, 95.0f, 0.0f },
        { "wheel top", pressValue<PerformanceWheel>, 96, 0.0f, 1.0f },
        { "wheel bottom", pressValue<PerformanceWheel>, 96, 95.0f, -1.0f },
        { "wheel middle", pressValue<PerformanceWheel>, 97, 48.0f, 0.0f },
        { "wheel quarter", pressValue<PerformanceWheel>, 97, 24.0f, 0.5f },
        { "wheel below", pressValue<PerformanceWheel>, 96, 500.0f, -1.0f },
        { "slider one pixel high keeps its value", pressValue<PerformanceSlider>, 1, 0.0f, 0.0f },
        { "wheel one pixel high reads centre", pressValue<PerformanceWheel>, 1, 0.0f, 0.0f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (c.press (c.height, c.y), c.expected, 1.0e-5f) << c.what;
}

TEST (PerformanceControls, SliderKeepsItsValueWhileWheelAndPadSpringBackOnRelease)
{
    PerformanceSlider slider;
    PerformanceWheel wheel;
    PressurePad pad;
    Log s, w, p;
    s.attach (slider);
    w.attach (wheel);
    p.attach (pad);

    // The drag to row 0 reports 1. The next one, above the control, is clamped to 1 again and so
    // adds no event.
    Pointer (slider).down (10, 95).drag (10, 0).drag (10, -40).up (10, -40);
    EXPECT_EQ (s.joined(), "start 1.000 end") << "the press on the bottom row gives the value it already holds";
    EXPECT_FLOAT_EQ (slider.getValue(), 1.0f);

    // With 97 rows, y 24 and y 72 land exactly on +0.5 and -0.5.
    wheel.setSize (44, 97);
    Pointer (wheel).down (10, 24).drag (10, 72).up (10, 72);
    EXPECT_EQ (w.joined(), "start 0.500 -0.500 0.000 end") << "the spring-back is reported before the gesture ends";

    Pointer (pad).down (10, 0).up (10, 0);
    EXPECT_EQ (p.joined(), "start 1.000 0.000 end");
    EXPECT_FLOAT_EQ (pad.getValue(), 0.0f);
}

TEST (PerformanceControls, ReleasingAWheelAlreadyAtCentreReportsNoValue)
{
    PerformanceWheel wheel;
    wheel.setSize (44, 97);
    Log log;
    log.attach (wheel);
    // Row 48 of 97 is the centre, so neither the press nor the spring-back changes the value, but
    // the gesture itself is still reported.
    Pointer (wheel).down (10, 48).up (10, 48);
    EXPECT_EQ (log.joined(), "start end");
    EXPECT_FALSE (wheel.isDragging());
}

TEST (PerformanceControls, DragAndReleaseWithoutAPressDoNothing)
{
    PerformanceWheel wheel;
    Log log;
    log.attach (wheel);
    // Row 0 would read as +1 if the drag were accepted, so an empty log shows that it was ignored.
    Pointer (wheel).drag (10, 0).up (10, 0);
    EXPECT_TRUE (log.events.isEmpty()) << log.joined();
}

TEST (PerformanceControls, SetValueClampsAndNotifiesOnlyWhenAsked)
{
    PerformanceSlider slider;
    PerformanceWheel wheel;
    Log s, w;
    s.attach (slider);
    w.attach (wheel);

    // Silent changes still store the value; starting from 0.3 also makes the clamped 2.0 below a
    // real change to report.
    slider.setValue (0.3f, false);
    EXPECT_FLOAT_EQ (slider.getValue(), 0.3f);
    EXPECT_TRUE (s.events.isEmpty());

    slider.setValue (2.0f, true);
    EXPECT_FLOAT_EQ (slider.getValue(), 1.0f);
    slider.setValue (1.0f, true);
    slider.setValue (std::numeric_limits<float>::quiet_NaN(), true);
    slider.setValue (std::numeric_limits<float>::infinity(), true);
    EXPECT_EQ (s.joined(), "1.000") << "repeats and non-finite values are not changes";
    EXPECT_FLOAT_EQ (slider.getValue(), 1.0f);

    // -5 is clamped to -1 before it is stored, so the next call repeats the held value and stays
    // silent.
    wheel.setValue (-5.0f, true);
    wheel.setValue (-1.0f, true);
    EXPECT_EQ (w.joined(), "-1.000") << "equal negative values must compare equal";
}

TEST (PerformanceControls, ArrowsStepByFiveHundredthsAndSpaceOrReturnReset)
{
    struct Case
    {
        int key;
        float start, expected;
        bool handled;
    };
    // The handled flag tells whether the control uses the key, not whether the value moved: up at
    // 1.0 changes nothing and still returns true. From 0.02 a step down would give -0.03 and is
    // clamped to 0.
    const Case cases[] = {
        { juce::KeyPress::upKey, 0.5f, 0.55f, true },
        { juce::KeyPress::downKey, 0.5f, 0.45f, true },
        { juce::KeyPress::upKey, 1.0f, 1.0f, true },
        { juce::KeyPress::downKey, 0.02f, 0.0f, true },
        { juce::KeyPress::spaceKey, 0.5f, 0.0f, true },
        { juce::KeyPress::returnKey, 0.5f, 0.0f, true },
        { 'a', 0.5f, 0.5f, false },
        { juce::KeyPress::leftKey, 0.5f, 0.5f, false },
    };
    for (const auto& c : cases)
    {
        PerformanceSlider slider;
        PressurePad pad;
        PerformanceWheel wheel;
        Log log;
        log.attach (slider);
        log.attach (pad);
        log.attach (wheel);
        slider.setValue (c.start, false);
        pad.setValue (c.start, false);
        // The wheel starts on its negative side. Inside this loop only its handled result is
        // checked; its values are tested after the loop.
        wheel.setValue (-c.start, false);

        const juce::KeyPress key (c.key);
        EXPECT_EQ (slider.keyPressed (key), c.handled) << c.key;
        EXPECT_EQ (pad.keyPressed (key), c.handled) << c.key;
        EXPECT_EQ (wheel.keyPressed (key), c.handled) << c.key;
        EXPECT_NEAR (slider.getValue(), c.expected, 1.0e-6f) << "slider, key " << c.key;
        EXPECT_NEAR (pad.getValue(), c.expected, 1.0e-6f) << "pad, key " << c.key;
        // The shared log may hold values here; only the gesture events are ruled out.
        EXPECT_FALSE (log.events.contains ("start") || log.events.contains ("end")) << "keys are no gestures";
    }

    PerformanceWheel wheel;
    wheel.setValue (-1.0f, false);
    // Already at the lower end, so the step is clamped. The step up then gives -0.95: the wheel
    // moves by 0.05 like the others, although its range is twice as wide.
    wheel.keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    EXPECT_FLOAT_EQ (wheel.getValue(), -1.0f);
    wheel.keyPressed (juce::KeyPress (juce::KeyPress::upKey));
    EXPECT_NEAR (wheel.getValue(), -0.95f, 1.0e-6f);
}

TEST (PerformanceControls, DoubleClickResetsSliderAndWheelButNotThePad)
{
    PerformanceSlider slider;
    PerformanceWheel wheel;
    PressurePad pad;
    slider.setValue (0.6f, false);
    wheel.setValue (-0.4f, false);
    pad.setValue (0.6f, false);
    Log log;
    log.attach (slider);
    log.attach (wheel);
    log.attach (pad);

    Pointer (slider).doubleClick (10, 10);
    Pointer (wheel).doubleClick (10, 10);
    Pointer (pad).doubleClick (10, 10);
    // Two resets and no gesture events: the first entry is from the slider, the second from the
    // wheel, and the pad adds none.
    EXPECT_EQ (log.joined(), "0.000 0.000");
    EXPECT_FLOAT_EQ (pad.getValue(), 0.6f);
}

TEST (PerformanceControls, ValueTextIsPercentWithASignOnThePositiveWheelOrTheFormattersText)
{
    PerformanceSlider slider;
    PerformanceWheel wheel;
    PressurePad pad;
    slider.setValue (0.72f, false);
    EXPECT_EQ (slider.valueText(), "72");
    pad.setValue (0.004f, false);
    EXPECT_EQ (pad.valueText(), "0");

    // The sign follows the rounded percentage, not the raw value: 0.004 is positive but rounds to
    // 0 and gets no plus.
    const std::pair<float, const char*> wheelTexts[] = { { 0.37f, "+37" }, { 0.0f, "0" }, { -0.5f, "-50" }, { 0.004f, "0" } };
    for (const auto& [v, text] : wheelTexts)
    {
        wheel.setValue (v, false);
        EXPECT_EQ (wheel.valueText(), text) << v;
    }

    // The formatter receives the raw value, 0.72 rather than 72, and its result replaces the whole
    // text. Passing nullptr brings the percentage back.
    slider.setValueFormatter ([] (float v) { return juce::String (v, 2) + " vel"; });
    EXPECT_EQ (slider.valueText(), "0.72 vel");
    slider.setValueFormatter (nullptr);
    EXPECT_EQ (slider.valueText(), "72");
}

TEST (PerformanceControls, CaptionIsAlsoTheAccessibleTitle)
{
    PerformanceWheel wheel;
    EXPECT_EQ (wheel.getCaption(), "PITCH");
    // Until a caption is set, the title is a text of its own; setCaption then overwrites caption,
    // title and help text together.
    EXPECT_EQ (wheel.getTitle(), "Performance wheel");
    wheel.setCaption ("BEND");
    EXPECT_EQ (wheel.getCaption(), "BEND");
    EXPECT_EQ (wheel.getTitle(), "BEND");
    EXPECT_EQ (wheel.getHelpText(), "BEND");
}

TEST (PerformanceControls, SliderFillRisesFromTheBottomAndWheelThumbFollowsTheValue)
{
    const auto& theme = varrin::currentTheme();
    const auto display = theme.colour (ColourRole::accentDisplay);

    // 44 x 96: the track spans y 26..70, x 11..33
    PerformanceSlider slider;
    // Half of the 44 px track is filled, so the edge lies at y 48. The rows read below, 60 and 36,
    // are 12 px to either side of it.
    slider.setValue (0.5f, false);
    const auto image = slider.createComponentSnapshot (slider.getLocalBounds(), true, 1.0f);
    const auto lower = image.getPixelAt (22, 60), upper = image.getPixelAt (22, 36);
    EXPECT_GT (lower.getPerceivedBrightness(), upper.getPerceivedBrightness() + 0.05f)
        << "the lower half is filled, the upper half is bare track";

    PerformanceWheel wheel;
    // Scans from the top, so the result is the thumb's upper edge; -1 means no row matched and
    // fails the checks below.
    const auto thumbRow = [&wheel, display] (float v)
    {
        wheel.setValue (v, false);
        const auto img = wheel.createComponentSnapshot (wheel.getLocalBounds(), true, 1.0f);
        // the thumb is the only place where the full display colour reaches x = 6 (left of the track)
        for (int y = 0; y < img.getHeight(); ++y)
            if (img.getPixelAt (6, y).withAlpha (1.0f) == display.withAlpha (1.0f))
                return y;
        return -1;
    };
    // The thumb's centre travels from y 26 to y 70, 22 px per unit of value, and its upper edge is
    // 4 px higher: 22, 44 and 66.
    const auto top = thumbRow (1.0f), centre = thumbRow (0.0f), bottom = thumbRow (-1.0f);
    EXPECT_NEAR (top, 22, 1) << "+1 puts the thumb at the top of the track (y 26 - 4)";
    EXPECT_NEAR (centre, 44, 1);
    EXPECT_NEAR (bottom, 66, 1);
}
