#include "ui/EditorActions.h"

#include "processor/VeskandAudioProcessor.h"
#include "processor/XmlReading.h"
#include "ui/EveryParameterListener.h"
#include "ui/PresetFileReader.h"
#include "varrin/widgets/KeyNudge.h"

#include <array>
#include <filesystem>
#include <locale>
#include <string>
#include <thread>
#include <utility>

namespace veskand::ui
{
namespace
{
// One continuous row of a randomise group: the value is offset + scale x u, u in [0, 1).
struct RandomRow
{
    const char* group;
    const char* parameterId;
    bool choice;
    float scale;
    float offset;
};

// Ranges chosen to stay musical: no full-open resonance, no wall of drive, a cutoff that neither
// vanishes nor leaves the band. Slot 1 of the matrix and every source and destination stay as
// they are: only depths move, so a slot without a route stays silent.
constexpr std::array<RandomRow, 21> randomRows { {
    { "osc", "osc1Wave", true, 0.0f, 0.0f },
    { "osc", "osc2Wave", true, 0.0f, 0.0f },
    { "osc", "osc1DcwDepth", false, 0.9f, 0.0f },
    { "osc", "osc2DcwDepth", false, 0.9f, 0.0f },
    { "osc", "osc2Detune", false, 36.0f, -18.0f },
    { "osc", "reeseBeat", false, 8.0f, 0.0f },
    { "osc", "reeseSpread", false, 0.65f, 0.0f },
    { "osc", "pdMorphAmount", false, 0.6f, 0.0f },
    { "filter", "filterModel", true, 0.0f, 0.0f },
    { "filter", "filterCutoff", false, 11880.0f, 120.0f },
    { "filter", "filterReso", false, 0.72f, 0.0f },
    { "filter", "filterEnvAmount", false, 50.0f, -18.0f },
    { "drive", "driveMode", true, 0.0f, 0.0f },
    { "drive", "drive", false, 18.0f, 0.0f },
    { "drive", "driveMix", false, 0.55f, 0.45f },
    { "drive", "feedbackAmount", false, 0.35f, 0.0f },
    { "drive", "feedbackTone", false, 8820.0f, 180.0f },
    { "movement", "lfo1Shape", true, 0.0f, 0.0f },
    { "movement", "lfo1Rate", false, 11.88f, 0.12f },
    { "movement", "lfo1Depth", false, 1.0f, 0.0f },
    { "movement", "mod{2..8}Target1Depth", false, 1.0f, -0.5f },
} };

constexpr std::array<const char*, 4> patchGroups { "osc", "filter", "drive", "movement" };

juce::String reasonOf (const juce::Result& r, const juce::String& fallback)
{
    return r.getErrorMessage().isNotEmpty() ? r.getErrorMessage() : fallback;
}

std::filesystem::path pathOf (const juce::File& file)
{
    return std::filesystem::path (std::u8string (reinterpret_cast<const char8_t*> (file.getFullPathName().toRawUTF8())));
}

// The file a save writes first, beside its target. Its name is short whatever the preset's name
// (a name whose file fits the file system must not fail as a longer temporary one), hidden, not
// an .xml file (a scan of the folder meanwhile never lists it) and not in use in the folder.
// None when even a few random names all seem taken (a folder that answers oddly).
std::optional<juce::File> temporarySiblingOf (const juce::File& target)
{
    const auto folder = target.getParentDirectory();
    auto& random = juce::Random::getSystemRandom();
    for (int attempt = 0; attempt < 8; ++attempt)
    {
        const auto candidate = folder.getChildFile (".veskand-" + juce::String::toHexString (random.nextInt64()).paddedLeft ('0', 16) + ".tmp");
        if (! candidate.exists() && ! candidate.isSymbolicLink())
            return candidate;
    }
    return std::nullopt;
}

// Writes the document beside the target first and moves it over the target in one rename only
// once it is complete on disk, so a failure at any step leaves the target as it was, and a reader
// finds either the old file or the new one, never a part.
juce::Result writeReplacing (const juce::String& text, const juce::File& target)
{
    const auto folder = target.getParentDirectory();
    if (target.isDirectory())
        return juce::Result::fail ("A folder named " + target.getFileName() + " is in the way in " + folder.getFullPathName() + ".");

    const auto temporaryName = temporarySiblingOf (target);
    if (! temporaryName.has_value())
        return juce::Result::fail ("Could not find a free name for a temporary file in the folder " + folder.getFullPathName() + ".");
    const juce::TemporaryFile temporary (target, *temporaryName); // gone again on every way out
    {
        juce::FileOutputStream out (temporary.getFile());
        if (out.failedToOpen())
            return juce::Result::fail ("Could not write in the folder " + folder.getFullPathName() + ": "
                                       + reasonOf (out.getStatus(), "the folder refused the file") + ".");
        out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
        out.flush();
        if (out.getStatus().failed())
            return juce::Result::fail ("Could not write the preset file: " + out.getStatus().getErrorMessage() + ".");
    }

    std::error_code error;
    std::filesystem::rename (pathOf (temporary.getFile()), pathOf (target), error);
    if (error == std::errc::filename_too_long)
        return juce::Result::fail ("The name is too long to be saved: its file name would take "
                                   + juce::String ((int) target.getFileName().getNumBytesAsUTF8())
                                   + " bytes, more than the file system allows. Choose a shorter name.");
    if (error)
        return juce::Result::fail ("Could not replace " + target.getFullPathName() + ": " + juce::String::fromUTF8 (error.message().c_str()) + ".");
    return juce::Result::ok();
}

// Why a preset's text could not be loaded again once written, or nothing: too large for a preset
// file, or refused by the reader (macro names, which come from the user and from host states,
// are as long as they are given).
juce::String whyNotLoadableAgain (const juce::String& text)
{
    const auto bytes = (juce::int64) text.getNumBytesAsUTF8();
    if (bytes > maxPresetFileBytes)
        return "The preset was not saved: its file would take " + juce::File::descriptionOfSizeInBytes (bytes) + ", more than the "
             + juce::String (maxPresetFileBytes / (1024 * 1024)) + " MB a preset file may, so it could not be loaded again.";
    if (const auto read = readXml (text); read.root == nullptr)
        return "The preset was not saved: its file could not be loaded again, since " + read.problem + ".";
    return {};
}

// Letters and digits of every script stay in a file name. The C library's classification follows
// the process locale, which is plain ASCII in a plug-in host as often as not, so ask a Unicode one.
bool isLetterOrDigitOfAnyScript (juce::juce_wchar c)
{
    if (c < 128)
        return juce::CharacterFunctions::isLetterOrDigit ((char) c);
    static const std::locale unicode = []
    {
        try
        {
            return std::locale ("C.UTF-8");
        }
        catch (const std::runtime_error&)
        {
            return std::locale::classic();
        }
    }();
    return std::isalnum ((wchar_t) c, unicode);
}

} // namespace

EditorActions::Batch::Batch (EditorActions& a) : actions (a)
{
    if (actions.batchDepth++ == 0)
    {
        actions.lastKeyRun = 0;
        const juce::ScopedLock lock (actions.processor.undoHistoryLock);
        actions.flushPendingEdits();
        actions.processor.undoManager.beginNewTransaction();
    }
}

EditorActions::Batch::~Batch()
{
    if (--actions.batchDepth == 0)
        actions.flushPendingEdits();
}

EditorActions::EditorActions (VeskandAudioProcessor& p) : processor (p)
{
    std::random_device device;
    random.seed (device());
    slotA = processor.copyParameterState();
    slotB = slotA.createCopy();
    listenToEveryParameter (processor, *this);
}

EditorActions::~EditorActions() { stopListeningToEveryParameter (processor, *this); }

// Every gesture the editor begins starts a new step of the undo history, so undo takes back one
// knob turn, not everything since the preset was loaded. The presses of one run of a control's
// arrow keys are one step, as the drag they stand in for would be; any other gesture in between
// ends the run's step.
//
// This runs under the parameter's own listener lock, and a host thread restoring a state or
// loading a program holds the history lock meanwhile; a parameter written under it (automation
// racing the load into the tree) would wait for that same listener lock. So the history lock is
// waited for only while no load is under way. A load clears the history, so a gesture that begins
// during one needs no step of its own.
void EditorActions::parameterGestureChanged (int, bool starting)
{
    if (! starting || batchDepth != 0 || ! juce::MessageManager::existsAndIsCurrentThread())
        return;
    const auto keyRun = std::exchange (lastKeyRun, varrin::widgets::KeyNudge::currentRun());
    if (lastKeyRun != 0 && lastKeyRun == keyRun)
        return;
    // the gestures of one operation over many parameters (a card's copy of the other oscillator)
    // are one step
    if (BulkParameterEdit::isRunning())
    {
        if (BulkParameterEdit::currentOperation() == lastBulkOperation)
            return;
        lastBulkOperation = BulkParameterEdit::currentOperation();
    }

    auto& lock = processor.undoHistoryLock;
    while (! lock.tryEnter())
    {
        if (processor.isLoadingState())
            return;
        std::this_thread::yield();
    }
    flushPendingEdits();
    processor.undoManager.beginNewTransaction();
    lock.exit();
}

// The parameter tree takes parameter writes into its state (and so into the undo history) on its
// own timer; copying the state hands it everything written so far, so the history's steps start
// where the gestures do and the menu sees the latest edit.
void EditorActions::flushPendingEdits() const { processor.copyParameterState(); }

bool EditorActions::canUndo() const
{
    const juce::ScopedLock lock (processor.undoHistoryLock);
    flushPendingEdits();
    return processor.undoManager.canUndo();
}

bool EditorActions::canRedo() const
{
    const juce::ScopedLock lock (processor.undoHistoryLock);
    flushPendingEdits();
    return processor.undoManager.canRedo();
}
bool EditorActions::undo() { return applyHistoryStep (false); }
bool EditorActions::redo() { return applyHistoryStep (true); }

// The undo manager writes the step into the tree, outside any gesture. Which parameters a step
// touches is not known beforehand, so every parameter is held in a gesture around the step: each
// begin gets its end, and the host sees the step as one touch.
// The step is taken under the history lock, but its values reach the parameters, and so the
// host, only once the lock is let go: a host may wait in that call for a save on another thread.
// A host may clear the history (a restore, a program change) between the check and the step; the
// step then finds nothing to do and says so.
bool EditorActions::applyHistoryStep (bool forward)
{
    if (forward ? ! canRedo() : ! canUndo())
        return false;

    auto& history = processor.undoManager;
    auto& tree = processor.apvts;
    const auto& parameters = processor.getParameters();
    const Batch batch (*this);
    for (auto* parameter : parameters)
        parameter->beginChangeGesture();
    veskand::LockedParameterTree::HeldValues values;
    const auto done = [&]
    {
        const juce::ScopedLock lock (processor.undoHistoryLock);
        veskand::LockedParameterTree::HoldParameterUpdates hold (tree);
        const auto stepped = forward ? history.redo() : history.undo();
        values = hold.take();
        return stepped;
    }();
    tree.release (values);
    for (auto* parameter : parameters)
        parameter->endChangeGesture();
    return done;
}

void EditorActions::capture (bool toA) { (toA ? slotA : slotB) = processor.copyParameterState(); }
bool EditorActions::hasCapture (bool toA) const { return (toA ? slotA : slotB).isValid(); }
bool EditorActions::canMorph() const { return slotA.isValid() && slotB.isValid(); }

// A parameter already at its value is left alone: a host would record a touch that moved nothing.
void EditorActions::setNormalisedInGesture (juce::RangedAudioParameter& parameter, float normalised)
{
    if (std::abs (parameter.getValue() - normalised) <= 1.0e-7f)
        return;
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (normalised);
    parameter.endChangeGesture();
}

void EditorActions::setPlainInGesture (juce::RangedAudioParameter& parameter, float plainValue)
{
    setNormalisedInGesture (parameter, parameter.convertTo0to1 (plainValue));
}

// A recall writes each parameter that differs in its own gesture (the tree's own replaceState
// would write them behind the host's back), then starts the undo history afresh: the snapshot
// is a new starting point, as a loaded preset is.
bool EditorActions::recall (bool fromA)
{
    const auto& slot = fromA ? slotA : slotB;
    if (! slot.isValid())
        return false;

    const auto snapshot = slot.createCopy();
    {
        const Batch batch (*this);
        for (const auto& child : snapshot)
        {
            if (! child.hasProperty ("id") || ! child.hasProperty ("value"))
                continue;
            auto* parameter = processor.apvts.getParameter (child.getProperty ("id").toString());
            if (parameter == nullptr)
                continue;
            setPlainInGesture (*parameter, (float) child.getProperty ("value"));
        }
    }
    const juce::ScopedLock lock (processor.undoHistoryLock);
    processor.undoManager.clearUndoHistory();
    return true;
}

bool EditorActions::morph (float t)
{
    if (! canMorph())
        return false;
    t = juce::jlimit (0.0f, 1.0f, t);

    const Batch batch (*this);
    for (const auto& a : slotA)
    {
        if (! a.hasProperty ("id") || ! a.hasProperty ("value"))
            continue;
        const auto id = a.getProperty ("id").toString();
        const auto b = slotB.getChildWithProperty ("id", id);
        if (! b.isValid() || ! b.hasProperty ("value"))
            continue;
        auto* parameter = processor.apvts.getParameter (id);
        if (parameter == nullptr)
            continue;
        const auto va = (float) a.getProperty ("value");
        const auto vb = (float) b.getProperty ("value");
        setPlainInGesture (*parameter, (vb - va) * t + va);
    }
    return true;
}

float EditorActions::unitRandom()
{
    return (float) (random() >> 8) / 16777216.0f;
}

void EditorActions::randomiseChoice (const juce::String& parameterId)
{
    auto* choice = dynamic_cast<juce::AudioParameterChoice*> (processor.apvts.getParameter (parameterId));
    if (choice == nullptr)
        return;
    const auto n = choice->choices.size();
    std::uniform_int_distribution<int> draw (0, juce::jmax (n - 1, 0));
    const auto index = draw (random);
    setPlainInGesture (*choice, (float) index);
}

void EditorActions::randomiseGroup (const juce::String& group)
{
    for (const auto& row : randomRows)
    {
        if (group != row.group)
            continue;
        if (row.choice)
        {
            randomiseChoice (row.parameterId);
            continue;
        }

        juce::StringArray ids;
        if (juce::String (row.parameterId) == "mod{2..8}Target1Depth")
            for (int slot = 2; slot <= 8; ++slot)
                ids.add ("mod" + juce::String (slot) + "Target1Depth");
        else
            ids.add (row.parameterId);

        for (const auto& id : ids)
        {
            const auto u = unitRandom();
            if (auto* parameter = processor.apvts.getParameter (id))
                setPlainInGesture (*parameter, u * row.scale + row.offset);
        }
    }
}

bool EditorActions::randomise (const juce::String& group)
{
    const auto known = group == "full" || std::find (patchGroups.begin(), patchGroups.end(), group) != patchGroups.end();
    if (! known)
        return false;

    const Batch batch (*this);
    if (group == "full")
        for (const auto* name : patchGroups)
            randomiseGroup (name);
    else
        randomiseGroup (group);
    return true;
}

juce::File EditorActions::ensureThemesFolder (const juce::String& templateText)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                            .getChildFile ("Veskand")
                            .getChildFile ("Themes");
    if (! folder.isDirectory() && folder.createDirectory().wasOk())
        folder.getChildFile ("custom-theme-template.json")
            .replaceWithText (templateText, false, false, "\r\n");
    return folder;
}

