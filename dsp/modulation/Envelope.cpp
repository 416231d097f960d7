#include "dsp/modulation/Envelope.h"
#include "dsp/maths/RepeatedSum.h"

namespace veskand::dsp
{
namespace
{
float sanitisedTime (float seconds) noexcept { return std::isfinite (seconds) && seconds > 0.0f ? seconds : 0.0f; }

// Level change per sample that covers distance in the given time; -1 marks an instant segment.
double rateFor (double distance, float seconds, double sampleRate) noexcept
{
    return seconds > 0.0f ? distance / (seconds * sampleRate) : -1.0;
}
} // namespace

void Envelope::setSampleRate (double newSampleRate) noexcept
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;
    recalculateRates();
}

void Envelope::setParameters (const Parameters& newParameters) noexcept
{
    parameters.attack = sanitisedTime (newParameters.attack);
    parameters.decay = sanitisedTime (newParameters.decay);
    parameters.sustain = std::isfinite (newParameters.sustain) ? juce::jlimit (0.0f, 1.0f, newParameters.sustain) : 0.0f;
    parameters.release = sanitisedTime (newParameters.release);
    recalculateRates();
}

void Envelope::reset() noexcept
{
    level = 0.0;
    releaseStartLevel = 0.0;
    state = State::idle;
    blendRemaining = 0;
}

void Envelope::noteOn() noexcept
{
    if (blendLength > 0 && state != State::idle)
    {
        // Where the output stands and where it is heading: the running blend's last step, or the
        // slope of the segment in progress.
        if (blendRemaining > 0)
        {
            outgoingLevel = blendOutput;
            outgoingSlope = blendOutput - blendPreviousOutput;
        }
        else
        {
            outgoingLevel = level;
            outgoingSlope = state == State::attack  ? attackRate
                          : state == State::decay   ? -decayRate
                          : state == State::release ? -releaseRate
                                                    : 0.0;
        }
        blendRemaining = blendLength;
        blendOutput = blendPreviousOutput = outgoingLevel;
    }

    if (attackRate > 0.0)
    {
        state = State::attack;
    }
    else if (decayRate > 0.0)
    {
        level = 1.0;
        state = State::decay;
    }
    else
    {
        level = parameters.sustain;
        state = State::sustain;
    }
}

void Envelope::noteOff() noexcept
{
    if (state == State::idle)
        return;

    if (parameters.release > 0.0f)
    {
        releaseStartLevel = level;
        state = State::release;
        recalculateRates();
    }
    else
    {
        reset();
    }
}

void Envelope::recalculateRates() noexcept
{
    attackRate = rateFor (1.0, parameters.attack, sampleRate);
    decayRate = rateFor (1.0 - parameters.sustain, parameters.decay, sampleRate);
    // The release always spans the level it started from, so a new release time changes only
    // the slope: the envelope carries on from where it is rather than falling silent.
    releaseRate = rateFor (state == State::release ? releaseStartLevel : parameters.sustain, parameters.release, sampleRate);

    if ((state == State::attack && attackRate <= 0.0)
        || (state == State::decay && (decayRate <= 0.0 || level <= parameters.sustain))
        || (state == State::release && releaseRate <= 0.0))
        goToNextState();
}

// One sample of the crossover: the outgoing segment runs on at its slope (kept inside 0..1) while a
// smoothstep hands the output to the new note's envelope. The smoothstep starts and ends flat, so
// the output keeps the outgoing slope at the start and takes the new one at the end, with no corner.
void Envelope::render (float* out, int numSamples) noexcept
{
    for (int k = 0; k < numSamples;)
    {
        if (blendRemaining > 0)
        {
            const auto v = getNextSample();
            if (out != nullptr)
                out[k] = v;
            ++k;
            continue;
        }

        // Each segment runs on a local copy of the level until it ends or the run does (the
        // segment's step is the same double arithmetic as getNextSample's): while it passes
        // goesOn, by runs within one binade at once (RepeatedSum) and by single steps between
        // them; the step that fails goesOn is getNextSample's (it moves on to the next state).
        double l = level;
        const auto segment = [&] (double step, double floor, auto goesOn)
        {
            int i = k;
            while (i < numSamples)
            {
                const auto run = RepeatedSum<double>::from (l, step, numSamples - i, floor);
                if (run.count > 0)
                {
                    if (out != nullptr)
                        run.write (out + i, run.count);
                    l = run.after (run.count);
                    i += run.count;
                }
                else if (goesOn (l + step))
                {
                    l += step;
                    if (out != nullptr)
                        out[i] = (float) l;
                    ++i;
                }
                else
                {
                    break;
                }
            }
            level = l;
            k = i;
            if (k < numSamples)
            {
                const auto v = getNextSample();
                if (out != nullptr)
                    out[k] = v;
                ++k;
            }
        };
        // decay and release: down by the rate until the next step would reach the floor
        const auto fall = [&] (double rate, double floor) { segment (-rate, floor, [floor] (double next) { return next > floor; }); };
        switch (state)
        {
            case State::idle:
                if (out != nullptr)
                    std::fill (out + k, out + numSamples, 0.0f);
                return;

            case State::sustain:
                level = parameters.sustain;
                if (out != nullptr)
                    std::fill (out + k, out + numSamples, (float) level);
                return;

            case State::attack:
                // up by the rate until the next step would reach the top
                segment (attackRate, 0.0, [] (double next) { return next < 1.0; });
                break;

            case State::decay:
                fall (decayRate, parameters.sustain);
                break;

            case State::release:
                fall (releaseRate, 0.0);
                break;
        }
    }
}

float Envelope::blend() noexcept
{
    outgoingLevel = juce::jlimit (0.0, 1.0, outgoingLevel + outgoingSlope);
    const auto x = 1.0 - (double) --blendRemaining / (double) blendLength;
    const auto s = (3.0 - 2.0 * x) * x * x;
    blendPreviousOutput = blendOutput;
    blendOutput = outgoingLevel + (level - outgoingLevel) * s;
    return (float) blendOutput;
}

void Envelope::goToNextState() noexcept
{
    if (state == State::attack)
        state = decayRate > 0.0 ? State::decay : State::sustain;
    else if (state == State::decay)
        state = State::sustain;
    else if (state == State::release)
        reset();
}
} // namespace veskand::dsp
