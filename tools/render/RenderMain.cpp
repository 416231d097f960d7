// veskand_render [options] <preset>...
// Plays presets through the whole instrument with a phrase suited to their category, writes what
// they play as WAV (and spectrogram PNG) files and prints what it measured. A preset is a factory
// file name ("reese_classic.xml"), a display name, or the path of a preset file.
//
//   --all              every preset of the catalogue, one line each, then a summary per category
//   --category ID      every preset of one category
//   --presets DIR      take the manifest and the preset files from DIR instead of the embedded ones
//   --out DIR          folder for the files (default ./render-out)
//   --wav, --png       write the audition and the phrase as WAV, or a spectrogram of them as PNG
//   --macros           also measure how far each macro moves the sound
//   --note N           audition note instead of the category's
//   --csv FILE         write the numbers as comma-separated lines

#include "Listening.h"
#include "Phrases.h"
#include "Spectrogram.h"

#include "processor/presets/Catalogue.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <iostream>
#include <map>
#include <memory>

using namespace veskand::render;

namespace
{
// What parseArguments reads from the command line. The defaults carry meaning: note -1 leaves the
// choice to auditionNoteFor, and an empty presetDir selects the embedded resources in main.
struct Options
{
    bool all = false, wav = false, png = false, macros = false;
    juce::String category, csv;
    juce::File presetDir, outDir { juce::File::getCurrentWorkingDirectory().getChildFile ("render-out") };
    int note = -1;
    juce::StringArray names;
};

// Preset files read from a folder, served under their resource names as the embedded table would.
struct FolderResources
{
    std::map<juce::String, juce::MemoryBlock> files;

    // Takes the .xml files directly inside the folder, not those in subfolders. They are keyed by
    // resourceNameFor, so a lookup made for the embedded table finds them here too.
    explicit FolderResources (const juce::File& dir)
    {
        for (const auto& file : dir.findChildFiles (juce::File::findFiles, false, "*.xml"))
            file.loadFileAsData (files[veskand::presets::resourceNameFor (file.getFileName())]);
    }

    // The returned pointer refers to memory owned by the files map, so this object has to outlive
    // whatever still reads the data. An unknown name gives an empty ResourceData.
    veskand::presets::ResourceData operator() (const juce::String& name) const
    {
        const auto found = files.find (name);
        if (found == files.end())
            return {};
        return { static_cast<const char*> (found->second.getData()), (int) found->second.getSize() };
    }
};

// One preset chosen for rendering. main adds it to its list once its XML has parsed, so xml is not
// null there and listen can dereference it.
struct PresetToRender
{
    juce::String category, displayName, fileName;
    juce::StringArray tags;
    std::unique_ptr<juce::XmlElement> xml;
};

// What was measured for one preset; listen fills it and the print and CSV functions read it. The
// preset pointer is not owned: it refers to an object held by the presets vector in main, which
// has to stay alive as long as the reports.
struct Report
{
    PresetToRender* preset = nullptr;
    PlayingStyle style;
    int note = 0;
    Levels audition, phrase;
    // Both come from the phrase rendered with the limiter switched off. overCeiling is a fraction,
    // so 0.05 is printed as 5%.
    float preLimiterPeakDb = 0.0f, overCeiling = 0.0f;
    EnvelopeShape envelope;
    SpectrumShape spectrum;
    float attackCentroidHz = 0.0f; // the first 150 ms: where a pluck or a hit shows its brightness
    PitchReading pitch;
    int onsets = 0, steps = 0, sequencedNotes = 0;
    std::array<MacroEffect, 4> macros {};
    // Stay empty unless --macros was given. An empty name is what makes judge and the printing
    // functions leave a macro out.
    std::array<juce::String, 4> macroNames;
    juce::StringArray flags;
};

juce::String fixed (double v, int decimals = 1) { return juce::String (v, decimals); }

// Cuts text that is too long, so a long preset name cannot push the later columns of the table out
// of line.
juce::String pad (const juce::String& s, int width)
{
    return s.length() >= width ? s.substring (0, width) : s + juce::String::repeatedString (" ", width - s.length());
}

// Unlike pad, leaves text that is too long whole: a shifted column is better than a number that
// has lost digits.
juce::String padLeft (const juce::String& s, int width)
{
    return s.length() >= width ? s : juce::String::repeatedString (" ", width - s.length()) + s;
}

bool writeWav (const juce::AudioBuffer<float>& audio, const juce::File& file)
{
    file.getParentDirectory().createDirectory();
    // FileOutputStream writes on from the end of an existing file, so an earlier render has to be
    // removed first.
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    if (! stream->openedOk())
        return false;
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (stream.get(), sampleRate, 2, 24, {}, 0));
    if (writer == nullptr)
        return false;
    // The writer owns the stream once it has been created. Releasing it before the null check
    // would leak it when no writer could be made, and not releasing it at all would delete it
    // twice.
    stream.release();
    return writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}

