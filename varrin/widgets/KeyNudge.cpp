#include "varrin/widgets/KeyNudge.h"

#include "varrin/widgets/InlineEditSession.h"

#include <cmath>

namespace varrin::widgets
{
namespace
{
// The latest run, of the whole program: one keyboard, one control holding it at a time.
struct Run
{
    juce::Component::SafePointer<juce::Component> control;
    juce::uint32 number = 0;
    juce::uint32 lastPress = 0;
    bool pressing = false;
};

Run& latestRun()
{
    static Run run;
    return run;
}
} // namespace

KeyNudge::KeyNudge (juce::Component& control)
{
    auto& run = latestRun();
    const auto now = juce::Time::getMillisecondCounter();
    if (run.control.getComponent() != &control || now - run.lastPress > runPause)
    {
        run.control = &control;
        if (++run.number == 0)
            run.number = 1;
    }
    run.lastPress = now;
    run.pressing = true;
}

KeyNudge::~KeyNudge() { latestRun().pressing = false; }

juce::uint32 KeyNudge::currentRun()
{
    const auto& run = latestRun();
    return run.pressing ? run.number : 0;
}

void KeyNudge::endRun (const juce::Component& control)
{
    if (auto& run = latestRun(); run.control.getComponent() == &control)
        run.control = nullptr;
}

double arrowKeyTarget (juce::Slider& slider, bool up)
{
    const auto value = slider.getValue();
    if (const auto interval = slider.getInterval(); interval > 0.0)
        return juce::jlimit (slider.getMinimum(), slider.getMaximum(), value + (up ? interval : -interval));

    // the slider's own mapping between travel and value, which a parameter attachment makes the
    // parameter's (its skew, and the precision it keeps)
    const auto travel = up ? arrowKeyTravel : -arrowKeyTravel;
    auto proportion = slider.valueToProportionOfLength (value);
    if (! std::isfinite (proportion)) // a range of no length
        return value;
    for (;;)
    {
        proportion = juce::jlimit (0.0, 1.0, proportion + travel);
        const auto target = slider.proportionOfLengthToValue (proportion);
        if (target != value || proportion <= 0.0 || proportion >= 1.0)
            return target;
    }
}

SliderKeys::SliderKeys (juce::Slider& s) : slider (s) { slider.addListener (this); }
SliderKeys::~SliderKeys() { slider.removeListener (this); }

bool SliderKeys::keyPressed (const juce::KeyPress& key)
{
    const auto up = key == juce::KeyPress::upKey || key == juce::KeyPress::rightKey;
    const auto down = key == juce::KeyPress::downKey || key == juce::KeyPress::leftKey;
    if (! up && ! down)
    {
        KeyNudge::endRun (slider);
        return false;
    }

    const auto target = arrowKeyTarget (slider, up);
    if (target == slider.getValue())
        return true;

    const KeyNudge press (slider);
    if (dragging)
        slider.setValue (target, juce::sendNotificationSync);
    else if (boundParameter == nullptr)
        setValueAsGesture (slider, target);
    else
    {
        // The parameter's own gesture rather than the slider's drag notifications: on those, the
        // parameter attachment starts a new undo step at every press, where a run is to be one.
        boundParameter->beginChangeGesture();
        slider.setValue (target, juce::sendNotificationSync);
        boundParameter->endChangeGesture();
    }
    return true;
}
} // namespace varrin::widgets
