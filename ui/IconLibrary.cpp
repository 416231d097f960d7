#include "ui/IconLibrary.h"

#include <VeskandBinaryData.h>

#include <array>

namespace veskand::ui
{
namespace
{
// clang-format off
constexpr std::array<const char*, iconCount> resourceFiles { {
    "search.svg", "settings.svg", "save.svg", "x.svg", "chevron-left.svg", "chevron-right.svg",
    "chevron-down.svg", "menu.svg", "play.svg", "pause.svg", "skip-back.svg", "skip-forward.svg",
    "shuffle.svg", "refresh-ccw.svg", "folder-open.svg", "trash.svg", "copy.svg", "link-2.svg",
    "pencil-line.svg", "info.svg", "triangle-alert.svg", "icon.svg", "circle-help.svg",
} };
// clang-format on

// The line icons stroke in "currentColor", the logo is filled in its brand colour; both become
// the cache's tint colour.
const char* const lineColour = "currentColor";
const char* const logoColour = "#DBED56";
const char* const tintColour = "#ffffff";

bool isIcon (int icon) { return icon >= 0 && icon < iconCount; }

// Drawing into a rectangle fits the shapes' own bounds, not the SVG's view box, which would
// blow a chevron up to the size of a gear. An invisible frame over the view box makes the
// two the same, so every icon keeps its place on the grid it was drawn on.
void keepViewBox (juce::Drawable& drawing)
{
    auto* composite = dynamic_cast<juce::DrawableComposite*> (&drawing);
    if (composite == nullptr || composite->getContentArea().isEmpty())
        return;
    auto frame = std::make_unique<juce::DrawablePath>();
    juce::Path area;
    area.addRectangle (composite->getContentArea());
    frame->setPath (area);
    frame->setFill (juce::Colours::transparentBlack);
    frame->setStrokeFill (juce::Colours::transparentBlack);
    frame->setStrokeThickness (0.0f);
    composite->addAndMakeVisible (frame.release(), 0); // the composite deletes its children
}

// The build names embedded files after a mangled file name; find them by the original one.
juce::String embeddedText (const juce::String& fileName)
{
    for (int i = 0; i < VeskandBinaryData::namedResourceListSize; ++i)
    {
        const auto* name = VeskandBinaryData::namedResourceList[i];
        if (fileName == VeskandBinaryData::getNamedResourceOriginalFilename (name))
        {
            int size = 0;
            const auto* data = VeskandBinaryData::getNamedResource (name, size);
            return data != nullptr ? juce::String::fromUTF8 (data, size) : juce::String();
        }
    }
    return {};
}
} // namespace

varrin::IconCache& IconLibrary::instance()
{
    // Every icon is drawn up while the cache itself is being made: the leak detector's counters of
    // the drawing classes then come into being before the cache and go after it, so the drawings
    // the cache keeps to the end of the program are not reported as leaked.
    struct LoadedIcons
    {
        LoadedIcons()
        {
            for (int icon = 0; icon < iconCount; ++icon)
                cache.get (icon);
        }
        varrin::IconCache cache { iconCount, [] (int icon) { return loadIcon (icon); } };
    };
    static LoadedIcons icons;
    return icons.cache;
}

juce::String IconLibrary::resourceFileName (int icon) { return isIcon (icon) ? resourceFiles[(size_t) icon] : ""; }

juce::String IconLibrary::svgText (int icon) { return isIcon (icon) ? embeddedText (resourceFileName (icon)) : juce::String(); }

std::unique_ptr<juce::Drawable> IconLibrary::loadIcon (int icon)
{
    if (! isIcon (icon))
        return nullptr;
    const auto svg = svgText (icon).replace (lineColour, tintColour).replace (logoColour, tintColour);
    const auto xml = juce::parseXML (svg);
    if (xml == nullptr)
        return nullptr;
    auto drawing = juce::Drawable::createFromSVG (*xml);
    if (drawing != nullptr)
        keepViewBox (*drawing);
    return drawing;
}

void IconLibrary::draw (juce::Graphics& g, Icon icon, juce::Rectangle<float> area, juce::Colour colour, float inset)
{
    draw (g, static_cast<int> (icon), area, colour, inset);
}

void IconLibrary::draw (juce::Graphics& g, int icon, juce::Rectangle<float> area, juce::Colour colour, float inset)
{
    instance().draw (g, icon, area, colour, inset);
}

tintedIconPainter IconLibrary::painter (Icon icon, int sizePx) { return painter (static_cast<int> (icon), sizePx); }

tintedIconPainter IconLibrary::painter (int icon, int sizePx) { return instance().painter (icon, sizePx); }
} // namespace veskand::ui
