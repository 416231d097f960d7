/*
 * Checks that a parameter change or a broadcast reaches a listener's callback on the message
 * thread, and that nothing arrives once the listener or its component is gone. The parameter tests
 * share a fixture that owns the processor: they register a listener, change a parameter from the
 * test thread or another one, then pump the message loop, because parameter callbacks run only
 * while it is pumped. A count read before pumping shows what ran inside the change itself, and one
 * read afterwards shows what was delivered. The broadcaster tests also send synchronous messages,
 * which need no pumping.
 */
#include "tests/varrin/support/ControlTree.h"
#include "support/RealtimeGuard.h"
#include "varrin/widgets/AsyncListeners.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace varrin::widgets;
using varrin::test::pumpFor;
using varrin::test::pumpUntil;
using varrin::test::setFromAnotherThread;

namespace
{
struct Counter : juce::Component
{
    int calls = 0;
    // Starts false, so a delivery that never came cannot pass for one on the right thread.
    bool lastOnMessageThread = false;
};

class ParamListenerTest : public ::testing::Test
{
protected:
    // Declared before the two references because they bind to its parameters. Listeners are locals
    // of the test bodies, so they are gone before the processor is destroyed.
    varrin::test::ControlTree processor;
    juce::RangedAudioParameter& level = processor.parameter ("level");
    juce::RangedAudioParameter& cutoff = processor.parameter ("cutoff");

    // The caller has to keep the returned pointer, since destroying the listener ends its
    // deliveries. With the default ids a change to cutoff goes unheard.
    std::unique_ptr<AsyncParamListener> listen (Counter& counter, juce::StringArray ids = { "level" })
    {
        return AsyncParamListener::forComponent (processor.state, std::move (ids), counter, [] (Counter& c)
        {
            ++c.calls;
            c.lastOnMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
        });
    }
};
} // namespace

TEST_F (ParamListenerTest, AChangeFromAnotherThreadReachesTheComponentOnTheMessageThread)
{
    Counter counter;
    const auto listener = listen (counter);
    setFromAnotherThread (level, 0.8f);
    EXPECT_EQ (counter.calls, 0) << "nothing runs on the changing thread";
    ASSERT_TRUE (pumpUntil ([&] { return counter.calls == 1; }));
    EXPECT_TRUE (counter.lastOnMessageThread);

    // a change on the message thread is handed over too, never run inside the change
    level.setValueNotifyingHost (0.3f);
    EXPECT_EQ (counter.calls, 1);
    ASSERT_TRUE (pumpUntil ([&] { return counter.calls == 2; }));
}

// A Linux host may build a plug-in's editor on its own UI thread while JUCE's message thread still
// runs the delivery: listeners made and dropped there meanwhile neither complain nor race it.
TEST_F (ParamListenerTest, ListenersMadeOnAHostsThreadWhileDeliveriesRunStillDeliverOnTheMessageThread)
{
    Counter counter;
    const auto running = listen (counter); // keeps the delivery ticking on the message thread
    std::atomic<int> delivered { 0 };
    std::unique_ptr<AsyncParamListener> kept;
    std::atomic<bool> done { false };
    std::thread host ([&]
    {
        for (int i = 0; i < 200; ++i)
        {
            // Lives for a single iteration, so this thread registers and unregisters 200 times
            // while the level changes keep the message thread delivering to the first listener.
            AsyncParamListener passing (processor.state, { "level", "cutoff" }, [] {});
            level.setValueNotifyingHost ((float) (i % 10) / 10.0f);
        }
        // Listens to cutoff alone, which the loop never changes, so delivered can rise only
        // through the change made after the join.
        kept = std::make_unique<AsyncParamListener> (processor.state, juce::StringArray { "cutoff" }, [&]
        {
            if (juce::MessageManager::getInstance()->isThisTheMessageThread())
                ++delivered;
        });
        done = true;
    });
    // Pumps first and joins afterwards: join() would block the message thread, and no delivery
    // would overlap with the host thread's work.
    ASSERT_TRUE (pumpUntil ([&] { return done.load(); }, 10000));
    host.join();

    cutoff.setValueNotifyingHost (0.25f);
    EXPECT_TRUE (pumpUntil ([&] { return delivered.load() == 1; }));
    EXPECT_GT (counter.calls, 0);
    kept.reset();
}

TEST_F (ParamListenerTest, ANotificationForADeletedComponentIsDropped)
{
    auto counter = std::make_unique<Counter>();
    int ranAfterDeletion = 0;
    // The callback takes no component and touches only a local, so a run after the deletion would
    // be counted instead of reaching a dead object.
    const auto listener = AsyncParamListener::forComponent (processor.state, { "level" }, *counter, [&] { ++ranAfterDeletion; });
    setFromAnotherThread (level, 0.9f);
    counter.reset();
    // The component went before any pumping, so the notification was still pending. There is no
    // condition to wait for when nothing should happen, hence a fixed time.
    pumpFor (100);
    EXPECT_EQ (ranAfterDeletion, 0);
}

TEST_F (ParamListenerTest, ChangesWhileANotificationIsPendingFoldIntoIt)
{
    Counter counter;
    const auto listener = listen (counter, { "level", "cutoff" });
    level.setValueNotifyingHost (0.1f);
    level.setValueNotifyingHost (0.2f);
    cutoff.setValueNotifyingHost (0.7f);
    pumpFor (100);
    EXPECT_EQ (counter.calls, 1);

    // once the callback has run, the next change is delivered again
    level.setValueNotifyingHost (0.4f);
    ASSERT_TRUE (pumpUntil ([&] { return counter.calls == 2; }));
}

