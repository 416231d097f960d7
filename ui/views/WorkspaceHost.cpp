/*
 * Makes the five pages from one processor and from then on reaches them through getPageComponent,
 * so visibility, layout and focus all go by the page enum and skip a page that is null.
 * currentPage is the state they share: setPage stores it, then shows the page, then gives it the
 * focus, and needs that order because focus goes only to a page that is showing.
 */
#include "ui/views/WorkspaceHost.h"

#include "ui/views/SingleCanvasView.h"
#include "ui/widgets/FxPage.h"
#include "ui/widgets/MacrosSlideOut.h"
#include "ui/widgets/MatrixPage.h"
#include "ui/widgets/PlayOverlay.h"

namespace veskand::ui::views
{
WorkspaceHost::WorkspaceHost (VeskandAudioProcessor& processor)
    : soundPage (std::make_unique<SingleCanvasView> (processor)),
      macrosPage (std::make_unique<widgets::MacrosSlideOut> (processor)),
      patternPage (std::make_unique<widgets::PlayOverlay> (processor)),
      fxPage (std::make_unique<widgets::FxPage> (processor)),
      matrixPage (std::make_unique<widgets::MatrixPage> (processor))
{
    for (int i = 0; i < mainPageCount; ++i)
        if (auto* page = getPageComponent (static_cast<MainPage> (i)))
            addAndMakeVisible (page);
    // addAndMakeVisible has just shown all the pages it added; this hides those that are not
    // current.
    updatePageVisibility();
}

// The pages go in reverse order of their making: matrix, fx, pattern, macros, sound.
WorkspaceHost::~WorkspaceHost()
{
    matrixPage.reset();
    fxPage.reset();
    patternPage.reset();
    macrosPage.reset();
    soundPage.reset();
}

juce::Component* WorkspaceHost::getPageComponent (MainPage page) const
{
    switch (page)
    {
        case MainPage::Sound: return soundPage.get();
        case MainPage::Macros: return macrosPage.get();
        case MainPage::Pattern: return patternPage.get();
        case MainPage::Fx: return fxPage.get();
        case MainPage::Matrix: return matrixPage.get();
    }
    return nullptr;
}

void WorkspaceHost::setPage (MainPage page)
{
    // Choosing the current page again leaves the focus where it is.
    if (page == currentPage)
        return;
    currentPage = page;
    updatePageVisibility();
    focusCurrentPage();
}

void WorkspaceHost::updatePageVisibility()
{
    for (int i = 0; i < mainPageCount; ++i)
        if (auto* c = getPageComponent (static_cast<MainPage> (i)))
            c->setVisible (static_cast<MainPage> (i) == currentPage);
    repaint();
}

// A window not yet on the screen cannot take the focus: the editor asks again once it shows.
void WorkspaceHost::focusCurrentPage()
{
    if (auto* page = getPageComponent (currentPage); page != nullptr && page->isShowing())
        page->grabKeyboardFocus();
}

void WorkspaceHost::resized()
{
    // Hidden pages get their bounds too, so a later setPage needs no layout.
    for (int i = 0; i < mainPageCount; ++i)
        if (auto* page = getPageComponent (static_cast<MainPage> (i)))
            page->setBounds (getLocalBounds());
}
} // namespace veskand::ui::views