// Puts b after a with silence between them, so that both takes share one WAV and one picture. Both
// buffers need two channels.
juce::AudioBuffer<float> joined (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, double gapSeconds)
{
    const auto gap = (int) (gapSeconds * sampleRate);
    juce::AudioBuffer<float> out (2, a.getNumSamples() + gap + b.getNumSamples());
    // A new AudioBuffer holds undefined samples, and the gap is not written by the copies below.
    out.clear();
    for (int ch = 0; ch < 2; ++ch)
    {
        out.copyFrom (ch, 0, a, ch, 0, a.getNumSamples());
        out.copyFrom (ch, a.getNumSamples() + gap, b, ch, 0, b.getNumSamples());
    }
    return out;
}

// The limiter ceiling the preset itself sets, in dB; the first matching PARAM counts. A preset
// without the parameter is measured against -0.3 dB.
float ceilingOf (const juce::XmlElement& xml)
{
    for (auto* param : xml.getChildWithTagNameIterator ("PARAM"))
        if (param->getStringAttribute ("id") == "limiterCeilingDb")
            return (float) param->getDoubleAttribute ("value");
    return -0.3f;
}

// What a listener would object to, judged from the numbers and what the category promises.
void judge (Report& r)
{
    const auto& c = r.style.category;
    const auto tags = r.preset->tags;
    const auto peak = std::max (r.audition.peakDb, r.phrase.peakDb);
    if (! r.audition.finite || ! r.phrase.finite)
        r.flags.add ("NAN");
    if (peak < -30.0f)
        r.flags.add ("QUIET");
    // Sits 0.05 dB above the -0.3 dB that ceilingOf falls back to, which leaves a little room for
    // a limiter working right at that ceiling.
    if (peak > -0.25f)
        r.flags.add ("OVER-CEILING");
    // Up to 2% of the phrase may exceed the ceiling without a remark. A share of 0.05 gives
    // "LIMITING 5%".
    if (r.overCeiling > 0.02f)
        r.flags.add ("LIMITING " + juce::String (juce::roundToInt (r.overCeiling * 100.0f)) + "%");
    // An offset of 0.01 is 40 dB below full scale. The channels are tested separately, since
    // offsets of opposite sign would cancel in a sum.
    if (std::abs (r.audition.dcLeft) > 0.01f || std::abs (r.audition.dcRight) > 0.01f)
        r.flags.add ("DC");
    // Sounds without a clear fundamental are left out of the pitch check, because a deviation in
    // cents says little about them. The tags are compared without regard to case, the category ids
    // exactly.
    const auto pitched = c != "percussion" && c != "fx" && ! tags.contains ("noise", true) && ! tags.contains ("ring", true)
                         && ! tags.contains ("inharmonic", true);
    // 30 cents is a little under a third of a semitone, in either direction.
    if (pitched && std::abs (r.pitch.bestCents()) > 30.0)
        r.flags.add ("PITCH");
    // Indexes 1 and 2 are the levels 0.3 s and 1 s into the note. A pluck has to be down by 6 dB
    // at the first and by 20 dB at the second: -8 dB and then -15 dB is flagged because of the
    // second.
    if (c == "plucks" && (r.envelope.levelsDb[1] > -6.0f || r.envelope.levelsDb[2] > -20.0f))
        r.flags.add ("NO-PLUCK");
    if (tags.contains ("pad", true) && r.envelope.attackMs < 150.0f)
        r.flags.add ("NO-SWELL");
    // a phase-distortion wave's brightness is capped below aliasing, so brightness is judged against the note
    const auto noteHz = (float) (440.0 * std::pow (2.0, (r.note - 69) / 12.0));
    // The brighter of attack and body counts, so a pluck that starts bright and darkens passes.
    // For note 60 (261.6 Hz) the limit is 2.5 times that, about 654 Hz; from note 68 upwards the
    // 1000 Hz cap takes over. Bass categories are exempt.
    if (! c.startsWith ("bass") && (tags.contains ("bright", true) || tags.contains ("glass", true))
        && std::max (r.spectrum.centroidHz, r.attackCentroidHz) < std::min (1000.0f, 2.5f * noteHz))
        r.flags.add ("DULL");
    // A preset with its sequencer or arpeggiator on has to produce at least eight notes of its own
    // during the phrase.
    if (r.style.performMode != 0 && r.sequencedNotes < 8)
        r.flags.add ("NOT-PLAYING");
    // Macros without a name are skipped, which covers a run without --macros: there the effects
    // are still at their defaults and would look dead.
    for (size_t k = 0; k < 4; ++k)
        if (r.macroNames[k].isNotEmpty() && r.macros[k].largest() < 1.0f)
            r.flags.add ("M" + juce::String ((int) k + 1) + "-DEAD");
}

