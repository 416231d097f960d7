// Two processes on one settings file (a standalone beside a host, two hosts): a second process,
// this test program started again, writes the file while the test's editor holds it open; neither
// loses the other's keys, and a file the other holds locked is never written.

#include "support/EditorFixture.h"
#include "support/SecondProcess.h"
#include "ui/views/BrowseView.h"

using namespace veskand;
using namespace veskand::test;

namespace
{
namespace settings_processes
{
// what the second process is told
const juce::String fileVariable { "VESKAND_PEER_SETTINGS" }, setVariable { "VESKAND_PEER_SET" }, removeVariable { "VESKAND_PEER_REMOVE" },
    prefixVariable { "VESKAND_PEER_PREFIX" }, countVariable { "VESKAND_PEER_COUNT" }, markerVariable { "VESKAND_PEER_MARKER" },
    refusedVariable { "VESKAND_PEER_REFUSED" };

juce::String variable (const juce::String& name) { return juce::SystemStats::getEnvironmentVariable (name, {}); }
juce::File peerFile() { return juce::File (variable (fileVariable)); }

// Sets "key=value;..." and removes "key;...", then saves once.
const bool editRegistered = registerProcessRole ("settings-edit", []
{
    auto settings = ui::openSharedSettingsFile (peerFile());
    for (const auto& pair : juce::StringArray::fromTokens (variable (setVariable), ";", {}))
        settings->setValue (pair.upToFirstOccurrenceOf ("=", false, false), pair.fromFirstOccurrenceOf ("=", false, false));
    for (const auto& key : juce::StringArray::fromTokens (variable (removeVariable), ";", {}))
        settings->removeValue (key);
    return settings->save() ? 0 : 1;
});

// Saves until what it holds is written: a save refused for want of the lock keeps its changes for
// the next. False when the file was never free for the whole limit.
bool saveUntilWritten (ui::SettingsFile& settings, int limitMs = 60000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) limitMs;
    while (! settings.save())
        if (juce::Time::getMillisecondCounter() >= end)
            return false;
    return true;
}

// Stars prefix0, prefix1, ... one at a time, each saved at once, as the browser does, and goes on
// when a save is refused, as the browser does too; the first refusal makes the file that
// VESKAND_PEER_REFUSED names, if any. Ends once all it starred is written.
const bool starRegistered = registerProcessRole ("settings-star", []
{
    auto settings = ui::openSharedSettingsFile (peerFile());
    const auto prefix = variable (prefixVariable);
    const juce::File refused (variable (refusedVariable));
    for (int i = 0; i < variable (countVariable).getIntValue(); ++i)
    {
        settings->setValue (prefix + juce::String (i), true);
        if (! settings->save() && refused != juce::File())
            refused.create();
    }
    return saveUntilWritten (*settings) ? 0 : 1;
});

// Holds the file's lock until the marker file is gone, as a process in the middle of a save.
const bool holdRegistered = registerProcessRole ("settings-hold", []
{
    ui::SettingsFileLock lock (peerFile());
    if (! lock.enter (5000))
        return 1;
    const juce::File marker (variable (markerVariable));
    marker.create();
    for (int waited = 0; marker.exists() && waited < 60000; waited += 10)
        juce::Thread::sleep (10);
    lock.exit();
    return 0;
});

class SettingsFileBetweenProcesses : public EditorFixture
{
protected:
    std::unique_ptr<SecondProcess> start (const juce::String& role, juce::StringPairArray variables)
    {
        variables.set (fileVariable, settingsFile().getFullPathName());
        return startProcessRole (role, variables);
    }

    // The other process takes the file's lock and keeps it until release().
    void holdLockInAnotherProcess()
    {
        juce::StringPairArray variables;
        variables.set (markerVariable, marker.getFullPathName());
        holder = start ("settings-hold", variables);
        ASSERT_NE (holder, nullptr);
        ASSERT_TRUE (pumpUntil ([this] { return marker.exists(); })) << holder->output();
    }
    void release()
    {
        marker.deleteFile();
        EXPECT_TRUE (holder->succeeds());
    }

    juce::File marker { home.settingsFolder().getSiblingFile ("held") };
    std::unique_ptr<SecondProcess> holder;
};
} // namespace settings_processes
} // namespace

using namespace settings_processes;

