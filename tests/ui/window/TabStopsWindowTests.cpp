// Every stop that Tab reaches in the whole editor, walked with real key events in the standalone
// program's window (a window with buttons of its own, as a host's may have) after a click on the
// page or overlay, as a musician would, on the bare X server and under a window manager. What a
// stop shows is read from the screen as the musician sees it, not painted afresh: a control that
// shows its mark only once something else repaints it shows none there.

#include "tests/support/ScreenGrab.h"
#include "tests/ui/window/StandaloneWindow.h"
#include "ui/views/BrowseView.h"
#include "varrin/theme/Theme.h"

#include <gtest/gtest.h>

namespace
{
using veskand::ui::MainPage;
using veskand::ui::OverlayMode;
using varrin::test::Desktop;
using varrin::test::FakeInput;

// Where a walk starts: a page, or an overlay over the Sound page.
struct Place
{
    const char* name;
    std::optional<MainPage> page;
    OverlayMode overlay = OverlayMode::None;
};

const Place places[] {
    { "Sound", MainPage::Sound },   { "Macros", MainPage::Macros }, { "Pattern", MainPage::Pattern },
    { "Fx", MainPage::Fx },         { "Matrix", MainPage::Matrix }, { "Browser", std::nullopt, OverlayMode::Browser },
    { "Settings", std::nullopt, OverlayMode::Settings },
};

// Dark text on pale panels, as a musician may import: the mark must show on both kinds of theme.
const char* paleTheme = R"({
  "bg": { "ground": "#E9ECE6", "surface": "#F6F7F2", "surface2": "#E2E7E0", "panel": "#FFFFFF" },
  "border": { "hair": "#9AA8A2", "focus": "#3F6B00" },
  "text": { "primary": "#15201D", "secondary": "#3A4A45", "tertiary": "#5B6B66", "disabled": "#9AA5A1" },
  "accent": { "primary": "#4F7A00", "display": "#5E8A10", "selection": "#DCEBB8" },
  "control": { "fill": "#EEF1EA", "fillActive": "#DCEBB8", "border": "#9AA8A2", "text": "#15201D" }
})";

// Whether going from `without` to `with` draws a line in `mark` all round `control` (its bounds in
// both pictures): along the middle of each side nearly everywhere, at least two pixels across,
// from a little inside the control to a little outside it, moved well towards that colour. A line
// that was there already (a selection border in the same colour, an on state's ring) and only grows
// by a pixel is no mark: the control looks the same, or nearly, with the keys and without.
bool marksAllRound (const juce::Image& without, const juce::Image& with, juce::Rectangle<int> control, juce::Colour mark)
{
    const auto distance = [&] (juce::Colour p)
    {
        return std::abs (p.getRed() - mark.getRed()) + std::abs (p.getGreen() - mark.getGreen()) + std::abs (p.getBlue() - mark.getBlue());
    };
    const auto markedAt = [&] (int x, int y)
    {
        if (! without.getBounds().contains (x, y) || ! with.getBounds().contains (x, y))
            return false;
        const auto before = distance (without.getPixelAt (x, y)), after = distance (with.getPixelAt (x, y));
        return before - after >= 24 && after * 10 <= before * 7;
    };
    constexpr int inside = 6, outside = 8, leastAcross = 2;
    constexpr float leastShare = 0.8f;

    // d counts the rows (or columns) across a side outwards: -1 is the control's own edge, 0 the
    // first outside it
    const auto sideMarked = [&] (int length, auto&& at)
    {
        const auto from = length / 5, to = length - length / 5;
        int marked = 0;
        for (int along = from; along < to; ++along)
        {
            int count = 0;
            for (int d = -inside; d < outside; ++d)
                count += at (along, d) ? 1 : 0;
            marked += count >= leastAcross ? 1 : 0;
        }
        return to > from && (float) marked >= leastShare * (float) (to - from);
    };
    const auto r = control;
    return sideMarked (r.getWidth(), [&] (int a, int d) { return markedAt (r.getX() + a, r.getY() - 1 - d); })
           && sideMarked (r.getWidth(), [&] (int a, int d) { return markedAt (r.getX() + a, r.getBottom() + d); })
           && sideMarked (r.getHeight(), [&] (int a, int d) { return markedAt (r.getX() - 1 - d, r.getY() + a); })
           && sideMarked (r.getHeight(), [&] (int a, int d) { return markedAt (r.getRight() + d, r.getY() + a); });
}