// Renders the held note and the phrase, measures both, optionally repeats them with the macros
// moved, then judges the result and writes the requested files. The preset is kept by pointer in
// the report, so it has to outlive it.
Report listen (PresetToRender& preset, const Options& options)
{
    Report r;
    r.preset = &preset;
    r.style = readPlayingStyle (*preset.xml, preset.category, preset.tags);
    r.note = options.note >= 0 ? options.note : auditionNoteFor (r.style);
    const auto hold = auditionHoldSeconds (r.style);
    const auto audition = heldNote (r.note, hold, auditionTailSeconds (r.style));
    const auto phrase = typicalPhrase (r.style);

    const auto auditionTake = renderPreset (*preset.xml, audition);
    const auto phraseTake = renderPreset (*preset.xml, phrase);
    // The phrase is rendered a second time without the limiter, because the normal take cannot
    // show how much the limiter had to hold back.
    RenderOptions unlimited;
    unlimited.limiter = false;
    const auto phraseUnlimited = renderPreset (*preset.xml, phrase, unlimited);

    r.audition = measureLevels (auditionTake.audio, hold);
    // Measured up to the last release rather than to the end of the take, so that a long tail does
    // not pull the loudness down.
    r.phrase = measureLevels (phraseTake.audio, phrase.playingSeconds);
    r.preLimiterPeakDb = measureLevels (phraseUnlimited.audio, phrase.playingSeconds).peakDb;
    r.overCeiling = shareOverCeiling (phraseUnlimited.audio, ceilingOf (*preset.xml));
    // Has to come before the spectrum and the pitch, which both use the envelope.
    r.envelope = measureEnvelope (auditionTake.audio, hold);
    // the spectrum of the note at its fullest: from its attack for half a second
    const auto spectrumFrom = std::max (0.0, r.envelope.attackMs / 1000.0 - 0.05);
    r.spectrum = measureSpectrum (monoOf (auditionTake.audio, spectrumFrom, std::min (hold, spectrumFrom + 0.5)));
    // Same start as the body spectrum but a window of 0.15 s, so the two centroids show how the
    // brightness changes after the attack.
    r.attackCentroidHz = measureSpectrum (monoOf (auditionTake.audio, spectrumFrom, std::min (hold, spectrumFrom + 0.15))).centroidHz;
    r.pitch = measurePitch (auditionTake.audio, r.note, r.envelope, hold);
    r.onsets = countOnsets (monoOf (phraseTake.audio));
    r.steps = phraseTake.stepsAdvanced;
    r.sequencedNotes = phraseTake.notesSequenced;

    if (options.macros)
    {
        if (auto* macros = preset.xml->getChildByName ("MACROS"))
            for (auto* m : macros->getChildWithTagNameIterator ("MACRO"))
                if (const auto index = m->getIntAttribute ("index", -1); index >= 0 && index < 4)
                    r.macroNames[(size_t) index] = m->getStringAttribute ("name");
        // the macros are judged on the phrase: a macro may move timing (decay, rate) as well as tone
        for (size_t k = 0; k < 4; ++k)
        {
            if (r.macroNames[k].isEmpty())
                continue;
            // A fresh set of options for each macro, so that a single macro is at full and the
            // others keep their defaults. The unmoved takes from above serve as the reference,
            // which leaves two more renders per named macro.
            RenderOptions moved;
            moved.macros[k] = 1.0f;
            const auto onPhrase = compareTakes (phraseTake.audio, renderPreset (*preset.xml, phrase, moved).audio, phrase.lengthSeconds);
            const auto onNote = compareTakes (auditionTake.audio, renderPreset (*preset.xml, audition, moved).audio, audition.lengthSeconds);
            // Keeps the take on which the macro did more. A macro that only shapes the release,
            // say, may show on the held note and hardly at all in a dense phrase.
            r.macros[k] = onPhrase.largest() >= onNote.largest() ? onPhrase : onNote;
        }
    }
    judge (r);

    // The extension is removed whatever its case, and characters not allowed in file names are
    // dropped, so the WAV and the PNG of a preset share one base name.
    const auto base = juce::File::createLegalFileName (preset.fileName.upToLastOccurrenceOf (".xml", false, true));
    if (options.wav || options.png)
    {
        const auto both = joined (auditionTake.audio, phraseTake.audio, 0.5);
        if (options.wav)
            writeWav (both, options.outDir.getChildFile (base + ".wav"));
        if (options.png)
            writePng (drawSpectrogram (both, sampleRate, preset.displayName + "  (" + preset.category + ")  audition "
                                                             + noteName (r.note) + ", then " + phrase.description),
                      options.outDir.getChildFile (base + ".png"));
    }
    return r;
}

