#pragma once

// Walks a component tree as the user sees it and reports what cannot be used: a visible control
// that sticks out of its parent, is smaller than its kind of widget can be used at, or lies under
// a sibling that takes its clicks. Components behind an overlay (the browser, the settings panel,
// a tooltip) are what the overlay hides, not faults. Widgets are recognised by type through a
// small table; a new kind of widget with a usable size of its own adds a row.

#include "ui/SettingsPanel.h"
#include "ui/views/BrowseView.h"
#include "varrin/widgets/BipolarBar.h"
#include "varrin/widgets/Knob.h"
#include "varrin/widgets/PianoKeyboard.h"
#include "varrin/widgets/ScrubField.h"
#include "varrin/widgets/SourceChip.h"
#include "varrin/widgets/StepPhraseGrid.h"
#include "varrin/widgets/Tab.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cxxabi.h>
#include <functional>
#include <string>
#include <vector>

namespace veskand::test
{
struct MinimumSize
{
    const char* kind;
    std::function<bool (const juce::Component&)> is;
    int width, height; // in the component's own units (design units inside the editor's canvas)
};

template <typename Type>
bool isA (const juce::Component& c)
{
    return dynamic_cast<const Type*> (&c) != nullptr;
}

// First matching row wins: specific widgets before the JUCE bases they derive from.
inline const std::vector<MinimumSize>& minimumSizes()
{
    static const std::vector<MinimumSize> table {
        { "knob", isA<varrin::widgets::Knob>, 36, 36 },
        { "value field", isA<varrin::widgets::ScrubField>, 40, 18 },
        { "source chip", isA<varrin::widgets::SourceChip>, 24, 20 },
        { "tab", isA<varrin::widgets::Tab>, 24, 20 },
        { "amount bar", isA<varrin::widgets::BipolarBar>, 40, 12 },
        { "piano keyboard", isA<varrin::widgets::PianoKeyboard>, 120, 40 },
        { "step grid", isA<varrin::widgets::StepPhraseGrid>, 120, 60 },
        { "text field", isA<juce::TextEditor>, 24, 16 },
        { "combo box", isA<juce::ComboBox>, 40, 18 },
        { "slider", isA<juce::Slider>, 16, 16 },
        { "button", isA<juce::Button>, 16, 16 },
        { "label", [] (const juce::Component& c) { return isA<juce::Label> (c) && ! static_cast<const juce::Label&> (c).getText().isEmpty(); }, 8, 10 },
        // anything else the keyboard can reach is something the user works with
        { "focusable", [] (const juce::Component& c) { return c.getWantsKeyboardFocus(); }, 8, 8 },
    };
    return table;
}

// Parts laid over others on purpose: what lies under them is hidden while they show.
inline bool isOverlay (const juce::Component& c)
{
    return isA<ui::views::BrowseView> (c) || isA<ui::widgets::SettingsPanel> (c) || isA<juce::TooltipWindow> (c);
}

inline const MinimumSize* controlKind (const juce::Component& c)
{
    for (const auto& row : minimumSizes())
        if (row.is (c))
            return &row;
    return nullptr;
}

inline std::string typeName (const juce::Component& c)
{
    int status = 0;
    char* demangled = abi::__cxa_demangle (typeid (c).name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled != nullptr ? demangled : typeid (c).name();
    std::free (demangled);
    if (const auto colons = name.rfind ("::"); colons != std::string::npos)
        name = name.substr (colons + 2);
    if (c.getName().isNotEmpty())
        name += " \"" + c.getName().toStdString() + "\"";
    return name;
}

class LayoutAudit
{
public:
    explicit LayoutAudit (juce::Component& treeRoot) : root (treeRoot) { walk (root, typeName (root)); }

    std::vector<std::string> findings;
    int controlsChecked = 0;

private:
    static constexpr float tolerance = 1.0f; // a pixel of rounding at the smaller scales

    juce::Rectangle<float> areaInRoot (juce::Component& c) const { return root.getLocalArea (&c, c.getLocalBounds().toFloat()); }

    void walk (juce::Component& c, const std::string& path)
    {
        for (auto* child : c.getChildren())
        {
            if (! child->isVisible())
                continue;
            const auto childPath = path + " > " + typeName (*child);
            checkInsideParent (*child, c, childPath);
            if (const auto* kind = controlKind (*child))
                checkControl (*child, *kind, childPath);
            walk (*child, childPath);
        }
    }

    void checkInsideParent (juce::Component& c, juce::Component& parent, const std::string& path)
    {
        const auto inParent = parent.getLocalArea (&c, c.getLocalBounds().toFloat());
        if (! parent.getLocalBounds().toFloat().expanded (tolerance).contains (inParent))
            findings.push_back (path + ": sticks out of its parent (" + inParent.toString().toStdString() + " in "
                                + parent.getLocalBounds().toString().toStdString() + ")");
    }

    void checkControl (juce::Component& c, const MinimumSize& kind, const std::string& path)
    {
        if (isBehindOverlay (c))
            return;
        ++controlsChecked;
        if (c.getWidth() < kind.width || c.getHeight() < kind.height)
            findings.push_back (path + ": a " + kind.kind + " of " + std::to_string (c.getWidth()) + " x "
                                + std::to_string (c.getHeight()) + " is smaller than " + std::to_string (kind.width) + " x "
                                + std::to_string (kind.height));
        if (auto* cover = coveringSibling (c))
            findings.push_back (path + ": covered by " + typeName (*cover));
    }

    // Every visible component painted above c (a later sibling of c or of one of its ancestors)
    // that overlaps it, walking up to the root.
    template <typename Fn>
    void forEachAbove (juce::Component& c, Fn&& fn) const
    {
        for (auto* node = &c; node != &root && node->getParentComponent() != nullptr; node = node->getParentComponent())
        {
            auto* parent = node->getParentComponent();
            for (int i = parent->getIndexOfChildComponent (node) + 1; i < parent->getNumChildComponents(); ++i)
                if (auto* sibling = parent->getChildComponent (i); sibling->isVisible())
                    fn (*sibling);
            // siblings kept on top come after in the list already; none lie below it
        }
    }

    bool overlaps (juce::Component& a, juce::Component& b) const
    {
        const auto overlap = areaInRoot (a).getIntersection (areaInRoot (b));
        return overlap.getWidth() > tolerance && overlap.getHeight() > tolerance;
    }

    bool isBehindOverlay (juce::Component& c) const
    {
        bool hidden = false;
        forEachAbove (c, [&] (juce::Component& above) { hidden = hidden || (isOverlay (above) && overlaps (c, above)); });
        return hidden;
    }

    // A component takes clicks over c when it, or a visible part of it over c, takes mouse clicks.
    bool takesClicksOver (juce::Component& above, juce::Component& c) const
    {
        bool self = false, children = false;
        above.getInterceptsMouseClicks (self, children);
        if (self && overlaps (above, c))
            return true;
        if (! children)
            return false;
        for (auto* child : above.getChildren())
            if (child->isVisible() && takesClicksOver (*child, c))
                return true;
        return false;
    }

    juce::Component* coveringSibling (juce::Component& c) const
    {
        juce::Component* cover = nullptr;
        forEachAbove (c, [&] (juce::Component& above)
                      {
                          if (cover == nullptr && overlaps (c, above) && takesClicksOver (above, c))
                              cover = &above;
                      });
        return cover;
    }

    juce::Component& root;
};

// An audit's findings, one to a line, to follow a failed expectation's message.
inline std::string joined (const std::vector<std::string>& lines)
{
    std::string text;
    for (const auto& line : lines)
        text += "\n  " + line;
    return text;
}
} // namespace veskand::test
