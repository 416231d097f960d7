// Every kind of control whose keys change a parameter, in the real editor on a real processor:
// what a host hears of a press (begin, the new value, end) and what Undo takes back afterwards
// (the presses, never the edit before them). Presses of the arrow keys that follow one another on
// one control are one step; a pause, another key, another control or another edit ends the run.

#include "processor/VeskandAudioProcessor.h"
#include "support/GestureLog.h"
#include "ui/EditorActions.h"
#include "ui/Header.h"
#include "ui/support/EditorFixture.h"
#include "ui/support/HostEdit.h"
#include "ui/views/WorkspaceHost.h"
#include "ui/widgets/MatrixPage.h"
#include "ui/widgets/RoutingRow.h"
#include "varrin/widgets/BypassToggleChip.h"
#include "varrin/widgets/KeyNudge.h"
#include "varrin/widgets/Knob.h"
#include "varrin/widgets/ScrubField.h"
#include "varrin/widgets/SegmentedControl.h"

#include <gtest/gtest.h>

#include <thread>

namespace value_keys_undo_tests
{
using veskand::ui::MainPage;
using Values = veskand::test::ParameterValues;
using veskand::test::parameterValues;
using veskand::test::valueDifferences;
using Key = juce::KeyPress;

namespace
{
std::string faultsOf (const veskand::test::GestureLog& log)
{
    std::string all;
    for (const auto& f : log.pairingFaults())
        all += f + "; ";
    return all;
}

// The control of that type under root with that caption, leftmost first (osc 1's before osc 2's).
template <typename Control>
Control* labelled (juce::Component& root, const juce::String& caption)
{
    Control* found = nullptr;
    for (auto* child : root.getChildren())
    {
        auto* c = dynamic_cast<Control*> (child);
        if (c == nullptr || c->getLabel() != caption)
            c = labelled<Control> (*child, caption);
        if (c != nullptr && (found == nullptr || c->getScreenX() < found->getScreenX()))
            found = c;
    }
    return found;
}

template <typename Control>
Control* descendant (juce::Component& root, std::function<bool (Control&)> accept)
{
    for (auto* child : root.getChildren())
    {
        if (auto* c = dynamic_cast<Control*> (child); c != nullptr && accept (*c))
            return c;
        if (auto* c = descendant<Control> (*child, accept))
            return c;
    }
    return nullptr;
}

class ValueKeysUndo : public veskand::test::EditorFixture
{
protected:
    void SetUp() override { open(); }

    juce::Component& page (MainPage p) { return *editor->getWorkspace()->getPageComponent (p); }
    veskand::ui::widgets::RoutingRow& firstRoutingRow()
    {
        return dynamic_cast<veskand::ui::widgets::MatrixPage&> (page (MainPage::Matrix)).getRow (0);
    }
    varrin::widgets::Knob& knob (const juce::String& caption)
    {
        auto* k = labelled<varrin::widgets::Knob> (page (MainPage::Sound), caption);
        EXPECT_NE (k, nullptr) << caption;
        return *k;
    }
    varrin::widgets::ScrubField& field (const juce::String& caption)
    {
        auto* f = labelled<varrin::widgets::ScrubField> (page (MainPage::Sound), caption);
        EXPECT_NE (f, nullptr) << caption;
        return *f;
    }

    // Presses a key on the control, as the window hands it over, and lets what it posts (a
    // dropdown's change, a button's click) arrive; and the new value reaches the parameter tree's
    // state, where the undo history records it, as the tree's timer would take it there while
    // the hand moves to the next key.
    void press (juce::Component& control, int keyCode, juce::ModifierKeys mods = {})
    {
        control.keyPressed (Key (keyCode, mods, 0));
        veskand::test::pumpMessages (20);
        processor.copyParameterState();
    }

    // An edit that is a step of its own, as a host's or a drag's is.
    void editElsewhere (const juce::String& id, float plain) { veskand::test::hostSetPlain (processor.apvts, id, plain); }

