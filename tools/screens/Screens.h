#pragma once

// What the screenshot program shows: named editor states (a page, an overlay, a card in some
// state) and themes. A file under states/ registers its states with a static StateRegistration;
// a theme is the settings the editor opens with, so it is applied the way a user's choice is.

#include "processor/VeskandAudioProcessor.h"
#include "ui/Editor.h"
#include "ui/matrix/SlotAccess.h"

#include <functional>
#include <vector>

namespace screens
{
struct State
{
    juce::String name;                                  // file name stem, e.g. "settings"
    std::function<void (veskand::ui::Editor&)> apply;   // puts a freshly opened editor into the state
};

struct Theme
{
    juce::String name;                                  // folder name, e.g. "dark"
    std::vector<std::pair<juce::String, juce::var>> settings; // what the settings file holds when the editor opens
};

std::vector<State>& states();
std::vector<Theme>& themes();

struct StateRegistration
{
    explicit StateRegistration (std::vector<State> toAdd)
    {
        for (auto& s : toAdd)
            states().push_back (std::move (s));
    }
};

struct ThemeRegistration
{
    explicit ThemeRegistration (std::vector<Theme> toAdd)
    {
        for (auto& t : toAdd)
            themes().push_back (std::move (t));
    }
};

// Runs the message loop a while, so what the editor posted (asynchronous layout, listeners) is done.
void settle (int milliseconds = 30);

inline VeskandAudioProcessor& processorOf (veskand::ui::Editor& e) { return *dynamic_cast<VeskandAudioProcessor*> (e.getAudioProcessor()); }

// Sets a parameter to a plain value as the user would, in a gesture of its own.
inline void setPlain (veskand::ui::Editor& e, const juce::String& id, float value)
{
    veskand::ui::matrix::setParameterValue (processorOf (e).apvts, id, value);
}

// A window the editor opens (a menu, an alert) is a window of its own, which a snapshot of the
// editor does not hold: a picture of it is painted on the canvas where the window shows, in canvas
// units, since such a window takes the canvas's scale. It goes when the editor goes.
class CanvasPicture : public juce::Component,
                      private juce::ComponentListener
{
public:
    explicit CanvasPicture (veskand::ui::Editor& e) : editor (e)
    {
        setInterceptsMouseClicks (false, false);
        editor.addComponentListener (this);
    }

    ~CanvasPicture() override { editor.removeComponentListener (this); }

protected:
    void showOnCanvas (juce::Rectangle<int> bounds)
    {
        setBounds (bounds);
        editor.getCanvas().addAndMakeVisible (this);
    }

    veskand::ui::Editor& editor;

private:
    void componentBeingDeleted (juce::Component&) override
    {
        editor.removeComponentListener (this);
        delete this;
    }
};

// The first component of that type in the editor (depth first), optionally passing a test.
template <typename Type>
Type* find (juce::Component& root, std::function<bool (Type&)> accept = nullptr)
{
    for (auto* child : root.getChildren())
    {
        if (auto* t = dynamic_cast<Type*> (child); t != nullptr && (accept == nullptr || accept (*t)))
            return t;
        if (auto* t = find<Type> (*child, accept))
            return t;
    }
    return nullptr;
}
} // namespace screens
