/*
 * Loads the built VST3 bundle through JUCE's hosting classes and gives tests what a host can do
 * with it: run blocks, pump messages, sort its parameters and read or rewrite its saved state. A
 * saved state is nested: the host's binary XML holds the component's bytes as base64 text, and the
 * instrument's own XML document lies somewhere inside those bytes. The state functions unwrap
 * these layers and, when rewriting, wrap them again in reverse. Separately, AssertionWatch diverts
 * the process's error stream through a pipe to a reader thread, and asking it for a result ends
 * the watch.
 */
#include "HostedInstrument.h"

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>
#include <unistd.h>

namespace veskand::test
{
namespace
{
// The words JUCE begins an assertion message with; count() and first() search the captured text
// for them.
const std::string assertionMark = "JUCE Assertion failure";

// Sends what this program logs through JUCE to standard output. AssertionWatch captures only the
// error stream, so these messages stay out of its count.
struct HostLog : public juce::Logger
{
    void logMessage (const juce::String& message) override { std::cout << "host: " << message << std::endl; }
};
namespace vst = Steinberg::Vst;

// The parameter changes a processor reports in a block, kept as the last value of each; a stack
// object, so its reference counting is a stand-in.
class ReportedChanges final : public vst::IParameterChanges
{
public:
    // Shared by all queues, which keep only their id and a number of points.
    std::map<vst::ParamID, double> last;

    Steinberg::int32 PLUGIN_API getParameterCount() override { return (Steinberg::int32) queues.size(); }
    vst::IParamValueQueue* PLUGIN_API getParameterData (Steinberg::int32 index) override
    {
        return juce::isPositiveAndBelow (index, (Steinberg::int32) queues.size()) ? queues[(size_t) index].get() : nullptr;
    }
    vst::IParamValueQueue* PLUGIN_API addParameterData (const vst::ParamID& id, Steinberg::int32& index) override
    {
        // A parameter that already has a queue gets the same one back, so each id appears once
        // however often it is added.
        for (size_t i = 0; i < queues.size(); ++i)
            if (queues[i]->id == id)
                return index = (Steinberg::int32) i, queues[i].get();
        index = (Steinberg::int32) queues.size();
        queues.push_back (std::make_unique<Queue> (*this, id));
        return queues.back().get();
    }
    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID, void** object) override { *object = nullptr; return Steinberg::kNoInterface; }
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

private:
    struct Queue final : public vst::IParamValueQueue
    {
        Queue (ReportedChanges& o, vst::ParamID i) : owner (o), id (i) {}
        vst::ParamID PLUGIN_API getParameterId() override { return id; }
        Steinberg::int32 PLUGIN_API getPointCount() override { return points; }
        Steinberg::tresult PLUGIN_API getPoint (Steinberg::int32, Steinberg::int32& offset, vst::ParamValue& value) override
        {
            offset = 0;
            value = owner.last[id];
            return points > 0 ? Steinberg::kResultTrue : Steinberg::kResultFalse;
        }
        Steinberg::tresult PLUGIN_API addPoint (Steinberg::int32, vst::ParamValue value, Steinberg::int32& index) override
        {
            // The sample offset is dropped and a later point overwrites an earlier one: 0.2 and
            // then 0.7 leaves 0.7, with the indices 0 and 1 handed out. getPoint() therefore
            // answers with offset 0 and this last value.
            owner.last[id] = value;
            index = points++;
            return Steinberg::kResultTrue;
        }
        Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID, void** object) override { *object = nullptr; return Steinberg::kNoInterface; }
        Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
        Steinberg::uint32 PLUGIN_API release() override { return 1; }

        ReportedChanges& owner;
        vst::ParamID id;
        Steinberg::int32 points = 0;
    };
    // Each queue is allocated on its own, so the pointers already handed to the processor stay
    // valid when the vector grows.
    std::vector<std::unique_ptr<Queue>> queues;
};
} // namespace

