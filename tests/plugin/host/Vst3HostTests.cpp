// Loads the built Veskand.vst3 through JUCE's VST3 hosting, the path a DAW takes, and checks what
// the host sees: identity, parameters, buses, MIDI input and block processing.
#include "HostedInstrument.h"
#include "../../support/ScratchFolder.h"

#include <gtest/gtest.h>
#include <cstring>
#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdlib>
#include <iostream>
#include <dlfcn.h>

namespace vst3_host_tests
{

namespace
{
// This program is a host, not a JUCE application, so JUCE leaves the handling of X errors to Xlib,
// whose default ends the process. ctest runs it without a display; given one (run by hand, or
// wherever DISPLAY leads) the plug-in's JUCE makes requests that fail harmlessly on a bare X
// server, such as window properties named by window manager atoms that do not exist there. A host
// application shrugs such errors off, and so does this one.
void tolerateXErrors()
{
    using Handler = int (*) (void*, void*);
    using SetHandler = Handler (*) (Handler);
    if (auto* x11 = dlopen ("libX11.so.6", RTLD_NOW))
        if (auto set = reinterpret_cast<SetHandler> (dlsym (x11, "XSetErrorHandler")))
            set ([] (void*, void*) { return 0; });
}

// The host's own JUCE logs with a mark, so what the plug-in's JUCE logs (its assertions and leak
// reports, unmarked) can be told apart from it.
struct HostLogger : juce::Logger
{
    void logMessage (const juce::String& message) override { std::cerr << "host: " << message << std::endl; }
};

class JuceEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        initialiser = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
        juce::Logger::setCurrentLogger (&logger);
    }
    void TearDown() override
    {
        initialiser.reset();
        juce::Logger::setCurrentLogger (nullptr);
    }

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> initialiser;
    HostLogger logger;
};

juce::File bundle() { return juce::File (VESKAND_VST3_BUNDLE); }

struct LoadedPlugin
{
    juce::PluginDescription description;
    std::unique_ptr<juce::AudioPluginInstance> instance;
};

LoadedPlugin loadPlugin (double sampleRate = 44100.0, int blockSize = 512)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, bundle().getFullPathName());
    LoadedPlugin loaded;
    if (found.isEmpty())
        return loaded;
    loaded.description = *found[0];
    juce::String error;
    loaded.instance = format.createInstanceFromDescription (loaded.description, sampleRate, blockSize, error);
    return loaded;
}
juce::String storedParam (const juce::XmlElement& state, const juce::String& id)
{
    for (auto* child : state.getChildWithTagNameIterator ("PARAM"))
        if (child->getStringAttribute ("id") == id)
            return child->getStringAttribute ("value");
    return {};
}
} // namespace

TEST (Vst3Host, BundleIsDiscoveredWithItsIdentity)
{
    ASSERT_TRUE (bundle().isDirectory()) << bundle().getFullPathName();
    auto plugin = loadPlugin();
    ASSERT_NE (plugin.instance, nullptr);
    EXPECT_EQ (plugin.description.name, "Veskand");
    EXPECT_EQ (plugin.description.manufacturerName, "Quillomet");
    EXPECT_EQ (plugin.description.version, "0.3.0");
    EXPECT_TRUE (plugin.description.isInstrument);
    EXPECT_TRUE (plugin.description.category.contains ("Instrument"));
    EXPECT_TRUE (plugin.description.category.contains ("Synth"));
    EXPECT_EQ (plugin.description.numInputChannels, 0);
    EXPECT_EQ (plugin.description.numOutputChannels, 2);
}

TEST (Vst3Host, ExposesEveryParameterPlusTheClientsOwn)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin.instance, nullptr);
    auto& params = plugin.instance->getParameters();
    int own = 0;
    bool sawCutoff = false, sawLimiter = false;
    for (auto* p : params)
    {
        const auto name = p->getName (128);
        if (name.startsWith ("MIDI CC ") || name == "Bypass" || name == "Program")
            continue;
        ++own;
        sawCutoff |= (name == "cutoff");
        sawLimiter |= (name == "limiter on");
    }
    EXPECT_EQ (own, 361);
    EXPECT_TRUE (sawCutoff);
    EXPECT_TRUE (sawLimiter);
    EXPECT_GT (params.size(), 361);
}

