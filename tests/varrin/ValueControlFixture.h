/*
 * Lets a test drive a control by hand and see what it did to its parameters. Synthetic events go
 * straight into the component's mouse handlers; the parameter changes they cause come back to the
 * processor through listener callbacks, are tallied per parameter ID and are read with counts().
 * Controls that edit a modulation depth are observed through hooks instead. The remaining helpers
 * turn menus into comparable text, let posted work run and force a paint. Setting a value from the
 * test is tallied like any other write, so clear the tallies after the setup.
 */
#pragma once

// What the knob, scrub field and source chip tests share: a tiny processor with a few parameters
// that counts every change gesture and value write, synthetic mouse events, depth hooks that
// record their calls, and a flat reading of a context menu.

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>
#include <vector>

namespace varrin::test
{
// Listens to its own parameters, so whatever goes through JUCE's notifying calls is tallied,
// whether it came from a control or from the test.
class ControlProcessor : public juce::AudioProcessor,
                         private juce::AudioProcessorParameter::Listener
{
public:
    ControlProcessor() : state (*this, nullptr, "PARAMS", makeLayout())
    {
        // The state member has already registered the parameters by the time the body runs, so the
        // list is complete here.
        for (auto* p : getParameters())
            p->addListener (this);
    }

    ~ControlProcessor() override
    {
        // Members are destroyed in reverse order, byId before state, so the listeners must be gone
        // before the tallies are.
        for (auto* p : getParameters())
            p->removeListener (this);
    }

    // All ranges are linear, with no skew. Cutoff's default of 1000 therefore sits at (1000 - 20)
    // / 19980, about 0.049 of the travel, while detune and semi start at the exact centre, 0.5.
    static juce::AudioProcessorValueTreeState::ParameterLayout makeLayout()
    {
        juce::AudioProcessorValueTreeState::ParameterLayout layout;
        layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "level", 1 }, "level",
                                                                 juce::NormalisableRange<float> (0.0f, 1.0f), 0.25f));
        layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "cutoff", 1 }, "cutoff",
                                                                 juce::NormalisableRange<float> (20.0f, 20000.0f), 1000.0f));
        layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "detune", 1 }, "detune",
                                                                 juce::NormalisableRange<float> (-1.0f, 1.0f), 0.0f));
        layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "semi", 1 }, "semi",
                                                                 juce::NormalisableRange<float> (-24.0f, 24.0f), 0.0f));
        return layout;
    }

    // Returns real units, such as 1000 for cutoff, not the 0 to 1 position. The id must be one
    // from makeLayout().
    float value (const juce::String& id) const { return state.getRawParameterValue (id)->load(); }
    void setValue (const juce::String& id, float v)
    {
        auto* p = state.getParameter (id);
        // Opens no gesture, so each call adds one to both writes and writesOutsideGesture.
        p->setValueNotifyingHost (p->convertTo0to1 (v));
    }

    struct Counts
    {
        int begins = 0, ends = 0, writes = 0;
        // Stays at 0 as long as a control wraps its writes in begin and end.
        int writesOutsideGesture = 0;
        int open = 0; // begun and not yet ended
    };
    // Returns a copy, so fetch it again after further events. An ID with no activity gives all
    // zeros and adds no entry.
    Counts counts (const juce::String& id) const
    {
        const auto it = byId.find (id);
        return it == byId.end() ? Counts {} : it->second;
    }
    // Call this only between gestures. Clearing during one forgets its begin: later writes count
    // as outside, and the closing end takes open to -1.
    void resetCounts() { byId.clear(); }

    const juce::String getName() const override { return "controls"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    juce::AudioProcessorValueTreeState state;

private:
    // Listener callbacks carry only an index, while tests ask by ID; this translates between them.
    juce::String idOf (int index) const
    {
        if (auto* p = dynamic_cast<juce::AudioProcessorParameterWithID*> (getParameters()[index]))
            return p->paramID;
        return {};
    }

    void parameterValueChanged (int index, float) override
    {
        // The first event for a parameter creates its entry with zeros. The map has no lock, so
        // change parameters and read counts on the same thread.
        auto& c = byId[idOf (index)];
        ++c.writes;
        if (c.open == 0)
            ++c.writesOutsideGesture;
    }

    // A clean drag with two writes ends as begins 1, writes 2, ends 1, writesOutsideGesture 0 and
    // open 0.
    void parameterGestureChanged (int index, bool starting) override
    {
        auto& c = byId[idOf (index)];
        if (starting)
        {
            ++c.begins;
            ++c.open;
        }
        else
        {
            ++c.ends;
            --c.open;
        }
    }

    std::map<juce::String, Counts> byId;
};

