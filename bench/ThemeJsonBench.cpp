// What reading a theme text costs as it grows, up to the 1 MB a theme file may hold. BoundedJson/*:
// the walk that bounds a text and JUCE's reader after it, on texts of one shape each: a long string,
// a long array of numbers, brackets inside a single-quoted string (read whole), and texts refused
// part way (too many member names, too deep). ThemeImport/ignoredString: the editor's whole reading
// of a token theme carrying a long string it ignores (the text is read twice: once, and once more
// by the library's check for its older form). Goal: every one linear in the size of the text (the
// reported complexity is N), a megabyte within 100 ms of CPU.
#include "ui/ThemeFiles.h"
#include "ui/ThemePalette.h"
#include "varrin/theme/BoundedJson.h"

#include <benchmark/benchmark.h>

namespace
{
juce::String textOfShape (int shape, int bytes)
{
    const auto fill = [bytes] (const char* head, const char* unit, const char* tail)
    {
        const auto units = juce::jmax (1, (bytes - (int) strlen (head) - (int) strlen (tail)) / (int) strlen (unit));
        return juce::String (head) + juce::String::repeatedString (unit, units) + tail;
    };
    switch (shape)
    {
        case 0: return fill ("{\"a\": \"", "x", "\"}");
        case 1: return fill ("[", "12, ", "0]");
        case 2: return fill ("{\"a\": '", "[\"", "'}");
        case 3: return fill ("{", "\"k\": 0, ", "\"z\": 0}");
        default: return fill ("{\"a\": ['\"', ", "[", "");
    }
}

void BoundedJson (benchmark::State& state, int shape)
{
    const auto text = textOfShape (shape, (int) state.range (0));
    for (auto _ : state)
    {
        auto reading = varrin::readBoundedJson (text, "Theme JSON", varrin::themeJsonLimits);
        benchmark::DoNotOptimize (reading);
    }
    state.SetBytesProcessed ((int64_t) state.iterations() * text.getNumBytesAsUTF8());
    state.SetComplexityN (state.range (0));
}

void ignoredString (benchmark::State& state)
{
    const auto text = "{\"bg\": {\"ground\": \"#112233\"}, \"note\": \"" + juce::String::repeatedString ("x", (int) state.range (0)) + "\"}";
    for (auto _ : state)
    {
        auto install = veskand::ui::installThemeText (text);
        benchmark::DoNotOptimize (install);
    }
    state.SetComplexityN (state.range (0));
}
} // namespace

BENCHMARK_CAPTURE (BoundedJson, longString, 0)->RangeMultiplier (4)->Range (16 << 10, 1 << 20)->Complexity()->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (BoundedJson, longArray, 1)->RangeMultiplier (4)->Range (16 << 10, 1 << 20)->Complexity()->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (BoundedJson, quotedBrackets, 2)->RangeMultiplier (4)->Range (16 << 10, 1 << 20)->Complexity()->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (BoundedJson, manyNames, 3)->RangeMultiplier (4)->Range (16 << 10, 1 << 20)->Complexity()->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (BoundedJson, tooDeep, 4)->RangeMultiplier (4)->Range (16 << 10, 1 << 20)->Complexity()->Unit (benchmark::kMillisecond);
BENCHMARK (ignoredString)->Name ("ThemeImport/ignoredString")->RangeMultiplier (4)->Range (16 << 10, 1000 << 10)->Complexity()->Unit (benchmark::kMillisecond);