// ---- user preset files

juce::File EditorActions::userPresetFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Veskand")
        .getChildFile ("User");
}

// User presets are named by their full path, and only inside the user folder: a factory id such
// as "acid_diode.xml" is never looked up on disk, whatever the working folder holds.
bool EditorActions::isUserPresetFile (const juce::String& path)
{
    return juce::File::isAbsolutePath (path) && juce::File (path).isAChildOf (userPresetFolder());
}

void EditorActions::revealUserPresetFolder()
{
    const auto folder = userPresetFolder();
    if (! folder.isDirectory())
        folder.createDirectory();
    folder.revealToUser();
}

juce::String EditorActions::sanitiseFileName (const juce::String& name)
{
    const auto trimmed = name.trim();
    if (trimmed.isEmpty())
        return "preset";

    // gathered whole: a juce::String grows by exactly what is appended, so a name appended a
    // character at a time would cost the square of its length
    std::u32string kept;
    kept.reserve ((size_t) trimmed.length());
    for (auto p = trimmed.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        const auto keep = isLetterOrDigitOfAnyScript (c) || c == ' ' || c == '-' || c == '.' || c == '_';
        kept.push_back ((char32_t) (keep ? c : (juce::juce_wchar) '_'));
    }
    return juce::String (juce::CharPointer_UTF32 (reinterpret_cast<const juce::CharPointer_UTF32::CharType*> (kept.c_str())));
}

