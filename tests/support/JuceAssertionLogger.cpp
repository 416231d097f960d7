/*
 * Keeps each message handed to the one shared logger, and counts and echoes to stderr those that
 * begin as assertion failures, under one mutex so that several threads may log at once.
 */
#include "support/JuceAssertionLogger.h"

#include <iostream>

namespace veskand::test
{
JuceAssertionLogger& JuceAssertionLogger::instance()
{
    static JuceAssertionLogger logger;
    return logger;
}

void JuceAssertionLogger::logMessage (const juce::String& message)
{
    std::lock_guard<std::mutex> guard (lock);
    if (message.startsWith ("JUCE Assertion failure"))
    {
        // fetch_add gives the count before this failure, so 0 marks the first since the last
        // clear.
        if (assertions.fetch_add (1) == 0)
            first = message.toStdString();
        std::cerr << message << std::endl;
    }
    logged.add (message);
}

void JuceAssertionLogger::clear()
{
    std::lock_guard<std::mutex> guard (lock);
    assertions = 0;
    first.clear();
    logged.clear();
}

std::string JuceAssertionLogger::firstAssertion() const
{
    std::lock_guard<std::mutex> guard (lock);
    return first;
}

juce::StringArray JuceAssertionLogger::messages() const
{
    std::lock_guard<std::mutex> guard (lock);
    return logged;
}
} // namespace veskand::test
