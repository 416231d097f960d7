// The plug-in's editor as a DAW opens it: in a window of the host's on a real X server, two
// instances at once, and one opened and closed again and again while its audio runs. Run under a
// private X server by vst3_editor_session.sh, which also fails the run on any JUCE assertion or
// leak report the plug-in writes, up to the moment the program has unloaded it.
#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <fstream>
#include <thread>
#include <unistd.h>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

std::unique_ptr<juce::AudioPluginInstance> loadInstrument()
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, juce::File (VESKAND_VST3_BUNDLE).getFullPathName());
    if (found.isEmpty())
        return {};
    juce::String error;
    auto plugin = format.createInstanceFromDescription (*found[0], sampleRate, blockSize, error);
    if (plugin != nullptr)
        plugin->prepareToPlay (sampleRate, blockSize);
    return plugin;
}

void pumpMessages (int milliseconds) { juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds); }

template <typename Predicate>
bool waitFor (Predicate done, int timeoutMs = 30000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (! done() && juce::Time::getMillisecondCounter() < end)
        pumpMessages (5);
    return done();
}

// Resident memory of this process, plug-in included.
juce::int64 residentBytes()
{
    std::ifstream statm ("/proc/self/statm");
    juce::int64 pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (juce::int64) sysconf (_SC_PAGESIZE);
}

// A host window holding the plug-in's editor, as a DAW shows it.
class EditorWindow
{
public:
    explicit EditorWindow (juce::AudioPluginInstance& plugin) : editor (plugin.createEditorIfNeeded())
    {
        if (editor == nullptr)
            return;
        frame.addAndMakeVisible (*editor);
        frame.setSize (juce::jmax (1, editor->getWidth()), juce::jmax (1, editor->getHeight()));
        frame.setTopLeftPosition (20, 20);
        frame.addToDesktop (juce::ComponentPeer::windowIsTemporary);
        frame.setVisible (true);
    }

    // as a DAW closes it: the editor goes while its window is still on the screen
    ~EditorWindow()
    {
        editor.reset();
        frame.removeFromDesktop();
    }

    bool isOpen() const { return editor != nullptr && editor->isShowing(); }
    juce::Point<int> editorSize() const { return editor != nullptr ? editor->getBounds().getBottomRight() : juce::Point<int>(); }

private:
    juce::Component frame;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

// Plays a held bass line through the plug-in on a thread of its own, at about the pace of a sound
// card, until stopped.
class AudioThread
{
public:
    explicit AudioThread (juce::AudioPluginInstance& p) : plugin (p)
    {
        thread = std::thread ([this] { run(); });
    }
    ~AudioThread() { stop(); }

    void stop()
    {
        running = false;
        if (thread.joinable())
            thread.join();
    }
    int blocks() const { return played.load(); }

private:
    void run()
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        const auto blockTime = std::chrono::microseconds ((int) (1.0e6 * blockSize / sampleRate));
        for (int block = 0; running; ++block)
        {
            midi.clear();
            if (block % 40 == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 36 + (block / 40) % 12, 0.8f), 0);
            if (block % 40 == 30)
                midi.addEvent (juce::MidiMessage::allNotesOff (1), 0);
            buffer.clear();
            plugin.processBlock (buffer, midi);
            ++played;
            std::this_thread::sleep_for (blockTime / 2);
        }
    }

    juce::AudioPluginInstance& plugin;
    std::atomic<bool> running { true };
    std::atomic<int> played { 0 };
    std::thread thread;
};
} // namespace

TEST (Vst3Editor, TwoInstancesOpenTogetherAndCloseInEitherOrder)
{
    for (const auto firstClosed : { 0, 1 })
    {
        SCOPED_TRACE (firstClosed == 0 ? "the first opened closes first" : "the last opened closes first");
        std::unique_ptr<juce::AudioPluginInstance> plugins[2] = { loadInstrument(), loadInstrument() };
        ASSERT_NE (plugins[0], nullptr);
        ASSERT_NE (plugins[1], nullptr);
        std::unique_ptr<EditorWindow> windows[2] = { std::make_unique<EditorWindow> (*plugins[0]),
                                                     std::make_unique<EditorWindow> (*plugins[1]) };
        for (auto& w : windows)
        {
            ASSERT_TRUE (waitFor ([&] { return w->isOpen(); })) << "an editor never showed";
            EXPECT_EQ (w->editorSize(), juce::Point<int> (1332, 878));
        }
        pumpMessages (200); // both editors' timers run side by side

        windows[firstClosed].reset();
        pumpMessages (100);
        EXPECT_TRUE (windows[1 - firstClosed]->isOpen());
        pumpMessages (100);
        windows[1 - firstClosed].reset();
        pumpMessages (50);
        for (auto& p : plugins)
            p->releaseResources();
    }
}

TEST (Vst3Editor, OpensAndClosesAHundredTimesWhileAudioRunsWithoutGrowing)
{
    auto plugin = loadInstrument();
    ASSERT_NE (plugin, nullptr);
    AudioThread audio (*plugin);

    constexpr int rounds = 100;
    constexpr juce::int64 allowedGrowth = 6 * 1024 * 1024;
    juce::int64 afterFirstClose = 0;
    for (int round = 0; round < rounds; ++round)
    {
        {
            EditorWindow window (*plugin);
            ASSERT_TRUE (waitFor ([&] { return window.isOpen(); })) << "round " << round;
            pumpMessages (60); // a few ticks of the editor's timer
        }
        pumpMessages (10);
        if (round == 0)
            afterFirstClose = residentBytes();
    }
    const auto afterLastClose = residentBytes();
    audio.stop();

    EXPECT_GT (audio.blocks(), 100) << "the audio did not run alongside";
    EXPECT_LT (afterLastClose - afterFirstClose, allowedGrowth)
        << "resident memory grew from " << afterFirstClose / 1024 << " KiB after the first close to " << afterLastClose / 1024
        << " KiB after the last";
    plugin->releaseResources();
}
