// The benchmarks' main: JUCE runs for the whole program and is shut down before main returns,
// while everything it may still own (timers, typefaces, desktop windows) can be torn down in order;
// left to static destruction, the leak detectors and singletons would die before them.
#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

int main (int argc, char** argv)
{
    auto juce = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    juce.reset();
    return 0;
}