// The long form, used for up to three presets. Plus signs are added by hand because a converted
// number only carries a minus. A negative releaseMs means that the release did not get down to -30
// dB within the take.
void printDetail (const Report& r)
{
    const auto& e = r.envelope;
    const auto& s = r.spectrum;
    std::cout << r.preset->displayName << "  [" << r.preset->category << "]  " << r.preset->fileName << "\n"
              << "  audition " << noteName (r.note) << ": peak " << fixed (r.audition.peakDb) << " dBFS, rms "
              << fixed (r.audition.rmsDb) << " dBFS, loudness " << fixed (r.audition.loudness) << " LUFS, dc "
              << fixed (r.audition.dcLeft, 4) << " / " << fixed (r.audition.dcRight, 4) << "\n"
              << "  pitch " << fixed (r.pitch.hz, 2) << " Hz: " << (r.pitch.octaves >= 0 ? "+" : "") << r.pitch.octaves
              << " oct " << (r.pitch.cents >= 0 ? "+" : "") << fixed (r.pitch.cents, 1) << " ct from " << noteName (r.note)
              << "; its strongest harmonic " << fixed (r.pitch.partialHz, 2) << " Hz, " << fixed (r.pitch.partialCents, 1) << " ct\n"
              << "  spectrum: centroid " << juce::roundToInt (r.attackCentroidHz) << " Hz at the attack, "
              << juce::roundToInt (s.centroidHz) << " Hz in the body; sub " << fixed (s.bandsDb[0])
              << ", low " << fixed (s.bandsDb[1]) << ", mid " << fixed (s.bandsDb[2]) << ", high " << fixed (s.bandsDb[3])
              << " dB of the total\n"
              << "  envelope: attack " << juce::roundToInt (e.attackMs) << " ms (loudest at " << juce::roundToInt (e.peakAtMs)
              << " ms); at 0.1 s " << fixed (e.levelsDb[0]) << ", 0.3 s " << fixed (e.levelsDb[1]) << ", 1 s "
              << fixed (e.levelsDb[2]) << ", release " << fixed (e.levelsDb[3]) << " dB; release to -30 dB "
              << (e.releaseMs < 0 ? juce::String ("longer than the take") : juce::String (juce::roundToInt (e.releaseMs)) + " ms") << "\n"
              << "  phrase: peak " << fixed (r.phrase.peakDb) << " dBFS (" << fixed (r.preLimiterPeakDb)
              << " before the limiter, " << juce::roundToInt (r.overCeiling * 100.0f) << "% of the time over the ceiling), rms "
              << fixed (r.phrase.rmsDb) << " dBFS, loudness " << fixed (r.phrase.loudness) << " LUFS, side/mid "
              << fixed (r.phrase.sideToMidDb) << " dB, " << r.onsets << " onsets, " << r.steps << " steps, "
              << r.sequencedNotes << " sequenced notes\n";
    for (size_t k = 0; k < 4; ++k)
        if (r.macroNames[k].isNotEmpty())
            std::cout << "  macro " << (k + 1) << " " << r.macroNames[k] << ": level " << fixed (r.macros[k].levelDb)
                      << " dB, envelope " << fixed (r.macros[k].timeShapeDb) << " dB, spectrum " << fixed (r.macros[k].spectrumDb)
                      << " dB, centroid " << juce::roundToInt (r.macros[k].centroidPercent) << "%, width "
                      << fixed (r.macros[k].widthDb) << " dB, pitch movement " << fixed (r.macros[k].pitchMovementCents) << " ct\n";
    std::cout << "  " << (r.flags.isEmpty() ? juce::String ("ok") : r.flags.joinIntoString (", ")) << "\n\n";
}