// Calls the VST3 processor directly, past JUCE's hosting wrapper, so that the plug-in's output
// changes land in an object the test can read. The keys are the parameter ids as decimal text. The
// result is empty when no VST3 audio processor can be reached, and also when the block reports
// nothing.
std::map<juce::String, float> changesReportedByNextBlock (juce::AudioPluginInstance& plugin)
{
    std::map<juce::String, float> reported;
    struct ComponentOf : public juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
        vst::IComponent* component = nullptr;
    } visitor;
    // The visitor is called back with the VST3 client; for an instance of another format the
    // pointer stays null.
    plugin.getExtensions (visitor);
    auto* component = visitor.component;
    vst::IAudioProcessor* processor = nullptr;
    if (component == nullptr
        || component->queryInterface (vst::IAudioProcessor::iid, reinterpret_cast<void**> (&processor)) != Steinberg::kResultOk
        || processor == nullptr)
        return reported;

    juce::AudioBuffer<float> block (2, juce::jmax (1, plugin.getBlockSize()));
    block.clear();
    vst::AudioBusBuffers output {};
    output.numChannels = block.getNumChannels();
    output.channelBuffers32 = const_cast<float**> (block.getArrayOfWritePointers());
    ReportedChanges none, changes;
    vst::ProcessData data;
    data.processMode = vst::kRealtime;
    data.symbolicSampleSize = vst::kSample32;
    data.numSamples = block.getNumSamples();
    data.numOutputs = 1;
    data.outputs = &output;
    // An empty list of input changes, so anything found in `changes` was not sent in with this
    // block.
    data.inputParameterChanges = &none;
    data.outputParameterChanges = &changes;
    processor->process (data);
    // Gives back the reference that queryInterface took.
    processor->release();

    for (const auto& [id, value] : changes.last)
        reported[juce::String (id)] = (float) value;
    return reported;
}

// Returns null both when the bundle yields no plug-in and when creating the instance fails; the
// error text is not passed on, so callers must test the pointer.
std::unique_ptr<juce::AudioPluginInstance> loadInstrument (double sampleRate, int blockSize)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, juce::File (VESKAND_VST3_BUNDLE).getFullPathName());
    if (found.isEmpty())
        return {};
    juce::String error;
    return format.createInstanceFromDescription (*found[0], sampleRate, blockSize, error);
}

void pumpMessages (int milliseconds) { juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds); }

// Alternates message handling and audio blocks so that work passed between the two sides, in
// either direction, gets several chances to finish. It takes about 100 ms at least: 8 rounds of 10
// ms and the final 20 ms.
void settle (juce::AudioPluginInstance& plugin)
{
    juce::AudioBuffer<float> block (2, juce::jmax (1, plugin.getBlockSize())); // never longer than announced
    for (int i = 0; i < 8; ++i)
    {
        pumpMessages (10);
        // A fresh buffer each round, because processBlock may leave events of its own in it.
        juce::MidiBuffer none;
        plugin.processBlock (block, none);
    }
    // Handles what the last block posted.
    pumpMessages (20);
}

namespace
{
// Where the instrument's own document starts inside the component's state bytes.
std::optional<size_t> instrumentDocumentAt (const juce::MemoryBlock& component)
{
    // The four bytes copyXmlToBinary puts in front of a document. They are a plain array, with no
    // terminating zero to compare.
    const char magic[] = { 'V', 'C', '2', '!' };
    // A match needs room for the magic and the four length bytes after it. Adding 8 to `i`, not
    // subtracting it from the size, keeps a block shorter than 8 bytes from wrapping round to a
    // huge limit.
    for (size_t i = 0; i + 8 <= component.getSize(); ++i)
        if (std::memcmp (static_cast<const char*> (component.getData()) + i, magic, 4) == 0)
            return i;
    return std::nullopt;
}
} // namespace