TEST (Vst3Host, HasOneStereoOutputAndTakesMidi)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin.instance, nullptr);
    auto& p = *plugin.instance;
    EXPECT_EQ (p.getBusCount (false), 1);
    EXPECT_EQ (p.getBusCount (true), 0);
    EXPECT_EQ (p.getChannelCountOfBus (false, 0), 2);
    EXPECT_EQ (p.getBus (false, 0)->getName(), "Out");
    EXPECT_TRUE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
}

TEST (Vst3Host, ProcessesBlocksOfEverySizeAtCommonRates)
{
    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        for (int block : { 1, 64, 512, 4096 })
        {
            auto plugin = loadPlugin (rate, block);
            ASSERT_NE (plugin.instance, nullptr);
            auto& p = *plugin.instance;
            p.setPlayConfigDetails (0, 2, rate, block);
            p.prepareToPlay (rate, block);
            juce::AudioBuffer<float> buffer (2, block);
            for (int i = 0; i < 8; ++i)
            {
                juce::MidiBuffer midi;
                if (i == 1)
                    midi.addEvent (juce::MidiMessage::noteOn (1, 48, (juce::uint8) 100), 0);
                if (i == 6)
                    midi.addEvent (juce::MidiMessage::noteOff (1, 48), juce::jmax (0, block - 1));
                p.processBlock (buffer, midi);
                for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                    for (int s = 0; s < block; ++s)
                        ASSERT_TRUE (std::isfinite (buffer.getSample (ch, s))) << rate << " Hz, block " << block;
            }
            p.releaseResources();
        }
    }
}

TEST (Vst3Host, ProgramChangeLoadsThatFactoryPreset)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin.instance, nullptr);
    auto& p = *plugin.instance;
    ASSERT_EQ (p.getNumPrograms(), 128);
    EXPECT_EQ (p.getProgramName (0), "init clean");

    int acid = -1;
    for (int i = 0; i < p.getNumPrograms(); ++i)
        if (p.getProgramName (i) == "acid ladder")
            acid = i;
    ASSERT_GT (acid, 0);

    p.setCurrentProgram (acid);
    EXPECT_EQ (p.getCurrentProgram(), acid);
    auto state = veskand::test::instrumentState (p);
    ASSERT_NE (state, nullptr);
    auto* ui = state->getChildByName ("UISTATE");
    ASSERT_NE (ui, nullptr);
    EXPECT_EQ (ui->getStringAttribute ("presetName"), "acid ladder");
    EXPECT_EQ (ui->getStringAttribute ("presetSource"), "factory:acid_ladder.xml");
    EXPECT_NEAR (storedParam (*state, "filterReso").getFloatValue(), 0.78f, 1e-4f);
    EXPECT_NEAR (storedParam (*state, "filterCutoff").getFloatValue(), 450.0f, 0.01f);

    p.setCurrentProgram (0);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    state = veskand::test::instrumentState (p);
    ASSERT_NE (state, nullptr);
    EXPECT_EQ (state->getChildByName ("UISTATE")->getStringAttribute ("presetName"), "init clean");
    EXPECT_NEAR (storedParam (*state, "filterReso").getFloatValue(), 0.0f, 1e-6f);
}

} // namespace vst3_host_tests

int main (int argc, char** argv)
{
    using namespace vst3_host_tests;
    ::testing::InitGoogleTest (&argc, argv);
    tolerateXErrors();
    // the plug-in's editors read and write their settings in a folder of this run, not the user's
    const auto settingsHome = veskand::test::makeScratchFolder ("veskand-host-settings");
    setenv ("VARRIN_SETTINGS_HOME", settingsHome.getFullPathName().toRawUTF8(), 1);
    ::testing::AddGlobalTestEnvironment (new JuceEnvironment());
    const auto result = RUN_ALL_TESTS();
    settingsHome.deleteRecursively();
    return result;
}