// The widths and their order have to match printRow, which writes the values under these titles.
void printHeader()
{
    std::cout << pad ("preset", 18) << pad ("category", 14) << padLeft ("peak", 6) << padLeft ("pre", 6) << padLeft ("LUFS", 7)
              << padLeft ("rms", 7) << padLeft ("c.atk", 7) << padLeft ("c.body", 7) << padLeft ("sub", 6) << padLeft ("low", 6) << padLeft ("mid", 6)
              << padLeft ("high", 6) << padLeft ("atk", 6) << padLeft ("0.3s", 6) << padLeft ("1s", 6) << padLeft ("rel", 6)
              << padLeft ("pitch", 9) << padLeft ("S/M", 6) << padLeft ("on", 4) << padLeft ("seq", 4) << "  flags\n";
}

void printRow (const Report& r)
{
    const auto& e = r.envelope;
    const auto& s = r.spectrum;
    // Octaves and cents in one column: "0:4" is the right octave and 4 cents sharp, "-1:-3" an
    // octave low and 3 cents flat. A question mark stands in place of the octave when no frequency
    // was found.
    const auto pitch = (r.pitch.hz > 0.0 ? juce::String (r.pitch.octaves) : juce::String ("?")) + ":"
                       + juce::String (juce::roundToInt (r.pitch.bestCents()));
    std::cout << pad (r.preset->displayName, 18) << pad (r.preset->category, 14)
              << padLeft (fixed (std::max (r.audition.peakDb, r.phrase.peakDb)), 6) << padLeft (fixed (r.preLimiterPeakDb), 6)
              << padLeft (fixed (r.phrase.loudness), 7) << padLeft (fixed (r.phrase.rmsDb), 7)
              << padLeft (juce::String (juce::roundToInt (r.attackCentroidHz)), 7)
              << padLeft (juce::String (juce::roundToInt (s.centroidHz)), 7) << padLeft (fixed (s.bandsDb[0]), 6)
              << padLeft (fixed (s.bandsDb[1]), 6) << padLeft (fixed (s.bandsDb[2]), 6) << padLeft (fixed (s.bandsDb[3]), 6)
              << padLeft (juce::String (juce::roundToInt (e.attackMs)), 6) << padLeft (fixed (e.levelsDb[1]), 6)
              << padLeft (fixed (e.levelsDb[2]), 6)
              << padLeft (e.releaseMs < 0 ? juce::String (">") : juce::String (juce::roundToInt (e.releaseMs)), 6)
              << padLeft (pitch, 9) << padLeft (juce::String (juce::roundToInt (std::max (r.phrase.sideToMidDb, -99.0f))), 6)
              << padLeft (juce::String (r.onsets), 4) << padLeft (juce::String (r.sequencedNotes), 4)
              << "  " << r.flags.joinIntoString (", ");
    for (size_t k = 0; k < 4; ++k)
        if (r.macroNames[k].isNotEmpty())
            std::cout << " " << r.macroNames[k] << "=" << fixed (r.macros[k].largest());
    // Flushed per row because rendering takes time: the table grows as presets finish, also when
    // the output goes into a pipe.
    std::cout << "\n" << std::flush;
}