TEST_F (ParamListenerTest, ACallbackThatChangesAListenedParameterIsCalledAgain)
{
    Counter counter;
    const auto listener = AsyncParamListener::forComponent (processor.state, { "level" }, counter, [this] (Counter& c)
    {
        // The second call comes only if a change made inside the callback counts as new and does
        // not fold into the delivery in progress. Changing the value on the first call alone keeps
        // this from going round for ever.
        if (++c.calls == 1)
            level.setValueNotifyingHost (0.6f);
    });
    level.setValueNotifyingHost (0.5f);
    ASSERT_TRUE (pumpUntil ([&] { return counter.calls == 2; }));
}

TEST_F (ParamListenerTest, OnlyTheListedParametersAndOnlyWhileTheListenerLives)
{
    Counter counter;
    auto listener = listen (counter);
    cutoff.setValueNotifyingHost (0.9f);
    pumpFor (60);
    EXPECT_EQ (counter.calls, 0);

    // a pending notification is withdrawn with its listener, and later changes reach no one
    level.setValueNotifyingHost (0.75f);
    listener.reset();
    level.setValueNotifyingHost (0.85f);
    pumpFor (100);
    EXPECT_EQ (counter.calls, 0);
}

TEST_F (ParamListenerTest, TheNotifyingThreadAllocatesNothing)
{
    // Without counting, the zero expected below would prove nothing.
    if (! veskand::test::RealtimeGuard::isCountingAvailable())
        GTEST_SKIP() << "allocation counting is not available in this build";

    Counter counter;
    const auto listener = listen (counter, { "level", "cutoff" });
    // let the message queue reach its working size first
    level.setValueNotifyingHost (0.2f);
    ASSERT_TRUE (pumpUntil ([&] { return counter.calls == 1; }));

    veskand::test::RealtimeCounts counts;
    std::thread ([&]
    {
        // Made inside the thread, so the cost of starting the thread falls outside the guard's
        // lifetime. The counts are copied out before the guard and the thread end.
        veskand::test::RealtimeGuard guard;
        for (int i = 0; i < 64; ++i)
        {
            // Consecutive values differ (0.0, 0.1, 0.2 and so on), so a write does not merely
            // repeat the one before it.
            level.setValueNotifyingHost ((float) (i % 10) / 10.0f);
            cutoff.setValueNotifyingHost ((float) (i % 7) / 7.0f);
        }
        counts = guard.counts();
    }).join();
    EXPECT_EQ (counts.allocations, 0);
    // The join kept the message thread from delivering during the loop, so the changes piled up
    // behind one notification and the count goes from 1 to 2.
    ASSERT_TRUE (pumpUntil ([&] { return counter.calls == 2; }));
    pumpFor (50);
    EXPECT_EQ (counter.calls, 2) << "128 changes, one delivery";
}

TEST_F (ParamListenerTest, APlainCallbackAndAPointerComponentWork)
{
    int calls = 0;
    AsyncParamListener plain (processor.state, { "bypass" }, [&] { ++calls; });
    processor.parameter ("bypass").setValueNotifyingHost (1.0f);
    ASSERT_TRUE (pumpUntil ([&] { return calls == 1; }));

    Counter counter;
    const auto listener = AsyncParamListener::forComponent (processor.state, { "level" }, &counter, [] (Counter& c) { ++c.calls; });
    level.setValueNotifyingHost (0.66f);
    ASSERT_TRUE (pumpUntil ([&] { return counter.calls == 1; }));

    // An empty callback has nothing to count; the test only needs the delivery to get through the
    // pump.
    AsyncParamListener empty (processor.state, { "level" }, nullptr);
    level.setValueNotifyingHost (0.55f);
    pumpFor (30);
}

TEST (ChangeListener, RunsForALiveComponentAndStopsWithItOrItsListener)
{
    juce::ChangeBroadcaster broadcaster;
    auto counter = std::make_unique<Counter>();
    auto listener = AsyncChangeListener::forComponent (broadcaster, *counter, [] (Counter& c) { ++c.calls; });

    broadcaster.sendChangeMessage();
    ASSERT_TRUE (pumpUntil ([&] { return counter->calls == 1; }));

    // sent from another thread: still delivered on the message thread
    std::thread ([&] { broadcaster.sendChangeMessage(); }).join();
    ASSERT_TRUE (pumpUntil ([&] { return counter->calls == 2; }));

    // The component is deleted between the send and the pump, while the listener is still
    // registered.
    broadcaster.sendChangeMessage();
    counter.reset();
    pumpFor (60); // the guarded callback finds no component

    listener.reset();
    broadcaster.sendSynchronousChangeMessage(); // and no listener is left to call
}

TEST (ChangeListener, DestroyingTheListenerUnregistersIt)
{
    juce::ChangeBroadcaster broadcaster;
    int calls = 0;
    {
        // The inner scope ends the listener before the broadcaster. The synchronous message
        // reaches it at once, so the count is checked without pumping.
        AsyncChangeListener listener (broadcaster, [&] { ++calls; });
        broadcaster.sendSynchronousChangeMessage();
        EXPECT_EQ (calls, 1);
    }
    broadcaster.sendSynchronousChangeMessage();
    EXPECT_EQ (calls, 1);
}
