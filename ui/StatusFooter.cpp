#include "ui/StatusFooter.h"

#include "ui/widgets/EmptyPlace.h"

namespace veskand::ui::widgets
{
namespace
{
bool isMacro (int macro) { return macro >= 0 && macro < 4; }
int pageIndex (MainPage page) { return juce::jlimit (0, mainPageCount - 1, static_cast<int> (page)); }
} // namespace

StatusFooter::StatusFooter (juce::AudioProcessorValueTreeState& tree) : parameters (&tree) {}

StatusFooter::~StatusFooter() = default;

void StatusFooter::setActivePage (MainPage page)
{
    if (std::exchange (currentPage, page) != page)
        repaint();
}

void StatusFooter::setSampleRate (double rate)
{
    if (std::exchange (sampleRate, rate) != rate)
        repaint();
}

void StatusFooter::setCpuLoad (float percent)
{
    if (std::exchange (cpuLoad, percent) != percent)
        repaint();
}

void StatusFooter::setPageActivity (MainPage page, bool active)
{
    if (std::exchange (pageActivity[(size_t) pageIndex (page)], active) != active)
        repaint();
}

void StatusFooter::setMacroValue (int macro, float value)
{
    if (isMacro (macro) && std::exchange (macroValues[(size_t) macro], value) != value)
        repaint();
}

void StatusFooter::setMacroLabel (int macro, const juce::String& label)
{
    if (isMacro (macro) && std::exchange (macroLabels[(size_t) macro], label) != label)
        repaint();
}

bool StatusFooter::getPageActivity (MainPage page) const { return pageActivity[(size_t) pageIndex (page)]; }

float StatusFooter::getMacroValue (int macro) const { return isMacro (macro) ? macroValues[(size_t) macro] : 0.0f; }

juce::String StatusFooter::getMacroLabel (int macro) const { return isMacro (macro) ? macroLabels[(size_t) macro] : juce::String(); }

void StatusFooter::paint (juce::Graphics& g) { paintEmptyPlace (g, getLocalBounds(), "Status footer"); }
} // namespace veskand::ui::widgets
