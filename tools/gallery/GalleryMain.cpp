// varrin_gallery <output folder> [--scale N]
// Writes <output>/<theme>/<entry>-<state>.png for every registered entry, state and theme, and
// <output>/contact-sheet.png with all of them. Needs no display.

#include "Gallery.h"

#include "varrin/theme/Surfaces.h"
#include "varrin/theme/ThemeJson.h"
#include "varrin/theme/Typography.h"

#include <iostream>

namespace
{
// `name` is the output folder and the key that ties a shot to its theme; the title on the sheet
// shows the theme's own `displayName` as well.
struct GalleryTheme
{
    juce::String name;
    varrin::Theme theme;
};

// A light theme read through the theme JSON path, so the gallery also shows a theme from a file.
const char* lightThemeJson = R"({
  "schema": "varrin.theme.v3", "id": "gallery.light", "displayName": "Gallery Light", "variant": "light",
  "colors": {
    "surface.base": "#F2F1EA", "surface.raised": "#FBFAF4", "surface.panel": "#E4E3DA", "surface.overlay": "#FFFFFF",
    "border.subtle": "#8C8F86", "border.focus": "#2F6B00", "text.primary": "#15201C", "text.muted": "#4C5A57",
    "text.disabled": "#9AA29F", "accent.primary": "#3A7D00", "accent.display": "#4E7A12", "accent.primaryText": "#FFFFFF",
    "accent.brand": "#3A7D00", "accent.secondary": "#0064B4", "accent.selection": "#DDEFC4", "accent.modRing": "#0064B4",
    "accent.ember": "#B54A00", "accent.live": "#C0144A", "semantic.warn": "#9A5A00", "semantic.error": "#C0142A"
  }
})";

std::vector<GalleryTheme> galleryThemes()
{
    std::vector<GalleryTheme> themes;
    themes.push_back ({ "dark", varrin::defaultTheme() });
    const auto light = varrin::parseTheme (lightThemeJson);
    if (light->message.isNotEmpty())
        std::cerr << "gallery: the light theme fails a check: " << light->message << "\n";
    // A failed check is only reported: the theme is added and painted all the same.
    themes.push_back ({ "light", light->theme });
    return themes;
}

// The image is `scale` times the component's size: 100 by 40 at scale 2 gives 200 by 80 pixels.
juce::Image snapshot (juce::Component& c, float scale)
{
    return c.createComponentSnapshot (c.getLocalBounds(), true, scale);
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    file.getParentDirectory().createDirectory();
    // FileOutputStream opens an existing file at its end, so without this a second run would
    // append its PNG to the old one.
    file.deleteFile();
    juce::FileOutputStream out (file);
    return out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out);
}

// `theme` and `entry` hold the names that contactSheet() matches to find the images of a row.
struct Shot
{
    juce::String theme, entry, state;
    juce::Image image;
};

