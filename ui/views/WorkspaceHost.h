#pragma once

// The editor's workspace: the five pages, created once and stacked at full size, with exactly the
// current one visible and holding the keyboard focus. Switching pages only changes visibility, so a
// hidden page keeps its state. Message thread only.

#include "ui/MainPage.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class VeskandAudioProcessor;

namespace veskand::ui::widgets
{
class MacrosSlideOut;
class PlayOverlay;
class FxPage;
class MatrixPage;
} // namespace veskand::ui::widgets

namespace veskand::ui::views
{
class SingleCanvasView;

class WorkspaceHost : public juce::Component
{
public:
    explicit WorkspaceHost (VeskandAudioProcessor& processor);
    ~WorkspaceHost() override;

    void setPage (MainPage page);
    MainPage getPage() const noexcept { return currentPage; }
    void updatePageVisibility();
    void focusCurrentPage();

    // The component of a page (null only for a Sound page that could not be made).
    juce::Component* getPageComponent (MainPage page) const;

    void resized() override;

private:
    std::unique_ptr<SingleCanvasView> soundPage;
    std::unique_ptr<widgets::MacrosSlideOut> macrosPage;
    std::unique_ptr<widgets::PlayOverlay> patternPage;
    std::unique_ptr<widgets::FxPage> fxPage;
    std::unique_ptr<widgets::MatrixPage> matrixPage;
    MainPage currentPage = MainPage::Sound;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WorkspaceHost)
};
} // namespace veskand::ui::views
