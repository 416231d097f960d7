// The built-in themes the editor is shown in, each as the settings a user's earlier choice left.

#include "Screens.h"

namespace
{
screens::Theme builtIn (const char* key) { return { key, { { "themeName", key } } }; }

const screens::ThemeRegistration registration ({
    builtIn ("dark"),
    builtIn ("velvetReactor"),
    builtIn ("blueCurrent"),
    builtIn ("emberCircuit"),
    builtIn ("violetPhase"),
    builtIn ("untitled"),
});
} // namespace
