// What restoring a host's state costs the host's thread, for states as we save them and for states
// flooded with entries, and what the one XML reader costs on texts that make JUCE's own reader
// search again and again. Every one of these is linear in the size of its input, but JuceXml: JUCE's
// reader alone, on what the one reader refuses.
// HostState/saved: a state as the instrument saves it (the baseline).
// HostState/duplicates: the same with 100,000 more entries for one parameter (it took 9 s, now
// about 0.2 s).
// HostState/strangers: the same with 100,000 elements that name nothing of ours, which travel along.
// XmlReader/preset: a preset as the editor saves it read through the one reader, against JUCE's
// reader alone (the walk in front of every read of the preset browser's scan).
// XmlReader/<family>/<kilobytes>: the reader's walk over a crafted text, refused or read (siblings:
// read by JUCE's reader after the walk).
// JuceXml/<family>/<kilobytes> and XmlReader/<family>/<kilobytes>: one value full of escapes, read
// by JUCE's reader alone (quadratic in the value's length) and by the one reader (refused once it
// would take far too long).
// Goals: every HostState case at least 5 MB of state a second, the walk at most a quarter of
// JUCE's own reading of a preset, and every XmlReader family linear: its 1024 KB case within three
// times its 512 KB one.
#include "processor/VeskandAudioProcessor.h"
#include "processor/XmlReading.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{
std::string savedStateText()
{
    VeskandAudioProcessor p;
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize())->toString().toStdString();
}

// A state's text with the extra entries placed just before its end tag, wrapped as a host holds it.
juce::MemoryBlock stateWith (const std::string& extra, int copies)
{
    auto text = savedStateText();
    std::string flood;
    flood.reserve (extra.size() * (size_t) copies);
    for (int i = 0; i < copies; ++i)
        flood += extra;
    text.insert (text.rfind ("</PARAMS>"), flood);
    juce::MemoryBlock document (text.data(), text.size());
    juce::MemoryBlock blob;
    juce::MemoryOutputStream out (blob, false);
    out.writeInt (0x21324356); // "VC2!"
    out.writeInt ((int) document.getSize());
    out << document;
    out.writeByte (0);
    out.flush();
    return blob;
}

