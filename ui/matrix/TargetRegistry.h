#pragma once

// SEAM: the smallest registry of modulation destinations the editor shell needs, until the
// routing glue's registry lands in this file.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace veskand::ui::matrix
{
class TargetRegistry
{
public:
    struct Entry
    {
        juce::WeakReference<juce::Component> control;
        int destination = 0;
    };

    explicit TargetRegistry (juce::Component&) {}
    ~TargetRegistry()
    {
        if (currentPointer() == this)
            currentPointer() = nullptr;
    }

    std::vector<Entry> knobs;
    std::vector<Entry> scrubFields;
    std::function<void (int)> onOpenMatrix;
    std::function<void (int)> onDestinationFocus;
    int routingSource = 0;

    static void makeCurrent (TargetRegistry* registry) { currentPointer() = registry; }

private:
    static TargetRegistry*& currentPointer()
    {
        static TargetRegistry* pointer = nullptr;
        return pointer;
    }
};
} // namespace veskand::ui::matrix