// Loudness figures come from the phrase alone, while the peak covers both takes. The mean is a
// plain average of the LUFS values: -18 and -14 give -16.
void printSummary (const std::vector<Report>& reports)
{
    std::cout << "\n" << pad ("category", 16) << padLeft ("n", 3) << padLeft ("LUFS min", 10) << padLeft ("mean", 7)
              << padLeft ("max", 7) << padLeft ("peak max", 10) << padLeft ("flagged", 9) << "\n";
    // Categories are listed in the order the reports first mention them. As they are taken from
    // the reports, each has at least one preset and the division by n below is sound.
    juce::StringArray order;
    for (const auto& r : reports)
        order.addIfNotAlreadyThere (r.preset->category);
    // Start values beyond any real loudness, so the first category replaces both.
    float allMin = 1000.0f, allMax = -1000.0f;
    for (const auto& category : order)
    {
        float lo = 1000.0f, hi = -1000.0f, sum = 0.0f, peak = -200.0f;
        int n = 0, flagged = 0;
        for (const auto& r : reports)
            if (r.preset->category == category)
            {
                lo = std::min (lo, r.phrase.loudness);
                hi = std::max (hi, r.phrase.loudness);
                sum += r.phrase.loudness;
                peak = std::max ({ peak, r.phrase.peakDb, r.audition.peakDb });
                ++n;
                flagged += r.flags.isEmpty() ? 0 : 1;
            }
        allMin = std::min (allMin, lo);
        allMax = std::max (allMax, hi);
        std::cout << pad (category, 16) << padLeft (juce::String (n), 3) << padLeft (fixed (lo), 10)
                  << padLeft (fixed (sum / (float) n), 7) << padLeft (fixed (hi), 7) << padLeft (fixed (peak), 10)
                  << padLeft (juce::String (flagged), 9) << "\n";
    }
    std::cout << "library loudness spread " << fixed (allMin) << " .. " << fixed (allMax) << " LUFS\n";
}

