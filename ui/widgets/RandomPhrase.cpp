#include "ui/widgets/RandomPhrase.h"

#include "processor/PerformSequencer.h"
#include "varrin/widgets/NoteNames.h"

namespace veskand::ui::widgets
{
namespace
{
using varrin::widgets::notes::inScale;

// A visible row for a drawn note: the sequencer's nearest scale note, kept inside the rows; when
// that lands outside the scale (a snap clamped back at the window's edge), the next in-scale row
// upwards, wrapping round to the bottom.
int placeInFrame (int drawn, const PhraseFrame& f)
{
    const auto mask = f.scaleMask & 0xFFF;
    const auto top = f.lowestNote + f.rows - 1;
    auto n = juce::jlimit (f.lowestNote, top, PerformSequencer::snapToScale (drawn, f.keyRoot, mask));

    if (inScale (n, f.keyRoot, mask))
        return n;
    for (int j = 0; j < f.rows; ++j)
    {
        const auto candidate = f.lowestNote + (n - f.lowestNote + j) % f.rows;
        if (inScale (candidate, f.keyRoot, mask))
            return candidate;
    }
    return n;
}
} // namespace

Phrase makeRandomPhrase (const PhraseFrame& frame, PhraseRandomSource& random)
{
    using Odds = PhraseOdds;
    auto f = frame;
    f.lowestNote = juce::jlimit (0, 127, f.lowestNote);
    f.rows = juce::jlimit (1, 128 - f.lowestNote, f.rows);
    const auto stepCount = juce::jlimit (0, (int) std::tuple_size_v<Phrase>, f.stepCount);

    Phrase phrase {};
    auto previous = -1;
    for (int i = 0; i < stepCount; ++i)
    {
        auto& step = phrase[(size_t) i];
        const auto r = random.nextFloat();

        if (r < Odds::rest)
        {
            step = { -1, false, false, Odds::restVelocity };
            previous = -1;
        }
        else if (r < Odds::tie && previous >= 0)
        {
            step = { previous, true, false, Odds::tieVelocity };
        }
        else
        {
            const auto note = placeInFrame (f.lowestNote + random.nextInt (f.rows), f);
            const auto accent = random.nextFloat() < Odds::accent;
            const auto velocity = juce::jlimit (Odds::velocityLow, Odds::velocityHigh,
                                                Odds::velocityBase + Odds::velocitySpread * random.nextFloat());
            step = { note, false, accent, velocity };
            previous = note;
        }
    }
    return phrase;
}
} // namespace veskand::ui::widgets
