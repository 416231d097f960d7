#pragma once

#include "processor/BulkParameterEdit.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>
#include <random>

class VeskandAudioProcessor;

// Whole-patch operations of the editor: undo and redo, the A and B snapshots with their morph,
// randomising parameter groups, and the user preset files. Message thread only; every parameter
// it writes goes through the parameter tree inside its own begin/end gesture, so hosts see each
// change as a touch and the processor marks the preset as edited. The undo history and the tree's
// state are used under the processor's history lock: a host saves and restores from its own threads.
namespace veskand::ui
{
class EditorActions : private juce::AudioProcessorParameter::Listener
{
public:
    explicit EditorActions (VeskandAudioProcessor& processor);
    ~EditorActions() override;

    // ---- undo history of the parameter tree; each editor gesture is one step of it
    bool canUndo() const;
    bool canRedo() const;
    bool undo();
    bool redo();

    // ---- A/B snapshots: filled with the state the editor opened with, replaced by capture
    void capture (bool toA);
    bool hasCapture (bool toA) const;
    bool canMorph() const;
    bool recall (bool fromA);
    bool morph (float t);

    // ---- randomising: "osc", "filter", "drive", "movement" or "full"
    bool randomise (const juce::String& group);
    void randomiseChoice (const juce::String& parameterId);
    float unitRandom();
    void seedRandom (uint32_t seed) { random.seed (seed); }

    juce::File ensureThemesFolder (const juce::String& templateText);

    // ---- user preset files
    static juce::File userPresetFolder();
    static bool isUserPresetFile (const juce::String& path);
    void revealUserPresetFolder();
    static juce::String sanitiseFileName (const juce::String& name);
    static juce::File userPresetFileFor (const juce::String& name);

    // What a save under this name would replace, for the question the editor asks first: the name
    // of the preset in the file it would write (the file's name when that holds no preset). Nothing
    // when there is no such file, and nothing for a save in place ("Save preset") whose file is
    // the current user preset's own and still holds it, which is written back without asking.
    // Two names can share one file ("a/b" and "a:b").
    std::optional<juce::String> presetReplacedBySaving (const juce::String& name, bool inPlace) const;

    // A failed save leaves every file as it was and the processor's preset identity untouched;
    // the result's message says why, in words for the user.
    juce::Result saveUserPreset (const juce::String& name);
    juce::Result loadUserPresetFile (const juce::File& file);

    // Reads a preset file and hands its sound to the processor; a file that cannot be read, is no
    // preset of this instrument or cannot be applied changes nothing. The preset's name (its
    // "displayName", else its file name) goes into name when given; the identity is the caller's.
    static juce::Result applyPresetFile (VeskandAudioProcessor& processor, const juce::File& file, juce::String* name = nullptr);

    // What a preset file on disk calls itself: its "displayName", else its file name.
    static juce::String presetNameOf (const juce::XmlElement& root, const juce::File& file);

private:
    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int, bool starting) override;

    void setPlainInGesture (juce::RangedAudioParameter& parameter, float plainValue);
    void setNormalisedInGesture (juce::RangedAudioParameter& parameter, float normalised);
    void flushPendingEdits() const;
    bool applyHistoryStep (bool forward);
    void randomiseGroup (const juce::String& group);

    // An operation of this object that writes several parameters is one step of the undo
    // history, not one step per parameter; and the oscillators' edit link leaves it alone, since
    // it already says what both oscillators should be.
    struct Batch
    {
        explicit Batch (EditorActions& a);
        ~Batch();
        EditorActions& actions;
        const BulkParameterEdit bulk;
    };

    VeskandAudioProcessor& processor;
    juce::ValueTree slotA, slotB;
    std::mt19937 random;
    int batchDepth = 0;
    unsigned int lastBulkOperation = 0; // the operation over many parameters whose step has begun
    juce::uint32 lastKeyRun = 0;        // the run of key presses whose step has begun, 0 after any other gesture

    JUCE_DECLARE_NON_COPYABLE (EditorActions)
};
} // namespace veskand::ui
