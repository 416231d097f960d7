// What the editor costs. Editor/firstOpen: the first editor of the process is built and painted
// once at scale 1 (typefaces and the preset catalogue load here); Editor/open the same once they
// are loaded; both wall clock. Editor/pageSwitch: choosing the next page and painting the window
// once, as a click on the page's tab does. Editor/idle/<page>: an open editor showing that page
// left alone for five seconds while the instrument plays a bass line on an audio thread of its
// own; "core_%" is the message thread's CPU time as a share of one core (the timers and every
// repaint they cause), "others_%" the process's other threads (JUCE's timer thread above all),
// "audio_%" the audio thread's. Editor/closed: the same playing with no editor, the reference for
// "audio_%". With a display (DISPLAY set, e.g. under tests/support/with-xvfb.sh) the editor is in a
// real window and painted as the user sees it; without one, painting is not counted.
#include "processor/VeskandAudioProcessor.h"
#include "ui/Editor.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <dlfcn.h>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <pthread.h>
#include <time.h>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

// Without a window manager some window-property requests fail harmlessly; Xlib's default handler
// would end the program, as it would not a host's.
void tolerateXErrors()
{
    using Handler = int (*) (void*, void*);
    using SetHandler = Handler (*) (Handler);
    if (auto* x11 = dlopen ("libX11.so.6", RTLD_NOW))
        if (auto set = reinterpret_cast<SetHandler> (dlsym (x11, "XSetErrorHandler")))
            set ([] (void*, void*) { return 0; });
}

// A settings folder of the bench's own (JUCE itself is started by the bench's main).
void startJuce()
{
    static const bool xErrors = (tolerateXErrors(), true);
    juce::ignoreUnused (xErrors);
    static const bool settings = []
    {
        auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("veskand-bench-settings");
        folder.deleteRecursively();
        folder.createDirectory();
        setenv ("VARRIN_SETTINGS_HOME", folder.getFullPathName().toRawUTF8(), 1);
        return true;
    }();
    juce::ignoreUnused (settings);
}

} // namespace

namespace juce
{
// JUCE's own step of its message loop: waits for the next event (a timer, a repaint, an X event)
// and dispatches it.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
// Runs the message loop as the standalone app's does, waiting for events rather than polling:
// runDispatchLoopUntil() sleeps a millisecond between empty polls, which alone costs a few per
// cent of a core and would hide what the editor costs. The editor's and the processor's timers
// wake the loop many times a second, so the deadline is overshot by a timer period at most.
void runMessageLoopFor (int milliseconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (milliseconds);
    while (std::chrono::steady_clock::now() < end)
        juce::dispatchNextMessageOnSystemQueue (false);
}

double cpuSeconds (clockid_t clock)
{
    timespec t {};
    clock_gettime (clock, &t);
    return (double) t.tv_sec + 1.0e-9 * (double) t.tv_nsec;
}

double threadCpuSeconds() { return cpuSeconds (CLOCK_THREAD_CPUTIME_ID); }

bool hasDisplay()
{
    const auto* display = std::getenv ("DISPLAY");
    return display != nullptr && juce::String (display).isNotEmpty() && juce::String (display) != ":65535";
}

// Builds an editor at scale 1 and paints it once, as opening its window does.
double openOnce (VeskandAudioProcessor& processor)
{
    const auto start = std::chrono::steady_clock::now();
    {
        veskand::ui::Editor editor (processor);
        editor.setDisplayScale (1.0f);
        const auto image = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
        benchmark::DoNotOptimize (image.getWidth());
    }
    return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
}

void firstOpen (benchmark::State& state)
{
    startJuce();
    VeskandAudioProcessor processor;
    for (auto _ : state)
        state.SetIterationTime (openOnce (processor));
}

void open (benchmark::State& state)
{
    startJuce();
    VeskandAudioProcessor processor;
    openOnce (processor); // typefaces and caches loaded
    for (auto _ : state)
        state.SetIterationTime (openOnce (processor));
}

// The instrument playing a held note pattern at the pace of a sound card.
class AudioThread
{
public:
    explicit AudioThread (VeskandAudioProcessor& p) : processor (p)
    {
        thread = std::thread ([this] { run(); });
        pthread_getcpuclockid (thread.native_handle(), &clock);
    }
    ~AudioThread()
    {
        running = false;
        thread.join();
    }

