/*
 * Shows a choice parameter as a row of toggle buttons and keeps the two in step. A click runs from
 * the cell's onClick to cellClicked, which writes the parameter; a change of the parameter runs
 * from ParamListener through a raised flag to refreshSelection, which sets the toggles silently.
 * That silence is what keeps the two paths from feeding each other. Cell i stands for choice index
 * i, so labels must come in the parameter's order.
 */
#include "varrin/widgets/SegmentedControl.h"

#include "varrin/theme/Theme.h"
#include "varrin/theme/Typography.h"
#include "varrin/widgets/KeyFocus.h"

namespace varrin::widgets
{
namespace
{
constexpr int cellHeight = 44;

// Each control gets a radio group of its own; message thread only, so no lock.
int nextRadioGroupId()
{
    // The first id is 2001; ids must not be 0, which JUCE reads as no group.
    static int32_t counter = 2000;
    return ++counter;
}
} // namespace

SegmentCell::SegmentCell (juce::String label) : juce::Button (label)
{
    // The text has to be set before the setSize below, because preferredWidth measures it.
    setButtonText (label);
    setTitle (label);
    setClickingTogglesState (true);
    setWantsKeyboardFocus (true);
    keepKeysOnClick (*this);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setSize (preferredWidth(), cellHeight);
}

SegmentCell::~SegmentCell() = default;

int SegmentCell::preferredWidth() const
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (fontForStyle (TextStyle::sectionHeading), getButtonText().toUpperCase(), 0.0f, 0.0f);
    // A text 50.3 wide gives 51 + 24 = 75, while one 10.2 wide gives 35 and is raised to 44.
    return juce::jmax (44, (int) std::ceil (glyphs.getBoundingBox (0, -1, true).getWidth()) + 24);
}

void SegmentCell::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto& theme = currentTheme();
    const auto on = getToggleState();
    const auto focused = hasKeyboardFocus (false);
    const auto b = getLocalBounds().toFloat();

    const auto base = theme.colour (on ? ColourRole::accentSelection : ColourRole::surfaceOverlay);
    auto top = base.brighter (on ? 0.085f : 0.055f);
    auto bottom = base.darker (on ? 0.09f : 0.14f);
    // Swapping the lighter and darker ends turns the raised look into a sunken one while the
    // button is held.
    if (down)
        std::swap (top, bottom);
    juce::ColourGradient fill (top, b.getCentreX(), b.getY(), bottom, b.getCentreX(), b.getBottom(), false);
    fill.addColour (0.5, base);
    g.setGradientFill (fill);
    g.fillRoundedRectangle (b, 2.0f);

    g.setColour (theme.colour (focused ? ColourRole::borderFocus : ColourRole::borderSubtle));
    g.drawRoundedRectangle (b.getX() + 0.5f, b.getY() + 0.5f, juce::jmax (0.0f, b.getWidth() - 1.0f),
                            juce::jmax (0.0f, b.getHeight() - 1.0f), 2.0f, (highlighted || down || focused) ? 2.0f : 1.0f);

    auto textColour = theme.colour ((on || highlighted) ? ColourRole::textPrimary : ColourRole::textMuted);
    if (on)
    {
        g.setColour (theme.colour (ColourRole::textPrimary));
        g.fillRect (b.getX(), b.getY(), b.getWidth(), juce::jmin (2.0f, b.getHeight()));
    }
    // Comes after the choice above so that disabled wins over on and highlighted; the bar marking
    // the on cell is still drawn.
    if (! isEnabled())
        textColour = theme.colour (ColourRole::textDisabled);

    drawStyledText (g, TextStyle::sectionHeading, getButtonText(), getLocalBounds(), textColour,
                    juce::Justification::centred);
}

//==============================================================================
SegmentedControl::ParamListener::ParamListener (juce::AudioProcessorParameter& p, std::function<void()> onMessageThread)
    : PendingNotification (std::move (onMessageThread)), parameter (p)
{
    // Registered in the body, when the PendingNotification base is already built, since a call may
    // come from another thread at once.
    parameter.addListener (this);
}

SegmentedControl::ParamListener::~ParamListener()
{
    // once unregistered from the poller, a raised flag is never collected: the notification is dropped
    parameter.removeListener (this);
}

void SegmentedControl::ParamListener::parameterValueChanged (int, float)
{
    // The new value is not passed on: refreshSelection reads the current index when it runs, so
    // several changes before one delivery end in the latest choice.
    raise();
}

//==============================================================================
SegmentedControl::SegmentedControl (juce::AudioParameterChoice& p, juce::StringArray labels)
    : parameter (p), radioGroupId (nextRadioGroupId())
{
    for (int i = 0; i < labels.size(); ++i)
    {
        auto cell = std::make_unique<SegmentCell> (labels[i]);
        cell->setRadioGroupId (radioGroupId);
        cell->setClickingTogglesState (true);
        // The radio group turns the previous cell off with a click notification of its own;
        // only the cell that ends up on was clicked.
        cell->onClick = [this, i]
        {
            if (cells[(size_t) i]->getToggleState())
                cellClicked (i);
        };
        addAndMakeVisible (*cell);
        preferredWidths.push_back (cell->preferredWidth());
        cells.push_back (std::move (cell));
    }

    // Created after the cells its callback updates. The SafePointer makes a delivery do nothing
    // once the control is gone.
    listener = std::make_unique<ParamListener> (parameter, [safe = juce::Component::SafePointer<SegmentedControl> (this)]
    {
        if (auto* control = safe.getComponent())
            control->refreshSelection();
    });

    // Read after registering, so a change made just before the listener existed is picked up here
    // and a later one raises the flag.
    refreshSelection();

    int width = 0;
    for (const auto w : preferredWidths)
        width += w;
    setSize (width, cellHeight);
}

SegmentedControl::~SegmentedControl()
{
    // Stops notifications before the cells go; the SafePointer still resolves at this point, as it
    // is cleared in the Component destructor.
    listener.reset();
    cells.clear();
}

void SegmentedControl::refreshSelection()
{
    const auto current = parameter.getIndex();
    // An index without a cell turns all cells off.
    for (size_t i = 0; i < cells.size(); ++i)
        cells[i]->setToggleState ((int) i == current, juce::dontSendNotification);
}

void SegmentedControl::cellClicked (int index)
{
    // Clicking the cell that is already on leaves it on and ends here, so the host gets no empty
    // gesture.
    if (index == parameter.getIndex())
        return;
    parameter.beginChangeGesture();
    // The host takes values from 0 to 1: with four choices, index 2 is sent as 2 / 3.
    parameter.setValueNotifyingHost (parameter.convertTo0to1 ((float) index));
    parameter.endChangeGesture();
    if (onChange != nullptr)
        onChange (index);
}

void SegmentedControl::resized()
{
    const auto n = (int) cells.size();
    if (n == 0)
        return;
    const auto b = getLocalBounds();
    const auto base = b.getWidth() / n;
    // Cells share the width equally whatever their preferred widths, and the first ones take the
    // leftover pixels: 100 over 3 cells gives 34, 33 and 33, leaving no gap at the right edge.
    const auto extra = b.getWidth() % n;
    auto x = b.getX();
    for (int i = 0; i < n; ++i)
    {
        const auto w = base + (i < extra ? 1 : 0);
        cells[(size_t) i]->setBounds (x, b.getY(), w, b.getHeight());
        x += w;
    }
}
} // namespace varrin::widgets