// Measures everything first, since the image needs its size before anything is drawn, then paints
// with the same sums. A spacing changed in one pass must change in the other. It leaves the last
// theme current.
juce::Image contactSheet (const std::vector<Shot>& shots, const std::vector<GalleryTheme>& themes)
{
    constexpr int pad = 16, labelHeight = 18, headerHeight = 40, minColumn = 190;
    // A 120 pixel wide image still takes 190, which leaves its label room.
    const auto column = [] (const juce::Image& image) { return juce::jmax (image.getWidth(), minColumn); };
    const auto& all = gallery::entries();

    // one row per theme and entry, one column per state
    int width = 0, height = pad;
    for (const auto& t : themes)
    {
        height += headerHeight;
        for (const auto& e : all)
        {
            int rowWidth = pad, rowHeight = 0;
            for (const auto& s : shots)
                if (s.theme == t.name && s.entry == e.name)
                {
                    rowWidth += column (s.image) + pad;
                    rowHeight = juce::jmax (rowHeight, s.image.getHeight());
                }
            width = juce::jmax (width, rowWidth);
            // One theme with one entry 80 pixels high gives 16 + 40 + 18 + 80 + 16 = 170.
            height += labelHeight + rowHeight + pad;
        }
    }

    // With no entries the width is still 0 here, hence the minimum.
    juce::Image sheet (juce::Image::RGB, juce::jmax (width, 200), height, true);
    juce::Graphics g (sheet);
    int y = pad;
    for (const auto& t : themes)
    {
        // Switched before the colours for the title and labels are read from the current theme.
        varrin::setCurrentTheme (t.theme);
        const auto& theme = varrin::currentTheme();
        // Measured ahead of the rows because the background has to be down before the images.
        int sectionHeight = headerHeight;
        for (const auto& e : all)
        {
            int rowHeight = 0;
            for (const auto& s : shots)
                if (s.theme == t.name && s.entry == e.name)
                    rowHeight = juce::jmax (rowHeight, s.image.getHeight());
            sectionHeight += labelHeight + rowHeight + pad;
        }
        // Starts one pad above the title. With two sections of 154, the first covers 0 to 170 and
        // the second 154 to 324, the sheet's full height; the overlap falls on the empty padding
        // under the last row.
        varrin::paintSurface (g, juce::Rectangle<int> (0, y - pad, sheet.getWidth(), sectionHeight + pad), varrin::SurfaceRole::appCanvas);
        varrin::drawStyledText (g, varrin::TextStyle::display, t.theme.displayName + "  (" + t.name + ")",
                                { pad, y, sheet.getWidth() - 2 * pad, 28 }, theme.colour (varrin::ColourRole::textPrimary),
                                juce::Justification::centredLeft);
        y += headerHeight;
        for (const auto& e : all)
        {
            int x = pad, rowHeight = 0;
            for (const auto& s : shots)
            {
                if (s.theme != t.name || s.entry != e.name)
                    continue;
                varrin::drawStyledText (g, varrin::TextStyle::smallCaps, e.name + " / " + s.state,
                                        { x, y, column (s.image), labelHeight - 4 },
                                        theme.colour (varrin::ColourRole::textMuted), juce::Justification::centredLeft);
                // Drawn pixel for pixel, so a larger scale enlarges the images but not the labels.
                g.drawImageAt (s.image, x, y + labelHeight);
                x += column (s.image) + pad;
                rowHeight = juce::jmax (rowHeight, s.image.getHeight());
            }
            y += labelHeight + rowHeight + pad;
        }
    }
    return sheet;
}
} // namespace

int main (int argc, char** argv)
{
    // Declared first so that JUCE outlives every component and image made below.
    juce::ScopedJuceInitialiser_GUI juce;

    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (argv[i]);
    auto scale = 2.0f;
    if (const auto i = args.indexOf ("--scale"); i >= 0 && i + 1 < args.size())
    {
        // 10 becomes 4, and text that is no number reads as 0 and becomes 0.5.
        scale = juce::jlimit (0.5f, 4.0f, args[i + 1].getFloatValue());
        // Both words go, so the folder may stand before or after the option.
        args.removeRange (i, 2);
    }
    // A relative folder is taken from the working directory, an absolute one as it stands.
    const auto out = juce::File::getCurrentWorkingDirectory().getChildFile (args.isEmpty() ? "gallery" : args[0]);

    std::vector<Shot> shots;
    const auto themes = galleryThemes();
    int failures = 0;
    for (const auto& t : themes)
    {
        // Set before `make` runs, so a component that reads colours while it is built gets this
        // theme's.
        varrin::setCurrentTheme (t.theme);
        for (const auto& e : gallery::entries())
        {
            for (const auto& stateName : e.states)
            {
                auto component = e.make (stateName);
                component->setSize (e.width, e.height);
                auto image = snapshot (*component, scale);
                // The image keeps its own pixels, so the component can go before the next one is
                // built.
                component.reset();
                const auto file = out.getChildFile (t.name).getChildFile (e.name + "-" + stateName + ".png");
                if (! writePng (image, file))
                {
                    std::cerr << "gallery: cannot write " << file.getFullPathName() << "\n";
                    // A failed write is counted and the run goes on; the image still reaches the
                    // contact sheet.
                    ++failures;
                }
                shots.push_back ({ t.name, e.name, stateName, image });
            }
        }
    }

    const auto sheetFile = out.getChildFile ("contact-sheet.png");
    if (! writePng (contactSheet (shots, themes), sheetFile))
        ++failures;
    // The loops above and contactSheet() leave the light theme current.
    varrin::setCurrentTheme (varrin::defaultTheme());

    std::cout << "gallery: " << shots.size() << " images and " << sheetFile.getFullPathName() << "\n";
    // One failed file is enough for exit code 1.
    return failures == 0 ? 0 : 1;
}
