#pragma once

// A fresh folder in the temp directory for one test or one test program. ctest runs many test
// programs at once: a name checked for and then created could be taken by another program in
// between, and the two would read (and delete) each other's files, so the folder is made in one
// step by the system.

#include <juce_core/juce_core.h>

#include <stdlib.h>
#include <string>

namespace veskand::test
{
inline juce::File makeScratchFolder (const juce::String& prefix)
{
    auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (prefix + "-XXXXXX").getFullPathName().toStdString();
    if (mkdtemp (pattern.data()) == nullptr)
    {
        jassertfalse;
        return {};
    }
    return juce::File (pattern);
}
} // namespace veskand::test