    // CPU seconds the audio thread has used so far
    double cpuTime() const { return cpuSeconds (clock); }

private:
    void run()
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        const auto blockTime = std::chrono::microseconds ((int) (1.0e6 * blockSize / sampleRate));
        auto next = std::chrono::steady_clock::now();
        for (int block = 0; running; ++block)
        {
            midi.clear();
            if (block % 24 == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 36 + (block / 24) % 5 * 3, 0.9f), 0);
            if (block % 24 == 18)
                midi.addEvent (juce::MidiMessage::allNotesOff (1), 0);
            buffer.clear();
            processor.processBlock (buffer, midi);
            next += blockTime;
            std::this_thread::sleep_until (next);
        }
    }

    VeskandAudioProcessor& processor;
    std::atomic<bool> running { true };
    std::thread thread;
    clockid_t clock {};
};

constexpr const char* pageNames[] = { "Sound", "Macros", "Pattern", "Fx", "Matrix" };

void pageSwitch (benchmark::State& state)
{
    startJuce();
    VeskandAudioProcessor processor;
    veskand::ui::Editor editor (processor);
    editor.setDisplayScale (1.0f);
    int page = 0;
    for (auto _ : state)
    {
        page = (page + 1) % 5;
        const auto start = std::chrono::steady_clock::now();
        editor.setPage ((veskand::ui::MainPage) page);
        const auto image = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
        benchmark::DoNotOptimize (image.getWidth());
        state.SetIterationTime (std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count());
    }
}

// A modulated patch, so the meter, the readouts and the dirty mark keep moving.
void prepareModulatedPatch (VeskandAudioProcessor& processor)
{
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);
    if (auto* depth = processor.apvts.getParameter ("lfo1Depth"))
        depth->setValueNotifyingHost (1.0f);
}

// Runs the message loop for five seconds per iteration while the audio thread plays; counts the
// message thread's and the audio thread's CPU time as shares of one core.
void playAndMeasure (benchmark::State& state, VeskandAudioProcessor& processor)
{
    AudioThread audio (processor);
    runMessageLoopFor (500); // settle: first paints, focus

    constexpr int seconds = 5;
    for (auto _ : state)
    {
        const auto cpuStart = threadCpuSeconds();
        const auto audioStart = audio.cpuTime();
        const auto processStart = cpuSeconds (CLOCK_PROCESS_CPUTIME_ID);
        const auto wallStart = std::chrono::steady_clock::now();
        runMessageLoopFor (seconds * 1000);
        const auto cpu = threadCpuSeconds() - cpuStart;
        const auto wall = std::chrono::duration<double> (std::chrono::steady_clock::now() - wallStart).count();
        state.SetIterationTime (cpu);
        state.counters["core_%"] = 100.0 * cpu / wall;
        const auto audioCpu = audio.cpuTime() - audioStart;
        state.counters["audio_%"] = 100.0 * audioCpu / wall;
        // JUCE's timer thread and whatever else runs beside the message and audio threads
        state.counters["others_%"] = 100.0 * (cpuSeconds (CLOCK_PROCESS_CPUTIME_ID) - processStart - cpu - audioCpu) / wall;
    }
}

void idle (benchmark::State& state)
{
    startJuce();
    VeskandAudioProcessor processor;
    prepareModulatedPatch (processor);

    veskand::ui::Editor editor (processor);
    editor.setPage ((veskand::ui::MainPage) state.range (0));
    state.SetLabel (pageNames[state.range (0)]);
    const auto onScreen = hasDisplay();
    if (onScreen)
    {
        editor.addToDesktop (0);
        editor.setVisible (true);
    }
    playAndMeasure (state, processor);
    state.counters["on_screen"] = onScreen ? 1.0 : 0.0;
    if (onScreen)
        editor.removeFromDesktop();
}

// The same playing with no editor open: what the audio thread costs on its own, the reference
// for the audio_% of Editor/idle (an open editor must not raise it).
void closed (benchmark::State& state)
{
    startJuce();
    VeskandAudioProcessor processor;
    prepareModulatedPatch (processor);
    playAndMeasure (state, processor);
}
} // namespace

BENCHMARK (firstOpen)->Name ("Editor/firstOpen")->Iterations (1)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK (open)->Name ("Editor/open")->UseManualTime()->Unit (benchmark::kMillisecond)->MinTime (2.0);
BENCHMARK (pageSwitch)->Name ("Editor/pageSwitch")->UseManualTime()->Unit (benchmark::kMillisecond)->MinTime (2.0);
BENCHMARK (idle)->Name ("Editor/idle")->DenseRange (0, 4)->Iterations (1)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK (closed)->Name ("Editor/closed")->Iterations (1)->UseManualTime()->Unit (benchmark::kMillisecond);
