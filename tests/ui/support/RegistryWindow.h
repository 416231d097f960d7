#pragma once

// Stands in for the editor window as far as routing is concerned: it owns a registry of
// destinations, makes it current while controls are wired, and is the drag-and-drop container.

#include "tests/ui/support/MessageLoop.h"
#include "ui/matrix/TargetRegistry.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace veskand::test
{
class RegistryWindow : public juce::Component,
                       public juce::DragAndDropContainer
{
public:
    RegistryWindow()
    {
        setSize (640, 360);
        ui::matrix::TargetRegistry::makeCurrent (&registry);
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }

    ui::matrix::TargetRegistry registry { *this };
};
} // namespace veskand::test
