// The inline value field over every kind of value control of the editor, in a real window with
// real pointer and key events, on the bare X server and under a window manager: what a typed
// number means, what the field opens with and shows, a value that arrives from elsewhere while the
// field is open, the editor's window going while it is open, and the field's own menu.

#include "support/GestureLog.h"
#include "ui/support/EditorWindow.h"
#include "varrin/widgets/BipolarBar.h"
#include "varrin/widgets/InlineChips.h"
#include "varrin/widgets/Knob.h"
#include "varrin/widgets/ScrubField.h"
#include "varrin/window/ValueControlWindow.h"

#include <gtest/gtest.h>

namespace value_field_window_tests
{
using veskand::test::GestureLog;
using veskand::ui::MainPage;
using varrin::test::FakeInput;
using varrin::widgets::BipolarBar;
using varrin::widgets::InlineChipSlider;
using varrin::widgets::Knob;
using varrin::widgets::ScrubField;

namespace
{
// A knob, value field or chip by its caption or accessible title, or the first bipolar bar that
// takes input (name "bar"): the leftmost showing one under root.
juce::Component* controlNamed (juce::Component& root, const juce::String& name)
{
    juce::Component* found = nullptr;
    std::function<void (juce::Component&)> walk = [&] (juce::Component& c)
    {
        for (auto* child : c.getChildren())
        {
            const auto named = [&]
            {
                if (auto* k = dynamic_cast<Knob*> (child))
                    return k->getLabel() == name || k->getTitle() == name;
                if (auto* s = dynamic_cast<ScrubField*> (child))
                    return s->getLabel() == name || s->getTitle() == name;
                if (auto* x = dynamic_cast<InlineChipSlider*> (child))
                    return x->getLabel() == name;
                if (auto* b = dynamic_cast<BipolarBar*> (child))
                    return name == "bar" && b->isInteractive();
                return false;
            }();
            if (named && child->isShowing() && (found == nullptr || child->getScreenX() < found->getScreenX()))
                found = child;
            walk (*child);
        }
    };
    walk (root);
    return found;
}

juce::TextEditor* fieldOf (juce::Component& c)
{
    if (auto* k = dynamic_cast<Knob*> (&c))
        return k->getInlineEditor();
    if (auto* s = dynamic_cast<ScrubField*> (&c))
        return s->getInlineEditor();
    if (auto* x = dynamic_cast<InlineChipSlider*> (&c))
        return x->getValueEditor();
    if (auto* b = dynamic_cast<BipolarBar*> (&c))
        return b->getValueEditor();
    return nullptr;
}

// The control's value as it shows it (a bipolar bar's field opens with its number alone).
juce::String shownTextOf (juce::Component& c)
{
    if (auto* k = dynamic_cast<Knob*> (&c))
        return k->formatValue (k->getValue());
    if (auto* s = dynamic_cast<ScrubField*> (&c))
        return s->displayedValueText();
    if (auto* x = dynamic_cast<InlineChipSlider*> (&c))
        return x->getValueText();
    if (auto* b = dynamic_cast<BipolarBar*> (&c))
        return b->getEditText();
    return {};
}

// Where a double-click opens the control's field: its value.
juce::Point<int> valueSpotOf (juce::Component& c)
{
    if (auto* k = dynamic_cast<Knob*> (&c))
        return k->getValueTextArea().getCentre();
    if (auto* b = dynamic_cast<BipolarBar*> (&c))
        return b->getValueTextBounds().getCentre();
    return c.getLocalBounds().getCentre();
}

class ValueField : public veskand::test::EditorWindowOnDesktop
{
protected:
    juce::Component& control (MainPage page, const juce::String& name)
    {
        if (editor->getCurrentPage() != page)
        {
            editor->setPage (page);
            input.settle (60);
        }
        auto* found = controlNamed (*editor, name);
        if (found == nullptr)
        {
            ADD_FAILURE() << "no control " << name;
            return *editor;
        }
        return *found;
    }

    juce::TextEditor* focusedField() { return dynamic_cast<juce::TextEditor*> (juce::Component::getCurrentlyFocusedComponent()); }

    // A double-click on the control's value opens its field, which takes the keys.
    juce::TextEditor* openField (juce::Component& c)
    {
        input.doubleClick (c, valueSpotOf (c));
        if (! waitFor ([&] { return fieldOf (c) != nullptr && focusedField() == fieldOf (c); }))
        {
            ADD_FAILURE() << "no field with the keys opened";
            return nullptr;
        }
        return fieldOf (c);
    }

