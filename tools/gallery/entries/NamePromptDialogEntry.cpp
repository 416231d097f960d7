// Gallery entry of the name prompt: asking for a preset name over an editor page, with a blank
// name (confirm disabled) and without the message line.

#include "Gallery.h"
#include "ControlStage.h"

#include "varrin/theme/Surfaces.h"
#include "varrin/widgets/NamePromptDialog.h"

namespace
{
using gallery::Entry;
using namespace varrin;

class DialogPage : public juce::Component
{
public:
    DialogPage (const juce::String& stateName)
    {
        setSize (560, 360);
        widgets::NamePromptDialog::Config config;
        config.title = "Save preset";
        config.message = stateName == "no-message" ? juce::String() : juce::String ("Name the sound as it will appear in the browser.");
        config.initialText = stateName == "blank" ? juce::String ("   ") : juce::String ("Acid Reese");
        widgets::NamePromptDialog::show (*this, config, [] (const juce::String&) {}, nullptr);
        gallery::finishAnimations();
    }

    ~DialogPage() override
    {
        // Taken off its parent, the dialog dismisses itself silently and deletes itself on its
        // next timer tick: give it that tick.
        juce::Component::SafePointer<juce::Component> dialog (getNumChildComponents() > 0 ? getChildComponent (0) : nullptr);
        removeAllChildren();
        for (int i = 0; i < 100 && dialog != nullptr; ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }

    void paint (juce::Graphics& g) override
    {
        paintSurface (g, getLocalBounds(), SurfaceRole::appCanvas);
        paintRail (g, getLocalBounds().withHeight (44), SurfaceRole::railHeader);
        paintSurface (g, getLocalBounds().withTrimmedTop (60).reduced (16), SurfaceRole::surfaceCard);
    }
};

const gallery::GalleryRegistration namePromptDialogEntry { {
    Entry { "name-prompt-dialog", 560, 360, { gallery::state::idle, "blank", "no-message" },
            [] (const juce::String& s) { return std::make_unique<DialogPage> (s); } },
} };
} // namespace
