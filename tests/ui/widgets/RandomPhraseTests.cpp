// The random phrase: where its notes may land (visible rows, key and scale), how ties and rests
// follow each other, how many numbers it draws, and that a seed gives the phrase back.
#include "processor/VeskandAudioProcessor.h"
#include "ui/widgets/RandomPhrase.h"
#include "varrin/widgets/NoteNames.h"

#include <gtest/gtest.h>

#include <deque>

using namespace veskand::ui::widgets;
using varrin::widgets::notes::inScale;

namespace
{
constexpr int cMajor = 0xAB5;
constexpr int cPentMajor = 0x295;

// Hands out the numbers a test lays down, in order: floats for nextFloat, integers for nextInt.
class ScriptedRandom final : public PhraseRandomSource
{
public:
    std::deque<float> floats;
    std::deque<int> ints;

    float nextFloat() override { return take (floats, 0.5f); }
    int nextInt (int range) override { return juce::jlimit (0, range - 1, take (ints, 0)); }

private:
    template <typename T>
    static T take (std::deque<T>& queue, T fallback)
    {
        if (queue.empty())
            return fallback;
        const auto v = queue.front();
        queue.pop_front();
        return v;
    }
};

// A seeded source that counts what is drawn from it.
class CountingRandom final : public PhraseRandomSource
{
public:
    explicit CountingRandom (juce::int64 seed) : source (seed) {}
    float nextFloat() override { ++draws; return source.nextFloat(); }
    int nextInt (int range) override { ++draws; return source.nextInt (range); }
    int draws = 0;

private:
    SeededPhraseRandom source;
};

bool sameStep (const PhraseStep& a, const PhraseStep& b)
{
    return a.note == b.note && a.tie == b.tie && a.accent == b.accent && a.velocity == b.velocity;
}

juce::String describe (const PhraseFrame& f)
{
    return "key " + juce::String (f.keyRoot) + " mask 0x" + juce::String::toHexString (f.scaleMask) + " rows "
           + juce::String (f.lowestNote) + ".." + juce::String (f.lowestNote + f.rows - 1) + ", "
           + juce::String (f.stepCount) + " steps";
}

// Frames the page can produce: every scale of the instrument, keys off C, windows moved by the
// octave buttons and the mouse wheel (one at the top of the note range), every loop length.
std::vector<PhraseFrame> framesToTry()
{
    std::vector<PhraseFrame> frames;
    const int windows[][2] = { { 36, 13 }, { 0, 13 }, { 115, 13 }, { 41, 13 }, { 61, 13 } };
    const int lengths[] = { 16, 32, 64, 128, 24 };
    for (int scale = 0; scale < 12; ++scale)
        for (int w = 0; w < (int) std::size (windows); ++w)
            frames.push_back ({ (scale * 5) % 12, VeskandAudioProcessor::getScaleMask (scale), windows[w][0], windows[w][1],
                                lengths[(scale + w) % (int) std::size (lengths)] });
    return frames;
}
} // namespace

// A note step draws, in order: the branch value, the row, the accent value and the velocity value.
TEST (RandomPhrase, DrawnRowsSnapToTheNearestScaleNoteInsideTheWindow)
{
    struct Case
    {
        const char* what;
        int keyRoot, mask, lowest, rows, drawnRow, expected;
    };
    const Case cases[] = {
        { "C major: F# snaps down to F", 0, cMajor, 36, 13, 42, 41 },
        { "C major: C# snaps down to C", 0, cMajor, 36, 13, 37, 36 },
        { "C major: D stays", 0, cMajor, 36, 13, 38, 38 },
        { "C pent major: F tries E before G", 0, cPentMajor, 36, 13, 41, 40 },
        { "chromatic: the drawn row as it is", 0, 0xFFF, 36, 13, 42, 42 },
        { "D major: the scale counts from the key (C# is in it)", 2, cMajor, 36, 13, 37, 37 },
        { "D major: C snaps down to B", 2, cMajor, 36, 13, 48, 47 },
        { "snap below the window comes back in and moves up to the next scale row", 0, cMajor, 37, 13, 37, 38 },
        { "snap above the window wraps round to the lowest scale row", 0, 0x410, 40, 5, 44, 40 },
        { "no scale row in the window: the clamped note", 0, 0x001, 37, 5, 39, 37 },
        { "one row", 0, cMajor, 60, 1, 60, 60 },
    };

    for (const auto& c : cases)
    {
        ScriptedRandom random;
        random.floats = { 0.5f, 0.9f, 0.5f };
        random.ints = { c.drawnRow - c.lowest };
        const auto phrase = makeRandomPhrase ({ c.keyRoot, c.mask, c.lowest, c.rows, 1 }, random);
        EXPECT_EQ (phrase[0].note, c.expected) << c.what;
    }
}