// Returns null if any layer is absent: the host's XML, its IComponent element or the document
// inside the decoded bytes.
std::unique_ptr<juce::XmlElement> instrumentState (juce::AudioPluginInstance& p)
{
    juce::MemoryBlock hostBlob;
    p.getStateInformation (hostBlob);
    auto hostState = juce::AudioProcessor::getXmlFromBinary (hostBlob.getData(), (int) hostBlob.getSize());
    if (hostState == nullptr || hostState->getChildByName ("IComponent") == nullptr)
        return nullptr;
    juce::MemoryBlock component;
    component.fromBase64Encoding (hostState->getChildByName ("IComponent")->getAllSubText());
    // The remaining size may include bytes behind the document; the length in its header tells the
    // reader where the text ends.
    if (const auto at = instrumentDocumentAt (component))
        return juce::AudioProcessor::getXmlFromBinary (static_cast<const char*> (component.getData()) + *at, (int) (component.getSize() - *at));
    return nullptr;
}

// Swaps only the instrument's document and keeps the component bytes on both sides of it. A blob
// in which no document is found comes back unchanged, so a caller cannot tell from the result
// alone that nothing was replaced.
juce::MemoryBlock withInstrumentState (const juce::MemoryBlock& hostBlob, const juce::XmlElement& document)
{
    auto hostState = juce::AudioProcessor::getXmlFromBinary (hostBlob.getData(), (int) hostBlob.getSize());
    auto* componentXml = hostState != nullptr ? hostState->getChildByName ("IComponent") : nullptr;
    if (componentXml == nullptr)
        return hostBlob;
    juce::MemoryBlock component;
    component.fromBase64Encoding (componentXml->getAllSubText());
    const auto at = instrumentDocumentAt (component);
    if (! at)
        return hostBlob;

    // the document's length follows its magic, and a terminating zero follows the document
    const auto* bytes = static_cast<const char*> (component.getData());
    const auto length = (size_t) juce::ByteOrder::littleEndianInt (bytes + *at + 4);
    // Skips the 8-byte header, the text and its zero: a document at 16 with length 200 ends at 16
    // + 8 + 200 + 1 = 225. The limit keeps a length larger than the block from pointing past it.
    const auto end = juce::jmin (component.getSize(), *at + 8 + length + 1);
    juce::MemoryBlock replaced (bytes, *at);
    juce::MemoryBlock own;
    juce::AudioProcessor::copyXmlToBinary (document, own);
    // These bytes already carry their own magic, length and terminating zero.
    replaced.append (own.getData(), own.getSize());
    replaced.append (bytes + end, component.getSize() - end);

    // The old text has to go first, because reading joins all text in the element and would run
    // both encodings together.
    componentXml->deleteAllTextElements();
    componentXml->addTextElement (replaced.toBase64Encoding());
    juce::MemoryBlock result;
    juce::AudioProcessor::copyXmlToBinary (*hostState, result);
    return result;
}

// Gives the decoded component bytes, or an empty block when the host's XML or its IComponent
// element is missing.
juce::MemoryBlock componentState (const juce::MemoryBlock& hostBlob)
{
    juce::MemoryBlock component;
    auto hostState = juce::AudioProcessor::getXmlFromBinary (hostBlob.getData(), (int) hostBlob.getSize());
    if (auto* componentXml = hostState != nullptr ? hostState->getChildByName ("IComponent") : nullptr)
        component.fromBase64Encoding (componentXml->getAllSubText());
    return component;
}

// The counterpart of componentState(): the bytes go in as given, without a search for a document,
// so a test can also store damaged or empty ones. Without an IComponent element the blob is
// returned unchanged.
juce::MemoryBlock withComponentState (const juce::MemoryBlock& hostBlob, const juce::MemoryBlock& component)
{
    auto hostState = juce::AudioProcessor::getXmlFromBinary (hostBlob.getData(), (int) hostBlob.getSize());
    auto* componentXml = hostState != nullptr ? hostState->getChildByName ("IComponent") : nullptr;
    if (componentXml == nullptr)
        return hostBlob;
    componentXml->deleteAllTextElements();
    // JUCE's base64 text starts with the byte count, so it must be written and read with
    // MemoryBlock's own pair of functions.
    componentXml->addTextElement (component.toBase64Encoding());
    juce::MemoryBlock result;
    juce::AudioProcessor::copyXmlToBinary (*hostState, result);
    return result;
}

