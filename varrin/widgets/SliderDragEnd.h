#pragma once

// Ends a slider's pointer drag when the slider goes away under a held button (an editor closed
// mid-drag), as the button's release would: whoever began an edit gesture when the drag started,
// a parameter attachment for one, hears its end. Declare it after the slider's attachment, so it
// goes first while the attachment still listens. Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

namespace varrin::widgets
{
class SliderDragEnd : private juce::Slider::Listener
{
public:
    explicit SliderDragEnd (juce::Slider& s) : slider (s) { slider.addListener (this); }

    ~SliderDragEnd() override
    {
        end();
        slider.removeListener (this);
    }

    // Ends a drag in progress now, for an owner that lets its attachment go before its members go.
    void end()
    {
        if (! dragging)
            return;
        // the slider's own release ends its drag and tells every listener; it reads nothing of the event
        const auto now = juce::Time::getCurrentTime();
        const juce::MouseEvent release (juce::Desktop::getInstance().getMainMouseSource(), {}, {},
                                        juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                        juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                        juce::MouseInputSource::defaultTiltY, &slider, &slider, now, {}, now, 1, true);
        slider.juce::Slider::mouseUp (release);
        dragging = false;
    }

private:
    void sliderValueChanged (juce::Slider*) override {}
    void sliderDragStarted (juce::Slider*) override { dragging = true; }
    void sliderDragEnded (juce::Slider*) override { dragging = false; }

    juce::Slider& slider;
    bool dragging = false;

    JUCE_DECLARE_NON_COPYABLE (SliderDragEnd)
};
} // namespace varrin::widgets