// Writes one line per report. The order in which values are added has to follow the header
// exactly, so a new column needs a change in both places.
void writeCsv (const std::vector<Report>& reports, const juce::File& file)
{
    juce::StringArray lines;
    lines.add ("file,category,name,note,peak,preLimiterPeak,overCeiling,loudness,rms,auditionLoudness,attackCentroid,centroid,sub,low,mid,high,"
               "attackMs,at0.1,at0.3,at1,atRelease,releaseMs,pitchHz,pitchOctaves,pitchCents,sideToMid,onsets,steps,sequencedNotes,"
               "macro1,macro2,macro3,macro4,flags");
    for (const auto& r : reports)
    {
        // The display name is quoted because it may contain a comma, which would otherwise split
        // it into two fields.
        juce::StringArray v { r.preset->fileName, r.preset->category, r.preset->displayName.quoted(), juce::String (r.note),
                              fixed (std::max (r.audition.peakDb, r.phrase.peakDb), 2), fixed (r.preLimiterPeakDb, 2),
                              fixed (r.overCeiling, 3), fixed (r.phrase.loudness, 2), fixed (r.phrase.rmsDb, 2),
                              fixed (r.audition.loudness, 2), fixed (r.attackCentroidHz, 0), fixed (r.spectrum.centroidHz, 0) };
        for (auto b : r.spectrum.bandsDb)
            v.add (fixed (b, 2));
        v.add (fixed (r.envelope.attackMs, 0));
        for (auto l : r.envelope.levelsDb)
            v.add (fixed (l, 2));
        // A negative releaseMs is written as it is, where the console shows ">" or a phrase in
        // words.
        v.addArray ({ fixed (r.envelope.releaseMs, 0), fixed (r.pitch.hz, 2), juce::String (r.pitch.octaves), fixed (r.pitch.cents, 1),
                      fixed (r.phrase.sideToMidDb, 1), juce::String (r.onsets), juce::String (r.steps),
                      juce::String (r.sequencedNotes) });
        // Four macro columns are written even without --macros, which keeps the number of fields
        // the same; they then hold the default effects.
        for (const auto& m : r.macros)
            v.add (fixed (m.largest(), 2));
        // Joined with semicolons so that several flags remain one field.
        v.add (r.flags.joinIntoString (";").quoted());
        lines.add (v.joinIntoString (","));
    }
    // Replaces the contents of an existing file, so the numbers of an earlier run do not stay in
    // it.
    file.replaceWithText (lines.joinIntoString ("\n") + "\n");
}

// Returns false for an unknown option and when nothing selects a preset; main then prints the
// usage. Relative folders are resolved against the working directory, and getChildFile keeps
// absolute paths as they are.
bool parseArguments (int argc, char** argv, Options& o)
{
    for (int i = 1; i < argc; ++i)
    {
        const juce::String a (argv[i]);
        // Steps i past the value it returns, so the loop does not see it again: in "--note 48
        // reese_classic.xml" the 48 is consumed here and the next turn reads the file name. At the
        // end of the line it gives an empty string.
        const auto value = [&]() -> juce::String { return i + 1 < argc ? juce::String (argv[++i]) : juce::String(); };
        if (a == "--all")
            o.all = true;
        else if (a == "--category")
            o.category = value();
        else if (a == "--presets")
            o.presetDir = juce::File::getCurrentWorkingDirectory().getChildFile (value());
        else if (a == "--out")
            o.outDir = juce::File::getCurrentWorkingDirectory().getChildFile (value());
        else if (a == "--wav")
            o.wav = true;
        else if (a == "--png")
            o.png = true;
        else if (a == "--macros")
            o.macros = true;
        else if (a == "--note")
            o.note = value().getIntValue();
        else if (a == "--csv")
            o.csv = value();
        else if (a.startsWith ("--"))
            return false;
        else
            o.names.add (a);
    }
    return o.all || o.category.isNotEmpty() || ! o.names.isEmpty();
}
} // namespace

