// What restoring a host's state costs the host's thread, for states as we save them and for states
// flooded with entries, and what the one XML reader costs on texts that make JUCE's own reader
// search again and again. Every one of these is linear in the size of its input.
// HostState/saved: a state as the instrument saves it (the baseline).
// HostState/duplicates: the same with 100,000 more entries for one parameter (it took 9 s, now
// about 0.2 s).
// HostState/strangers: the same with 100,000 elements that name nothing of ours, which travel along.
// XmlReader/<family>/<kilobytes>: the reader's walk over a crafted text, refused or read (siblings:
// read by JUCE's reader after the walk). Goals: every HostState case at least 5 MB of state a
// second, and every XmlReader family linear: its 1024 KB case within three times its 512 KB one.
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
BENCHMARK (XmlReaderComments)->Name ("XmlReader/unfinished comments")->Arg (512)->Arg (1024)->Unit (benchmark::kMillisecond);
BENCHMARK (XmlReaderAmpersands)->Name ("XmlReader/ampersands")->Arg (512)->Arg (1024)->Unit (benchmark::kMillisecond);
BENCHMARK (XmlReaderNesting)->Name ("XmlReader/nesting")->Arg (512)->Arg (1024)->Unit (benchmark::kMillisecond);
BENCHMARK (XmlReaderSiblings)->Name ("XmlReader/siblings")->Arg (512)->Arg (1024)->Unit (benchmark::kMillisecond);
} // namespace
