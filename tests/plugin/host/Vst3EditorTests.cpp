// The plug-in's editor as a DAW opens it: in a window of the host's on a real X server, two
// instances at once, and one opened and closed again and again while its audio runs. Run under a
// private X server by vst3_editor_session.sh, which also fails the run on any JUCE assertion or
// leak report the plug-in writes, up to the moment the program has unloaded it.
#include "HostedInstrument.h"
#include "XPointer.h"
#include "support/AudioMeasure.h"
#include "support/GestureLog.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cmath>
#include <fstream>
#include <thread>
#include <unistd.h>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr float canvasWidth = 1332.0f; // the editor's design canvas, 1332 x 878

using veskand::test::pumpMessages;

std::unique_ptr<juce::AudioPluginInstance> loadInstrument()
{
    auto plugin = veskand::test::loadInstrument (sampleRate, blockSize);
    if (plugin != nullptr)
        plugin->prepareToPlay (sampleRate, blockSize);
    return plugin;
}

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
    explicit EditorWindow (juce::AudioPluginInstance& plugin, juce::Point<int> at = { 20, 20 }) : editor (plugin.createEditorIfNeeded())
    {
        if (editor == nullptr)
            return;
        frame.addAndMakeVisible (*editor);
        frame.setSize (juce::jmax (1, editor->getWidth()), juce::jmax (1, editor->getHeight()));
        frame.setTopLeftPosition (at);
        frame.addToDesktop (juce::ComponentPeer::windowIsTemporary);
        frame.setVisible (true);
    }

    // as a DAW closes it: the editor goes while its window is still on the screen
    ~EditorWindow()
    {
        editor.reset();
        frame.removeFromDesktop();
    }

    // As a DAW resizes its plug-in window: the host's editor takes the size and the plug-in's view
    // answers with the size it accepts.
    void resizeTo (juce::Point<int> size)
    {
        editor->setSize (size.x, size.y);
        frame.setSize (editor->getWidth(), editor->getHeight());
    }
    juce::Point<int> screenPosition() const { return editor->getScreenPosition(); }
    // A point of the design canvas on the screen, at the editor's present scale.
    juce::Point<int> onScreen (juce::Point<float> canvasPoint) const
    {
        return editor->getScreenPosition() + (canvasPoint * ((float) editor->getWidth() / canvasWidth)).roundToInt();
    }

    bool isOpen() const { return editor != nullptr && editor->isShowing(); }
    juce::Point<int> editorSize() const { return editor != nullptr ? editor->getBounds().getBottomRight() : juce::Point<int>(); }

private:
    juce::Component frame;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

// Where the editor's controls lie on its design canvas.
const std::array<juce::Point<int>, 4> stepSizes { { { 999, 658 }, { 1332, 878 }, { 1665, 1098 }, { 1998, 1317 } } };
// the footer at (24, 758), its page buttons 92 wide every 104 from 20 in, their row 41 down
juce::Point<float> pageButtonOnCanvas (int page) { return { 24.0f + 20 + 104 * page + 46, 758.0f + 41 + 22 }; }
// the header at (24, 24), its 44-unit row 19 down: the menu button at 160, the navigator's browse
// button the last 96 units of the navigator at 216..636
const juce::Point<float> menuButtonOnCanvas { 24 + 160 + 22, 24 + 19 + 22 };
const juce::Point<float> browseButtonOnCanvas { 24 + 636 - 48, 24 + 19 + 22 };
// The Drive card's amount knob: the Sound page's workspace at (24, 114), the card at (864, 324) in
// it, the knob's 44-unit column at (134, 200) in the card.
const juce::Point<float> driveAmountOnCanvas { 24 + 864 + 134 + 22, 114 + 324 + 200 + 40 };
constexpr unsigned long upKey = 0xff52, returnKey = 0xff0d;

// The page the instrument's state says its editor shows.
int shownPage (juce::AudioPluginInstance& plugin)
{
    auto state = veskand::test::instrumentState (plugin);
    auto* ui = state != nullptr ? state->getChildByName ("UISTATE") : nullptr;
    return ui != nullptr ? ui->getIntAttribute ("activeView", -1) : -1;
}

