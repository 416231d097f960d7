/*
 * Drives the parameter-bound controls with pointer input in a window and checks what a host would
 * hear of it. Most tests attach a control to the shared parameter tree, show it, put a
 * GestureCounter on the same parameter, then press, drag or click and read the counts. The bar has
 * no parameter here, so its own callbacks are counted instead. Coordinates are local to the
 * control acted on, and results that may arrive later are polled for with waitUntil before they
 * are read.
 */
#include "PointerWindow.h"
#include "varrin/widgets/BipolarBar.h"
#include "varrin/widgets/BypassToggleChip.h"
#include "varrin/widgets/InlineChips.h"
#include "varrin/widgets/Knob.h"
#include "varrin/widgets/ScrubField.h"
#include "varrin/widgets/SegmentedControl.h"

using namespace varrin::widgets;
using varrin::test::GestureCounter;
using varrin::test::pumpFor;
using varrin::test::waitUntil;

namespace
{
using BoundControlWindow = varrin::test::PointerWindow;

// Every write inside a gesture, every gesture closed, none nested.
void expectClean (const GestureCounter& c, const char* what)
{
    // Zero gestures pass this too, since 0 equals 0, so a caller that needs a gesture to have
    // happened checks begins or writes itself.
    EXPECT_EQ (c.begins, c.ends) << what;
    EXPECT_EQ (c.writesOutsideGesture, 0) << what;
    EXPECT_EQ (c.nestedBegins, 0) << what;
}
} // namespace

TEST_F (BoundControlWindow, DraggingASliderChipUpIsOneGesture)
{
    InlineChipSlider chip ("gain");
    chip.attach (tree.state, "gain");
    show (chip, { 20, 20, 120, 28 });
    // Made after attach and show, so only what the pointer causes is counted.
    GestureCounter gain (tree.parameter ("gain"));

    moveTo (chip, { 60.0f, 14.0f });
    press (chip, { 60.0f, 14.0f });
    // Ten steps of 3 px take y from 14 to -16, above the chip's top edge, so the drag has to go on
    // outside the chip.
    for (int i = 1; i <= 10; ++i)
        dragTo (chip, { 60.0f, 14.0f - 3.0f * (float) i });
    release (chip, { 60.0f, -16.0f });

    // The parameter starts at 0.5, so anything above that is a rise.
    EXPECT_GT (tree.parameter ("gain").getValue(), 0.5f) << "dragging up raises the value";
    EXPECT_EQ (gain.begins, 1);
    expectClean (gain, "drag");
}

TEST_F (BoundControlWindow, DoubleClickingASliderChipTypesAValueInOneWritingGesture)
{
    InlineChipSlider chip ("glide");
    chip.attach (tree.state, "glide");
    show (chip, { 20, 20, 120, 28 });
    GestureCounter glide (tree.parameter ("glide"));

    // The counter is already listening, so the single write expected below covers the clicks as
    // well as the typed value.
    doubleClick (chip, { 60.0f, 14.0f });
    ASSERT_TRUE (waitUntil ([&] { return chip.getValueEditor() != nullptr; })) << "no entry";
    EXPECT_FLOAT_EQ (tree.value ("glide"), 120.0f) << "the clicks themselves move nothing";

    chip.getValueEditor()->setText ("250", false);
    chip.getValueEditor()->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (waitUntil ([&] { return chip.getValueEditor() == nullptr; }));
    EXPECT_NEAR (tree.value ("glide"), 250.0f, 0.01f);
    // begins is not checked here: an empty gesture from the clicks would pass as long as it is
    // closed, but a second write would not.
    EXPECT_EQ (glide.writes, 1);
    expectClean (glide, "typed value");
}

TEST_F (BoundControlWindow, ClickingTogglesChipsAndSegmentsWritesOneGestureEach)
{
    InlineChipToggle legato ("legato");
    legato.attach (tree.state, "legato");
    BypassToggleChip power (tree.state, "delayOn", "Delay", "");
    SegmentedControl wave (tree.choice ("wave"), { "Saw", "Square", "Pulse", "Sine" });
    show (legato, { 10, 10, 120, 28 });
    show (power, { 140, 10, 22, 22 });
    show (wave, { 10, 60, 400, 44 });
    GestureCounter legatoGestures (tree.parameter ("legato")), powerGestures (tree.parameter ("delayOn")),
        waveGestures (tree.choice ("wave"));

    click (legato, { 60.0f, 14.0f });
    click (power, { 11.0f, 11.0f });
    // x = 350 of 400 lies in the last quarter of the four segments, hence index 3 below.
    click (wave, { 350.0f, 22.0f });
    pumpFor (50);

    // Each expected value differs from the tree's default (legato on, delayOn off, wave 0), so a
    // click that did nothing fails.
    EXPECT_EQ (tree.parameter ("legato").getValue(), 0.0f);
    EXPECT_EQ (tree.parameter ("delayOn").getValue(), 1.0f);
    EXPECT_EQ (tree.choice ("wave").getIndex(), 3);
    for (const auto* c : { &legatoGestures, &powerGestures, &waveGestures })
    {
        EXPECT_EQ (c->begins, 1);
        expectClean (*c, "click");
    }
    ASSERT_TRUE (waitUntil ([&] { return power.getToggleState() && wave.getCell (3).getToggleState(); }));
}

