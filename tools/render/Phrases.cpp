/*
 * Decides how a preset should be played for listening and writes the notes as timed MIDI events.
 * readPlayingStyle gathers category, tags and a few parameters into a PlayingStyle; the audition
 * functions choose note, hold and tail from it, and typicalPhrase chooses a whole phrase. The line
 * builders append events through the Phrase methods without regard to time order, so typicalPhrase
 * sorts once at the end, after any sweeps are added. In these phrases playingSeconds marks the end
 * of the playing and lengthSeconds adds room for the tail.
 */
#include "Phrases.h"

#include <algorithm>

namespace veskand::render
{
namespace
{
constexpr double beat = 0.5; // 120 bpm, the instrument's tempo when no host gives one

// A step of a written line: where it starts and how long it lasts in the line's grid, its offset
// from the root and its velocity. A slide overlaps the next note so a legato patch glides.
struct Step
{
    // Counted in grid units, not seconds; addLine multiplies them by its grid.
    double start, length;
    int offset;
    float velocity;
    bool slide = false;
};

void addLine (Phrase& phrase, int root, double grid, double gate, std::initializer_list<Step> steps)
{
    for (const auto& s : steps)
    {
        const auto on = s.start * grid;
        // A slide ignores the gate and ends 30 ms into the next note. In bassLine the slide at
        // step 6 starts at 1.5 s and ends at 1.78 s, while the next note starts at 1.75 s. Its
        // release is therefore appended before an earlier start, which sortEvents puts right.
        const auto off = s.slide ? (s.start + s.length) * grid + 0.03 : on + s.length * grid * gate;
        phrase.noteOn (on, root + s.offset, s.velocity);
        phrase.noteOff (off, root + s.offset);
    }
}

// The mod wheel (or pressure) swept up over the second half of the phrase and back: vibrato, wobble
// or brightness comes in the way a player would bring it in.
void addSweep (Phrase& phrase, double from, double to, bool pressure)
{
    const int steps = 32;
    for (int i = 0; i <= steps; ++i)
    {
        const auto x = (double) i / steps;
        // Rises from 0 to 0.9 over the first 70 percent, then falls to 0.45. Both branches meet at
        // the top, so the curve has no jump there.
        const auto value = (float) (x < 0.7 ? x / 0.7 : (1.0 - x) / 0.3 * 0.5 + 0.5) * 0.9f;
        const auto t = from + (to - from) * x;
        if (pressure)
            phrase.pressure (t, value);
        else
            phrase.controller (t, 1, value);
    }
    // The curve ends at half its height, so a last event 10 ms later returns the control to zero
    // and the tail rings without it.
    if (pressure)
        phrase.pressure (to + 0.01, 0.0f);
    else
        phrase.controller (to + 0.01, 1, 0.0f);
}

Phrase bassLine (int root)
{
    Phrase p;
    p.description = "two bars of a bass line in eighths with a slide";
    const auto eighth = beat / 2.0;
    addLine (p, root, eighth, 0.8,
             { { 0, 1, 0, 0.95f }, { 1, 1, 0, 0.6f }, { 3, 1, 12, 0.8f }, { 4, 2, 0, 0.9f }, { 6, 1, 3, 0.7f, true },
               { 7, 1, 5, 0.8f }, { 8, 1, 0, 0.95f }, { 9, 1, 0, 0.55f }, { 10, 1, 10, 0.8f }, { 11, 1, 12, 0.7f },
               { 12, 3, 7, 0.9f }, { 15, 1, -2, 0.7f } });
    // The last step starts at 15 and lasts 1, so the line fills 16 eighths, or 4 seconds. Steps
    // added beyond that need a larger count here, or they fall outside the playing part.
    p.playingSeconds = 16 * eighth;
    p.lengthSeconds = p.playingSeconds + 1.5;
    return p;
}

Phrase leadLine (int root)
{
    Phrase p;
    p.description = "a two-bar legato melody";
    // At this gate, a note of one beat leaves a gap of 25 ms before the next, while the slides
    // close theirs and overlap.
    addLine (p, root, beat, 0.95,
             { { 0, 1, 0, 0.8f }, { 1, 1, 3, 0.75f, true }, { 2, 2, 7, 0.9f }, { 4, 0.5, 5, 0.7f },
               { 4.5, 0.5, 3, 0.7f, true }, { 5, 1, 2, 0.75f }, { 6, 2, 0, 0.85f } });
    p.playingSeconds = 8 * beat;
    p.lengthSeconds = p.playingSeconds + 2.0;
    return p;
}

Phrase pluckLine (int root)
{
    Phrase p;
    p.description = "a broken chord in detached eighths";
    const auto eighth = beat / 2.0;
    const int offsets[] = { 0, 3, 7, 12, 10, 7, 3, -2, 0, 3, 7, 12, 15, 12, 7, 3 };
    // The count must match the offsets above. Each note sounds for 0.1 s and leaves 0.15 s for its
    // decay, and every fourth is accented.
    for (int i = 0; i < 16; ++i)
    {
        p.noteOn (i * eighth, root + offsets[i], i % 4 == 0 ? 0.9f : 0.7f);
        p.noteOff (i * eighth + eighth * 0.4, root + offsets[i]);
    }
    p.playingSeconds = 16 * eighth;
    p.lengthSeconds = p.playingSeconds + 2.0;
    return p;
}

Phrase padLine (int root)
{
    Phrase p;
    p.description = "two long notes a fifth apart";
    p.noteOn (0.0, root, 0.75f);
    p.noteOff (3.0, root);
    // Starts 0.2 s after the first release, so the two notes are pressed separately and the
    // release of the first is heard.
    p.noteOn (3.2, root + 7, 0.75f);
    p.noteOff (6.0, root + 7);
    p.playingSeconds = 6.0;
    p.lengthSeconds = 9.0;
    return p;
}

Phrase drumLine (int root)
{
    Phrase p;
    p.description = "two bars of hits in sixteenths";
    const auto sixteenth = beat / 4.0;
    const struct { int step, offset; float velocity; } hits[] = {
        { 0, 0, 0.95f }, { 3, 0, 0.45f }, { 4, 0, 0.8f }, { 6, 7, 0.7f }, { 8, 0, 0.9f }, { 11, 0, 0.5f },
        { 12, 0, 0.8f }, { 14, -5, 0.75f },
    };
    for (int bar = 0; bar < 2; ++bar)
        for (const auto& h : hits)
        {
            // Step 3 of the second bar is sixteenth 19, at 2.375 s.
            const auto t = (bar * 16 + h.step) * sixteenth;
            p.noteOn (t, root + h.offset, h.velocity);
            p.noteOff (t + sixteenth * 0.8, root + h.offset);
        }
    p.playingSeconds = 32 * sixteenth;
    p.lengthSeconds = p.playingSeconds + 1.5;
    return p;
}

Phrase longNote (int note, double hold, double tail, const char* description)
{
    auto p = heldNote (note, hold, tail);
    p.description = description;
    return p;
}

// Matches a whole tag, ignoring case, so a longer tag that merely contains the word does not
// count.
bool hasTag (const PlayingStyle& style, const char* word) { return style.tags.contains (word, true); }
} // namespace

// Appends without sorting; whoever adds events out of order must call sortEvents before the phrase
// is rendered.
void Phrase::noteOn (double seconds, int note, float velocity)
{
    events.push_back ({ seconds, juce::MidiMessage::noteOn (1, note, velocity) });
}

void Phrase::noteOff (double seconds, int note) { events.push_back ({ seconds, juce::MidiMessage::noteOff (1, note) }); }

void Phrase::controller (double seconds, int number, float value)
{
    // Values from 0 to 1 map to the 7-bit range and anything outside is limited: 0.9 becomes 114.
    events.push_back ({ seconds, juce::MidiMessage::controllerEvent (1, number, juce::jlimit (0, 127, juce::roundToInt (value * 127.0f))) });
}

void Phrase::pressure (double seconds, float value)
{
    events.push_back ({ seconds, juce::MidiMessage::channelPressureChange (1, juce::jlimit (0, 127, juce::roundToInt (value * 127.0f))) });
}

void Phrase::sortEvents()
{
    // at equal times a release goes before a start, so a repeated note is not cut by its own release
    std::stable_sort (events.begin(), events.end(), [] (const PhraseEvent& a, const PhraseEvent& b)
                      {
                          if (a.seconds != b.seconds)
                              return a.seconds < b.seconds;
                          return a.message.isNoteOff() && ! b.message.isNoteOff();
                      });
}

PlayingStyle readPlayingStyle (const juce::XmlElement& preset, const juce::String& category, const juce::StringArray& tags)
{
    PlayingStyle style;
    style.category = category;
    style.tags = tags;
    // Parameters the preset does not list leave the defaults of PlayingStyle in place.
    for (auto* param : preset.getChildWithTagNameIterator ("PARAM"))
    {
        const auto id = param->getStringAttribute ("id");
        const auto value = param->getDoubleAttribute ("value");
        if (id == "performMode")
            style.performMode = (int) value;
        else if (id == "patternRoot")
            style.patternRoot = (int) value;
        else if (id.startsWith ("mod") && id.endsWith ("Source"))
        {
            // The flag stays set once a modulation slot uses this source, whatever the later slots
            // hold.
            style.usesModWheel = style.usesModWheel || (int) value == 3;
            style.usesPressure = style.usesPressure || (int) value == 4;
        }
    }
    return style;
}

int auditionNoteFor (const PlayingStyle& style)
{
    if (style.category.startsWith ("bass"))
        return 36;
    if (style.category == "init" || style.category == "percussion")
        return 48;
    // In mode 1 the note is the pattern's own root, the same note typicalPhrase holds for it.
    if (style.category == "performance")
        return style.performMode == 1 ? style.patternRoot : 48;
    return 60;
}

// Even the shortest hold is longer than 1.0 s, so the fixed reading times of measureEnvelope fall
// before the release.
double auditionHoldSeconds (const PlayingStyle& style)
{
    if (style.category == "textures" || style.category == "fx")
        return 3.0;
    if (style.category == "performance" && style.performMode != 0)
        return 4.0;
    return 1.5;
}

double auditionTailSeconds (const PlayingStyle& style)
{
    // The || binds tighter than the conditional, so both categories get the longer tail.
    return style.category == "textures" || style.category == "fx" ? 3.0 : 1.5;
}

Phrase heldNote (int note, double holdSeconds, double tailSeconds, float velocity)
{
    Phrase p;
    p.description = "one held note";
    p.noteOn (0.0, note, velocity);
    p.noteOff (holdSeconds, note);
    p.playingSeconds = holdSeconds;
    p.lengthSeconds = holdSeconds + tailSeconds;
    return p;
}

Phrase typicalPhrase (const PlayingStyle& style)
{
    Phrase p;
    const auto& c = style.category;
    // The order of the tests matters: performance presets in modes 1 and 2 are taken first, then
    // those tagged as bass, and the rest of that category falls through to the lead line.
    if (c == "performance" && style.performMode == 1)
    {
        p = longNote (style.patternRoot, 4.0, 2.0, "the pattern run by one held note");
    }
    else if (c == "performance" && style.performMode == 2)
    {
        p.description = "a minor triad pressed note by note and held for the arpeggio";
        const int triad[] = { 48, 51, 55 };
        for (int i = 0; i < 3; ++i)
        {
            // The starts are 20 ms apart, so the notes arrive in a known order, while the three
            // releases fall together.
            p.noteOn (0.02 * i, triad[i], 0.8f);
            p.noteOff (4.0, triad[i]);
        }
        p.playingSeconds = 4.0;
        p.lengthSeconds = 6.0;
    }
    else if (c.startsWith ("bass") || c == "init" || (c == "performance" && hasTag (style, "bass")))
        p = bassLine (36);
    else if (c == "leads" || c == "performance")
        p = leadLine (60);
    else if (c == "plucks")
        p = pluckLine (60);
    else if (c == "textures")
        p = padLine (60);
    else if (c == "percussion")
        p = drumLine (48);
    else
        p = longNote (60, 3.0, 3.0, "one long note");

    // Only in mode 0, so phrases for a pattern or arpeggio run without sweeps. For a 4 s line the
    // wheel moves from 1.6 s, peaks at about 3.3 s and is back at zero at 4.01 s.
    if (style.usesModWheel && style.performMode == 0)
        addSweep (p, p.playingSeconds * 0.4, p.playingSeconds, false);
    if (style.usesPressure && style.performMode == 0)
        addSweep (p, p.playingSeconds * 0.3, p.playingSeconds, true);
    // Has to come last: the sweeps are appended after the notes but lie among them in time, and
    // renderPreset stops at the first event beyond its block.
    p.sortEvents();
    return p;
}
} // namespace veskand::render