    veskand::ui::EditorActions& actions() { return editor->getActions(); }
};
} // namespace

// Each press that moves the value is one begin/end gesture around its new value; a press at the
// end of the range moves nothing and the host hears nothing. Undo then takes back the presses (a
// run of arrows at once, a dropdown's or a button's press one at a time) and nothing before them.
TEST_F (ValueKeysUndo, EveryKindOfControlPressesInsideGesturesAndUndoTakesBackThePressesAlone)
{
    struct Case
    {
        const char* what;
        std::function<juce::Component&()> control;
        juce::String id;
        float start; // in the parameter's own units
        std::vector<int> keys;
        int gestures;  // begin/end pairs the host hears
        bool oneStep;  // the presses are one undo step, else one step each
    };
    auto& header = editor->getHeader();
    auto& row = firstRoutingRow();
    const Case cases[] {
        { "knob, up and right", [&]() -> juce::Component& { return knob ("RESO"); }, "filterReso", 0.5f, { Key::upKey, Key::upKey, Key::rightKey }, 3, true },
        { "knob, down and left", [&]() -> juce::Component& { return knob ("RESO"); }, "filterReso", 0.5f, { Key::downKey, Key::leftKey }, 2, true },
        { "knob at its top", [&]() -> juce::Component& { return knob ("RESO"); }, "filterReso", 1.0f, { Key::upKey }, 0, true },
        { "value field", [&]() -> juce::Component& { return field ("SEMI"); }, "osc1Semitone", 0.0f, { Key::upKey, Key::upKey }, 2, true },
        { "value field at its bottom", [&]() -> juce::Component& { return field ("SEMI"); }, "osc1Semitone", -24.0f, { Key::downKey }, 0, true },
        { "chip slider", [&]() -> juce::Component& { return header.getGlideChip(); }, "glideTime", 0.5f, { Key::downKey, Key::downKey }, 2, true },
        { "stepped chip slider", [&]() -> juce::Component& { return header.getOctaveChip(); }, "octave", 2.0f, { Key::upKey }, 1, true },
        { "dropdown", [&]() -> juce::Component& { return row.getDestination().comboBox(); }, "mod1Target1Dest", 1.0f, { Key::downKey, Key::downKey, Key::upKey }, 3, false },
        { "amount bar", [&]() -> juce::Component& { return row.getDepthBar(); }, "mod1Target1Depth", 0.0f, { Key::rightKey, Key::upKey }, 2, true },
        { "amount bar reset", [&]() -> juce::Component& { return row.getDepthBar(); }, "mod1Target1Depth", 0.5f, { Key::returnKey }, 1, true },
        { "segment", [&]() -> juce::Component& { return row.getModeControl()->getCell (2); }, "matrix1Mode", 0.0f, { Key::returnKey }, 1, true },
        { "toggle chip", [&]() -> juce::Component& { return header.getLegatoChip(); }, "legato", 0.0f, { Key::returnKey }, 1, true },
        { "enable chip", [&]() -> juce::Component&
          {
              return *descendant<varrin::widgets::BypassToggleChip> (page (MainPage::Sound), [] (auto& c) { return c.getTitle() == "Drive enable"; });
          },
          "", 0.0f, { Key::returnKey }, 1, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto& control = c.control();
        if (c.id.isNotEmpty())
            editElsewhere (c.id, c.start);
        if (c.id == "mod1Target1Depth")
            row.getDepthBar().setValue (c.start); // the row shows the depth on its next refresh
        editElsewhere ("drive", 6.0f + (float) (&c - cases));

        std::vector<Values> after { parameterValues (processor) };
        veskand::test::GestureLog host (processor);
        for (const auto k : c.keys)
        {
            press (control, k);
            after.push_back (parameterValues (processor));
        }

        EXPECT_EQ (faultsOf (host), "");
        const auto written = host.writtenIds();
        if (c.gestures == 0)
        {
            EXPECT_TRUE (written.isEmpty()) << written.joinIntoString (", ");
            EXPECT_TRUE (host.events.empty()) << "a press that moves nothing is no touch";
            continue;
        }
        ASSERT_EQ (written.size(), 1) << written.joinIntoString (", ");
        if (c.id.isNotEmpty())
            EXPECT_EQ (written[0], c.id);
        EXPECT_EQ (host.count (written[0], veskand::test::GestureLog::Kind::begin), c.gestures);

        const auto presses = (int) c.keys.size();
        const auto steps = c.oneStep ? 1 : presses;
        for (int undo = 1; undo <= steps; ++undo)
        {
            ASSERT_TRUE (actions().undo());
            const auto& expected = after[c.oneStep ? 0 : (size_t) (presses - undo)];
            EXPECT_EQ (valueDifferences (parameterValues (processor), expected), "") << "after undo " << undo;
        }
    }
}

// Up while the pointer drags the knob moves the value inside the drag's own gesture: no second
// begin, and the drag's end still closes it.
TEST_F (ValueKeysUndo, AnArrowDuringADragRidesTheDragsGesture)
{
    auto& reso = knob ("RESO");
    editElsewhere ("filterReso", 0.3f);
    veskand::test::GestureLog host (processor);
    {
        const juce::Slider::ScopedDragNotification drag (reso);
        reso.setValue (0.35, juce::sendNotificationSync);
        press (reso, Key::upKey);
    }
    EXPECT_EQ (faultsOf (host), "");
    EXPECT_EQ (host.count ("filterReso", veskand::test::GestureLog::Kind::begin), 1);
    EXPECT_NEAR (veskand::test::plainValue (processor.apvts, "filterReso"), 0.36f, 1.0e-4f);
}

// After two Up presses on RESO, what comes before a third ends the run: Undo then takes back the
// third press alone.
TEST_F (ValueKeysUndo, ARunOfPressesEndsAtAPauseAnotherKeyAnotherControlOrAnotherEdit)
{
    struct Case
    {
        const char* what;
        std::function<void()> between;
    };
    auto& reso = knob ("RESO");
    const Case cases[] {
        { "a pause", [] { std::this_thread::sleep_for (std::chrono::milliseconds (varrin::widgets::KeyNudge::runPause + 200)); } },
        { "Tab on the knob", [&] { press (reso, Key::tabKey); } },
        { "Shift and Up on the knob", [&] { press (reso, Key::upKey, juce::ModifierKeys::shiftModifier); } },
        { "a press on another control", [&] { press (field ("SEMI"), Key::upKey); } },
        { "a host's edit", [&] { editElsewhere ("drive", 9.0f); } },
        { "a drag on the knob", [&] { varrin::widgets::setValueAsGesture (reso, reso.getValue() + 0.05); } },
        { "randomising", [&] { actions().randomise ("drive"); } },
        { "an undo", [&] { actions().undo(); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        editElsewhere ("filterReso", 0.3f);
        press (reso, Key::upKey);
        press (reso, Key::upKey);
        c.between();

        const auto before = parameterValues (processor);
        press (reso, Key::upKey);
        ASSERT_NE (valueDifferences (parameterValues (processor), before), "") << "Up did not move RESO";
        ASSERT_TRUE (actions().undo());
        EXPECT_EQ (valueDifferences (parameterValues (processor), before), "");
    }
}
} // namespace value_keys_undo_tests
