// The Sound page's oscillator, link, sub and noise cards: both oscillator cards with each of the
// ten waves, the link bar in cents (oscillators linked for editing) and in hertz (oscillator 2
// following), modulation chips on both oscillator cards, and sub and noise silent and at full level.

#include "Screens.h"

#include "processor/VeskandAudioProcessor.h"
#include "ui/matrix/SlotAccess.h"

namespace
{
using veskand::ui::Editor;
using veskand::ui::MainPage;
namespace matrix = veskand::ui::matrix;

constexpr int sourceVelocity = 1, sourceLfo1 = 5;
constexpr int destOsc1Level = 8, destOsc2Dcw = 5;

const char* const waveNames[] = { "saw", "square", "pulse", "sinepulse", "halfsine",
                                  "ressaw", "restriangle", "restrapezoid", "pwm", "respulse" };

// Sets parameters as the user would (each in its own gesture), shows the Sound page and lets the
// cards hear of it.
void soundPage (Editor& e, std::initializer_list<std::pair<const char*, float>> values)
{
    auto& tree = screens::processorOf (e).apvts;
    for (const auto& [id, value] : values)
        matrix::setParameterValue (tree, id, value);
    e.setPage (MainPage::Sound);
    screens::settle (150); // listeners and the cards' own timers
}

screens::State waves (int wave)
{
    const auto other = (wave + 5) % 10;
    return { juce::String ("sound-waves-") + waveNames[wave] + "-" + waveNames[other], [wave, other] (Editor& e)
             {
                 soundPage (e, { { "osc1Wave", (float) wave }, { "osc2Wave", (float) other }, { "osc1DcwDepth", 0.65f },
                                 { "osc2DcwDepth", 0.4f }, { "osc2Level", -6.0f } });
             } };
}

std::vector<screens::State> allStates()
{
    std::vector<screens::State> list;
    for (int wave = 0; wave < 10; ++wave)
        list.push_back (waves (wave));

    list.push_back ({ "sound-link-cents", [] (Editor& e)
                      { soundPage (e, { { "detuneMode", 0.0f }, { "osc2Detune", 12.0f }, { "oscRelation", 1.0f },
                                        { "oscDrift", 0.35f }, { "osc2PhaseOffset", 90.0f }, { "mode", 1.0f } }); } });
    list.push_back ({ "sound-link-hertz", [] (Editor& e)
                      {
                          // the unit first: switching it carries the detune over, then the hertz are set
                          soundPage (e, { { "detuneMode", 1.0f } });
                          soundPage (e, { { "osc2DetuneHz", -3.5f }, { "oscRelation", 2.0f }, { "stereoWidth", 0.5f },
                                          { "pdMorphAmount", 0.25f } });
                      } });
    list.push_back ({ "sound-osc-chips", [] (Editor& e)
                      {
                          auto& processor = screens::processorOf (e);
                          matrix::routeSourceToDestination (processor, sourceLfo1, destOsc1Level);
                          matrix::routeSourceToDestination (processor, sourceVelocity, destOsc2Dcw);
                          if (auto* depth = matrix::routeDepthParameter (processor, sourceVelocity, destOsc2Dcw))
                              matrix::setParameterValue (processor.apvts, depth->paramID, -0.2f);
                          soundPage (e, { { "osc2Level", -6.0f } });
                      } });
    list.push_back ({ "sound-sources-silent", [] (Editor& e)
                      { soundPage (e, { { "subLevel", -120.0f }, { "noiseLevel", -90.0f } }); } });
    list.push_back ({ "sound-sources-full", [] (Editor& e)
                      {
                          soundPage (e, { { "subLevel", 0.0f }, { "noiseLevel", 0.0f }, { "subMode", 1.0f },
                                          { "subWave", 5.0f }, { "noiseColour", 1.0f }, { "subDriveSend", 0.35f } });
                      } });
    return list;
}

const screens::StateRegistration soundStates (allStates());
} // namespace
