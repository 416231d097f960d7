// The workspace: five pages made once, exactly one visible at a time.

#include "processor/VeskandAudioProcessor.h"
#include "ui/views/WorkspaceHost.h"

#include <gtest/gtest.h>

using veskand::ui::MainPage;

TEST (WorkspaceHost, ShowsExactlyTheCurrentPageAtFullSize)
{
    VeskandAudioProcessor processor;
    veskand::ui::views::WorkspaceHost host (processor);
    host.setSize (1284, 636);
    ASSERT_EQ (host.getNumChildComponents(), 5);

    // Hidden pages must have the full bounds too, so showing one needs no new layout.
    const auto check = [&] (MainPage current)
    {
        for (int i = 0; i < veskand::ui::mainPageCount; ++i)
        {
            auto* page = host.getPageComponent (static_cast<MainPage> (i));
            ASSERT_NE (page, nullptr);
            EXPECT_EQ (page->getParentComponent(), &host);
            EXPECT_EQ (page->isVisible(), static_cast<MainPage> (i) == current) << "page " << i;
            EXPECT_EQ (page->getBounds(), host.getLocalBounds());
        }
    };
    // Before any setPage call, so Sound is the page the host opens with.
    check (MainPage::Sound);
    // Macros comes twice because choosing the current page again must leave it visible. Sound
    // comes last to show that the first page can be reached again.
    for (const auto page : { MainPage::Matrix, MainPage::Macros, MainPage::Macros, MainPage::Pattern, MainPage::Fx, MainPage::Sound })
    {
        host.setPage (page);
        EXPECT_EQ (host.getPage(), page);
        check (page);
    }
}
