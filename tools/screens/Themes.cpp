// The built-in themes the editor is shown in.

#include "Screens.h"

namespace
{
const screens::ThemeRegistration registration ({
    { "dark", { { "themeName", "dark" } } },
});
} // namespace
