// The inline value field open over controls of each kind, with the text it opens with: a knob in
// kilohertz near the top of its range, an envelope time, an oscillator's scrub field, a header chip
// and the Pattern page's root note.

#include "Screens.h"

#include "processor/VeskandAudioProcessor.h"
#include "ui/matrix/SlotAccess.h"
#include "ui/views/WorkspaceHost.h"
#include "varrin/widgets/InlineChips.h"
#include "varrin/widgets/Knob.h"
#include "varrin/widgets/ScrubField.h"

namespace
{
using veskand::ui::Editor;
using veskand::ui::MainPage;

template <typename Control>
Control* labelled (Editor& e, MainPage page, const juce::String& caption)
{
    auto* root = e.getWorkspace()->getPageComponent (page);
    return root == nullptr ? nullptr : screens::find<Control> (*root, [&] (Control& c) { return c.getTitle() == caption || c.getLabel() == caption; });
}

// Sets a parameter, shows its page and opens the field of the control with that caption.
template <typename Control>
screens::State fieldOver (const char* name, MainPage page, const char* caption, const char* id, float value,
                          void (Control::*open)())
{
    return { name, [=] (Editor& e)
             {
                 veskand::ui::matrix::setParameterValue (screens::processorOf (e).apvts, id, value);
                 e.setPage (page);
                 screens::settle (150);
                 // a knob learns where its value row is when it paints
                 e.createComponentSnapshot (e.getLocalBounds());
                 if (auto* c = labelled<Control> (e, page, caption))
                     (c->*open)();
                 screens::settle();
             } };
}

const screens::StateRegistration valueFieldStates ({
    fieldOver<varrin::widgets::Knob> ("field-cutoff", MainPage::Sound, "CUTOFF", "filterCutoff", 19800.0f,
                                      &varrin::widgets::Knob::beginInlineEdit),
    fieldOver<varrin::widgets::Knob> ("field-release", MainPage::Sound, "Amp env release", "ampRelease", 0.2f,
                                      &varrin::widgets::Knob::beginInlineEdit),
    fieldOver<varrin::widgets::ScrubField> ("field-pulse-width", MainPage::Sound, "PW", "osc1PulseWidth", 0.35f,
                                            &varrin::widgets::ScrubField::enterEditMode),
    fieldOver<varrin::widgets::ScrubField> ("field-root", MainPage::Pattern, "ROOT", "patternRoot", 57.0f,
                                            &varrin::widgets::ScrubField::enterEditMode),
});
} // namespace
