// The plug-in's editor as a DAW opens it: in a window of the host's on a real X server, two
// instances at once, one opened and closed again and again while its audio runs, and one through
// a DAW session of resizes, pages and overlays. Run under a private X server by
// vst3_editor_session.sh, which also fails the run on any JUCE assertion or leak report the
// plug-in writes, up to the moment the program has unloaded it.
#include "HostEditorWindow.h"
#include "HostedInstrument.h"
#include "XPointer.h"
#include "support/AudioMeasure.h"
#include "support/GestureLog.h"
#include "support/ScreenGrab.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <fstream>
#include <thread>
#include <unistd.h>

namespace vst3_editor_tests
{

namespace
{
namespace canvas = veskand::test::canvas;
using veskand::test::HostEditorWindow;
using veskand::test::shareChanged;
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

std::unique_ptr<juce::AudioPluginInstance> loadInstrument()
{
    auto plugin = veskand::test::loadInstrument (sampleRate, blockSize);
    if (plugin != nullptr)
        plugin->prepareToPlay (sampleRate, blockSize);
    return plugin;
}

using veskand::test::pumpMessages;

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

// The host's editor sizes at the scale steps 0.75, 1, 1.25 and 1.5.
const std::array<juce::Point<int>, 4> stepSizes { { { 999, 658 }, { 1332, 878 }, { 1665, 1098 }, { 1998, 1317 } } };
constexpr unsigned long upKey = 0xff52, returnKey = 0xff0d;

// The 44-unit face of a knob around its centre on the canvas.
juce::Rectangle<int> knobFace (juce::Point<float> centre) { return juce::Rectangle<float> (44.0f, 44.0f).withCentre (centre).toNearestInt(); }

// The page the instrument's state says its editor shows.
int shownPage (juce::AudioPluginInstance& plugin)
{
    auto state = veskand::test::instrumentState (plugin);
    auto* ui = state != nullptr ? state->getChildByName ("UISTATE") : nullptr;
    return ui != nullptr ? ui->getIntAttribute ("activeView", -1) : -1;
}

// Plays a held bass line through the plug-in on a thread of its own, at about the pace of a sound
// card, until stopped (or only silence, as a host runs a track without notes); with a parameter it
// also sweeps that parameter as the host's automation lane would, and keeps what the left channel
// rendered (up to a minute).
class AudioThread
{
public:
    enum class Notes { play, none };
    explicit AudioThread (juce::AudioPluginInstance& p, juce::AudioProcessorParameter* automated = nullptr, Notes n = Notes::play)
        : plugin (p), automation (automated), notes (n)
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
            if (notes == Notes::play && block % 40 == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 36 + (block / 40) % 12, 0.8f), 0);
            if (notes == Notes::play && block % 40 == 30) // a note off, not a controller: the host would turn that into a parameter write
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
    const Notes notes;
    std::vector<float> rendered;
    std::atomic<bool> running { true };
    std::atomic<int> played { 0 };
    std::thread thread;
};
} // namespace

