#pragma once

#include <atomic>
#include <cstdint>

// A fixed ring of performance gestures from the editor (one producer, the message thread) to the
// audio callback (one consumer). Neither side locks, waits or allocates; a full ring drops.

enum class UiEventKind : uint8_t
{
    NoteOn = 0,
    NoteOff = 1,
    PitchWheel = 2,
    ModWheel = 3,
    Pressure = 4,
    Panic = 5
};

struct UiEvent
{
    uint8_t kind = (uint8_t) UiEventKind::Panic;
    int32_t note = 0;
    float value = 0.0f;
};

static_assert (sizeof (UiEvent) == 12, "a gesture stays one small record the ring copies by value");

class UiEventQueue
{
public:
    static constexpr uint64_t size = 256;
    static constexpr uint64_t mask = size - 1;

    // Producer side (one thread only). Returns false when the ring was full and the event was
    // dropped; the slot is complete before the consumer can see the new write index.
    bool push (const UiEvent& event) noexcept
    {
        const auto write = writeIndex.load (std::memory_order_relaxed);
        const auto next = (write + 1) & mask;
        if (next == readIndex.load (std::memory_order_acquire))
            return false;
        slots[write] = event;
        writeIndex.store (next, std::memory_order_release);
        return true;
    }

    // Consumer side (one thread only): hands every event that was complete when the call began to
    // handler, in order; events pushed meanwhile wait for the next call.
    template <typename Handler>
    void drain (Handler&& handler) noexcept
    {
        const auto end = writeIndex.load (std::memory_order_acquire);
        auto read = readIndex.load (std::memory_order_relaxed);
        while (read != end)
        {
            handler (slots[read]);
            read = (read + 1) & mask;
            readIndex.store (read, std::memory_order_release);
        }
    }

private:
    UiEvent slots[size];
    std::atomic<uint64_t> writeIndex { 0 };
    std::atomic<uint64_t> readIndex { 0 };
};