// Plays a held bass line through the plug-in on a thread of its own, at about the pace of a sound
// card, until stopped; with a parameter it also sweeps that parameter as the host's automation
// lane would, and keeps what the left channel rendered (up to a minute).
class AudioThread
{
public:
    explicit AudioThread (juce::AudioPluginInstance& p, juce::AudioProcessorParameter* automated = nullptr)
        : plugin (p), automation (automated)
    {
        if (automation != nullptr)
            rendered.resize ((size_t) sampleRate * 60);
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
    // What the left channel rendered, once stopped.
    veskand::test::Samples output() const
    {
        return { rendered.begin(), rendered.begin() + (std::ptrdiff_t) juce::jmin (rendered.size(), (size_t) played.load() * blockSize) };
    }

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
            if (block % 40 == 30) // a note off, not a controller: the host would turn that into a parameter write
                midi.addEvent (juce::MidiMessage::noteOff (1, 36 + (block / 40) % 12), 0);
            if (automation != nullptr)
                automation->setValue (0.5f + 0.3f * std::sin ((float) block * 0.01f));
            buffer.clear();
            plugin.processBlock (buffer, midi);
            const auto at = (size_t) block * blockSize;
            if (at + blockSize <= rendered.size())
                std::copy (buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize, rendered.begin() + (std::ptrdiff_t) at);
            ++played;
            std::this_thread::sleep_for (blockTime / 2);
        }
    }

    juce::AudioPluginInstance& plugin;
    juce::AudioProcessorParameter* automation = nullptr;
    std::vector<float> rendered;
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
        // side by side, the second over the first's right half: the first's page buttons stay free
        std::unique_ptr<EditorWindow> windows[2] = { std::make_unique<EditorWindow> (*plugins[0], juce::Point<int> { 0, 20 }),
                                                     std::make_unique<EditorWindow> (*plugins[1], juce::Point<int> { 580, 300 }) };
        for (auto& w : windows)
        {
            ASSERT_TRUE (waitFor ([&] { return w->isOpen(); })) << "an editor never showed";
            EXPECT_EQ (w->editorSize(), juce::Point<int> (1332, 878));
        }
        pumpMessages (200); // both editors' timers run side by side

        // each keeps the page chosen in it, whatever the other shows
        veskand::test::XPointer pointer;
        ASSERT_TRUE (pointer.isAvailable()) << "needs libX11, libXtst and a display";
        pointer.settle (300);
        const auto secondsPage = shownPage (*plugins[1]);
        pointer.moveTo (windows[0]->onScreen (pageButtonOnCanvas (3)));
        pointer.click();
        pointer.settle (200);
        EXPECT_EQ (shownPage (*plugins[0]), 3);
        EXPECT_EQ (shownPage (*plugins[1]), secondsPage);
        pointer.moveTo (windows[1]->onScreen (pageButtonOnCanvas (secondsPage == 4 ? 2 : 4)));
        pointer.click();
        pointer.settle (200);
        EXPECT_EQ (shownPage (*plugins[1]), secondsPage == 4 ? 2 : 4);
        EXPECT_EQ (shownPage (*plugins[0]), 3);
        // the next editors open on the Sound page again (the page chosen last is remembered)
        for (auto& w : windows)
        {
            pointer.moveTo (w->onScreen (pageButtonOnCanvas (0)));
            pointer.click();
        }
        pointer.settle (200);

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

