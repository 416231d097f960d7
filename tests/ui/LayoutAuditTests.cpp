// Every page and overlay of the real editor at every display scale: each visible control lies
// inside its parent, is large enough to use and is not covered by a sibling. The audit walks the
// component tree, so pages and cards that land later are audited without a change here.

#include "support/EditorFixture.h"
#include "support/LayoutAudit.h"
#include "ui/support/HostEdit.h"

using namespace veskand;
using namespace veskand::test;
using ui::MainPage;
using ui::OverlayMode;

namespace
{
juce::String describe (float scale, MainPage page, OverlayMode overlay)
{
    static const char* pages[] = { "Sound", "Macros", "Pattern", "Fx", "Matrix" };
    static const char* overlays[] = { "no overlay", "browser", "settings" };
    return juce::String (pages[(int) page]) + " page, " + overlays[(int) overlay] + ", scale " + juce::String (scale);
}

} // namespace

using LayoutAuditOfTheEditor = EditorFixture;

TEST_F (LayoutAuditOfTheEditor, EveryPageAndOverlayIsUsableAtEveryScale)
{
    open();
    for (const auto scale : ui::Editor::scaleSteps)
    {
        editor->setDisplayScale (scale);
        for (int p = 0; p < ui::mainPageCount; ++p)
        {
            editor->setPage (static_cast<MainPage> (p));
            for (const auto overlay : { OverlayMode::None, OverlayMode::Browser, OverlayMode::Settings })
            {
                editor->setOverlay (overlay);
                editor->tick();
                const LayoutAudit audit (*editor);
                EXPECT_TRUE (audit.findings.empty()) << describe (scale, static_cast<MainPage> (p), overlay) << joined (audit.findings);
                EXPECT_GT (audit.controlsChecked, 0) << describe (scale, static_cast<MainPage> (p), overlay) << ": nothing was audited";
            }
        }
    }
}

// The pages that show the matrix, the macros and the effects, with every slot, every macro target
// shown on them and every effect in use: rows, bars and fields that only show when something is
// routed are audited too.
TEST_F (LayoutAuditOfTheEditor, ThePagesOfADenseSoundAreUsableAtEveryScale)
{
    const auto set = [this] (const juce::String& id, float plainValue) { hostSetPlain (processor.apvts, id, plainValue); };
    for (int i = 1; i <= 8; ++i)
    {
        const auto slot = juce::String (i);
        set ("mod" + slot + "Source", (float) i);
        set ("mod" + slot + "Target1Dest", (float) i);
        set ("mod" + slot + "Target1Depth", 0.5f);
        set ("mod" + slot + "Target2Dest", 14.0f);
        set ("mod" + slot + "Target2Depth", 0.2f);
    }
    for (int k = 1; k <= 4; ++k)
        for (int j = 1; j <= 8; ++j)
        {
            set ("macro" + juce::String (k) + "Target" + juce::String (j) + "Dest", (float) (j + k));
            set ("macro" + juce::String (k) + "Target" + juce::String (j) + "Depth", -0.3f);
        }
    for (const auto* id : { "mbdEnable", "modFxEnable", "postEqEnable", "delayEnable", "reverbEnable", "crushEnable", "limiterEnable" })
        set (id, 1.0f);

    open();
    pumpMessages (100);
    for (const auto scale : ui::Editor::scaleSteps)
    {
        editor->setDisplayScale (scale);
        for (const auto page : { MainPage::Macros, MainPage::Fx, MainPage::Matrix })
        {
            editor->setPage (page);
            editor->tick();
            const LayoutAudit audit (*editor);
            EXPECT_TRUE (audit.findings.empty()) << describe (scale, page, OverlayMode::None) << joined (audit.findings);
        }
    }
}

// The audit itself: a small window with one fault of each kind, and the things it must accept.
TEST (LayoutAudit, FindsEachKindOfFaultAndAcceptsWhatIsHiddenOnPurpose)
{
    struct Case
    {
        const char* what;
        std::function<void (juce::Component& window, juce::OwnedArray<juce::Component>& parts)> build;
        const char* finding; // empty: no finding
    };
    const auto add = [] (juce::Component& parent, juce::OwnedArray<juce::Component>& parts, juce::Component* c,
                         juce::Rectangle<int> bounds) -> juce::Component&
    {
        parts.add (c);
        c->setBounds (bounds);
        parent.addAndMakeVisible (c);
        return *c;
    };
    const Case cases[] = {
        { "a button inside its panel", [&] (auto& w, auto& parts)
          {
              auto& panel = add (w, parts, new juce::Component(), { 10, 10, 200, 100 });
              add (panel, parts, new juce::TextButton ("ok"), { 10, 10, 60, 24 });
          },
          "" },
        { "a button sticking out of its panel", [&] (auto& w, auto& parts)
          {
              auto& panel = add (w, parts, new juce::Component(), { 10, 10, 200, 100 });
              add (panel, parts, new juce::TextButton ("ok"), { 170, 10, 60, 24 });
          },
          "sticks out of its parent" },
        { "a knob a few pixels wide", [&] (auto& w, auto& parts) { add (w, parts, new varrin::widgets::Knob(), { 10, 10, 6, 96 }); },
          "smaller than 36 x 36" },
        { "a field of zero height", [&] (auto& w, auto& parts) { add (w, parts, new varrin::widgets::ScrubField(), { 10, 10, 96, 0 }); },
          "smaller than 40 x 18" },
        { "a panel laid over a button", [&] (auto& w, auto& parts)
          {
              add (w, parts, new juce::TextButton ("under"), { 10, 10, 60, 24 });
              add (w, parts, new juce::Component(), { 40, 0, 200, 100 });
          },
          "covered by" },
        { "a panel over a button that lets clicks through", [&] (auto& w, auto& parts)
          {
              add (w, parts, new juce::TextButton ("under"), { 10, 10, 60, 24 });
              add (w, parts, new juce::Component(), { 40, 0, 200, 100 }).setInterceptsMouseClicks (false, false);
          },
          "" },
        { "a button under a hidden panel", [&] (auto& w, auto& parts)
          {
              add (w, parts, new juce::TextButton ("under"), { 10, 10, 60, 24 });
              add (w, parts, new juce::Component(), { 40, 0, 200, 100 }).setVisible (false);
          },
          "" },
        { "a button under the settings overlay", [&] (auto& w, auto& parts)
          {
              // the panel at the size the editor gives it, so its own parts are usable
              w.setSize (500, 700);
              add (w, parts, new juce::TextButton ("under"), { 10, 10, 60, 24 });
              add (w, parts, new ui::widgets::SettingsPanel(), { 40, 0, 420, 636 });
          },
          "" },
        { "a button beside its neighbour", [&] (auto& w, auto& parts)
          {
              add (w, parts, new juce::TextButton ("left"), { 10, 10, 60, 24 });
              add (w, parts, new juce::TextButton ("right"), { 70, 10, 60, 24 });
          },
          "" },
    };
    for (const auto& c : cases)
    {
        juce::Component window;
        window.setSize (300, 200);
        juce::OwnedArray<juce::Component> parts;
        c.build (window, parts);
        const LayoutAudit audit (window);
        if (juce::String (c.finding).isEmpty())
            EXPECT_TRUE (audit.findings.empty()) << c.what << joined (audit.findings);
        else
            EXPECT_TRUE (audit.findings.size() == 1 && audit.findings.front().find (c.finding) != std::string::npos)
                << c.what << ": expected one finding with \"" << c.finding << "\"" << joined (audit.findings);
        // children go before their parents
        for (int i = parts.size(); --i >= 0;)
            parts.remove (i);
    }
}
