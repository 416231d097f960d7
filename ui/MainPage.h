#pragma once

// The five workspace pages, in the order the footer shows them and the settings file stores them.

namespace veskand::ui
{
enum class MainPage : int
{
    Sound = 0,
    Macros = 1,
    Pattern = 2,
    Fx = 3,
    Matrix = 4
};

constexpr int mainPageCount = 5;

// A stored page number: 1 to 4 name those pages, anything else is the Sound page.
constexpr MainPage mainPageFromInt (int value)
{
    return value >= 1 && value <= 4 ? static_cast<MainPage> (value) : MainPage::Sound;
}
} // namespace veskand::ui
