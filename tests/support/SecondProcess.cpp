#include "support/SecondProcess.h"

#include <juce_events/juce_events.h>

#include <cstdlib>
#include <map>

namespace veskand::test
{
namespace
{
constexpr const char* roleVariable = "VESKAND_TEST_PROCESS_ROLE";

std::map<juce::String, ProcessRole>& roles()
{
    static std::map<juce::String, ProcessRole> registered;
    return registered;
}
} // namespace

bool registerProcessRole (const juce::String& name, ProcessRole role)
{
    return roles().insert_or_assign (name, std::move (role)).second;
}

std::unique_ptr<juce::ChildProcess> startProcessRole (const juce::String& name, const juce::StringPairArray& variables)
{
    // the child inherits this process's environment as it is when it starts
    auto all = variables;
    all.set (roleVariable, name);
    std::vector<std::pair<juce::String, std::optional<juce::String>>> previous;
    for (const auto& key : all.getAllKeys())
    {
        const auto* old = std::getenv (key.toRawUTF8());
        previous.push_back ({ key, old != nullptr ? std::optional<juce::String> (juce::String::fromUTF8 (old)) : std::nullopt });
        setenv (key.toRawUTF8(), all[key].toRawUTF8(), 1);
    }

    auto child = std::make_unique<juce::ChildProcess>();
    const auto program = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();
    const auto started = child->start (juce::StringArray { program });

    for (const auto& [key, value] : previous)
        if (value.has_value())
            setenv (key.toRawUTF8(), value->toRawUTF8(), 1);
        else
            unsetenv (key.toRawUTF8());
    return started ? std::move (child) : nullptr;
}

std::optional<int> runProcessRoleIfAsked()
{
    const auto* name = std::getenv (roleVariable);
    if (name == nullptr)
        return std::nullopt;
    const auto role = roles().find (juce::String::fromUTF8 (name));
    if (role == roles().end())
        return 125;
    const juce::ScopedJuceInitialiser_GUI juce;
    return role->second();
}
} // namespace veskand::test
