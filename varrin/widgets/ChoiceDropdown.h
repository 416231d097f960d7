#pragma once

// A drop-down bound to a choice parameter of the tree: one upper-cased item per choice in list
// order, kept in step with the parameter by a combo box attachment. HeaderChoice is the compact
// variant of card headers. How a compact drop-down looks is the editor look-and-feel's business:
// it reads the two compact-choice properties set here. Message thread only; the attachment brings
// parameter changes from other threads over to it.

#include <juce_audio_processors/juce_audio_processors.h>

namespace varrin::widgets
{
class ChoiceDropdown : public juce::Component
{
public:
    // Bool properties of the combo box that mark a compact drop-down.
    static inline const juce::Identifier compactProperty { "varrin.compactChoice" };
    static inline const juce::Identifier editorCompactProperty { "veskand.compactChoice" };

    // A missing id or a parameter that is not a choice gives an empty, unbound box.
    ChoiceDropdown (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId,
                    const juce::String& displayName);
    ~ChoiceDropdown() override;

    juce::ComboBox& comboBox() { return box; }
    bool isAttached() const { return attachment != nullptr; }

    // Wide enough for the widest item and the arrow.
    int preferredWidth() const;
    void setCompact (bool shouldBeCompact);
    void setJustification (juce::Justification justification);

    void resized() override;

private:
    juce::ComboBox box;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChoiceDropdown)
};

class HeaderChoice : public ChoiceDropdown
{
public:
    HeaderChoice (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId,
                  const juce::String& displayName);
    ~HeaderChoice() override;
};
} // namespace varrin::widgets
