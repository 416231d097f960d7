#pragma once

// One control's edits of a route depth as the host sees them: every write lies inside one
// begin/end gesture on the depth parameter, each begin gets exactly one end, and a gesture still
// open when the control goes away (the editor closed mid-drag) is ended then. The parameter is
// fixed when the gesture opens, so a route that moves under a drag cannot unpair it.

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace veskand::ui::matrix
{
class DepthEdit
{
public:
    using Finder = std::function<juce::RangedAudioParameter*()>;

    explicit DepthEdit (Finder findParameter) : find (std::move (findParameter)) {}
    ~DepthEdit() { close(); }

    // The control brackets a drag or a menu slider with these; brackets may nest.
    void begin()
    {
        if (brackets++ == 0)
            open (find());
    }

    void end()
    {
        if (brackets == 0)
            return;
        if (--brackets == 0)
            close();
    }

    // Writes a depth in own units. Outside a bracket the write is one whole gesture by itself.
    // When no gesture is open yet (there was no route at the bracket's start) the parameter is
    // looked up now, after makeRoute when given (which writes its own gestures and may fail).
    void write (float depth, const std::function<bool()>& makeRoute = nullptr);

    juce::RangedAudioParameter* parameter() const { return gestureParameter; }

private:
    void open (juce::RangedAudioParameter* p)
    {
        gestureParameter = p;
        if (gestureParameter != nullptr)
            gestureParameter->beginChangeGesture();
    }

    void close()
    {
        if (gestureParameter != nullptr)
            gestureParameter->endChangeGesture();
        gestureParameter = nullptr;
    }

    Finder find;
    juce::RangedAudioParameter* gestureParameter = nullptr;
    int brackets = 0;

    JUCE_DECLARE_NON_COPYABLE (DepthEdit)
};
} // namespace veskand::ui::matrix
