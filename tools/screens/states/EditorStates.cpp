// The editor's frame: each page, each overlay and the layout grid.

#include "Screens.h"

namespace
{
using veskand::ui::Editor;
using veskand::ui::MainPage;
using veskand::ui::OverlayMode;

// The name becomes the picture's file stem, so "sound" at scale 1.25 is written as sound-125.png.
screens::State page (const char* name, MainPage p)
{
    // Captures the page by value, because the function runs long after this call has returned.
    return { name, [p] (Editor& e) { e.setPage (p); } };
}

// Registers before main starts, so the entries only store functions; an editor exists once shoot
// applies one.
const screens::StateRegistration editorStates ({
    page ("sound", MainPage::Sound),
    page ("macros", MainPage::Macros),
    page ("pattern", MainPage::Pattern),
    page ("fx", MainPage::Fx),
    page ("matrix", MainPage::Matrix),
    { "browser", [] (Editor& e) { e.setOverlay (OverlayMode::Browser); } },
    { "settings", [] (Editor& e) { e.setOverlay (OverlayMode::Settings); } },
    { "debug-grid", [] (Editor& e) { e.keyPressed (juce::KeyPress ('G', juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier, 'G')); } },
});
} // namespace
