/*
 * Builds the context menu for a modulatable control, maps the picked id back to a hook, and tracks
 * source drags over the control. The menu is assembled from whichever hooks are set, shown
 * asynchronously, and its result id is meant to go through the pick function, which runs the
 * matching hook or hands the id back to the control. Depth is the exception: its slider calls the
 * hooks directly while the menu is still open. Drops take a separate path, where the drag
 * description is turned into a source id.
 */
#include "varrin/widgets/ModulationMenu.h"

#include "varrin/theme/Typography.h"
#include "varrin/widgets/ClickMenu.h"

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
    // Passing false to the base stops a click from choosing the item by itself, so the menu stays
    // open during a drag and the release triggers it explicitly. A transparent colour means none
    // was given and becomes white.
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
        // The press itself already sets a depth, so this has to come after the begin hook for the
        // write to fall inside the gesture.
        setFromX (e.position.x);
    }

    void mouseDrag (const juce::MouseEvent& e) override { setFromX (e.position.x); }

    void mouseUp (const juce::MouseEvent&) override
    {
        if (! dragging)
            return;
        // The gesture ends before the item is triggered, because closing the menu can destroy this
        // component. The destructor then finds the flag cleared and does not end the gesture
        // twice.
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
        // Taking the smaller x as the left edge keeps the width positive, so a negative depth
        // fills from the thumb to the centre.
        g.fillRoundedRectangle (juce::jmin (centre, m), cy - 2.0f, std::abs (half * depth), 4.0f, 2.0f);
        g.setColour (colour);
        g.fillEllipse (m - 5.0f, cy - 5.0f, 10.0f, 10.0f);

        // Rounding comes before the sign is chosen, so a depth of -0.004 reads "+0%"; for -0.25
        // the number brings its own minus.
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
        // At a width of 200 the half track is 92 and the centre 100, so x = 146 gives 0.5 and
        // anything left of 8 clamps to -1. The lower bound of 1 on the divisor avoids dividing by
        // zero when the item is 16 px wide or less.
        depth = juce::jlimit (-1.0f, 1.0f, (x - centre) / juce::jmax (half, 1.0f));
        if (onChange)
            onChange (depth);
        repaint();
    }

    void finishGesture()
    {
        if (! dragging)
            return;
        // Cleared before the hook runs, so a nested call cannot end the gesture again.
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

// Accepts either an integer id or one of the fixed names, and returns 0 for anything else. A name
// maps to its position counted from 1, so "lfo1" gives 5; the match is exact, including case. The
// order of the table therefore defines the ids.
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

juce::PopupMenu buildModulationMenu (const ModulationHooks& hooks, bool midiLearnArmed)
{
    juce::PopupMenu menu;
    const auto modulationText = hooks.modulationText();

    // The modulation header, depth slider and remove entry also depend on this test: without
    // source names and a handler to receive the choice, none of them appears.
    if (! hooks.sourceNames.isEmpty() && hooks.onSourceChosen)
    {
        juce::PopupMenu sources;
        // Ids run upwards in list order, and the pick function relies on that to recover the
        // source from the id.
        for (int i = 0; i < hooks.sourceNames.size(); ++i)
            sources.addItem (menu_item::firstSource + i, hooks.sourceNames[i], true, false);

        if (modulationText.isNotEmpty())
        {
            menu.addSectionHeader (modulationText);
            if (hooks.setDepth && hooks.getDepth)
            {
                // The depth is read once, as the menu is built; later changes from elsewhere do
                // not move the slider. The begin and end hooks may be empty, since the slider
                // checks them before calling.
                menu.addCustomItem (menu_item::depth,
                                    std::make_unique<DepthSliderItem> (hooks.colourOr (juce::Colours::transparentBlack),
                                                                       hooks.getDepth(), hooks.beginDepthGesture,
                                                                       hooks.setDepth, hooks.endDepthGesture),
                                    nullptr);
                menu.addSeparator();
            }
            menu.addSubMenu ("Modulate from", sources, true);
            if (hooks.clearModulation)
                menu.addItem (menu_item::removeModulation, "Remove modulation");
            menu.addSeparator();
        }
        else
        {
            menu.addSubMenu ("Modulate from", sources, true);
        }
    }

    if (hooks.learnMidi)
        menu.addItem (menu_item::midiLearn, midiLearnArmed ? "Cancel MIDI learn" : "MIDI learn");

    menu.addItem (menu_item::resetToDefault, "Reset to default");
    menu.addItem (menu_item::copyValue, "Copy value");
    menu.addItem (menu_item::pasteValue, "Paste value");
    menu.addItem (menu_item::enterValue, "Enter value...");

    if (hooks.revealInMatrix)
    {
        menu.addSeparator();
        menu.addItem (menu_item::revealInMatrix, "Reveal in matrix");
    }
    return menu;
}

// Runs the hook that belongs to a menu id and reports what happened, so that the control can
// react. Hooks are tested again here, and a missing one counts as done.
ModulationHooks::Pick ModulationHooks::runMenuPick (int id) const
{
    if (id >= menu_item::firstSource && id < menu_item::firstSource + sourceNames.size())
    {
        if (! onSourceChosen)
            return Pick::done;
        // The handler receives a number counted from 1: the first source's id yields 1, the third
        // yields 3.
        onSourceChosen (id - (menu_item::firstSource - 1));
        return Pick::sourceChosen;
    }

    switch (id)
    {
        case menu_item::midiLearn:
            if (learnMidi)
                learnMidi();
            return Pick::done;
        case menu_item::revealInMatrix:
            if (revealInMatrix)
                revealInMatrix();
            return Pick::done;
        case menu_item::removeModulation:
            if (! clearModulation)
                return Pick::done;
            clearModulation();
            return Pick::modulationRemoved;
        default:
            // Reset, copy, paste and enter value need the control itself, so their ids go back to
            // the caller. The depth item's id ends up here too, although its hooks have already
            // run.
            return Pick::controlItem;
    }
}

//==============================================================================
ControlContextMenu::~ControlContextMenu()
{
    // The dismissal closes every active popup menu, not just this one, hence the check that this
    // holder's own menu is open.
    if (open)
        juce::PopupMenu::dismissAllActiveMenus();
}

void ControlContextMenu::show (juce::Component& control, juce::PopupMenu menu, std::function<void (int)> onPick)
{
    open = true;
    // The deletion check closes the menu if the control goes away. The callback also runs when the
    // menu is dismissed without a choice, which is how the open flag gets reset.
    menu.showMenuAsync (menuHangingFrom (menu, control).withDeletionCheck (control),
                        [this, safe = juce::Component::SafePointer<juce::Component> (&control), onPick = std::move (onPick)] (int id)
                        {
                            // this holder lives as long as its control
                            if (safe != nullptr)
                            {
                                // Reset before the pick is handled, so a handler that shows
                                // another menu leaves the flag set for that one.
                                open = false;
                                onPick (id);
                            }
                        });
}

//==============================================================================
void SourceDropTarget::setModulatable (bool shouldBeModulatable)
{
    modulatable = shouldBeModulatable;
    // A control that stops being modulatable in the middle of a drag would otherwise keep its
    // highlight.
    if (! modulatable)
        dragOver = dropHighlight = false;
    owner.repaint();
}

void SourceDropTarget::setDropHighlight (bool on, juce::Colour colour)
{
    if (on == dropHighlight)
        return;
    dropHighlight = on;
    dropHighlightColour = colour;
    owner.repaint();
}

bool SourceDropTarget::isInterestedInDragSource (const SourceDetails& details)
{
    // Names are turned into ids without a check of their own, so the id is tested here for both
    // kinds of description.
    return modulatable && isDroppableSourceId (dragSourceId (details.description));
}

void SourceDropTarget::itemDragEnter (const SourceDetails&)
{
    dragOver = true;
    owner.repaint();
}

void SourceDropTarget::itemDragExit (const SourceDetails&)
{
    dragOver = false;
    owner.repaint();
}

int SourceDropTarget::takeDrop (const SourceDetails& details)
{
    // JUCE sends no drag exit after a drop, so the hover state has to be cleared here.
    dragOver = false;
    const auto id = dragSourceId (details.description);
    return isDroppableSourceId (id) ? id : 0;
}
} // namespace varrin::widgets