// Whether a reads before b, two neighbours in one parent: above it, or beside it on the left.
bool readsBefore (juce::Rectangle<int> a, juce::Rectangle<int> b)
{
    const auto overlapVertically = a.getY() < b.getBottom() && b.getY() < a.getBottom();
    return a.getBottom() <= b.getY() || (overlapVertically && a.getRight() <= b.getX());
}

using WalkParam = std::tuple<Place, Desktop>;

std::string walkName (const ::testing::TestParamInfo<WalkParam>& info)
{
    return std::string (std::get<0> (info.param).name) + (std::get<1> (info.param) == Desktop::bare ? "_bare" : "_openbox");
}

class TabWalkWindow : public veskand::test::StandaloneWindow,
                      public ::testing::WithParamInterface<WalkParam>
{
protected:
    void SetUp() override
    {
        StandaloneWindow::SetUp();
        ASSERT_TRUE (screen.isAvailable()) << veskand::test::needsDisplay;
        useDesktop (std::get<1> (GetParam()));
        if (HasFatalFailure())
            return;
        openWindow();
        if (HasFatalFailure())
            return;
        editor().showProblem = [] (const juce::String& title, const juce::String& message) { ADD_FAILURE() << title << ": " << message; };
        // whole pixels: the marks are looked for pixel by pixel
        editor().setDisplayScale (1.0f);
        ASSERT_TRUE (waitFor ([&] { return editor().getWidth() == veskand::ui::Editor::canvasWidth; }));
    }

    const Place& place() const { return std::get<0> (GetParam()); }

    static juce::String describe (const juce::Component& c)
    {
        const auto name = c.getTitle().isNotEmpty() ? c.getTitle() : c.getName();
        return juce::String (typeid (c).name()) + (name.isNotEmpty() ? " \"" + name + "\"" : juce::String());
    }

    // A point of c where a click lands on none of its children (on c itself, or through a page that
    // takes no clicks to what lies behind it).
    static juce::Point<int> bareSpotOf (juce::Component& c)
    {
        for (int y = 4; y < c.getHeight() - 4; y += 6)
            for (int x = 4; x < c.getWidth() - 4; x += 6)
                if (const juce::Point<int> p { x, y }; c.getComponentAt (p) == &c || c.getComponentAt (p) == nullptr)
                    return p;
        ADD_FAILURE() << "no bare spot on " << describe (c);
        return {};
    }

    // Opens the place and clicks its empty space, which gives it the keys; returns what holds them.
    juce::Component& open()
    {
        auto& e = editor();
        juce::Component* root = nullptr;
        if (place().page.has_value())
        {
            e.setPage (*place().page);
            root = e.getWorkspace()->getPageComponent (*place().page);
        }
        else if (place().overlay == OverlayMode::Browser)
        {
            input.click (e.getHeader().getNavigator().getBrowseButton(), { 20, 20 });
            EXPECT_TRUE (waitFor ([&] { return e.getBrowser() != nullptr && ! e.getBrowser()->isScanning(); }));
            root = e.getBrowser();
        }
        else
        {
            e.setOverlay (place().overlay);
            root = &e.getSettingsPanel();
        }
        EXPECT_TRUE (waitFor ([&] { return root->isShowing(); }));
        // the browser's body covers all of it
        auto& emptySpace = place().overlay == OverlayMode::Browser ? *root->getChildComponent (0) : *root;
        input.click (emptySpace, bareSpotOf (emptySpace));
        EXPECT_TRUE (waitFor ([&] { return root->hasKeyboardFocus (true); })) << place().name << " did not get the keys";
        return *root;
    }

    // A stop as the walk met it: the components it lies in, from the editor's child down to the
    // stop itself, with their bounds in their parents (a stop may be gone by the end: a name typed
    // in place closes when the keys move on); and whether the screen showed that it has the keys.
    struct Stop
    {
        const juce::Component* component;
        juce::String name;
        std::vector<std::pair<const juce::Component*, juce::Rectangle<int>>> path;
        juce::Rectangle<int> area; // in the editor
        bool marked = false;

        bool isIn (const juce::Component& c) const
        {
            return std::any_of (path.begin(), path.end(), [&] (auto& step) { return step.first == &c; });
        }
        juce::String where() const { return name + " at " + area.toString(); }
    };

    struct Walk
    {
        std::vector<Stop> stops;
        bool cameRound = false;
    };

    // Every stop Tab (Shift + Tab going back) reaches from the keys' holder, in order, until it
    // comes round to the first again, each with what the screen showed before and after the key.
    Walk walk (bool forwards)
    {
        Walk w;
        auto& e = editor();
        const auto onScreen = [&] (juce::Rectangle<int> inEditor) { return inEditor + e.getScreenPosition(); };
        const auto mark = varrin::themeColour (varrin::ColourRole::borderFocus);
        for (int i = 0; i < 400; ++i)
        {
            auto* before = juce::Component::getCurrentlyFocusedComponent();
            const auto screenBefore = screen.grab (onScreen (e.getLocalBounds()));
            if (! forwards)
                input.keyDown (FakeInput::shift);
            // a quick hand: every event is still handled before the next is sent
            input.tap (FakeInput::tab, 10);
            if (! forwards)
                input.keyUp (FakeInput::shift);
            if (! waitFor ([&] { return juce::Component::getCurrentlyFocusedComponent() != before; }))
            {
                ADD_FAILURE() << "Tab did not move on from " << (before != nullptr ? describe (*before) : juce::String ("nothing"));
                break;
            }
            auto* focused = juce::Component::getCurrentlyFocusedComponent();
            // (only the first stop tells the round is done: a name field typed in place is made
            // anew at each visit, where another one may have been)
            if (focused == nullptr || (! w.stops.empty() && focused == w.stops.front().component))
            {
                w.cameRound = focused != nullptr;
                break;
            }

            Stop stop { focused, describe (*focused), {}, e.getLocalArea (focused, focused->getLocalBounds()) };
            for (auto* c = focused; c != nullptr && c != &e; c = c->getParentComponent())
                stop.path.insert (stop.path.begin(), { c, c->getBounds() });
            // the stop and a margin round it, in the editor's picture and on its own
            const auto around = stop.area.expanded (12).getIntersection (e.getLocalBounds());
            const auto without = screenBefore.getClippedImage (around);
            // painting follows the key a frame or two later, a loaded machine's frames later still;
            // the limit keeps a walk over many unmarked stops within the test's time
            stop.marked = waitFor ([&] { return marksAllRound (without, screen.grab (onScreen (around)), stop.area - around.getPosition(), mark); }, 5000);
            w.stops.push_back (std::move (stop));
        }
        return w;
    }

    veskand::test::ScreenGrab screen;
};