juce::File EditorActions::userPresetFileFor (const juce::String& name)
{
    return userPresetFolder().getChildFile (sanitiseFileName (name) + ".xml");
}

juce::String EditorActions::presetNameOf (const juce::XmlElement& root, const juce::File& file)
{
    return root.hasAttribute ("displayName") ? root.getStringAttribute ("displayName") : file.getFileNameWithoutExtension();
}

std::optional<juce::String> EditorActions::presetReplacedBySaving (const juce::String& name, bool inPlace) const
{
    const auto file = userPresetFileFor (name);
    if (! file.existsAsFile())
        return std::nullopt; // nothing there, or nothing a save could replace

    juce::String held = file.getFileName();
    if (const auto read = readPresetFile (file); read.root != nullptr)
        held = presetNameOf (*read.root, file);

    const auto ownFile = processor.getPresetSource() == "user:" + file.getFullPathName();
    if (inPlace && ownFile && held.trim() == name.trim())
        return std::nullopt;
    return held;
}

juce::Result EditorActions::saveUserPreset (const juce::String& name)
{
    const auto folder = userPresetFolder();
    if (! folder.isDirectory())
        if (const auto made = folder.createDirectory(); made.failed())
            return juce::Result::fail ("Could not create the user preset folder " + folder.getFullPathName() + ": "
                                       + reasonOf (made, "the file system refused it") + ".");

    const auto target = userPresetFileFor (name);
    auto tree = processor.buildPresetTree();
    if (tree == nullptr)
        return juce::Result::fail ("The instrument could not describe its sound.");
    tree->setAttribute ("displayName", name);

    const auto text = tree->toString();
    if (const auto problem = whyNotLoadableAgain (text); problem.isNotEmpty())
        return juce::Result::fail (problem);
    if (const auto written = writeReplacing (text, target); written.failed())
        return written;

    processor.setPresetInfo (name, "user:" + target.getFullPathName());
    return juce::Result::ok();
}

juce::Result EditorActions::applyPresetFile (VeskandAudioProcessor& processor, const juce::File& file, juce::String* name)
{
    if (file == juce::File())
        return juce::Result::fail ({});

    // the same test the browser's list applies: it offers no file that this refuses
    const auto read = readLoadablePresetFile (file, PresetParameters::of (processor.apvts).get());
    if (read.root == nullptr)
        return juce::Result::fail (read.problem);
    const auto& root = read.root;
    if (juce::String why; ! processor.applyPresetTree (*root, &why))
        return juce::Result::fail ("The file " + file.getFileName() + " is not a preset: " + why + ".");

    if (name != nullptr)
        *name = presetNameOf (*root, file);
    return juce::Result::ok();
}

juce::Result EditorActions::loadUserPresetFile (const juce::File& file)
{
    juce::String name;
    const auto applied = applyPresetFile (processor, file, &name);
    if (applied.wasOk())
        processor.setPresetInfo (name, "user:" + file.getFullPathName());
    return applied;
}
} // namespace veskand::ui