TEST_F (SettingsFileBetweenProcesses, EachKeyKeepsItsLastWriteAndAnUnstarredFavouriteStaysGone)
{
    writeSettings (settingsFile(), { { "fav_kept.xml", true }, { "fav_unstarred.xml", true }, { "fav_cleared.xml", true }, { "themeName", "dark" } });
    open();
    const auto theirs = editor->getCatalogue().getAllEntries()[3]->xml;

    // the other process stars, un-stars and clears while this editor holds its older copy
    juce::StringPairArray variables;
    variables.set (setVariable, "fav_" + theirs + "=1;fav_cleared.xml=0;themeName=blueCurrent;displayScale=1.5");
    variables.set (removeVariable, "fav_unstarred.xml");
    auto peer = start ("settings-edit", variables);
    ASSERT_NE (peer, nullptr);
    ASSERT_TRUE (peer->succeeds());

    // this process's next writes: a page, and a scale written after the other's
    editor->setPage (ui::MainPage::Fx);
    editor->setDisplayScale (1.25f);

    const auto values = storedSettings (settingsFile());
    const std::map<juce::String, juce::String> expected {
        { "fav_" + theirs, "1" }, { "fav_kept.xml", "1" }, { "fav_cleared.xml", "0" }, { "themeName", "blueCurrent" },
        { "displayScale", "1.25" }, { "activePage", "3" }, { "showTooltips", "1" },
    };
    EXPECT_EQ (values, expected);

    // and the browser shows the other's favourite the next time it opens
    editor->setOverlay (ui::OverlayMode::Browser);
    EXPECT_TRUE (editor->getBrowser()->isFavourite (theirs));
    EXPECT_FALSE (editor->getBrowser()->isFavourite ("unstarred.xml"));
}

TEST_F (SettingsFileBetweenProcesses, FavouritesStarredInBothProcessesAtTheSameTimeAllSurvive)
{
    auto settings = ui::openSettingsFile ("Veskand", "settings");
    // a third process holds the file past a save's limit as both start, so each meets a refused
    // save and has to write what it kept with a later one
    holdLockInAnotherProcess();
    const auto peerRefused = marker.getSiblingFile ("peer-refused");
    constexpr int theirCount = 150;
    juce::StringPairArray variables;
    variables.set (prefixVariable, "fav_theirs_");
    variables.set (countVariable, juce::String (theirCount));
    variables.set (refusedVariable, peerRefused.getFullPathName());
    auto peer = start ("settings-star", variables);
    ASSERT_NE (peer, nullptr);

    // star until the other process is done, so that every one of its saves meets ours
    int ours = 0, refused = 0;
    while (peer->isRunning() || ours < theirCount)
    {
        settings->setValue ("fav_ours_" + juce::String (ours++), true);
        refused += settings->save() ? 0 : 1;
        if (holder != nullptr && refused > 0 && peerRefused.exists())
        {
            release();
            holder.reset();
        }
    }
    if (holder != nullptr)
        release();
    ASSERT_TRUE (peer->succeeds());
    ASSERT_TRUE (saveUntilWritten (*settings));
    EXPECT_GT (refused, 0) << "no save of this process was refused";
    EXPECT_TRUE (peerRefused.exists()) << "no save of the other process was refused";

    const auto values = storedSettings (settingsFile());
    juce::StringArray missing;
    for (int i = 0; i < theirCount; ++i)
        if (values.count ("fav_theirs_" + juce::String (i)) == 0)
            missing.add ("fav_theirs_" + juce::String (i));
    for (int i = 0; i < ours; ++i)
        if (values.count ("fav_ours_" + juce::String (i)) == 0)
            missing.add ("fav_ours_" + juce::String (i));
    EXPECT_TRUE (missing.isEmpty()) << missing.size() << " of " << theirCount << " + " << ours << " favourites missing, "
                                    << missing.joinIntoString (", ").substring (0, 200);

    settings->reloadIfChanged();
    EXPECT_TRUE (settings->getBoolValue ("fav_theirs_" + juce::String (theirCount - 1)));
}

TEST_F (SettingsFileBetweenProcesses, AHundredThousandKeysAllSurviveTheReadAnotherProcessesChangesAndTheSave)
{
    // a damaged or crafted file may hold this many; every key is kept, known to the editor or not
    StoredSettings expected { { "themeName", "dark" }, { "activePage", "2" }, { "showTooltips", "1" } };
    for (int i = 0; expected.size() < 100000; ++i)
        expected["fav_user_" + juce::String (i) + ".xml"] = i % 3 == 0 ? "0" : "1";
    writeManySettings (settingsFile(), expected);

    auto settings = ui::openSettingsFile ("Veskand", "settings");
    ASSERT_EQ (settings->getNumKeys(), 100000);
    StoredSettings held;
    for (const auto& [key, value] : expected)
        if (settings->containsKey (key))
            held[key] = settings->getValue (key);
    EXPECT_TRUE (held == expected) << settingsDifference (held, expected);

    // the other process changes, adds and removes while this one holds its copy; then this one
    // does the same to other keys and saves
    juce::StringPairArray variables;
    variables.set (setVariable, "fav_user_1.xml=0;fav_theirs.xml=1;themeName=blueCurrent");
    variables.set (removeVariable, "fav_user_2.xml;fav_user_99999.xml");
    auto peer = start ("settings-edit", variables);
    ASSERT_NE (peer, nullptr);
    ASSERT_TRUE (peer->succeeds());
    expected["fav_user_1.xml"] = "0";
    expected["fav_theirs.xml"] = "1";
    expected["themeName"] = "blueCurrent";
    expected.erase ("fav_user_2.xml");
    expected.erase ("fav_user_99999.xml");

    settings->setValue ("fav_user_4.xml", false);
    settings->setValue ("fav_ours.xml", true);
    settings->removeValue ("fav_user_5.xml");
    ASSERT_TRUE (settings->save());
    expected["fav_user_4.xml"] = "0";
    expected["fav_ours.xml"] = "1";
    expected.erase ("fav_user_5.xml");

    const auto stored = storedSettings (settingsFile());
    EXPECT_TRUE (stored == expected) << settingsDifference (stored, expected);
    EXPECT_EQ (settings->getNumKeys(), (int) expected.size());
    EXPECT_EQ (settings->getValue ("themeName"), "blueCurrent") << "the other process's change is not held";
}

