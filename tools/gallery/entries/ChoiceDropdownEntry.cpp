// Gallery entries of the choice drop-down (plain and the compact header variant) and of a choice
// menu as populateChoiceMenu fills it.

#include "ControlStage.h"
#include "Gallery.h"

#include "varrin/apvts/ChoiceMenu.h"
#include "varrin/theme/Typography.h"
#include "varrin/widgets/ChoiceDropdown.h"

namespace
{
using namespace varrin;
using namespace varrin::widgets;
using gallery::Entry;

// Shows the closed drop-down in its two variants, and the contents of a choice menu without
// opening a popup. The drop-down is bound to the tree's "wave" parameter and sized by its own
// preferred width. For the menu, a local PopupMenu is filled from "mode", then its item texts and
// ticks are copied into a plain component that paints them as rows.
std::unique_ptr<juce::Component> dropdown (const juce::String& stateName)
{
    auto stage = std::make_unique<gallery::Stage>();
    std::unique_ptr<ChoiceDropdown> d;
    if (stateName == "header")
        d = std::make_unique<HeaderChoice> (stage->tree.state, "wave", "Wave");
    else
        d = std::make_unique<ChoiceDropdown> (stage->tree.state, "wave", "Wave");
    // The width has to be read before the move below, which leaves d empty.
    const auto width = d->preferredWidth();
    auto& ref = stage->add (std::move (d), { 12, 10, width, 28 });
    if (stateName == gallery::state::disabled)
        ref.setEnabled (false);
    return stage;
}

// The menu's items as text rows: what populateChoiceMenu put in, ticks included.
std::unique_ptr<juce::Component> menu (const juce::String& stateName)
{
    auto stage = std::make_unique<gallery::Stage> (SurfaceRole::surfacePopup);
    // With three choices the normalised 0.5 lands on index 1, so the middle row is the one
    // expected to carry the tick.
    stage->tree.set ("mode", 0.5f);
    juce::PopupMenu m;
    if (stateName == "labels")
        apvts::populateChoiceMenu (m, stage->tree.state, "mode", { "Up", "Down", "Both ways" });
    else
        apvts::populateChoiceMenu (m, stage->tree.state, "mode");

    // The two lists run in parallel: paint walks texts and uses the same index into ticks, so they
    // must have equal length.
    struct Rows : juce::Component
    {
        juce::StringArray texts;
        std::vector<bool> ticks;
        void paint (juce::Graphics& g) override
        {
            for (int i = 0; i < texts.size(); ++i)
            {
                // Rows are 24 px high, so three of them take 72 of the 76 px this component is
                // given; a fourth would be cut off.
                const juce::Rectangle<int> row (0, i * 24, getWidth(), 24);
                if (ticks[(size_t) i])
                {
                    juce::Path tick;
                    tick.startNewSubPath (6.0f, (float) row.getCentreY());
                    tick.lineTo (10.0f, (float) row.getCentreY() + 4.0f);
                    tick.lineTo (17.0f, (float) row.getCentreY() - 5.0f);
                    g.setColour (currentTheme().colour (ColourRole::accentPrimary));
                    g.strokePath (tick, juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
                }
                // The text is indented by 24 px with or without a tick, so the labels stay
                // aligned.
                drawStyledText (g, TextStyle::body, texts[i], row.withTrimmedLeft (24),
                                currentTheme().colour (ColourRole::textPrimary), juce::Justification::centredLeft);
            }
        }
    };
    auto rows = std::make_unique<Rows>();
    // The iterator stands before the first item until next() is called, so the loop needs no
    // separate first step. Text and tick are copied because the menu is a local that ends with
    // this function.
    for (juce::PopupMenu::MenuItemIterator it (m); it.next();)
    {
        rows->texts.add (it.getItem().text);
        rows->ticks.push_back (it.getItem().isTicked);
    }
    stage->add (std::move (rows), { 8, 6, 144, 76 });
    return stage;
}

const gallery::GalleryRegistration choiceDropdownEntry { {
    Entry { "choice-dropdown", 160, 48, { gallery::state::idle, "header", gallery::state::disabled }, dropdown },
    Entry { "choice-menu", 160, 84, { gallery::state::idle, "labels" }, menu },
} };
} // namespace
