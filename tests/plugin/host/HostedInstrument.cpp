#include "HostedInstrument.h"

#include <cstdio>
#include <iostream>
#include <unistd.h>

namespace veskand::test
{
namespace
{
const std::string assertionMark = "JUCE Assertion failure";

struct HostLog : public juce::Logger
{
    void logMessage (const juce::String& message) override { std::cout << "host: " << message << std::endl; }
};
} // namespace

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

void settle (juce::AudioPluginInstance& plugin)
{
    juce::AudioBuffer<float> block (2, juce::jmax (1, plugin.getBlockSize())); // never longer than announced
    for (int i = 0; i < 8; ++i)
    {
        pumpMessages (10);
        juce::MidiBuffer none;
        plugin.processBlock (block, none);
    }
    pumpMessages (20);
}

juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin, const juce::String& name)
{
    for (auto* p : plugin.getParameters())
        if (p->getName (128) == name)
            return p;
    return nullptr;
}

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

AssertionWatch::AssertionWatch()
{
    previousHostLog = juce::Logger::getCurrentLogger();
    hostLog = std::make_unique<HostLog>();
    juce::Logger::setCurrentLogger (hostLog.get());

    std::cerr.flush();
    std::fflush (stderr);
    int ends[2];
    if (pipe (ends) != 0)
        return;
    readEnd = ends[0];
    savedError = dup (STDERR_FILENO);
    dup2 (ends[1], STDERR_FILENO);
    close (ends[1]);
    reader = std::thread ([this]
    {
        char chunk[4096];
        for (ssize_t n; (n = read (readEnd, chunk, sizeof (chunk))) > 0;)
        {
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
    if (savedError < 0)
        return;
    std::cerr.flush();
    std::fflush (stderr);
    dup2 (savedError, STDERR_FILENO);
    close (savedError);
    savedError = -1;
    if (reader.joinable())
        reader.join();
    close (readEnd);
    readEnd = -1;
}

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
    return at == std::string::npos ? std::string() : logged.substr (at, logged.find ('\n', at) - at);
}
} // namespace veskand::test