    // Somewhere on the header that takes no input of its own.
    juce::Point<int> headerSpot()
    {
        auto& header = editor->getHeader();
        for (int x = 4; x < header.getWidth(); x += 6)
            if (header.getComponentAt (juce::Point<int> (x, 6)) == &header)
                return { x, 6 };
        return {};
    }
};
} // namespace

// A number typed without a unit is in the unit the control showed when the field opened; with a
// unit it is read in that unit, into the parameter's own (milliseconds for the effects' times).
// The field opens with the control's own text and shows all of it, at the smallest and largest
// scale too.
TEST_P (ValueField, ANumberIsReadAsTheFieldShowedIt)
{
    struct Case
    {
        MainPage page;
        const char* control;
        const char* id; // none: the bar's own value
        float start;
        const char* typed;
        float expected;
        float scale = 1.0f;
    };
    const Case cases[] {
        { MainPage::Sound, "RESO", "filterReso", 0.0f, "25", 0.25f },
        { MainPage::Sound, "Amp env release", "ampRelease", 0.2f, "500", 0.5f },
        { MainPage::Sound, "Amp env release", "ampRelease", 0.2f, "1.5 s", 1.5f },
        { MainPage::Sound, "Amp env release", "ampRelease", 2.0f, "3", 3.0f },
        { MainPage::Sound, "CUTOFF", "filterCutoff", 19800.0f, "440", 440.0f },
        { MainPage::Sound, "CUTOFF", "filterCutoff", 19800.0f, "2.5k", 2500.0f, 0.75f },
        { MainPage::Sound, "CUTOFF", "filterCutoff", 19800.0f, "2.5 khz", 2500.0f, 1.5f },
        { MainPage::Sound, "Osc 1 level", "osc1Level", 0.0f, "-6", -6.0f },
        { MainPage::Sound, "SEMI", "osc1Semitone", 0.0f, "7", 7.0f },
        { MainPage::Sound, "FINE", "osc1Fine", 0.0f, "12", 12.0f },
        { MainPage::Sound, "PW", "osc1PulseWidth", 0.5f, "30", 0.3f },
        { MainPage::Sound, "Osc link detune", "osc2Detune", 0.0f, "-7", -7.0f },
        { MainPage::Sound, "Osc link phase", "osc2PhaseOffset", 0.0f, "90", 90.0f },
        { MainPage::Fx, "PRE", "reverbPredelayMs", 10.0f, "50", 50.0f },
        { MainPage::Fx, "PRE", "reverbPredelayMs", 10.0f, "0.1 s", 100.0f },
        { MainPage::Fx, "TIME", "delayTimeMs", 250.0f, "0.5", 500.0f },
        { MainPage::Fx, "TIME", "delayTimeMs", 250.0f, "40 ms", 40.0f },
        { MainPage::Fx, "BITS", "crushBits", 12.0f, "8", 8.0f },
        { MainPage::Fx, "GLIDE", "glideTime", 0.0f, "250", 0.25f },
        { MainPage::Fx, "OCT", "octave", 2.0f, "1", 3.0f },
        { MainPage::Fx, "MASTER", "outputGain", -6.0f, "-12", -12.0f },
        { MainPage::Pattern, "ROOT", "patternRoot", 60.0f, "bb1", 34.0f },
        { MainPage::Pattern, "ROOT", "patternRoot", 60.0f, "48", 48.0f },
        { MainPage::Matrix, "bar", nullptr, 0.0f, "25", 0.25f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.control) + " typed " + c.typed);
        if (c.id != nullptr)
            setPlain (c.id, c.start);
        if (editor->getDisplayScale() != c.scale)
            editor->setDisplayScale (c.scale);
        input.settle (80);
        auto& target = control (c.page, c.control);
        const auto shown = shownTextOf (target);
        auto* field = openField (target);
        ASSERT_NE (field, nullptr);

        EXPECT_EQ (field->getText(), shown) << "the field opens with another text than its control shows";
        EXPECT_TRUE (target.getLocalBounds().contains (field->getBounds())) << "the control cuts its field off";
        EXPECT_LE (field->getTextWidth(), field->getWidth() - field->getBorder().getLeftAndRight())
            << "\"" << shown << "\" does not fit its field";

        input.type (c.typed);
        input.tap (FakeInput::returnKey);
        EXPECT_TRUE (waitFor ([&] { return fieldOf (target) == nullptr; })) << "Return left the field open";
        const auto value = c.id != nullptr ? plain (c.id) : dynamic_cast<BipolarBar&> (target).getValue();
        EXPECT_NEAR (value, c.expected, 1.0e-3f * std::max (1.0f, std::abs (c.expected)));
    }
    editor->setDisplayScale (1.0f);
}