// From a page, Tab goes through the header, then the page, then the footer, and from the footer's
// last control to the header's first; in an overlay it stays inside the overlay. Everywhere the
// stops come as they are read, top to bottom and left to right, a card or a row as a whole, and
// Shift + Tab comes back through the same stops the other way. It never stops at a page or an
// overlay itself, nor at anything outside the editor, which show nothing and press nothing.
// Each stop shows that it has the keys with a mark drawn all round it in the theme's focus
// colour, whatever state its control is in (a chip with a source, a selected tab, a switch that is
// on), going forwards in a dark theme and back in a pale one. A stop with no mark is one the
// musician cannot find, or one that takes no key at all.
TEST_P (TabWalkWindow, TabGoesRoundAsTheEditorIsReadAndEveryStopShowsIt)
{
    auto& root = open();
    const auto unmarkedStops = [] (const Walk& w, const char* way)
    {
        juce::StringArray unmarked;
        for (const auto& stop : w.stops)
            if (! stop.marked)
                unmarked.add (stop.where());
        EXPECT_TRUE (unmarked.isEmpty()) << "Tab reaches these with no mark all round them, " << way << ":\n"
                                         << unmarked.joinIntoString ("\n");
    };

    const auto forwards = walk (true);
    ASSERT_GE (forwards.stops.size(), 4u) << "Tab reached almost nothing";
    EXPECT_TRUE (forwards.cameRound) << "Tab never came round to where it began";
    unmarkedStops (forwards, "forwards in the dark theme");
    const auto& stops = forwards.stops;

    auto& header = editor().getHeader();
    auto& footer = editor().getFooter();
    const auto isPage = place().page.has_value();
    // the regions of the editor in the order Tab goes through them
    const auto regionOf = [&] (const Stop& s)
    {
        if (! isPage)
            return s.isIn (root) ? 0 : -1;
        return s.isIn (header) ? 0 : s.isIn (root) ? 1 : s.isIn (footer) ? 2 : -1;
    };
    const juce::StringArray regionNames = isPage ? juce::StringArray { "header", "page", "footer" } : juce::StringArray { "overlay" };

    juce::StringArray faults;
    const auto firstInHeader = std::find_if (stops.begin(), stops.end(), [&] (const Stop& s) { return regionOf (s) == 0; });
    ASSERT_NE (firstInHeader, stops.end()) << "Tab never reached the " << regionNames[0];
    std::vector<Stop> fromStart (firstInHeader, stops.end());
    fromStart.insert (fromStart.end(), stops.begin(), firstInHeader);

    for (size_t i = 0; i < fromStart.size(); ++i)
    {
        const auto& b = fromStart[i];
        const auto region = regionOf (b);
        if (region < 0 || b.path.back().first == &root)
        {
            faults.add ("a stop outside the " + regionNames.joinIntoString (", ") + " controls: " + b.where());
            continue;
        }
        if (i > 0 && region < regionOf (fromStart[i - 1]))
            faults.add (b.where() + " in the " + regionNames[region] + " comes after " + fromStart[i - 1].where() + " in the "
                        + regionNames[regionOf (fromStart[i - 1])]);
        for (size_t j = 0; j < i; ++j)
        {
            const auto& a = fromStart[j];
            if (regionOf (a) != region)
                continue;
            // the neighbours in the deepest parent they share
            size_t k = 0;
            while (k < a.path.size() && k < b.path.size() && a.path[k].first == b.path[k].first)
                ++k;
            if (k < a.path.size() && k < b.path.size() && readsBefore (b.path[k].second, a.path[k].second))
                faults.add (b.where() + " reads before " + a.where() + ", which Tab reaches first");
        }
    }
    EXPECT_TRUE (faults.isEmpty()) << faults.size() << " faults going forwards:\n" << faults.joinIntoString ("\n");

    // back from where the forward round ended (its first stop), in the pale theme: its last stop
    // first, and so on
    ASSERT_TRUE (editor().importThemeJson (paleTheme));
    input.settle (200);
    const auto back = walk (false);
    EXPECT_TRUE (back.cameRound) << "Shift + Tab never came round to where it began";
    unmarkedStops (back, "back in the pale theme");
    juce::StringArray forwardNames, backNames;
    for (auto it = stops.rbegin(); it != stops.rend(); ++it)
        forwardNames.add (it->where());
    for (const auto& s : back.stops)
        backNames.add (s.where());
    EXPECT_EQ (backNames, forwardNames) << "Shift + Tab:\n"
                                        << backNames.joinIntoString ("\n") << "\n\nTab, reversed:\n"
                                        << forwardNames.joinIntoString ("\n");
}

INSTANTIATE_TEST_SUITE_P (EveryPlace, TabWalkWindow, ::testing::Combine (::testing::ValuesIn (places), veskand::test::onEveryDesktop), walkName);
} // namespace
