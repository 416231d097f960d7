// Gallery entries of the floating panel: open over a page, dimming it around its card, and over a
// parent too small for a card, where the card fills the panel.

#include "Gallery.h"
#include "ControlStage.h"

#include "varrin/theme/Surfaces.h"
#include "varrin/theme/Typography.h"
#include "varrin/widgets/FloatingPanel.h"

namespace
{
using gallery::Entry;
using namespace varrin;

// What a panel might host: a heading and two buttons.
class SampleContent : public juce::Component
{
public:
    SampleContent()
    {
        addAndMakeVisible (first);
        addAndMakeVisible (second);
    }
    void resized() override
    {
        first.setBounds (0, 40, juce::jmin (120, getWidth()), 28);
        second.setBounds (0, 76, juce::jmin (120, getWidth()), 28);
    }
    void paint (juce::Graphics& g) override
    {
        drawStyledText (g, TextStyle::dialogTitle, "Panel content", getLocalBounds().withHeight (28),
                        currentTheme().colour (ColourRole::textPrimary), juce::Justification::centredLeft);
    }

private:
    juce::TextButton first { "First" }, second { "Second" };
};

// A page of cards under the panel, so the dimming shows.
class Page : public juce::Component
{
public:
    Page (int w, int h)
    {
        setSize (w, h);
        panel.setContent (&content);
        addChildComponent (panel);
        panel.show();
        gallery::finishAnimations();
    }
    void paint (juce::Graphics& g) override
    {
        paintSurface (g, getLocalBounds(), SurfaceRole::appCanvas);
        for (int i = 0; i < 3; ++i)
            paintSurface (g, juce::Rectangle<int> (16 + i * (getWidth() - 16) / 3, 16, (getWidth() - 16) / 3 - 16, getHeight() - 32),
                          SurfaceRole::surfaceCard);
    }

private:
    SampleContent content;
    widgets::FloatingPanel panel;
};

const gallery::GalleryRegistration floatingPanelEntry { {
    Entry { "floating-panel", 560, 360, { "open" }, [] (const juce::String&) { return std::make_unique<Page> (560, 360); } },
    Entry { "floating-panel-small", 140, 240, { "open" }, [] (const juce::String&) { return std::make_unique<Page> (140, 240); } },
} };
} // namespace
