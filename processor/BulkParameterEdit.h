#pragma once

// Marks a stretch of code that writes many parameters as one operation (an undo step, a snapshot
// recall or morph, a randomise, a copy of one oscillator into the other, a switch of the detune
// unit). Features that answer a single edit of the user's, such as the oscillators' edit link,
// stay still while one runs. Scopes nest. Message thread only.

namespace veskand
{
class BulkParameterEdit
{
public:
    BulkParameterEdit() noexcept;
    ~BulkParameterEdit();

    static bool isRunning() noexcept;
    // Which operation runs: every outermost scope gets a number of its own, so the gestures of one
    // operation can be told from the next one's.
    static unsigned int currentOperation() noexcept;

    BulkParameterEdit (const BulkParameterEdit&) = delete;
    BulkParameterEdit& operator= (const BulkParameterEdit&) = delete;
};
} // namespace veskand
