// An editor closed while a control is held: whatever edit gesture the drag began reaches its end,
// on every slider-like control of every page, whoever owns that control's attachment.
#include "processor/VeskandAudioProcessor.h"
#include "support/GestureLog.h"
#include "ui/Editor.h"
#include "ui/support/EditorFixture.h"
#include "varrin/support/HeadlessInput.h"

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

// The sliders of the page on show, by their place in the component tree, so a fresh editor finds
// the same one again.
std::vector<std::vector<int>> sliderPaths (juce::Component& root)
{
    std::vector<std::vector<int>> paths;
    std::function<void (juce::Component&, std::vector<int>)> walk = [&] (juce::Component& c, std::vector<int> path)
    {
        if (auto* slider = dynamic_cast<juce::Slider*> (&c); slider != nullptr && shownWithin (c, root) && c.isEnabled()
                                                             && ! c.getLocalBounds().isEmpty())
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
            paths = sliderPaths (editor);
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
                auto* slider = dynamic_cast<juce::Slider*> (follow (editor, path));
                ASSERT_NE (slider, nullptr);
                name = slider->getTitle().isNotEmpty() ? slider->getTitle() : slider->getName();
                const auto at = slider->getLocalBounds().getCentre().toFloat();
                slider->mouseDown (varrin::test::mouseEvent (*slider, at, varrin::test::left));
                slider->mouseDrag (varrin::test::mouseEvent (*slider, at.translated (0.0f, -24.0f), varrin::test::left, 1, at, true));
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
