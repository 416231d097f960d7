#pragma once

// Records every begin, write and end that reaches a processor's parameters, the way a host sees
// them, and says where the pairing breaks: a write outside a gesture on its parameter, a second
// begin before the end, an end without a begin, or a gesture still open.

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>
#include <string>
#include <vector>

namespace veskand::test
{
class GestureLog : private juce::AudioProcessorParameter::Listener
{
public:
    enum class Kind { begin, write, end };
    struct Event
    {
        juce::String id;
        Kind kind;
        float value; // normalised, for writes
    };

    explicit GestureLog (juce::AudioProcessor& p) : processor (p)
    {
        for (auto* param : processor.getParameters())
            param->addListener (this);
    }

    ~GestureLog() override
    {
        for (auto* param : processor.getParameters())
            param->removeListener (this);
    }

    void clear() { events.clear(); }

    // Every fault in the pairing, one line each; empty when the log is sound.
    std::vector<std::string> pairingFaults() const
    {
        std::vector<std::string> faults;
        std::map<juce::String, bool> open;
        for (const auto& e : events)
        {
            auto& isOpen = open[e.id];
            switch (e.kind)
            {
                case Kind::begin:
                    if (isOpen)
                        faults.push_back ("second begin on " + e.id.toStdString());
                    isOpen = true;
                    break;
                case Kind::write:
                    if (! isOpen)
                        faults.push_back ("write outside a gesture on " + e.id.toStdString());
                    break;
                case Kind::end:
                    if (! isOpen)
                        faults.push_back ("end without begin on " + e.id.toStdString());
                    isOpen = false;
                    break;
            }
        }
        for (const auto& [id, isOpen] : open)
            if (isOpen)
                faults.push_back ("gesture left open on " + id.toStdString());
        return faults;
    }

    // The ids written, in the order of their first write.
    juce::StringArray writtenIds() const
    {
        juce::StringArray ids;
        for (const auto& e : events)
            if (e.kind == Kind::write)
                ids.addIfNotAlreadyThere (e.id);
        return ids;
    }

    int count (const juce::String& id, Kind kind) const
    {
        int n = 0;
        for (const auto& e : events)
            n += (e.id == id && e.kind == kind) ? 1 : 0;
        return n;
    }

    std::vector<Event> events;

private:
    juce::String idOf (int index) const
    {
        auto* p = processor.getParameters()[index];
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (p))
            return withId->paramID;
        // a plug-in as a host sees it: its parameters go by name
        return p != nullptr ? p->getName (128) : juce::String (index);
    }

    void parameterValueChanged (int index, float value) override { events.push_back ({ idOf (index), Kind::write, value }); }
    void parameterGestureChanged (int index, bool starting) override
    {
        events.push_back ({ idOf (index), starting ? Kind::begin : Kind::end, 0.0f });
    }

    juce::AudioProcessor& processor;
};
} // namespace veskand::test
