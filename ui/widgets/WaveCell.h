#pragma once

// The ten oscillator waves as the editor shows them: their names and small glyphs, and the toggle
// cell that picks a wave on the oscillator cards. The resonant glyphs are drawn from the engine's
// own wave function, so a cell looks like what it plays. Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

namespace veskand::ui::widgets
{
// The glyph box, in glyph units (y down).
constexpr float waveGlyphWidth = 28.0f, waveGlyphHeight = 9.0f;

// "Sawtooth" .. "Resonant pulse" for the waves 0..9; empty for any other index.
const char* waveDisplayName (int wave);

// The wave's glyph in a 28 x 9 box; the saw for any index outside 1..9. All ten are built together
// on first use and kept for the life of the program.
const juce::Path& waveGlyphPath (int wave);

class WaveCell : public juce::Button
{
public:
    // ---- layout numbers
    static constexpr int defaultSize = 44;
    static constexpr float glyphInset = 2.0f;
    static constexpr float cornerRadius = 2.0f;

    explicit WaveCell (int wave);
    ~WaveCell() override;

    int getWave() const noexcept { return wave; }

    // Where the glyph goes for the current bounds: its 28 x 9 box scaled to fit inside the cell
    // less the inset, centred.
    juce::AffineTransform glyphTransform() const;

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

private:
    void paintSelection (juce::Graphics& g, juce::Rectangle<float> bounds, bool highlighted) const;
    juce::Colour glyphColour (bool highlighted) const;

    const int wave;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveCell)
};
} // namespace veskand::ui::widgets
