#pragma once

// Watches what the editor tells the host about its parameter writes: every begin and end of a
// change gesture and every value change, with whether that change arrived inside a gesture.

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>
#include <set>

namespace veskand::test
{
class GestureRecorder : private juce::AudioProcessorListener
{
public:
    explicit GestureRecorder (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
    ~GestureRecorder() override { processor.removeListener (this); }

    struct Record
    {
        int begins = 0;
        int ends = 0;
        int open = 0;
        int changesInside = 0;
        int changesOutside = 0;
        bool endWithoutBegin = false;
    };

    std::map<int, Record> records;

    void clear() { records.clear(); }

    juce::String idOf (int index) const
    {
        if (auto* p = dynamic_cast<juce::RangedAudioParameter*> (processor.getParameters()[index]))
            return p->getParameterID();
        return juce::String (index);
    }

    // Ids of parameters that were written at all.
    std::set<juce::String> written() const
    {
        std::set<juce::String> ids;
        for (const auto& [index, r] : records)
            if (r.changesInside + r.changesOutside > 0)
                ids.insert (idOf (index));
        return ids;
    }

    // Ids of parameters that had a gesture begun on them.
    std::set<juce::String> gestured() const
    {
        std::set<juce::String> ids;
        for (const auto& [index, r] : records)
            if (r.begins > 0)
                ids.insert (idOf (index));
        return ids;
    }

    // Empty when every write lay inside a gesture and every begin had exactly one end.
    juce::String problems() const
    {
        juce::StringArray out;
        for (const auto& [index, r] : records)
        {
            if (r.begins != r.ends || r.open != 0 || r.endWithoutBegin)
                out.add (idOf (index) + ": " + juce::String (r.begins) + " begins, " + juce::String (r.ends) + " ends");
            if (r.changesOutside > 0)
                out.add (idOf (index) + ": " + juce::String (r.changesOutside) + " writes outside a gesture");
        }
        return out.joinIntoString ("; ");
    }

private:
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override
    {
        auto& r = records[index];
        (r.open > 0 ? r.changesInside : r.changesOutside)++;
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        auto& r = records[index];
        ++r.begins;
        ++r.open;
    }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    {
        auto& r = records[index];
        ++r.ends;
        if (r.open == 0)
            r.endWithoutBegin = true;
        else
            --r.open;
    }

    juce::AudioProcessor& processor;
};
} // namespace veskand::test
