// Every stop that Tab reaches in the whole editor, walked with real key events after a click on the
// page or overlay as a musician would: each one shows with the theme's focus outline that it has
// the keys, and a page's stops come in the order the page is read.

#include "processor/VeskandAudioProcessor.h"
#include "ui/Editor.h"
#include "ui/support/EditorWindow.h"
#include "ui/views/BrowseView.h"
#include "ui/views/WorkspaceHost.h"
#include "varrin/theme/Theme.h"
#include "varrin/window/ValueControlWindow.h"

#include <gtest/gtest.h>

namespace
{
using veskand::ui::MainPage;
using veskand::ui::OverlayMode;
using varrin::test::FakeInput;

// Where a walk starts: a page, or an overlay over the Sound page.
struct Place
{
    const char* name;
    std::optional<MainPage> page;
    OverlayMode overlay = OverlayMode::None;
};

void PrintTo (const Place& place, std::ostream* out) { *out << place.name; }

const Place places[] {
    { "Sound", MainPage::Sound },   { "Macros", MainPage::Macros }, { "Pattern", MainPage::Pattern },
    { "Fx", MainPage::Fx },         { "Matrix", MainPage::Matrix }, { "Browser", std::nullopt, OverlayMode::Browser },
    { "Settings", std::nullopt, OverlayMode::Settings },
};

class TabStopsWindow : public veskand::test::EditorWindowFixture,
                       public ::testing::WithParamInterface<Place>
{
protected:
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
    juce::Component& open (const Place& place)
    {
        juce::Component* root = nullptr;
        if (place.page.has_value())
        {
            editor->setPage (*place.page);
            root = editor->getWorkspace()->getPageComponent (*place.page);
        }
        else if (place.overlay == OverlayMode::Browser)
        {
            input.click (editor->getHeader().getNavigator().getBrowseButton(), { 20, 20 });
            EXPECT_TRUE (waitFor ([&] { return editor->getBrowser() != nullptr && ! editor->getBrowser()->isScanning(); }));
            root = editor->getBrowser();
        }
        else
        {
            editor->setOverlay (place.overlay);
            root = &editor->getSettingsPanel();
        }
        EXPECT_TRUE (waitFor ([&] { return root->isShowing(); }));
        // the browser's body covers all of it
        auto& emptySpace = place.overlay == OverlayMode::Browser ? *root->getChildComponent (0) : *root;
        input.click (emptySpace, bareSpotOf (emptySpace));
        EXPECT_TRUE (waitFor ([&] { return root->hasKeyboardFocus (true); })) << place.name << " did not get the keys";
        return *root;
    }

    // A stop as the walk met it: the components it lies in, from the editor's child down to the
    // stop itself, with their bounds in their parents (a stop may be gone by the end: a name typed
    // in place closes when the keys move on); and how many pixels the keys marked on it.
    struct Stop
    {
        juce::String name;
        std::vector<std::pair<const juce::Component*, juce::Rectangle<int>>> path;
        juce::Rectangle<int> area; // in the editor
        int marked = 0;

        bool isIn (const juce::Component& c) const
        {
            return std::any_of (path.begin(), path.end(), [&] (auto& step) { return step.first == &c; });
        }
    };

    // Every stop Tab reaches from the keys' holder, in order, until it comes round again, with
    // the editor pictured before and after each Tab.
    std::vector<Stop> walkTab()
    {
        std::vector<Stop> stops;
        const juce::Component* first = nullptr;
        auto before = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
        for (int i = 0; i < 300; ++i)
        {
            input.tap (FakeInput::tab);
            input.settle (20);
            auto* focused = juce::Component::getCurrentlyFocusedComponent();
            // (only the first stop tells the round is done: a name field typed in place is made
            // anew at each visit, where another one may have been)
            if (focused == nullptr || focused == first)
                break;
            if (first == nullptr)
                first = focused;
            auto after = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);

            Stop stop { describe (*focused), {}, editor->getLocalArea (focused, focused->getLocalBounds()), 0 };
            for (auto* c = focused; c != nullptr && c != editor.get(); c = c->getParentComponent())
                stop.path.insert (stop.path.begin(), { c, c->getBounds() });
            const auto area = stop.area.expanded (3).getIntersection (editor->getLocalBounds());
            stop.marked = pixelsMarkedInFocusColour (before.getClippedImage (area), after.getClippedImage (area));
            stops.push_back (std::move (stop));
            before = after;
        }
        return stops;
    }

