#include "varrin/widgets/ModulationMenu.h"

#include "varrin/theme/Typography.h"

namespace varrin::widgets
{
namespace
{
// A horizontal bipolar slider inside the menu: the left end is -1, the centre 0, the right end +1.
// It holds copies of the control's depth hooks, so it stays valid while the menu lives. A press
// begins one depth gesture, which ends at the release or, if the menu goes away first (Escape,
// focus loss, the control deleted), when the item is destroyed.
class DepthSliderItem : public juce::PopupMenu::CustomComponent
{
public:
    DepthSliderItem (juce::Colour colourToUse, float initialDepth, std::function<void()> begin,
                     std::function<void (float)> change, std::function<void()> end)
        : juce::PopupMenu::CustomComponent (false),
          colour (colourToUse.isTransparent() ? juce::Colours::white : colourToUse),
          depth (clampDepth (initialDepth)),
          onBegin (std::move (begin)),
          onChange (std::move (change)),
          onEnd (std::move (end))
    {
        setSize (200, 24);
    }

    ~DepthSliderItem() override { finishGesture(); }

    void mouseDown (const juce::MouseEvent& e) override
    {
        dragging = true;
        if (onBegin)
            onBegin();
        setFromX (e.position.x);
    }

    void mouseDrag (const juce::MouseEvent& e) override { setFromX (e.position.x); }

    void mouseUp (const juce::MouseEvent&) override
    {
        if (! dragging)
            return;
        finishGesture();
        // Outside a menu window there is nothing to choose.
        if (getParentComponent() != nullptr)
            triggerMenuItem();
    }

    void paint (juce::Graphics& g) override
    {
        const auto b = getLocalBounds().toFloat();
        const auto half = juce::jmax (b.getWidth() - 16.0f, 0.0f) / 2.0f;
        const auto centre = b.getX() + 8.0f + half;
        const auto cy = b.getY() + 8.0f + juce::jmax (b.getHeight() - 16.0f, 0.0f) / 2.0f;
        const auto m = centre + half * depth;

        g.setColour (juce::Colours::white.withAlpha (0.18f));
        g.fillRoundedRectangle (b.getX() + 8.0f, cy - 1.0f, 2.0f * half, 2.0f, 1.0f);
        g.setColour (juce::Colours::white.withAlpha (0.35f));
        g.fillRect (centre - 0.5f, cy - 4.0f, 1.0f, 8.0f);
        g.setColour (colour.withAlpha (dragging ? 1.0f : 0.85f));
        g.fillRoundedRectangle (juce::jmin (centre, m), cy - 2.0f, std::abs (half * depth), 4.0f, 2.0f);
        g.setColour (colour);
        g.fillEllipse (m - 5.0f, cy - 5.0f, 10.0f, 10.0f);

        const auto n = juce::roundToInt (depth * 100.0f);
        g.setColour (juce::Colours::white.withAlpha (0.8f));
        g.setFont (fontForStyle (TextStyle::value));
        g.drawText ((n >= 0 ? "+" : "") + juce::String (n) + "%", getLocalBounds(), juce::Justification::centredRight);
    }

    void getIdealSize (int& idealWidth, int& idealHeight) override
    {
        idealWidth = 200;
        idealHeight = 24;
    }

private:
    void setFromX (float x)
    {
        const auto half = juce::jmax ((float) getWidth() - 16.0f, 0.0f) / 2.0f;
        const auto centre = 8.0f + half;
        depth = juce::jlimit (-1.0f, 1.0f, (x - centre) / juce::jmax (half, 1.0f));
        if (onChange)
            onChange (depth);
        repaint();
    }

    void finishGesture()
    {
        if (! dragging)
            return;
        dragging = false;
        if (onEnd)
            onEnd();
    }

    juce::Colour colour;
    float depth;
    bool dragging = false;
    std::function<void()> onBegin;
    std::function<void (float)> onChange;
    std::function<void()> onEnd;
};
} // namespace

int dragSourceId (const juce::var& description)
{
    if (description.isInt() || description.isInt64())
    {
        const auto id = (int) description;
        return isDroppableSourceId (id) ? id : 0;
    }
    if (! description.isString())
        return 0;

    static const char* const keys[] = { "velocity", "key", "modwheel", "aftertouch", "lfo1", "dcw1Env", "dcw2Env" };
    const auto text = description.toString();
    for (int i = 0; i < (int) std::size (keys); ++i)
        if (text == keys[i])
            return i + 1;
    return 0;
}

juce::PopupMenu buildModulationMenu (const ModulationMenuContent& content)
{
    juce::PopupMenu menu;

    if (! content.sourceNames.isEmpty() && content.canChooseSource)
    {
        juce::PopupMenu sources;
        for (int i = 0; i < content.sourceNames.size(); ++i)
            sources.addItem (menu_item::firstSource + i, content.sourceNames[i], true, false);

        if (content.modulationText.isNotEmpty())
        {
            menu.addSectionHeader (content.modulationText);
            if (content.setDepth && content.getDepth)
            {
                menu.addCustomItem (menu_item::depth,
                                    std::make_unique<DepthSliderItem> (content.depthColour, content.getDepth(),
                                                                       content.beginDepthGesture, content.setDepth,
                                                                       content.endDepthGesture),
                                    nullptr);
                menu.addSeparator();
            }
            menu.addSubMenu ("Modulate from", sources, true);
            if (content.canClearModulation)
                menu.addItem (menu_item::removeModulation, "Remove modulation");
            menu.addSeparator();
        }
        else
        {
            menu.addSubMenu ("Modulate from", sources, true);
        }
    }

    if (content.canLearnMidi)
        menu.addItem (menu_item::midiLearn, content.midiLearnArmed ? "Cancel MIDI learn" : "MIDI learn");

    menu.addItem (menu_item::resetToDefault, "Reset to default");
    menu.addItem (menu_item::copyValue, "Copy value");
    menu.addItem (menu_item::pasteValue, "Paste value");
    menu.addItem (menu_item::enterValue, "Enter value...");

    if (content.canRevealInMatrix)
    {
        menu.addSeparator();
        menu.addItem (menu_item::revealInMatrix, "Reveal in matrix");
    }
    return menu;
}
} // namespace varrin::widgets