// A value from elsewhere (here the host) while something is typed into the field is newer: the
// field closes and drops the typed text, the control shows the new value, and the host hears
// nothing but its own edit, then or after a later click.
TEST_P (ValueField, AValueFromElsewhereDropsWhatWasTyped)
{
    struct Case
    {
        MainPage page;
        const char* control;
        const char* id;
        float start, fromElsewhere;
    };
    const Case cases[] {
        { MainPage::Sound, "CUTOFF", "filterCutoff", 2000.0f, 500.0f },
        { MainPage::Sound, "PW", "osc1PulseWidth", 0.5f, 0.7f },
        { MainPage::Sound, "GLIDE", "glideTime", 0.0f, 0.1f },
    };
    GestureLog log (processor);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.control);
        setPlain (c.id, c.start);
        input.settle (60);
        auto& target = control (c.page, c.control);
        ASSERT_NE (openField (target), nullptr);
        input.type ("42");

        log.clear();
        setPlain (c.id, c.fromElsewhere);
        input.settle (100);
        EXPECT_EQ (fieldOf (target), nullptr) << "the field stayed open";
        EXPECT_NEAR (dynamic_cast<juce::Slider&> (target).getValue(), c.fromElsewhere, 1.0e-4)
            << "the control does not show the parameter's value";
        input.click (editor->getHeader(), headerSpot());
        input.settle (100);
        EXPECT_NEAR (plain (c.id), c.fromElsewhere, 1.0e-4f);
        EXPECT_EQ (log.events.size(), 3u) << "something beside the host's own begin, write and end reached the host";
        EXPECT_TRUE (log.pairingFaults().empty());
    }
}

// The editor's window going while the field holds typed text ends the field at once, as a click
// elsewhere does: what was typed is written then, once, and nothing more when the window is back
// and clicked.
TEST_P (ValueField, TheWindowGoingEndsTheFieldAtOnce)
{
    struct Case
    {
        const char* what;
        std::function<void()> leave, comeBack;
    };
    const Case cases[] {
        { "the window hidden", [&] { editor->setVisible (false); }, [&] { editor->setVisible (true); } },
        { "the window taken off the screen", [&] { takeOffScreen(); }, [&] { putOnScreen (*editor); } },
        { "the editor closed", [&] { closeEditorWindow(); }, [&] { openEditorWindow(); } },
    };
    GestureLog log (processor);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        setPlain ("filterReso", 0.0f);
        input.settle (60);
        ASSERT_NE (openField (control (MainPage::Sound, "RESO")), nullptr);
        input.type ("41");
        log.clear();

        c.leave();
        input.settle (300);
        EXPECT_NEAR (plain ("filterReso"), 0.41f, 1.0e-4f) << "the typed value was not written when the window went";
        EXPECT_EQ (log.events.size(), 3u) << "not one begin, write and end";

        c.comeBack();
        input.settle (100);
        input.click (editor->getHeader(), headerSpot());
        input.settle (300);
        EXPECT_EQ (log.events.size(), 3u) << "written again after the window came back";
        EXPECT_TRUE (log.pairingFaults().empty());
        EXPECT_EQ (fieldOf (control (MainPage::Sound, "RESO")), nullptr);
    }
}

// The field's own menu cuts, copies and pastes into the open field, which stays open for Return.
TEST_P (ValueField, TheFieldsOwnMenuCutsCopiesAndPastes)
{
    struct Case
    {
        const char* item;
        int row; // as the field's menu lays it out: Cut, Copy, Paste
        const char* clipboardBefore;
        const char* fieldAfter;
        const char* clipboardAfter;
    };
    const Case cases[] {
        { "Cut", 0, "x", "", "19.8 kHz" },
        { "Copy", 1, "x", "19.8 kHz", "19.8 kHz" },
        { "Paste", 2, "440", "440", "440" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.item);
        setPlain ("filterCutoff", 19800.0f);
        input.settle (60);
        juce::SystemClipboard::copyTextToClipboard (c.clipboardBefore);
        auto& cutoff = control (MainPage::Sound, "CUTOFF");
        auto* field = openField (cutoff);
        ASSERT_NE (field, nullptr);

        input.click (*field, field->getLocalBounds().getCentre(), 3);
        pickOpenMenuRow (c.row);
        input.settle (100);
        ASSERT_EQ (fieldOf (cutoff), field) << "the pick closed the field";
        EXPECT_EQ (field->getText(), c.fieldAfter);
        EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), c.clipboardAfter);
        EXPECT_TRUE (waitFor ([&] { return focusedField() == field; })) << "the field lost the keys";

        input.tap (FakeInput::returnKey);
        EXPECT_TRUE (waitFor ([&] { return fieldOf (cutoff) == nullptr; }));
    }
    EXPECT_NEAR (plain ("filterCutoff"), 440.0f, 0.01f) << "the pasted value was not written";
}

INSTANTIATE_TEST_SUITE_P (Desktops, ValueField, veskand::test::onEveryDesktop, varrin::test::desktopName);
} // namespace value_field_window_tests
