#pragma once

// What the voice needs of its owner: the four live macro values (0..1), read on the audio
// thread several times per sample. The processor implements it; the engine never sees more.
namespace veskand::dsp
{
class MacroValueSource
{
public:
    virtual ~MacroValueSource() = default;
    virtual float getMacroValue (int index) const = 0;
};
} // namespace veskand::dsp