// A mouse event as the component would receive it.
inline juce::MouseEvent mouseEvent (juce::Component& c, juce::Point<float> position, juce::ModifierKeys mods = {},
                                    int clicks = 1, juce::Point<float> downAt = { -1.0f, -1.0f }, bool dragged = false)
{
    const auto now = juce::Time::getCurrentTime();
    // A negative x means that no press point was given, so the event counts as pressed where it is
    // now. A real press point must therefore have an x of 0 or more.
    if (downAt.x < 0.0f)
        downAt = position;
    // The component is both the receiver and the originator, so positions are in its own
    // coordinates. Event time and press time are equal, so the press appears to have lasted no
    // time.
    return { juce::Desktop::getInstance().getMainMouseSource(),
             position,
             mods,
             juce::MouseInputSource::defaultPressure,
             juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation,
             juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY,
             &c,
             &c,
             now,
             downAt,
             now,
             clicks,
             dragged };
}

inline const juce::ModifierKeys left { juce::ModifierKeys::leftButtonModifier };
inline const juce::ModifierKeys right { juce::ModifierKeys::rightButtonModifier };
// Adds keyboard flags to a button, for example with (left, juce::ModifierKeys::shiftModifier) for
// a shift-drag.
inline juce::ModifierKeys with (juce::ModifierKeys base, int flags) { return base.withFlags (flags); }

// A press at from, drags through the points, release at the last one.
template <typename C>
void dragThrough (C& c, juce::Point<float> from, std::initializer_list<juce::Point<float>> points,
                  juce::ModifierKeys mods = left)
{
    c.mouseDown (mouseEvent (c, from, mods));
    auto last = from;
    for (const auto p : points)
    {
        // The press point stays at from for each step, so the drag offset is measured from the
        // start and not from the previous point.
        c.mouseDrag (mouseEvent (c, p, mods, 1, from, true));
        last = p;
    }
    // The buttons are up by now, but held keys such as shift are kept. With an empty list of
    // points the release lands on from, still marked as dragged.
    c.mouseUp (mouseEvent (c, last, mods.withoutMouseButtons(), 1, from, true));
}

// Depth hooks that remember what they were asked.
struct DepthRecorder
{
    // Set this first to give the control a starting depth; afterwards it holds the last value the
    // control wrote, which get() hands back.
    float depth = 0.0f;
    int begins = 0, ends = 0, sets = 0;

    // This hook and the ones below capture this, so the recorder must stay in place and outlive
    // any control that holds them.
    std::function<float()> get() { return [this] { return depth; }; }
    std::function<void()> begin() { return [this] { ++begins; }; }
    std::function<void (float)> set()
    {
        return [this] (float d)
        {
            ++sets;
            depth = d;
        };
    }
    std::function<void()> end() { return [this] { ++ends; }; }
};

// The top level of a menu, one line per item: "3 Reset to default", "---", "# header",
// "300 [custom]", "> Modulate from (101 LFO 1, 102 Env)".
inline std::vector<juce::String> describeMenu (const juce::PopupMenu& menu)
{
    std::vector<juce::String> lines;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        // The order of the checks decides the label: an item with a submenu is listed as such even
        // if it also has a custom component.
        if (item.isSeparator)
            lines.push_back ("---");
        else if (item.isSectionHeader)
            lines.push_back ("# " + item.text);
        else if (item.subMenu != nullptr)
        {
            juce::StringArray inner;
            // Goes one level down and takes only id and text, so deeper submenus are not expanded.
            for (juce::PopupMenu::MenuItemIterator sub (*item.subMenu); sub.next();)
                inner.add (juce::String (sub.getItem().itemID) + " " + sub.getItem().text);
            lines.push_back ("> " + item.text + " (" + inner.joinIntoString (", ") + ")");
        }
        else if (item.customComponent != nullptr)
            lines.push_back (juce::String (item.itemID) + " [custom]");
        else
            lines.push_back (juce::String (item.itemID) + " " + item.text);
    }
    return lines;
}

// The custom component of the item with that id, or null.
inline juce::PopupMenu::CustomComponent* customItem (const juce::PopupMenu& menu, int id)
{
    // Searches the top level only and stops at the first item with the id, even if it has no
    // custom component. The menu's item keeps the component alive, so do not use the pointer after
    // the menu is gone.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().itemID == id)
            return it.getItem().customComponent.get();
    return nullptr;
}

// Runs the message loop for a while (deferred deletions, posted calls, timers).
inline void pumpMessages (int ms = 30)
{
    // Call this on the message thread. It blocks for about ms milliseconds, so a timer with a
    // longer interval needs a larger value.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}

// Paints the component once (headless), so layouts that paint stores are in place.
inline juce::Image paintOnce (juce::Component& c)
{
    // Give the component a size first: with empty bounds JUCE returns a null image and paint is
    // not called.
    return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
}
} // namespace varrin::test
