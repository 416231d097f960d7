// Gallery entry of the step phrase grid: a phrase with ties, accents and velocities, under a scale
// with its root, with the playhead running, hovered in erase mode, a long phrase on a wide
// window, and notes lying outside the visible rows.

#include "Gallery.h"
#include "ControlStage.h"

#include "varrin/widgets/StepPhraseGrid.h"

namespace
{
using gallery::Entry;
using varrin::widgets::StepPhraseGrid;
using Step = StepPhraseGrid::Step;

void writePhrase (StepPhraseGrid& g, int repeats)
{
    const Step phrase[] = {
        { 36, false, true, 1.0f },  { 36, true, false, 1.0f }, { -1 },                     { 43, false, false, 0.5f },
        { 48, false, true, 0.9f },  { -1 },                    { 46, false, false, 0.3f }, { 46, true, false, 0.3f },
        { 46, true, false, 0.3f },  { 39, false, false, 0.72f }, { -1 },                   { 41, false, true, 0.8f },
        { 43, false, false, 0.6f }, { 43, true, false, 0.6f }, { -1 },                     { 38, false, false, 0.15f },
    };
    for (int r = 0; r < repeats; ++r)
        for (int i = 0; i < 16; ++i)
            g.setStep (16 * r + i, phrase[i]);
}

std::unique_ptr<juce::Component> grid (const juce::String& stateName)
{
    auto g = std::make_unique<StepPhraseGrid>();
    writePhrase (*g, 1);
    if (stateName == "scale")
    {
        g->setScale (0, 0x05AD); // C minor
        g->setRootNote (36);
    }
    else if (stateName == "playing")
    {
        g->setRootNote (36);
        g->setPlayheadStep (6);
    }
    else if (stateName == "erase-hover")
    {
        g->setEditMode (3);
        g->mouseMove (gallery::mouseEvent (*g, { 450.0f, 150.0f }));
    }
    else if (stateName == gallery::state::hover)
    {
        g->mouseMove (gallery::mouseEvent (*g, { 330.0f, 200.0f }));
    }
    else if (stateName == "long")
    {
        g->setStepCount (32);
        g->setNoteRange (30, 24);
        g->setKeepSquareCells (false);
        writePhrase (*g, 2);
        g->setPlayheadStep (21);
    }
    else if (stateName == "outside-window")
    {
        g->setStep (2, { 60, false, false, 0.9f });
        g->setStep (5, { 24, false, true, 0.5f });
        g->setStep (10, { 30, false, false, 0.72f });
        g->setStep (14, { 72, false, false, 0.72f });
    }
    return g;
}

const gallery::GalleryRegistration stepPhraseGridEntry { {
    Entry { "step-phrase-grid", 824, 412,
            { gallery::state::idle, gallery::state::hover, "scale", "playing", "erase-hover", "long", "outside-window" }, grid },
} };
} // namespace