TEST (RandomPhrase, BranchValuesGiveRestsTiesAndNotesWithTheirVelocities)
{
    ScriptedRandom random;
    // step 0: 0.2 would be a tie but nothing sounds yet, so a note (row 2, accented, velocity 0);
    // step 1: a tie; step 2: a rest; step 3: a tie value after a rest is a note again (row 5,
    // velocity value near 1); step 4: a tie of that note.
    random.floats = { 0.20f, 0.10f, 0.0f,   0.25f,   0.17f,   0.27f, 0.5f, 0.9999f,   0.18f };
    random.ints = { 2, 5 };
    const auto phrase = makeRandomPhrase ({ 0, 0xFFF, 36, 13, 5 }, random);

    const PhraseStep expected[] = {
        { 38, false, true, 0.55f },
        { 38, true, false, 0.70f },
        { -1, false, false, 0.72f },
        { 41, false, false, 0.55f + 0.4f * 0.9999f },
        { 41, true, false, 0.70f },
    };
    for (int i = 0; i < (int) std::size (expected); ++i)
    {
        EXPECT_EQ (phrase[(size_t) i].note, expected[i].note) << "step " << i;
        EXPECT_EQ (phrase[(size_t) i].tie, expected[i].tie) << "step " << i;
        EXPECT_EQ (phrase[(size_t) i].accent, expected[i].accent) << "step " << i;
        EXPECT_NEAR (phrase[(size_t) i].velocity, expected[i].velocity, 1.0e-6f) << "step " << i;
    }
    EXPECT_TRUE (random.floats.empty() && random.ints.empty()) << "a rest and a tie draw one number, a note four";
}

TEST (RandomPhrase, EverySeededPhraseKeepsItsNotesInTheWindowAndScale)
{
    for (const auto& frame : framesToTry())
    {
        for (juce::int64 seed = 1; seed <= 40; ++seed)
        {
            SeededPhraseRandom random (seed * 7919);
            const auto phrase = makeRandomPhrase (frame, random);
            const auto what = describe (frame) + ", seed " + juce::String (seed * 7919);

            for (int i = 0; i < (int) phrase.size(); ++i)
            {
                const auto& s = phrase[(size_t) i];
                if (i >= frame.stepCount)
                {
                    ASSERT_TRUE (sameStep (s, PhraseStep {})) << what << ": step " << i << " lies past the loop";
                    continue;
                }
                if (s.note < 0)
                {
                    ASSERT_FALSE (s.tie || s.accent) << what << ": rest at " << i;
                    ASSERT_FLOAT_EQ (s.velocity, 0.72f) << what << ": rest at " << i;
                    continue;
                }
                ASSERT_GE (s.note, frame.lowestNote) << what << ": step " << i;
                ASSERT_LT (s.note, frame.lowestNote + frame.rows) << what << ": step " << i;
                ASSERT_TRUE (inScale (s.note, frame.keyRoot, frame.scaleMask)) << what << ": note " << s.note << " at " << i;
                if (s.tie)
                {
                    ASSERT_GT (i, 0) << what << ": the phrase opens with a tie";
                    ASSERT_EQ (s.note, phrase[(size_t) i - 1].note) << what << ": a tie at " << i << " after another pitch or a rest";
                    ASSERT_FALSE (s.accent) << what;
                    ASSERT_FLOAT_EQ (s.velocity, 0.70f) << what;
                }
                else
                {
                    ASSERT_GE (s.velocity, 0.55f) << what << ": step " << i;
                    ASSERT_LE (s.velocity, 0.95f) << what << ": step " << i;
                }
            }
        }
    }
}