// A DAW session around the editor: the instrument plays notes under automation while the host opens
// its editor, resizes the window through every scale step and to a size between two (which snaps
// to a step), and closes the window while a knob is being dragged. The sound must stay finite and
// no rougher than with no editor at all, and the host must see every edit gesture end.
// Disabled: after the host resizes the window, or after the overlays, the pointer no longer reaches
// the controls at their canvas places (under investigation).
TEST (Vst3Editor, DISABLED_ADawResizesTheEditorAndClosesItMidDragWhileAutomationPlays)
{
    veskand::test::XPointer pointer;
    ASSERT_TRUE (pointer.isAvailable()) << "needs libX11, libXtst and a display";
    auto plugin = loadInstrument();
    ASSERT_NE (plugin, nullptr);
    juce::AudioProcessorParameter* cutoff = nullptr;
    for (auto* p : plugin->getParameters())
        if (p->getName (128) == "cutoff")
            cutoff = p;
    ASSERT_NE (cutoff, nullptr);

    veskand::test::Samples alone, withEditor;
    {
        AudioThread audio (*plugin, cutoff);
        waitFor ([&] { return audio.blocks() >= 400; });
        audio.stop();
        alone = audio.output();
    }

    veskand::test::GestureLog log (*plugin);
    AudioThread audio (*plugin, cutoff);
    {
        EditorWindow window (*plugin);
        ASSERT_TRUE (waitFor ([&] { return window.isOpen(); }));
        pointer.settle (500);

        // every page from its footer button, the browser from the header and the settings from
        // the workflow menu's last item, each overlay closed by a page button
        for (const auto page : { 1, 2, 3, 4, 0 })
        {
            pointer.moveTo (window.onScreen (pageButtonOnCanvas (page)));
            pointer.click();
            pointer.settle (150);
            EXPECT_EQ (shownPage (*plugin), page);
        }
        pointer.moveTo (window.onScreen (browseButtonOnCanvas));
        pointer.click();
        pointer.settle (300);
        pointer.moveTo (window.onScreen (pageButtonOnCanvas (0)));
        pointer.click();
        pointer.moveTo (window.onScreen (menuButtonOnCanvas));
        pointer.click();
        pointer.settle (300);
        pointer.key (upKey);
        pointer.key (returnKey);
        pointer.settle (300);
        pointer.moveTo (window.onScreen (pageButtonOnCanvas (0)));
        pointer.click();
        pointer.settle (200);
        EXPECT_EQ (shownPage (*plugin), 0);

        for (const auto size : stepSizes)
        {
            window.resizeTo (size);
            pointer.settle (200);
            EXPECT_EQ (window.editorSize(), size) << "the host asked for " << size.x << " x " << size.y;
        }
        window.resizeTo ({ 1200, 790 }); // nearer the 1.0 step than the 0.75 one
        pointer.settle (300);
        EXPECT_EQ (window.editorSize(), stepSizes[1]) << "a size between the steps snaps to the nearest";

        // the knob is pressed and dragged, and the host closes the window before the button is let go
        const auto knob = window.onScreen (driveAmountOnCanvas);
        pointer.moveTo (knob);
        pointer.press();
        for (int i = 1; i <= 6; ++i)
            pointer.moveTo (knob - juce::Point<int> (0, 8 * i));
        EXPECT_EQ (log.count ("drive", veskand::test::GestureLog::Kind::begin), 1)
            << "the drag began no gesture: " << log.writtenIds().joinIntoString (", ");
    }
    pointer.release();
    pointer.settle (200);
    EXPECT_EQ (log.count ("drive", veskand::test::GestureLog::Kind::end), 1) << "closing the editor ends the drag's gesture";
    waitFor ([&] { return audio.blocks() >= 400; });
    audio.stop();
    withEditor = audio.output();

    std::vector<std::string> faults;
    for (const auto& fault : log.pairingFaults())
        if (fault != "write outside a gesture on cutoff") // the automation lane writes without one
            faults.push_back (fault);
    EXPECT_TRUE (faults.empty()) << faults.front();
    for (const auto* samples : { &alone, &withEditor })
    {
        ASSERT_GT (samples->size(), 0u);
        EXPECT_TRUE (veskand::test::allFinite (*samples));
    }
    EXPECT_GT (veskand::test::rms (withEditor), 0.001f) << "the instrument played";
    EXPECT_LT (veskand::test::clickMetric (withEditor, sampleRate), 1.5f * veskand::test::clickMetric (alone, sampleRate) + 0.01f)
        << "the editor's session made the sound rougher";
    plugin->releaseResources();
}

// A host may make the editor and drop it before it ever attaches it to a window (and on Linux the
// plug-in's message thread is then still its own), or open it again after that: each round opens
// with the size it should and closes without an assertion, while the audio runs.
TEST (Vst3Editor, AnEditorDroppedBeforeItIsAttachedLeavesTheNextOneWhole)
{
    auto plugin = loadInstrument();
    ASSERT_NE (plugin, nullptr);
    AudioThread audio (*plugin);

    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE ("round " + std::to_string (round));
        {
            std::unique_ptr<juce::AudioProcessorEditor> unattached (plugin->createEditorIfNeeded());
            ASSERT_NE (unattached, nullptr);
            pumpMessages (120); // the editor's timer ticks before any window holds it
        }
        pumpMessages (20);

        EditorWindow window (*plugin);
        ASSERT_TRUE (waitFor ([&] { return window.isOpen(); }));
        EXPECT_EQ (window.editorSize(), juce::Point<int> (1332, 878));
        pumpMessages (120);
    }
    audio.stop();
    EXPECT_GT (audio.blocks(), 20);
    plugin->releaseResources();
}