int main (int argc, char** argv)
{
    // Starts JUCE's message manager for the length of main. Declared first so that it is destroyed
    // last, after the objects that use JUCE.
    juce::ScopedJuceInitialiser_GUI juce;
    Options options;
    if (! parseArguments (argc, argv, options))
    {
        std::cerr << "usage: veskand_render [--all | --category ID | <preset>...] [--presets DIR] [--out DIR] [--wav] [--png]"
                     " [--macros] [--note N] [--csv FILE]\n";
        return 2;
    }

    // Declared outside the if because lookup refers to it and is used again when the presets are
    // loaded.
    std::unique_ptr<FolderResources> folder;
    veskand::presets::ResourceLookup lookup = veskand::presets::findEmbeddedResource;
    if (options.presetDir != juce::File())
    {
        folder = std::make_unique<FolderResources> (options.presetDir);
        // Captured by reference, so the files are not copied along with the lookup.
        lookup = [&folder] (const juce::String& name) { return (*folder) (name); };
    }
    const auto catalogue = veskand::presets::Catalogue::load (lookup);

    std::vector<std::unique_ptr<PresetToRender>> presets;
    // A catalogue entry whose XML cannot be loaded is reported and left out, and the run goes on
    // with the others.
    const auto add = [&] (const veskand::presets::PresetCategory& category, const veskand::presets::PresetEntry& entry)
    {
        auto p = std::make_unique<PresetToRender>();
        p->category = category.id;
        p->displayName = entry.displayName;
        p->fileName = entry.xml;
        for (const auto& tag : entry.tags)
            p->tags.add (tag);
        p->xml = veskand::presets::loadResourceXml (entry.xml, lookup);
        if (p->xml != nullptr)
            presets.push_back (std::move (p));
        else
            std::cerr << entry.xml << ": not available\n";
    };
    // The selections add up, and each entry is tested once, so a preset that matches both
    // --category and a name is still rendered once. Names are compared with their exact case.
    for (const auto& category : catalogue.categories)
        for (const auto& entry : category.entries)
            if (options.all || category.id == options.category || options.names.contains (entry.xml)
                || options.names.contains (entry.displayName))
                add (category, entry);
    // Second pass over the names, for preset files given by path. A file name the catalogue knows
    // is skipped here, so the catalogue's version is the one rendered even if a file of that name
    // lies in the working directory.
    for (const auto& name : options.names)
    {
        const juce::File file = juce::File::getCurrentWorkingDirectory().getChildFile (name);
        if (! name.endsWith (".xml") || ! file.existsAsFile() || catalogue.findByXml (name) != nullptr)
            continue;
        auto p = std::make_unique<PresetToRender>();
        p->xml = juce::parseXML (file);
        if (p->xml == nullptr)
        {
            std::cerr << name << ": not a preset file\n";
            continue;
        }
        p->fileName = file.getFileName();
        p->displayName = p->xml->getStringAttribute ("displayName", file.getFileNameWithoutExtension());
        // A file named like a catalogue entry takes over that entry's category, so an edited copy
        // in another folder is played with the same kind of phrase. Otherwise the category stays
        // empty.
        const auto* entry = catalogue.findByXml (file.getFileName());
        for (const auto& category : catalogue.categories)
            for (const auto& e : category.entries)
                if (&e == entry)
                    p->category = category.id;
        presets.push_back (std::move (p));
    }
    if (presets.empty())
    {
        std::cerr << "no preset matched\n";
        return 1;
    }

    // Up to three presets get the detailed text; from four on there is a table with a summary.
    const auto detailed = presets.size() <= 3;
    if (! detailed)
        printHeader();
    // The reports point into presets, which must not lose elements from here on.
    std::vector<Report> reports;
    for (auto& preset : presets)
    {
        reports.push_back (listen (*preset, options));
        if (detailed)
            printDetail (reports.back());
        else
            printRow (reports.back());
    }
    if (! detailed)
        printSummary (reports);
    if (options.csv.isNotEmpty())
        writeCsv (reports, juce::File::getCurrentWorkingDirectory().getChildFile (options.csv));
    // Flags do not affect the exit code: 0 means the presets were rendered, 1 that none matched
    // and 2 that the arguments were wrong.
    return 0;
}