// Takes the first exact match on the name as the host sees it, cut to 128 characters, or returns
// null.
juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin, const juce::String& name)
{
    for (auto* p : plugin.getParameters())
        if (p->getName (128) == name)
            return p;
    return nullptr;
}

// Sorts by name, since the plug-in's list also holds entries besides the instrument's own.
// "Program" is left out of every group.
HostParameters::HostParameters (juce::AudioPluginInstance& plugin)
{
    for (auto* p : plugin.getParameters())
    {
        const auto name = p->getName (128);
        if (name.startsWith ("MIDI CC "))
            controllers.add (p);
        else if (name == "Bypass")
            bypass = p;
        else if (name != "Program")
            own.add (p);
    }
}

// The values are the host's normalised ones in the order of `own`, so two results from one plug-in
// can be compared index by index.
std::vector<float> valuesOf (const HostParameters& parameters)
{
    std::vector<float> values;
    for (auto* parameter : parameters.own)
        values.push_back (parameter->getValue());
    return values;
}

juce::MemoryBlock stateOf (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock state;
    plugin.getStateInformation (state);
    return state;
}

AssertionWatch::AssertionWatch()
{
    previousHostLog = juce::Logger::getCurrentLogger();
    hostLog = std::make_unique<HostLog>();
    juce::Logger::setCurrentLogger (hostLog.get());

    // Text still buffered from before the watch must reach the old stream now, or it would be
    // captured and counted.
    std::cerr.flush();
    std::fflush (stderr);
    int ends[2];
    // Without a pipe nothing is captured, but the logger has already been swapped and stop() still
    // puts it back.
    if (pipe (ends) != 0)
        return;
    readEnd = ends[0];
    savedError = dup (STDERR_FILENO);
    dup2 (ends[1], STDERR_FILENO);
    // Leaves the error stream as the pipe's write end in this process; with a second one open, the
    // reader would never see the end.
    close (ends[1]);
    // The pipe holds a limited amount, so it is drained while the test runs; otherwise a long
    // output would block the writer.
    reader = std::thread ([this]
    {
        char chunk[4096];
        for (ssize_t n; (n = read (readEnd, chunk, sizeof (chunk))) > 0;)
        {
            // Needs no lock, because count() and first() look at the text only after stop() has
            // joined this thread.
            logged.append (chunk, (size_t) n);
            [[maybe_unused]] const auto written = write (savedError, chunk, (size_t) n);
        }
    });
}

AssertionWatch::~AssertionWatch() { stop(); }

// Putting the saved stream back closes the last write end of the pipe, so the reader sees its end.
void AssertionWatch::stop()
{
    if (hostLog != nullptr)
    {
        juce::Logger::setCurrentLogger (previousHostLog);
        hostLog.reset();
    }
    // Makes repeated calls harmless: count(), first() and the destructor all come through here.
    if (savedError < 0)
        return;
    // Flushed before the stream is switched back, so that buffered messages still go into the pipe
    // and are counted.
    std::cerr.flush();
    std::fflush (stderr);
    dup2 (savedError, STDERR_FILENO);
    close (savedError);
    savedError = -1;
    // The thread reads from `readEnd` until the pipe ends, so it is joined before that descriptor
    // is closed.
    if (reader.joinable())
        reader.join();
    close (readEnd);
    readEnd = -1;
}

// Ends the watch, so assertions raised after the first call are not counted.
int AssertionWatch::count()
{
    stop();
    int n = 0;
    for (auto at = logged.find (assertionMark); at != std::string::npos; at = logged.find (assertionMark, at + 1))
        ++n;
    return n;
}

std::string AssertionWatch::first()
{
    stop();
    const auto at = logged.find (assertionMark);
    // Returns the message up to its line end, or an empty string if there was none. If the line
    // end is missing, the length becomes huge and substr stops at the end of the text.
    return at == std::string::npos ? std::string() : logged.substr (at, logged.find ('\n', at) - at);
}
} // namespace veskand::test
