#pragma once

// The thread that scans user preset folders for every browser of the process, so that opening an
// editor never waits for the user's folder however much it holds. Browsers share it (and it lives
// while one of them does); each asks for its folder and takes in what the scan found when the
// scanner broadcasts a change. During the first scan of a folder what has been read so far is
// offered too. The thread ends with the last browser, after the file it is reading.

#include "ui/views/PresetLibrary.h"

#include <juce_events/juce_events.h>

#include <map>
#include <set>

namespace veskand::ui::views
{
class UserPresetScanner : public juce::ChangeBroadcaster, private juce::Thread
{
public:
    UserPresetScanner();
    ~UserPresetScanner() override;

    // Asks for the folder to be scanned into the store (once more, if a scan of it is under way);
    // the ticket tells when that scan has ended.
    uint64_t request (const juce::File& folder, std::shared_ptr<const PresetParameters> parameters, PresetRecordStore& store);
    bool hasFinished (uint64_t ticket) const;
    // What the first scan of the folder into the store has read so far; null once it has ended,
    // or when the store holds a complete listing of the folder.
    std::shared_ptr<const UserFolderListing> partial (const juce::File& folder, const PresetRecordStore& store) const;

private:
    struct Job
    {
        juce::File folder;
        std::shared_ptr<const PresetParameters> parameters;
        PresetRecordStore* store = nullptr;
        std::vector<uint64_t> tickets;
    };

    void run() override;
    static juce::String keyOf (const juce::File& folder, const PresetRecordStore& store);

    mutable std::mutex mutex;
    std::vector<Job> pending;
    std::set<uint64_t> openTickets;
    uint64_t lastTicket = 0;
    std::map<juce::String, std::shared_ptr<const UserFolderListing>> partials;
};
} // namespace veskand::ui::views
