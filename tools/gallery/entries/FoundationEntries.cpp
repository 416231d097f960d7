// Gallery entries of the library's foundations: surfaces, rails, text styles, icons, the level
// meter and the inline value editor.

#include "Gallery.h"

#include "varrin/icons/IconCache.h"
#include "varrin/theme/Surfaces.h"
#include "varrin/theme/Typography.h"
#include "varrin/widgets/InlineValueEditor.h"
#include "varrin/widgets/PeakLevelMeter.h"

namespace
{
using namespace varrin;
using gallery::Entry;
using gallery::PaintedComponent;

// Draws the theme's building blocks as sample sheets and sets up two small widgets in chosen
// states. Most builders return a PaintedComponent holding a lambda, so their drawing happens at
// paint time with the area passed in, and colours are looked up in the theme current at that
// moment. The icon sheet also takes its painters from one cache shared by its states. The meter
// and the inline editor are real components, brought to their state before they are returned. The
// registration at the end gives each builder its size and state names.
juce::Colour role (ColourRole r)
{
    return currentTheme().colour (r);
}

void canvas (juce::Graphics& g, juce::Rectangle<int> area)
{
    paintSurface (g, area, SurfaceRole::appCanvas);
}

std::unique_ptr<juce::Component> surfacesSheet (const juce::String&)
{
    return std::make_unique<PaintedComponent> ([] (juce::Graphics& g, juce::Rectangle<int> area)
    {
        canvas (g, area);
        constexpr int columns = 4, tileW = 156, tileH = 76, gap = 20;
        // The cast relies on the surface roles being numbered from 0 without holes up to
        // surfaceRoleCount.
        for (int i = 0; i < surfaceRoleCount; ++i)
        {
            const auto r = static_cast<SurfaceRole> (i);
            // Columns come from the remainder and rows from the whole division. Index 5 gives
            // column 1 and row 1, so x is 20 + 176 = 196 and y is 20 + 112 = 132. The extra 16 px
            // per row hold the 12 px label that sits 4 px below its tile.
            const juce::Rectangle<int> tile (gap + (i % columns) * (tileW + gap), gap + (i / columns) * (tileH + gap + 16), tileW, tileH);
            paintSurface (g, tile, r);
            drawStyledText (g, TextStyle::smallCaps, surfaceRoleKey (r), tile.withY (tile.getBottom() + 4).withHeight (12),
                            role (ColourRole::textMuted), juce::Justification::centredLeft);
            drawStyledText (g, TextStyle::value, "0.75", tile.reduced (10), role (ColourRole::textPrimary), juce::Justification::topLeft);
        }
    });
}

std::unique_ptr<juce::Component> roleSurfacesSheet (const juce::String&)
{
    return std::make_unique<PaintedComponent> ([] (juce::Graphics& g, juce::Rectangle<int> area)
    {
        canvas (g, area);
        const ColourRole fills[] = { ColourRole::surfaceBase,   ColourRole::surfaceRaised,   ColourRole::surfacePanel,
                                     ColourRole::surfaceOverlay, ColourRole::accentSelection, ColourRole::accentPrimary,
                                     ColourRole::accentSecondary, ColourRole::accentLive };
        int x = 20;
        for (const auto fill : fills)
        {
            const juce::Rectangle<float> tile ((float) x, 20.0f, 100.0f, 44.0f);
            paintRoleSurface (g, tile, fill, 4.0f, ColourRole::borderSubtle, 1.0f);
            // The label starts at y 70, 6 px below the tile's lower edge at 64, and ends at 82,
            // inside the entry's height of 90.
            drawStyledText (g, TextStyle::smallCaps, colourRoleKey (fill), tile.toNearestInt().translated (0, 50).withHeight (12),
                            role (ColourRole::textMuted), juce::Justification::centredLeft);
            // A step is the tile's 100 px plus a 16 px gap. The eighth tile starts at 20 + 7 * 116
            // = 832 and ends at 932, which fits the entry's width of 948; a ninth would need a
            // wider entry.
            x += 116;
        }
    });
}

std::unique_ptr<juce::Component> railsSheet (const juce::String&)
{
    return std::make_unique<PaintedComponent> ([] (juce::Graphics& g, juce::Rectangle<int> area)
    {
        canvas (g, area);
        const auto header = juce::Rectangle<int> (0, 0, area.getWidth(), 56);
        // The footer is measured from the lower edge. At the entry's height of 120 it starts at
        // 72, leaving 16 px of canvas below the 56 px header.
        const auto footer = juce::Rectangle<int> (0, area.getHeight() - 48, area.getWidth(), 48);
        paintRail (g, header, SurfaceRole::railHeader);
        paintRail (g, footer, SurfaceRole::railFooter);
        drawStyledText (g, TextStyle::display, "header rail", header.reduced (20, 0), role (ColourRole::textPrimary),
                        juce::Justification::centredLeft);
        drawStyledText (g, TextStyle::button, "footer rail", footer.reduced (20, 0), role (ColourRole::textMuted),
                        juce::Justification::centredLeft);
    });
}

std::unique_ptr<juce::Component> textStylesSheet (const juce::String&)
{
    return std::make_unique<PaintedComponent> ([] (juce::Graphics& g, juce::Rectangle<int> area)
    {
        canvas (g, area);
        // Samples are matched to styles by position, so reordering the TextStyle values would pair
        // them differently. The loop's bound of 10 must equal the length of this list.
        const char* samples[] = { "Sound page", "Save preset", "Filter envelope", "Cutoff follows the key.", "Drag to adjust",
                                  "2.50 kHz", "-6.0 dB", "Init clean", "Bypass", "128" };
        int y = 14;
        for (int s = 0; s < 10; ++s)
        {
            const auto spec = textStyleSpec (static_cast<TextStyle> (s));
            // Each row takes its height from its style: a height of 13.5 is cut to 13 and gives a
            // 23 px row, and the next one starts 27 px further down.
            const auto h = (int) spec.height + 10;
            drawStyledText (g, TextStyle::caption, "style " + juce::String (s), { 20, y, 70, h }, role (ColourRole::textMuted),
                            juce::Justification::centredLeft);
            drawStyledText (g, static_cast<TextStyle> (s), samples[s], { 96, y, area.getWidth() - 116, h },
                            role (ColourRole::textPrimary), juce::Justification::centredLeft);
            y += h + 4;
        }
    });
}

// Four small icons, white on transparent, as the editor's icon files are after their colours are rewritten.
const char* iconSvgs[] = {
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24"><path d="M12 2v9" stroke="#FFFFFF" stroke-width="2.4" stroke-linecap="round" fill="none"/><path d="M6.3 6.3a8 8 0 1 0 11.4 0" stroke="#FFFFFF" stroke-width="2.4" stroke-linecap="round" fill="none"/></svg>)",
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24"><path d="M12 4v16M4 12h16" stroke="#FFFFFF" stroke-width="2.4" stroke-linecap="round"/></svg>)",
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24"><circle cx="12" cy="12" r="8" fill="none" stroke="#FFFFFF" stroke-width="2.4"/><path d="M12 12l4-4" stroke="#FFFFFF" stroke-width="2.4" stroke-linecap="round"/></svg>)",
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24"><path d="M3 16l5-8 4 6 3-4 6 6" fill="none" stroke="#FFFFFF" stroke-width="2.4" stroke-linejoin="round"/><circle cx="19" cy="6" r="2" fill="#FF7A19"/></svg>)",
};

IconCache& galleryIcons()
{
    // The cache is created on the first call and then reused. Its count of 4 must match iconSvgs,
    // because the loader uses the index without checking it. Markup that does not parse yields a
    // null drawable.
    static IconCache cache (4, [] (int index) -> std::unique_ptr<juce::Drawable>
    {
        if (auto xml = juce::XmlDocument::parse (iconSvgs[index]))
            return juce::Drawable::createFromSVG (*xml);
        return nullptr;
    });
    return cache;
}

std::unique_ptr<juce::Component> iconsSheet (const juce::String& stateName)
{
    // The state name is captured by value, since the lambda runs long after the caller's reference
    // may have ended.
    return std::make_unique<PaintedComponent> ([stateName] (juce::Graphics& g, juce::Rectangle<int> area)
    {
        canvas (g, area);
        const auto on = stateName == gallery::state::on || stateName == gallery::state::pressed;
        // The first match wins: disabled, then on or pressed, then hover, then the muted default.
        // The button surface below depends on "on" alone, so hover and disabled differ from idle
        // only in the tint.
        const auto tint = stateName == gallery::state::disabled ? role (ColourRole::textDisabled)
                          : on                                  ? role (ColourRole::accentPrimary)
                          : stateName == gallery::state::hover  ? role (ColourRole::textPrimary)
                                                                : role (ColourRole::textMuted);
        for (int i = 0; i < 4; ++i)
        {
            const juce::Rectangle<float> button (12.0f + (float) i * 44.0f, 12.0f, 36.0f, 36.0f);
            paintSurface (g, button, on ? SurfaceRole::surfaceControlActive : SurfaceRole::controlCommand);
            // If the cache gives no painter for an index, the button is still drawn, just without
            // its icon.
            if (const auto painter = galleryIcons().painter (i, 18))
                painter (g, button, tint);
        }
    });
}

std::unique_ptr<juce::Component> meter (const juce::String& stateName)
{
    auto m = std::make_unique<widgets::PeakLevelMeter>();
    // Ticks are called by hand instead of waiting for a timer, so the meter has moved by a fixed
    // number of steps when it is returned. Capturing m by reference works because play is used
    // only before the return.
    const auto play = [&m] (float level, int ticks)
    {
        m->setLevel (level);
        for (int i = 0; i < ticks; ++i)
            m->tick();
    };
    if (stateName == "signal")
        play (-18.0f, 1);
    else if (stateName == "warn")
        play (-3.0f, 1);
    else if (stateName == "clip")
        play (0.0f, 1);
    else if (stateName == "falling")
    {
        play (-2.0f, 1);
        // The peak set just before is followed by 30 ticks at a very low level, so the picture
        // shows what the meter makes of the drop after exactly that many steps.
        play (-120.0f, 30);
    }
    return m;
}

std::unique_ptr<juce::Component> inlineEditor (const juce::String&)
{
    struct Host : juce::Component
    {
        Host()
        {
            // The host gets its size first, so the editor's rectangle, from 30 to 150 across and
            // 10 to 34 down, already lies inside it when the editor is created.
            setSize (180, 44);
            widgets::inline_value_editor::Config config;
            config.text = "2.50 kHz";
            config.font = fontForStyle (TextStyle::value);
            config.backgroundColour = currentTheme().colour (ColourRole::surfacePanel);
            config.outlineColour = currentTheme().colour (ColourRole::borderFocus);
            editor = widgets::inline_value_editor::begin (*this, { 30, 10, 120, 24 }, config);
        }
        void paint (juce::Graphics& g) override
        {
            canvas (g, getLocalBounds());
            paintSurface (g, getLocalBounds().reduced (20, 4), SurfaceRole::controlValue);
        }
        // Holding the editor here ties its life to the host's; as a member it is destroyed before
        // the Component base it was opened on.
        std::unique_ptr<juce::TextEditor> editor;
    };
    return std::make_unique<Host>();
}

// Sheets with fixed offsets depend on the sizes given here. The icons, for example, end at 12 + 3
// * 44 + 36 = 180 within a width of 190.
const gallery::GalleryRegistration foundationEntries { {
    Entry { "surfaces", 720, 460, { gallery::state::idle }, surfacesSheet },
    Entry { "role-surfaces", 948, 90, { gallery::state::idle }, roleSurfacesSheet },
    Entry { "rails", 640, 120, { gallery::state::idle }, railsSheet },
    Entry { "text-styles", 560, 300, { gallery::state::idle }, textStylesSheet },
    Entry { "icons", 190, 60,
            { gallery::state::idle, gallery::state::hover, gallery::state::pressed, gallery::state::disabled, gallery::state::on },
            iconsSheet },
    Entry { "peak-level-meter", 14, 132, { gallery::state::idle, "signal", "warn", "clip", "falling" }, meter },
    Entry { "inline-value-editor", 180, 44, { gallery::state::idle }, inlineEditor },
} };
} // namespace