TEST_F (BoundControlWindow, ABipolarBarDragThatLeavesTheBarEndsItsGestureOnce)
{
    BipolarBar bar;
    bar.setInteractive (true);
    show (bar, { 10, 10, 304, 44 });
    int starts = 0, ends = 0;
    float last = 0.0f;
    bar.onGestureStart = [&] { ++starts; };
    bar.onGestureEnd = [&] { ++ends; };
    bar.onValueChange = [&] (float v) { last = v; };

    moveTo (bar, { 126.0f, 22.0f });
    press (bar, { 126.0f, 22.0f });
    dragTo (bar, { 200.0f, 30.0f });
    // x = 400 is past the bar's width of 304, so the value must stop at 1.
    dragTo (bar, { 400.0f, 90.0f }); // far outside the bar
    release (bar, { 400.0f, 90.0f });
    // The button is up by now; this move must neither change the value nor start another gesture,
    // which the checks below would show.
    moveTo (bar, { 500.0f, 140.0f });

    EXPECT_FLOAT_EQ (last, 1.0f);
    EXPECT_EQ (starts, 1);
    EXPECT_EQ (ends, 1);
    EXPECT_FALSE (bar.isDragging());

    // a double-click on the value text opens the editor and moves nothing; the text takes
    // clicks once a paint has laid it out
    ASSERT_TRUE (waitUntil ([&] { return ! bar.getValueTextBounds().isEmpty(); }));
    // A marker the drag did not leave behind: a value callback during the double-click would
    // overwrite it.
    last = -5.0f;
    doubleClick (bar, bar.getValueTextBounds().getCentre().toFloat());
    ASSERT_TRUE (waitUntil ([&] { return bar.getValueEditor() != nullptr; }));
    EXPECT_EQ (last, -5.0f);
    EXPECT_EQ (starts, ends);
}

// A host closes the editor while the button is still held on a control: the control goes before
// any release reaches it, and the gesture its drag began must end all the same.
TEST_F (BoundControlWindow, ASliderControlGoneMidDragEndsItsGesture)
{
    struct Case
    {
        const char* what;
        // Builds the control on demand, so each one is created, attached and destroyed within its
        // own pass of the loop.
        std::function<std::unique_ptr<juce::Slider>()> make;
        juce::Rectangle<int> bounds;
    };
    const Case cases[] = {
        { "knob", [this] { auto k = std::make_unique<Knob>(); k->attach (tree.state, "gain"); return std::unique_ptr<juce::Slider> (std::move (k)); }, { 20, 20, 44, 96 } },
        { "scrub field", [this] { auto f = std::make_unique<ScrubField>(); f->attach (tree.state, "gain"); return std::unique_ptr<juce::Slider> (std::move (f)); }, { 20, 20, 96, 28 } },
        { "slider chip", [this] { auto c = std::make_unique<InlineChipSlider> ("gain"); c->attach (tree.state, "gain"); return std::unique_ptr<juce::Slider> (std::move (c)); }, { 20, 20, 120, 28 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Declared before the control so that it outlives it and can hear the gesture end during
        // destruction.
        GestureCounter gain (tree.parameter ("gain"));
        auto control = c.make();
        show (*control, c.bounds);
        const auto centre = control->getLocalBounds().getCentre().toFloat();
        moveTo (*control, centre);
        press (*control, centre);
        for (int i = 1; i <= 6; ++i)
            dragTo (*control, centre + juce::Point<float> (4.0f * (float) i, -4.0f * (float) i));
        // Both checks must hold first; otherwise an end counted later would not show that
        // destruction caused it.
        ASSERT_EQ (gain.begins, 1) << "the drag began a gesture";
        ASSERT_EQ (gain.ends, 0) << "and holds it while the button is down";

        // The counts are read straight after this with no message loop run, so the end has to be
        // sent synchronously, not posted.
        control.reset();
        EXPECT_EQ (gain.ends, 1) << "the control's going ended the gesture";
        expectClean (gain, c.what);
        // The control is gone, so the button is let go over the host; otherwise it would still be
        // held when the next case presses.
        release (host, { 200.0f, 80.0f });
    }
}