    // The pixels that the keys moved well towards the theme's focus colour: a mark drawn in it,
    // also one drawn on a control that a silent card or an empty row dims.
    static int pixelsMarkedInFocusColour (const juce::Image& without, const juce::Image& with)
    {
        const auto mark = varrin::themeColour (varrin::ColourRole::borderFocus);
        const auto distance = [&] (juce::Colour p)
        {
            return std::abs (p.getRed() - mark.getRed()) + std::abs (p.getGreen() - mark.getGreen())
                   + std::abs (p.getBlue() - mark.getBlue());
        };
        int count = 0;
        for (int y = 0; y < juce::jmin (without.getHeight(), with.getHeight()); ++y)
            for (int x = 0; x < juce::jmin (without.getWidth(), with.getWidth()); ++x)
            {
                const auto before = distance (without.getPixelAt (x, y)), after = distance (with.getPixelAt (x, y));
                if (before - after >= 24 && after * 10 <= before * 7)
                    ++count;
            }
        return count;
    }
};

std::string placeName (const ::testing::TestParamInfo<Place>& info) { return info.param.name; }

// The outline is drawn in the theme's focus colour: the Tab that hands a stop the keys moves
// clearly more of its pixels towards that colour than a flicker could.
TEST_P (TabStopsWindow, EveryStopShowsTheFocusOutline)
{
    open (GetParam());
    const auto stops = walkTab();
    ASSERT_GE (stops.size(), 4u) << "Tab reached almost nothing";

    constexpr int leastOutline = 12; // pixels; a 2 px outline of the smallest control has far more
    juce::StringArray unmarked;
    for (const auto& stop : stops)
        if (stop.marked < leastOutline)
            unmarked.add (stop.name + " (" + juce::String (stop.marked) + " pixels marked)");
    EXPECT_TRUE (unmarked.isEmpty()) << "Tab reaches these with no visible mark:\n" << unmarked.joinIntoString ("\n");
}

INSTANTIATE_TEST_SUITE_P (EveryPlace, TabStopsWindow, ::testing::ValuesIn (places), placeName);

// Whether a reads before b, two neighbours in one parent: above it, or beside it on the left.
bool readsBefore (juce::Rectangle<int> a, juce::Rectangle<int> b)
{
    const auto overlapVertically = a.getY() < b.getBottom() && b.getY() < a.getBottom();
    return a.getBottom() <= b.getY() || (overlapVertically && a.getRight() <= b.getX());
}

class TabOrderWindow : public TabStopsWindow
{
};

// From a page, Tab goes through the header, then the page, then the footer, and round again; in
// each of them as they are read, top to bottom and left to right, a card or a row as a whole. It
// never stops at the page itself, which shows nothing and presses nothing.
TEST_P (TabOrderWindow, TabFollowsTheWayTheEditorIsRead)
{
    auto& page = open (GetParam());
    const auto stops = walkTab();
    ASSERT_GE (stops.size(), 4u) << "Tab reached almost nothing";

    auto& header = editor->getHeader();
    auto& footer = editor->getFooter();
    const auto regionOf = [&] (const Stop& s) { return s.isIn (header) ? 0 : s.isIn (page) ? 1 : s.isIn (footer) ? 2 : -1; };
    const juce::StringArray regionNames { "header", "page", "footer" };

    juce::StringArray faults;
    const auto firstInHeader = std::find_if (stops.begin(), stops.end(), [&] (const Stop& s) { return regionOf (s) == 0; });
    ASSERT_NE (firstInHeader, stops.end()) << "Tab never reached the header";
    std::vector<Stop> fromHeader (firstInHeader, stops.end());
    fromHeader.insert (fromHeader.end(), stops.begin(), firstInHeader);

    for (size_t i = 0; i < fromHeader.size(); ++i)
    {
        const auto& b = fromHeader[i];
        const auto region = regionOf (b);
        if (region < 0 || b.path.back().first == &page)
        {
            faults.add ("a stop outside the header, the page's controls and the footer: " + b.name);
            continue;
        }
        if (i > 0 && region < regionOf (fromHeader[i - 1]))
            faults.add (b.name + " in the " + regionNames[region] + " comes after " + fromHeader[i - 1].name + " in the "
                        + regionNames[regionOf (fromHeader[i - 1])]);
        for (size_t j = 0; j < i; ++j)
        {
            const auto& a = fromHeader[j];
            if (regionOf (a) != region)
                continue;
            // the neighbours in the deepest parent they share
            size_t k = 0;
            while (k < a.path.size() && k < b.path.size() && a.path[k].first == b.path[k].first)
                ++k;
            if (k < a.path.size() && k < b.path.size() && readsBefore (b.path[k].second, a.path[k].second))
                faults.add (b.name + " at " + b.area.toString() + " reads before " + a.name + " at " + a.area.toString()
                            + ", which Tab reaches first");
        }
    }
    EXPECT_TRUE (faults.isEmpty()) << faults.size() << " faults:\n" << faults.joinIntoString ("\n");
}

const Place pages[] { places[0], places[1], places[2], places[3], places[4] };
INSTANTIATE_TEST_SUITE_P (EveryPage, TabOrderWindow, ::testing::ValuesIn (pages), placeName);
} // namespace