// Two instances' editors open side by side: each keeps its own page, its own routing (a source
// dropped on a knob in one routes that instance only, and only its knob shows the route) and its
// own meter (the playing one's moves, the silent one's stays still), and they close in either
// order. The session script's screen holds both windows at scale 1.
TEST (Vst3Editor, TwoInstancesOpenTogetherAndCloseInEitherOrder)
{
    veskand::test::XPointer pointer;
    ASSERT_TRUE (pointer.isAvailable()) << "needs libX11, libXtst and a display";
    for (const auto firstClosed : { 0, 1 })
    {
        SCOPED_TRACE (firstClosed == 0 ? "the first opened closes first" : "the last opened closes first");
        std::unique_ptr<juce::AudioPluginInstance> plugins[2] = { loadInstrument(), loadInstrument() };
        ASSERT_NE (plugins[0], nullptr);
        ASSERT_NE (plugins[1], nullptr);
        // the first plays notes, the second runs without any
        AudioThread playing (*plugins[0]), silent (*plugins[1], nullptr, AudioThread::Notes::none);
        // the second overlaps the first's bottom right corner only: the first's controls the test
        // presses, its meter and its cutoff knob stay free, and the second lies whole on the screen
        std::unique_ptr<HostEditorWindow> windows[2] = { std::make_unique<HostEditorWindow> (*plugins[0], juce::Point<int> { 0, 0 }),
                                                         std::make_unique<HostEditorWindow> (*plugins[1], juce::Point<int> { 1228, 700 }) };
        for (auto& w : windows)
        {
            ASSERT_TRUE (waitFor ([&] { return w->isOpen(); })) << "an editor never showed";
            EXPECT_EQ (w->editorSize(), juce::Point<int> (1332, 878));
        }
        pointer.settle (500); // both editors' timers run side by side

        // each keeps the page chosen in it, whatever the other shows
        const auto secondsPage = shownPage (*plugins[1]);
        pointer.moveTo (windows[0]->onScreen (canvas::pageButton (3)));
        pointer.click();
        pointer.settle (200);
        EXPECT_EQ (shownPage (*plugins[0]), 3);
        EXPECT_EQ (shownPage (*plugins[1]), secondsPage);
        pointer.moveTo (windows[1]->onScreen (canvas::pageButton (secondsPage == 4 ? 2 : 4)));
        pointer.click();
        pointer.settle (200);
        EXPECT_EQ (shownPage (*plugins[1]), secondsPage == 4 ? 2 : 4);
        EXPECT_EQ (shownPage (*plugins[0]), 3);
        // the Sound page in both, where the routes are made (and where the next editors open)
        for (auto& w : windows)
        {
            pointer.moveTo (w->onScreen (canvas::pageButton (0)));
            pointer.click();
        }
        pointer.settle (300);

        // only the playing instance's meter moves
        const auto moves = [] (const std::vector<juce::Image>& shots)
        {
            for (size_t i = 1; i < shots.size(); ++i)
                if (shareChanged (shots[i - 1], shots[i]) > 0.0f)
                    return true;
            return false;
        };
        // A loaded machine can hold one note's steady level (and so a still meter) for longer than
        // any fixed window, so what must move is watched until it does, for up to ten seconds.
        const auto movesWithin = [&pointer] (juce::Rectangle<int> area)
        {
            auto last = pointer.grab (area);
            for (const auto end = juce::Time::getMillisecondCounter() + 10000u; juce::Time::getMillisecondCounter() < end;)
            {
                pointer.settle (80);
                auto shot = pointer.grab (area);
                if (shareChanged (last, shot) > 0.0f)
                    return true;
                last = shot;
            }
            return false;
        };
        std::vector<juce::Image> silentMeter;
        for (int shot = 0; shot < 12; ++shot)
        {
            silentMeter.push_back (pointer.grab (windows[1]->onScreen (canvas::outputMeter)));
            pointer.settle (80);
        }
        EXPECT_FALSE (moves (silentMeter)) << "the silent instance's meter moved";
        EXPECT_TRUE (movesWithin (windows[0]->onScreen (canvas::outputMeter))) << "the playing instance's meter stood still";

        // A source dropped on a knob routes its own instance only, and only that instance's knob
        // shows the route: the first (whose editor was not made last) and then the second.
        for (int routed : { 0, 1 })
        {
            SCOPED_TRACE (routed == 0 ? "routed in the first" : "routed in the second");
            const auto other = 1 - routed;
            std::array<juce::Image, 2> knobsBefore;
            for (int i : { 0, 1 })
                knobsBefore[(size_t) i] = pointer.grab (windows[i]->onScreen (knobFace (canvas::cutoffKnob)));
            veskand::test::GestureLog routedLog (*plugins[routed]), otherLog (*plugins[other]);
            veskand::test::dragOnCanvas (pointer, *windows[routed], canvas::lfo1Chip, canvas::cutoffKnob);
            waitFor ([&] { return routedLog.writtenIds().size() >= 3; }, 5000);
            pointer.moveTo (windows[routed]->onScreen (canvas::pageButton (0) + juce::Point<float> (0, 60))); // off every control
            pointer.settle (400);
            EXPECT_EQ (routedLog.writtenIds().size(), 3) << routedLog.writtenIds().joinIntoString (", ");
            EXPECT_TRUE (routedLog.pairingFaults().empty()) << routedLog.pairingFaults().front();
            EXPECT_TRUE (otherLog.events.empty()) << "the other instance saw " << otherLog.events.front().id;
            // the routed knob's ring follows the LFO; the other's stays as it was (in the first round)
            EXPECT_TRUE (movesWithin (windows[routed]->onScreen (knobFace (canvas::cutoffKnob))))
                << "the routed instance's cutoff knob does not show its route";
            if (routed == 0) // once routed itself, the first's knob moves with its own LFO
            {
                std::vector<juce::Image> otherKnob;
                for (int shot = 0; shot < 12; ++shot)
                {
                    otherKnob.push_back (pointer.grab (windows[other]->onScreen (knobFace (canvas::cutoffKnob))));
                    pointer.settle (80);
                }
                const auto showsOtherRoute = [&] (const juce::Image& shot) { return shareChanged (knobsBefore[(size_t) other], shot) > 0.0f; };
                EXPECT_EQ (std::count_if (otherKnob.begin(), otherKnob.end(), showsOtherRoute), 0)
                    << "the other instance's cutoff knob shows a route it does not have";
            }
        }

        windows[firstClosed].reset();
        pumpMessages (100);
        EXPECT_TRUE (windows[1 - firstClosed]->isOpen());
        pumpMessages (100);
        windows[1 - firstClosed].reset();
        pumpMessages (50);
        playing.stop();
        silent.stop();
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
            HostEditorWindow window (*plugin);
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
// its editor, resizes the window to every scale step and to a size between two (which snaps to a
// step), the user switches a page at each size and opens the browser and the settings (and sets a
// scale there), and the host closes the window while a knob is being dragged. The sound must stay
// finite and no rougher than with no editor at all, and the host must see every edit gesture end.
// The largest step is taller than a 1920 x 1200 screen: the session script's server is larger.
TEST (Vst3Editor, ADawResizesTheEditorAndClosesItMidDragWhileAutomationPlays)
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
        HostEditorWindow window (*plugin);
        ASSERT_TRUE (waitFor ([&] { return window.isOpen(); }));
        pointer.settle (500);
        const auto clickAt = [&] (juce::Point<float> canvasPoint, int settleMs = 200)
        {
            pointer.moveTo (window.onScreen (canvasPoint));
            pointer.click();
            pointer.settle (settleMs);
        };

        // a page chosen at every size the host sets, the last size between two steps
        const std::pair<juce::Point<int>, int> sizes[] = { { stepSizes[0], 1 }, { stepSizes[1], 2 }, { stepSizes[2], 3 },
                                                           { stepSizes[3], 4 }, { { 1200, 790 }, 0 } };
        for (const auto& [size, page] : sizes)
        {
            SCOPED_TRACE ("the host asked for " + size.toString().toStdString());
            window.resizeTo (size);
            pointer.settle (300);
            EXPECT_TRUE (std::find (stepSizes.begin(), stepSizes.end(), window.editorSize()) != stepSizes.end())
                << "the editor took " << window.editorSize().toString() << ", no step's size";
            EXPECT_EQ (window.windowSize(), window.editorSize()) << "the host's window follows its editor";
            clickAt (canvas::pageButton (page));
            EXPECT_EQ (shownPage (*plugin), page) << "the page button at " << window.scale() << " did not answer";
        }
        EXPECT_EQ (window.editorSize(), stepSizes[1]) << "1200 x 790 is nearer the 1.0 step than the 0.75 one";

        // the browser covers the workspace and a page button takes it away again
        const auto workspace = window.onScreen (canvas::workspace);
        const auto page = pointer.grab (workspace);
        clickAt (canvas::browseButton, 400);
        const auto browsing = pointer.grab (workspace);
        clickAt (canvas::pageButton (0), 400);
        EXPECT_GT (shareChanged (page, browsing), 0.3f) << "the browser did not open over the page";
        EXPECT_LT (shareChanged (page, pointer.grab (workspace)), 0.1f) << "the page did not come back";

        // the settings from the workflow menu's last item, where a scale chosen resizes the host's
        // window from inside the plug-in, and back
        clickAt (canvas::menuButton, 300);
        pointer.key (upKey);
        pointer.key (returnKey);
        pointer.settle (300);
        clickAt (canvas::scaleTab (2), 300);
        EXPECT_EQ (window.editorSize(), stepSizes[2]) << "the settings' 1.25 scale";
        EXPECT_EQ (window.windowSize(), stepSizes[2]);
        clickAt (canvas::scaleTab (1), 300);
        EXPECT_EQ (window.editorSize(), stepSizes[1]) << "the settings' 1.0 scale";
        clickAt (canvas::pageButton (0));
        EXPECT_EQ (shownPage (*plugin), 0);

        // the knob is pressed and dragged, and the host closes the window before the button is let go
        const auto knob = window.onScreen (canvas::driveAmountKnob);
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

        HostEditorWindow window (*plugin);
        ASSERT_TRUE (waitFor ([&] { return window.isOpen(); }));
        EXPECT_EQ (window.editorSize(), juce::Point<int> (1332, 878));
        pumpMessages (120);
    }
    audio.stop();
    EXPECT_GT (audio.blocks(), 20);
    plugin->releaseResources();
}

} // namespace vst3_editor_tests