void restore (benchmark::State& state, const juce::MemoryBlock& blob)
{
    VeskandAudioProcessor p;
    for (auto _ : state)
    {
        p.setStateInformation (blob.getData(), (int) blob.getSize());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed ((int64_t) state.iterations() * (int64_t) blob.getSize());
}

void HostStateSaved (benchmark::State& state) { restore (state, stateWith ({}, 0)); }
void HostStateDuplicates (benchmark::State& state) { restore (state, stateWith (R"(<PARAM id="drive" value="3"/>)", 100000)); }
void HostStateStrangers (benchmark::State& state) { restore (state, stateWith (R"(<EXTRA keep="1"/>)", 100000)); }
BENCHMARK (HostStateSaved)->Name ("HostState/saved")->Unit (benchmark::kMillisecond);
BENCHMARK (HostStateDuplicates)->Name ("HostState/duplicates")->Unit (benchmark::kMillisecond);
BENCHMARK (HostStateStrangers)->Name ("HostState/strangers")->Unit (benchmark::kMillisecond);

// One crafted text of about the given size, repeating its body.
std::string crafted (const std::string& before, const std::string& body, size_t bytes)
{
    auto text = before;
    while (text.size() < bytes)
        text += body;
    return text;
}

void readCrafted (benchmark::State& state, const std::string& before, const std::string& body, const std::string& after = {})
{
    const auto text = juce::String (crafted (before, body, (size_t) state.range (0) * 1024) + after);
    for (auto _ : state)
        benchmark::DoNotOptimize (veskand::readXml (text));
    state.SetBytesProcessed ((int64_t) state.iterations() * (int64_t) text.getNumBytesAsUTF8());
}

void XmlReaderComments (benchmark::State& state) { readCrafted (state, "<a ", "<!--x=' "); }
void XmlReaderAmpersands (benchmark::State& state) { readCrafted (state, "<a>", "&"); }
void XmlReaderNesting (benchmark::State& state) { readCrafted (state, "<PARAMS>", "<a b=\"/>\">"); }
void XmlReaderSiblings (benchmark::State& state) { readCrafted (state, "<PARAMS>", "<PARAM id=\"drive\" value=\"3\"/>", "</PARAMS>"); }
// A preset as the editor saves it (about 17 KB), through the one reader and through JUCE's reader
// alone: what the walk in front of every read costs the preset browser's scan.
juce::String savedPresetText()
{
    VeskandAudioProcessor p;
    auto tree = p.buildPresetTree();
    tree->setAttribute ("displayName", "Bench preset");
    return tree->toString();
}

void XmlReaderPreset (benchmark::State& state)
{
    const auto text = savedPresetText();
    for (auto _ : state)
        benchmark::DoNotOptimize (veskand::readXml (text));
    state.SetBytesProcessed ((int64_t) state.iterations() * (int64_t) text.getNumBytesAsUTF8());
}

void JuceXmlPreset (benchmark::State& state)
{
    const auto text = savedPresetText();
    for (auto _ : state)
        benchmark::DoNotOptimize (juce::parseXML (text));
    state.SetBytesProcessed ((int64_t) state.iterations() * (int64_t) text.getNumBytesAsUTF8());
}
BENCHMARK (XmlReaderPreset)->Name ("XmlReader/preset")->Unit (benchmark::kMicrosecond);
BENCHMARK (JuceXmlPreset)->Name ("XmlReader/preset, JUCE's reader alone")->Unit (benchmark::kMicrosecond);

// Values full of entities. JUCE's reader appends each entity of a quoted value, and each piece of
// text between two of them, to a string that grows to the exact size every time, so one value
// costs time that grows with the square of its length; text between tags collects into a stream
// that grows in steps, and stays linear. JuceXml/<family>/<KB>: JUCE's reader alone, on one value
// of about that size (the quadratic cost this measures). XmlReader/<family>/<KB>: the one reader on
// the same text, which refuses what would take far too long before JUCE's reader sees it.
// Families: "&quot;" back to back (a theme's JSON as the settings file writes it is about a third
// of that), a character reference per character as JUCE writes text beyond ASCII, one entity per
// 64 bytes, and "&quot;" back to back as text between tags.
std::string entityDocument (int family, size_t bytes)
{
    switch (family)
    {
        case 0: return crafted ("<a b=\"", "&quot;", bytes) + "\"/>";
        case 1: return crafted ("<a b=\"", "&#20013;", bytes) + "\"/>";
        case 2: return crafted ("<a b=\"", "&quot;" + std::string (58, 'x'), bytes) + "\"/>";
        default: return crafted ("<a>", "&quot;", bytes) + "</a>";
    }
}

void JuceXmlEntities (benchmark::State& state, int family)
{
    const auto text = juce::String (entityDocument (family, (size_t) state.range (0) * 1024));
    for (auto _ : state)
        benchmark::DoNotOptimize (juce::parseXML (text));
    state.SetBytesProcessed ((int64_t) state.iterations() * (int64_t) text.getNumBytesAsUTF8());
    state.SetComplexityN (state.range (0));
}

void XmlReaderEntities (benchmark::State& state, int family)
{
    const auto text = juce::String (entityDocument (family, (size_t) state.range (0) * 1024));
    veskand::XmlRead read;
    for (auto _ : state)
    {
        read = veskand::readXml (text);
        benchmark::DoNotOptimize (read);
    }
    state.SetLabel (read.root != nullptr ? "read" : "refused");
    state.SetBytesProcessed ((int64_t) state.iterations() * (int64_t) text.getNumBytesAsUTF8());
    state.SetComplexityN (state.range (0));
}

BENCHMARK_CAPTURE (JuceXmlEntities, quotes, 0)->Name ("JuceXml/attribute of &quot;")->RangeMultiplier (2)->Range (64, 1024)->Complexity()->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (JuceXmlEntities, characters, 1)->Name ("JuceXml/attribute of &#20013;")->RangeMultiplier (2)->Range (64, 1024)->Complexity()->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (JuceXmlEntities, sparse, 2)->Name ("JuceXml/attribute, &quot; every 64 bytes")->RangeMultiplier (2)->Range (64, 1024)->Complexity()->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (JuceXmlEntities, text, 3)->Name ("JuceXml/text of &quot;")->RangeMultiplier (2)->Range (64, 1024)->Complexity()->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (XmlReaderEntities, quotes, 0)->Name ("XmlReader/attribute of &quot;")->RangeMultiplier (2)->Range (64, 1024)->Complexity()->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (XmlReaderEntities, characters, 1)->Name ("XmlReader/attribute of &#20013;")->RangeMultiplier (2)->Range (64, 1024)->Complexity()->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (XmlReaderEntities, sparse, 2)->Name ("XmlReader/attribute, &quot; every 64 bytes")->RangeMultiplier (2)->Range (64, 1024)->Complexity()->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (XmlReaderEntities, text, 3)->Name ("XmlReader/text of &quot;")->RangeMultiplier (2)->Range (64, 1024)->Complexity()->Unit (benchmark::kMillisecond);

BENCHMARK (XmlReaderComments)->Name ("XmlReader/unfinished comments")->Arg (512)->Arg (1024)->Unit (benchmark::kMillisecond);
BENCHMARK (XmlReaderAmpersands)->Name ("XmlReader/ampersands")->Arg (512)->Arg (1024)->Unit (benchmark::kMillisecond);
BENCHMARK (XmlReaderNesting)->Name ("XmlReader/nesting")->Arg (512)->Arg (1024)->Unit (benchmark::kMillisecond);
BENCHMARK (XmlReaderSiblings)->Name ("XmlReader/siblings")->Arg (512)->Arg (1024)->Unit (benchmark::kMillisecond);
} // namespace