TEST_F (SettingsFileBetweenProcesses, WhileAnotherProcessHoldsTheFileNothingIsWrittenAndTheChangeWaits)
{
    writeSettings (settingsFile(), { { "displayScale", 1.0 } });
    auto settings = ui::openSettingsFile ("Veskand", "settings");
    const auto before = settingsFile().loadFileAsString();

    holdLockInAnotherProcess();
    settings->setValue ("displayScale", 1.5);
    EXPECT_FALSE (settings->save());
    EXPECT_EQ (settingsFile().loadFileAsString(), before);
    EXPECT_TRUE (settings->needsToBeSaved());

    release();
    EXPECT_TRUE (settings->saveIfNeeded());
    EXPECT_EQ (storedSetting (settingsFile(), "displayScale"), juce::String ("1.5"));
}

TEST_F (SettingsFileBetweenProcesses, AStarOrPageChosenWhileAnotherProcessHoldsTheFileIsWrittenOnceItIsFree)
{
    open();
    editor->setOverlay (ui::OverlayMode::Browser);
    auto& browser = *editor->getBrowser();
    browser.getResults().selectRow (2);
    ASSERT_NE (browser.getCurrentEntry(), nullptr);
    const auto starred = browser.getCurrentEntry()->xml;

    // each save is refused at the lock's limit; the musician does nothing more after
    holdLockInAnotherProcess();
    browser.toggleFavourite();
    editor->setPage (ui::MainPage::Fx);
    EXPECT_EQ (stored ("fav_" + starred), std::nullopt);

    // the tries made by themselves while the file is still held never stop the editor for the lock's limit
    double longest = 0;
    for (const auto end = juce::Time::getMillisecondCounterHiRes() + 2 * ui::SettingsFile::delayedSaveMs;
         juce::Time::getMillisecondCounterHiRes() < end;)
    {
        const auto before = juce::Time::getMillisecondCounterHiRes();
        pumpMessages (20);
        longest = std::max (longest, juce::Time::getMillisecondCounterHiRes() - before);
    }
    EXPECT_LT (longest, ui::SettingsFile::lockTimeoutMs * 0.75) << "a save made by itself waited for the file";
    EXPECT_EQ (stored ("fav_" + starred), std::nullopt);
    release();

    EXPECT_TRUE (pumpUntil ([&] { return stored ("fav_" + starred) == juce::String ("1") && stored ("activePage") == juce::String ("3"); }))
        << "the kept changes were never written";
    EXPECT_TRUE (browser.isFavourite (starred));
}

TEST_F (SettingsFileBetweenProcesses, ADamagedFileFoundWhileAnotherProcessHoldsItIsLeftAloneAndNeverWritten)
{
    const juce::String damaged { "<PROPERTIES><VALUE name=\"displayScale\" val=\"1.5\"/>" };
    ASSERT_TRUE (settingsFile().replaceWithText (damaged));
    holdLockInAnotherProcess();
    open();
    release();

    juce::StringArray problems;
    editor->showProblem = [&] (const juce::String& title, const juce::String& message) { problems.add (title + ": " + message); };
    editor->tick();
    editor->setDisplayScale (1.25f);
    editor->setPage (ui::MainPage::Fx);
    close();

    EXPECT_EQ (settingsFile().loadFileAsString(), damaged);
    EXPECT_TRUE (settingsFile().getParentDirectory().findChildFiles (juce::File::findFilesAndDirectories, false, "*.damaged*").isEmpty());
    ASSERT_EQ (problems.size(), 1);
    EXPECT_TRUE (problems[0].contains ("left as it is")) << problems[0];
}