// Each step draws at most four numbers, and a step depends only on the numbers before it: the
// phrase one step longer is the same phrase with one more step.
TEST (RandomPhrase, EachStepDrawsAtMostFourNumbersAndTheSameSeedGivesTheSamePhrase)
{
    for (const auto seed : { 3LL, 1234567LL, 987654321987LL })
    {
        auto previousDraws = 0;
        Phrase previous {};
        for (int steps = 1; steps <= 128; ++steps)
        {
            CountingRandom random (seed);
            const auto phrase = makeRandomPhrase ({ 7, VeskandAudioProcessor::getScaleMask (2), 36, 13, steps }, random);
            EXPECT_LE (random.draws - previousDraws, PhraseOdds::maxDrawsPerStep) << "step " << steps - 1 << ", seed " << seed;
            EXPECT_GE (random.draws - previousDraws, 1) << "step " << steps - 1 << ", seed " << seed;
            for (int i = 0; i < steps - 1; ++i)
                ASSERT_TRUE (sameStep (phrase[(size_t) i], previous[(size_t) i])) << "step " << i << " of " << steps << ", seed " << seed;
            previousDraws = random.draws;
            previous = phrase;
        }
    }
}

// Over many phrases: about 18 % rests, ties only after notes and about 10 % of the steps that
// follow a note, about 18 % of the notes accented, and every row of the window in use.
TEST (RandomPhrase, SharesOfRestsTiesAndAccentsMatchTheirOdds)
{
    int steps = 0, rests = 0, afterNote = 0, tiesAfterNote = 0, notes = 0, accents = 0;
    std::array<int, 13> rowUse {};
    for (juce::int64 seed = 1; seed <= 300; ++seed)
    {
        SeededPhraseRandom random (seed);
        const auto phrase = makeRandomPhrase ({ 0, 0xFFF, 36, 13, 128 }, random);
        for (int i = 0; i < 128; ++i)
        {
            const auto& s = phrase[(size_t) i];
            ++steps;
            rests += s.note < 0 ? 1 : 0;
            if (i > 0 && phrase[(size_t) i - 1].note >= 0)
            {
                ++afterNote;
                tiesAfterNote += s.tie ? 1 : 0;
            }
            if (s.note >= 0 && ! s.tie)
            {
                ++notes;
                accents += s.accent ? 1 : 0;
                ++rowUse[(size_t) (s.note - 36)];
            }
        }
    }
    EXPECT_NEAR ((double) rests / steps, 0.18, 0.015);
    EXPECT_NEAR ((double) tiesAfterNote / afterNote, 0.10, 0.015);
    EXPECT_NEAR ((double) accents / notes, 0.18, 0.015);
    for (size_t row = 0; row < rowUse.size(); ++row)
        EXPECT_NEAR ((double) rowUse[row] / notes, 1.0 / 13.0, 0.015) << "row " << row;
}

TEST (RandomPhrase, DefaultSourcesDrawDifferentPhrases)
{
    SeededPhraseRandom first, second;
    const PhraseFrame frame { 0, 0xFFF, 36, 13, 128 };
    const auto a = makeRandomPhrase (frame, first);
    const auto b = makeRandomPhrase (frame, second);
    auto differing = 0;
    for (size_t i = 0; i < a.size(); ++i)
        differing += sameStep (a[i], b[i]) ? 0 : 1;
    EXPECT_GT (differing, 0);
}
