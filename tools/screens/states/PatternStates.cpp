// The Pattern page: an empty phrase, a factory preset's phrase, each sequencer rate (the grid's
// beat grouping), hold latching keys, and the arpeggiator's settings.

#include "Screens.h"

#include "processor/VeskandAudioProcessor.h"
#include "ui/widgets/PlayOverlay.h"

namespace
{
using veskand::ui::Editor;
using veskand::ui::MainPage;
using veskand::ui::widgets::PlayOverlay;

PlayOverlay& patternPage (Editor& e)
{
    e.setPage (MainPage::Pattern);
    return *screens::find<PlayOverlay> (e);
}

// A choice made in one of the page's boxes, as the user makes it.
void choose (PlayOverlay& page, const juce::String& tooltip, int itemIndex)
{
    if (auto* box = screens::find<juce::ComboBox> (page, [&] (juce::ComboBox& b) { return b.getTooltip() == tooltip; }))
        box->setSelectedItemIndex (itemIndex, juce::sendNotificationSync);
}

void clickTab (PlayOverlay& page, const juce::String& name)
{
    if (auto* tab = screens::find<varrin::widgets::Tab> (page, [&] (varrin::widgets::Tab& t) { return t.getName() == name; }))
        tab->triggerClick();
    screens::settle();
}

void loadFactoryPreset (Editor& e, const juce::String& file)
{
    auto& processor = screens::processorOf (e);
    const auto programs = VeskandAudioProcessor::getFactoryPrograms();
    for (int i = 0; i < (int) programs.size(); ++i)
        if (programs[(size_t) i].xml == file)
            processor.setCurrentProgram (i);
    screens::settle(); // the page hears of the new pattern
}

screens::State rate (int index, const char* label)
{
    return { juce::String ("pattern-rate-") + juce::String (label).replaceCharacter ('/', '-'), [index] (Editor& e)
             {
                 loadFactoryPreset (e, "perf_hypnotic_seq.xml");
                 auto& page = patternPage (e);
                 choose (page, "Sequencer rate", index);
                 page.applySequencerRate(); // the page's own timer would take a tick
             } };
}

const screens::StateRegistration patternStates ({
    { "pattern-empty", [] (Editor& e) { patternPage (e); } },
    { "pattern-factory", [] (Editor& e)
      {
          loadFactoryPreset (e, "perf_acid_line.xml");
          patternPage (e);
      } },
    rate (0, "1/4"),
    rate (1, "1/4t"),
    rate (2, "1/8"),
    rate (3, "1/8t"),
    rate (4, "1/16"),
    rate (5, "1/16t"),
    rate (6, "1/32"),
    { "pattern-hold", [] (Editor& e)
      {
          auto& page = patternPage (e);
          clickTab (page, "HOLD");
          auto& keys = page.getKeyboard();
          for (const auto note : { 36, 43, 48, 51 })
          {
              keys.onNoteOn (note, 0.8f);
              keys.onNoteOff (note);
          }
      } },
    { "pattern-arpeggiator", [] (Editor& e)
      {
          auto& page = patternPage (e);
          clickTab (page, "ARP");
          choose (page, "Arpeggiator pattern", 2);
          choose (page, "Arpeggiator rate", 3);
          choose (page, "Release mode", 2);
          choose (page, "Scale lock", 2);
          choose (page, "Scale root", 9);
          page.refreshScale(); // the page's own timer would take a tick
      } },
});
} // namespace
