// An editor closed while a control is held: whatever edit gesture the drag began reaches its end,
// on every draggable control of every page (knobs, fields, envelope and response handles, step
// grids), whoever owns that control's binding.
#include "processor/VeskandAudioProcessor.h"
#include "support/GestureLog.h"
#include "ui/Editor.h"
#include "ui/support/EditorFixture.h"
#include "varrin/support/HeadlessInput.h"
#include "varrin/widgets/SourceChip.h"

#include <gtest/gtest.h>

namespace
{
using veskand::ui::Editor;
using veskand::ui::MainPage;

bool shownWithin (const juce::Component& c, const juce::Component& root)
{
    for (auto* at = &c; at != nullptr && at != &root; at = at->getParentComponent())
        if (! at->isVisible())
            return false;
    return true;
}

// Pressing these opens a menu or an editor rather than starting a drag; a source chip's drag
// writes nothing until it is dropped (and drag-and-drop wants a real pointer: the window tests
// drag chips).
bool skipped (juce::Component& c)
{
    return dynamic_cast<juce::ComboBox*> (&c) != nullptr || dynamic_cast<juce::Button*> (&c) != nullptr
           || dynamic_cast<juce::TextEditor*> (&c) != nullptr || dynamic_cast<juce::Label*> (&c) != nullptr
           || dynamic_cast<varrin::widgets::SourceChip*> (&c) != nullptr;
}

// The controls of the page on show, by their place in the component tree, so a fresh editor finds
// the same one again.
std::vector<std::vector<int>> controlPaths (juce::Component& root)
{
    std::vector<std::vector<int>> paths;
    std::function<void (juce::Component&, std::vector<int>)> walk = [&] (juce::Component& c, std::vector<int> path)
    {
        if (skipped (c))
            return;
        if (&c != &root && shownWithin (c, root) && c.isEnabled() && ! c.getLocalBounds().isEmpty())
            paths.push_back (path);
        for (int i = 0; i < c.getNumChildComponents(); ++i)
        {
            auto childPath = path;
            childPath.push_back (i);
            walk (*c.getChildComponent (i), childPath);
        }
    };
    walk (root, {});
    return paths;
}

juce::Component* follow (juce::Component& root, const std::vector<int>& path)
{
    auto* at = &root;
    for (const int i : path)
        if (at = at->getChildComponent (i); at == nullptr)
            return nullptr;
    return at;
}
} // namespace

TEST (EditorClosedMidDrag, EveryControlOfEveryPageEndsTheGestureItsDragBegan)
{
    veskand::test::ScopedSettingsHome home;
    VeskandAudioProcessor processor;
    veskand::test::GestureLog log (processor);

    for (int page = 0; page < veskand::ui::mainPageCount; ++page)
    {
        std::vector<std::vector<int>> paths;
        {
            Editor editor (processor);
            editor.setPage ((MainPage) page);
            paths = controlPaths (editor);
        }
        ASSERT_FALSE (paths.empty()) << "page " << page;

        int gesturesBegun = 0;
        for (const auto& path : paths)
        {
            log.clear();
            juce::String name;
            {
                Editor editor (processor);
                editor.setPage ((MainPage) page);
                auto* control = follow (editor, path);
                ASSERT_NE (control, nullptr);
                name = control->getTitle().isNotEmpty() ? control->getTitle() : control->getName();
                if (name.isEmpty())
                    name = typeid (*control).name();
                const auto at = control->getLocalBounds().getCentre().toFloat();
                control->mouseDown (varrin::test::mouseEvent (*control, at, varrin::test::left));
                control->mouseDrag (varrin::test::mouseEvent (*control, at.translated (0.0f, -24.0f), varrin::test::left, 1, at, true));
                // the editor goes here with the button still held
            }
            for (const auto& fault : log.pairingFaults())
                ADD_FAILURE() << "page " << page << ", control \"" << name << "\": " << fault;
            gesturesBegun += log.pairingFaults().empty() && ! log.events.empty() ? 1 : 0;
        }
        // a page whose drags began nothing would not test anything
        EXPECT_GT (gesturesBegun, 0) << "page " << page;
    }
}
