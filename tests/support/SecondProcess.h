#pragma once

// A test program started again by one of its own tests, as a second process that works on the same
// files at the same time as the test: instead of the tests, main runs the role the test named, with
// JUCE initialised, and exits with the role's result.

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <optional>

namespace veskand::test
{
// What a role finds in its environment: the variables the test gave it.
using ProcessRole = std::function<int()>;

// Registers a role at start-up: `const bool registered = registerProcessRole ("name", role);` at
// namespace scope in the test file.
bool registerProcessRole (const juce::String& name, ProcessRole role);

// Starts this program again as the named role, with the variables given set in its environment
// (everything else inherited). Null when it could not be started.
std::unique_ptr<juce::ChildProcess> startProcessRole (const juce::String& name, const juce::StringPairArray& variables);

// For main: the role's exit code when this process was started as one, none when it runs the tests.
std::optional<int> runProcessRoleIfAsked();
} // namespace veskand::test
