/*
 * Scans preset folders one after another on a low-priority thread. A request queues a job and
 * returns a ticket; the thread takes the oldest job, scans it into the job's store, closes its
 * tickets and broadcasts a change. The mutex guards the queue, the open tickets and the partial
 * listings, and is not held while files are read, so callers wait only briefly.
 */
#include "ui/views/UserPresetScanner.h"

namespace veskand::ui::views
{
UserPresetScanner::UserPresetScanner() : juce::Thread ("Veskand user presets") {}

UserPresetScanner::~UserPresetScanner()
{
    // the scan looks for this between files, and no file takes long to read: it is at most
    // maxPresetFileBytes, and every step after reading it is linear in its size
    stopThread (-1);
}

juce::String UserPresetScanner::keyOf (const juce::File& folder, const PresetRecordStore& store)
{
    // The store's address is part of the key, so scans of one folder into two stores keep their
    // partial listings apart.
    return juce::String::toHexString ((juce::pointer_sized_int) &store) + ":" + folder.getFullPathName();
}

uint64_t UserPresetScanner::request (const juce::File& folder, std::shared_ptr<const PresetParameters> parameters, PresetRecordStore& store)
{
    uint64_t ticket = 0;
    {
        const std::lock_guard<std::mutex> lock (mutex);
        ticket = ++lastTicket;
        openTickets.insert (ticket);
        // Only waiting jobs are joined. A scan under way may already have passed a file that has
        // changed since, so a request made meanwhile gets a scan of its own.
        const auto same = std::find_if (pending.begin(), pending.end(), [&] (const Job& job)
                                        { return job.folder == folder && job.store == &store && job.parameters == parameters; });
        if (same != pending.end())
            same->tickets.push_back (ticket);
        else
            pending.push_back ({ folder, std::move (parameters), &store, { ticket } });
    }
    if (! isThreadRunning())
        startThread (juce::Thread::Priority::low);
    // If the thread is not waiting yet, the signal is kept and its next wait returns at once, so a
    // job queued just before that wait is not missed.
    notify();
    return ticket;
}

bool UserPresetScanner::hasFinished (uint64_t ticket) const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return openTickets.count (ticket) == 0;
}

std::shared_ptr<const UserFolderListing> UserPresetScanner::partial (const juce::File& folder, const PresetRecordStore& store) const
{
    const std::lock_guard<std::mutex> lock (mutex);
    const auto it = partials.find (keyOf (folder, store));
    return it != partials.end() ? it->second : nullptr;
}

void UserPresetScanner::run()
{
    while (! threadShouldExit())
    {
        std::optional<Job> job;
        {
            const std::lock_guard<std::mutex> lock (mutex);
            if (! pending.empty())
            {
                job = std::move (pending.front());
                pending.erase (pending.begin());
            }
        }
        if (! job.has_value())
        {
            wait (-1);
            continue;
        }

        const auto key = keyOf (job->folder, *job->store);
        // Only a folder without a complete listing gets partial ones; on a rescan the earlier
        // listing serves until the new one is stored.
        const auto firstScan = job->store->known (job->folder).listing == nullptr;
        const auto progress = [&] (const UserFolderListing& soFar)
        {
            {
                const std::lock_guard<std::mutex> lock (mutex);
                partials[key] = std::make_shared<const UserFolderListing> (soFar);
            }
            sendChangeMessage();
        };
        const auto scanned = scanUserFolder (job->folder, job->parameters.get(), *job->store, [this] { return threadShouldExit(); },
                                             firstScan ? std::function<void (const UserFolderListing&)> (progress) : nullptr);
        if (! scanned.has_value())
            return; // ending: nobody waits for the tickets any more
        {
            const std::lock_guard<std::mutex> lock (mutex);
            // The scan has stored its complete listing by now, so readers find that before the
            // partial one goes. The change is sent after the tickets are closed, so listeners see
            // the scan as finished.
            partials.erase (key);
            for (const auto ticket : job->tickets)
                openTickets.erase (ticket);
        }
        sendChangeMessage();
    }
}
} // namespace veskand::ui::views
