#pragma once

// A row of radio cells bound to one choice parameter: exactly one cell on, the one of the
// parameter's current choice. A click writes the parameter as one host gesture; changes from
// anywhere (automation, undo, preset loads) move the selection on the message thread. The
// parameter notification only raises a flag, so it is safe on the audio thread; the editor's
// shared listener poller picks it up. Otherwise message thread only.

#include "varrin/widgets/AsyncListeners.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <vector>

namespace varrin::widgets
{
class SegmentCell : public juce::Button
{
public:
    explicit SegmentCell (juce::String text);
    ~SegmentCell() override;

    // Width of the upper-cased text in the section-heading style plus 24, at least 44.
    int preferredWidth() const;

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SegmentCell)
};

class SegmentedControl : public juce::Component
{
public:
    // The parameter must outlive the control.
    SegmentedControl (juce::AudioParameterChoice& parameter, juce::StringArray labels);
    ~SegmentedControl() override;

    // Called after a click has written a new choice.
    std::function<void (int index)> onChange;

    // Every cell's toggle state from the parameter's current index, without notification.
    void refreshSelection();

    int getNumCells() const { return (int) cells.size(); }
    SegmentCell& getCell (int index) const { return *cells[(size_t) index]; }
    int getRadioGroupId() const { return radioGroupId; }
    const std::vector<int>& getPreferredWidths() const { return preferredWidths; }

    void resized() override;

    // How often a raised parameter notification is looked for.
    static constexpr int deliveryHz = PendingNotification::deliveryHz;

    class ParamListener : public juce::AudioProcessorParameter::Listener,
                          private PendingNotification
    {
    public:
        ParamListener (juce::AudioProcessorParameter& parameter, std::function<void()> onMessageThread);
        ~ParamListener() override;

        // Any thread: only raises the pending flag.
        void parameterValueChanged (int parameterIndex, float newValue) override;
        void parameterGestureChanged (int, bool) override {}

    private:
        juce::AudioProcessorParameter& parameter;
    };

private:
    void cellClicked (int index);

    juce::AudioParameterChoice& parameter;
    std::vector<std::unique_ptr<SegmentCell>> cells;
    std::vector<int> preferredWidths;
    int32_t radioGroupId;
    std::unique_ptr<ParamListener> listener;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SegmentedControl)
};
} // namespace varrin::widgets
