/*
 * Draws a stereo buffer as a picture and saves pictures as PNG. The audio is cut into overlapping
 * windows 10 ms apart; each is transformed and becomes one pixel column, with frequency on a
 * logarithmic axis and level as colour. A peak envelope below, the frequency and time lines and
 * the title are drawn afterwards on the same column grid, so they line up with the spectrum.
 */
#include "Spectrogram.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>

namespace veskand::render
{
namespace
{
// 4096 samples per window: at 48 kHz that is about 85 ms, with bins 11.7 Hz apart.
constexpr int fftOrder = 12;
constexpr float lowHz = 20.0f, highHz = 20000.0f, floorDb = -110.0f;

// Dark blue through red to pale yellow: quiet to loud.
juce::Colour heat (float x)
{
    x = juce::jlimit (0.0f, 1.0f, x);
    const juce::Colour stops[] = { juce::Colour (0xff05060f), juce::Colour (0xff1d1b5e), juce::Colour (0xff7a1f6e),
                                   juce::Colour (0xffd8413a), juce::Colour (0xfff5a623), juce::Colour (0xfffff4c2) };
    const auto position = x * 5.0f;
    // Six stops make five segments. At x = 1 the position is 5, and the limit of 4 keeps i + 1
    // inside the array; x = 0.5 gives 2.5, halfway between the third and fourth colour.
    const auto i = std::min (4, (int) position);
    return stops[i].interpolatedWith (stops[i + 1], position - (float) i);
}

// The inverse of the row-to-frequency formula in the drawing loop; both have to change together.
// With a height of 360, 200 Hz lies a third of the way up, at 240.
float yOf (float hz, float height) { return height * (1.0f - std::log (hz / lowHz) / std::log (highHz / lowHz)); }
} // namespace

juce::Image drawSpectrogram (const juce::AudioBuffer<float>& audio, double sampleRate, const juce::String& title)
{
    const int size = 1 << fftOrder, hop = (int) (sampleRate * 0.01);
    // Counts windows that fit completely: 100000 samples at 48 kHz give (100000 - 4096) / 480 =
    // 199 columns, the last ending at sample 99136.
    const int columns = std::max (1, (audio.getNumSamples() - size) / hop);
    const int plotHeight = 360, envelopeHeight = 80, left = 44, top = 22;
    juce::Image image (juce::Image::RGB, left + columns + 8, top + plotHeight + envelopeHeight + 26, true);
    juce::Graphics g (image);
    g.fillAll (juce::Colour (0xff101014));

    juce::dsp::FFT fft (fftOrder);
    juce::dsp::WindowingFunction<float> window ((size_t) size, juce::dsp::WindowingFunction<float>::hann, false);
    // The transform works in place and needs twice the window length as workspace.
    std::vector<float> data ((size_t) size * 2);
    // A Hann window sums to half its length and a sine puts half of that in its bin, so amplitude
    // 1 reads 1024 and is scaled by 4 / 4096.
    const auto norm = 2.0f / ((float) size * 0.5f); // a full-scale sine reads about 0 dB

    for (int c = 0; c < columns; ++c)
    {
        std::fill (data.begin(), data.end(), 0.0f);
        for (int i = 0; i < size; ++i)
            data[(size_t) i] = 0.5f * (audio.getSample (0, c * hop + i) + audio.getSample (1, c * hop + i));
        window.multiplyWithWindowingTable (data.data(), (size_t) size);
        fft.performFrequencyOnlyForwardTransform (data.data());
        for (int y = 0; y < plotHeight; ++y)
        {
            // each pixel row reads the loudest bin it covers, so high rows do not miss narrow peaks
            const auto hzHigh = lowHz * std::pow (highHz / lowHz, 1.0f - (float) y / (float) plotHeight);
            // The lower edge is the next row's upper edge, so no frequency falls between rows. At
            // 48 kHz the top row covers bins 1674 to 1706, while near the bottom several rows
            // share one bin.
            const auto hzLow = lowHz * std::pow (highHz / lowHz, 1.0f - (float) (y + 1) / (float) plotHeight);
            auto binLow = (int) (hzLow / (float) sampleRate * (float) size);
            auto binHigh = std::max (binLow, (int) (hzHigh / (float) sampleRate * (float) size));
            // Starting at bin 1 keeps any DC offset out of the picture.
            binLow = juce::jlimit (1, size / 2 - 1, binLow);
            binHigh = juce::jlimit (binLow, size / 2 - 1, binHigh);
            float magnitude = 0.0f;
            for (int k = binLow; k <= binHigh; ++k)
                magnitude = std::max (magnitude, data[(size_t) k]);
            const auto db = juce::Decibels::gainToDecibels (magnitude * norm, floorDb);
            image.setPixelAt (left + c, top + y, heat ((db - floorDb) / -floorDb));
        }
    }

    // level envelope (peak per column) under the picture, with lines at -6, -20 and -40 dBFS
    const auto envelopeTop = (float) (top + plotHeight + 6);
    g.setColour (juce::Colours::white.withAlpha (0.15f));
    // The scale runs from 0 dB at the top to -60 dB at the bottom, so -6 dB lies 8 pixels down.
    for (auto db : { -6.0f, -20.0f, -40.0f })
        g.drawHorizontalLine ((int) (envelopeTop + (float) envelopeHeight * db / -60.0f), (float) left, (float) (left + columns));
    g.setColour (juce::Colour (0xff8fd18a));
    for (int c = 0; c < columns; ++c)
    {
        // Looks at one hop only, while the spectrum window reaches further ahead, so an onset
        // shows in the picture a few columns before the envelope rises.
        const auto peak = std::max (audio.getMagnitude (0, c * hop, hop), audio.getMagnitude (1, c * hop, hop));
        const auto db = juce::jlimit (-60.0f, 0.0f, juce::Decibels::gainToDecibels (peak, -60.0f));
        g.drawVerticalLine (left + c, envelopeTop + (float) envelopeHeight * db / -60.0f, envelopeTop + (float) envelopeHeight);
    }

    g.setFont (11.0f);
    for (auto hz : { 50.0f, 100.0f, 200.0f, 500.0f, 1000.0f, 2000.0f, 5000.0f, 10000.0f })
    {
        const auto y = (float) top + yOf (hz, (float) plotHeight);
        g.setColour (juce::Colours::white.withAlpha (0.25f));
        g.drawHorizontalLine ((int) y, (float) left, (float) (left + columns));
        g.setColour (juce::Colours::white.withAlpha (0.8f));
        g.drawText (hz >= 1000.0f ? juce::String (hz / 1000.0f) + "k" : juce::String ((int) hz), 0, (int) y - 6, left - 4, 12,
                    juce::Justification::centredRight);
    }
    // Taken from the truncated hop rather than assumed to be 100, which keeps the second marks in
    // place at rates where 10 ms is not a whole number of samples.
    const auto columnsPerSecond = sampleRate / hop;
    for (int s = 0; s * columnsPerSecond < columns; ++s)
    {
        const auto x = left + (int) (s * columnsPerSecond);
        g.setColour (juce::Colours::white.withAlpha (0.3f));
        g.drawVerticalLine (x, (float) top, (float) (top + plotHeight));
        g.setColour (juce::Colours::white.withAlpha (0.8f));
        g.drawText (juce::String (s) + " s", x + 2, top + plotHeight + envelopeHeight + 8, 40, 14, juce::Justification::centredLeft);
    }
    g.setColour (juce::Colours::white);
    g.drawText (title, left, 3, columns, 16, juce::Justification::centredLeft);
    return image;
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    file.getParentDirectory().createDirectory();
    // An existing file would otherwise be appended to, leaving the old picture at its start.
    file.deleteFile();
    juce::FileOutputStream out (file);
    return out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out);
}
} // namespace veskand::render
