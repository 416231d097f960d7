// veskand_look_sheet <output folder> [--scale N]...
// Writes <output>/scale-<N>/{buttons,icons,text-roles,tiers}.png for each scale (1 and 1.5 by
// default): the editor's control surfaces, look-and-feel, icons, text roles and panel tiers on
// the current palette. Needs no display.

#include "ui/CanonicalButtons.h"
#include "ui/ControlSurfaces.h"
#include "ui/IconLibrary.h"
#include "ui/LookAndFeel.h"
#include "ui/ThemePalette.h"
#include "ui/Typography.h"
#include "ui/ValueFormatters.h"

#include <iostream>

using namespace veskand::ui;
using primitives::canonical::IconButton;
using primitives::canonical::LabeledChipButton;

namespace
{
// Renders four sheets of editor controls to PNG files, once for each requested scale. Each sheet
// function creates a Sheet, walks down it with a running y, adds real widgets or Painted cells
// with captions beside them, and sets the final size last. main reads the arguments, builds the
// sheets and passes each to writePng, which takes a snapshot without a window. Sheet owns what it
// shows and carries the look-and-feel that its children inherit. These constants are the grid
// shared by the sheets, in unscaled pixels.
constexpr int pad = 12, cellW = 112, cellH = 28, rowGap = 10, labelW = 120;

// A component that only paints.
class Painted : public juce::Component
{
public:
    explicit Painted (std::function<void (juce::Graphics&, juce::Rectangle<int>)> fn) : paintFn (std::move (fn)) {}
    void paint (juce::Graphics& g) override { paintFn (g, getLocalBounds()); }

private:
    std::function<void (juce::Graphics&, juce::Rectangle<int>)> paintFn;
};

// A sheet: the palette's ground with captions, holding the components it shows.
class Sheet : public juce::Component
{
public:
    // Children without a look-and-feel of their own find this one through their parent, so setting
    // it here is enough for the JUCE widgets on the sheet.
    Sheet() { setLookAndFeel (&lookAndFeel); }
    ~Sheet() override
    {
        // The children go first, while the look-and-feel they use is still set. The pointer is
        // then cleared before the lookAndFeel member is destroyed, as JUCE requires.
        owned.clear();
        setLookAndFeel (nullptr);
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (ThemePalette::bgGround);
        for (const auto& c : captions)
            drawRoleText (g, FontRole::caption, c.text, c.area, ThemePalette::textTertiary, juce::Justification::centredLeft);
    }

    // Takes ownership and returns a reference to the concrete type. The reference stays valid as
    // more components are added, because the vector moves only the pointers and the components
    // stay where they are on the heap.
    template <typename C>
    C& add (std::unique_ptr<C> c, juce::Rectangle<int> bounds)
    {
        auto& ref = *c;
        ref.setBounds (bounds);
        addAndMakeVisible (ref);
        owned.push_back (std::move (c));
        return ref;
    }

    void caption (const juce::String& text, juce::Rectangle<int> area) { captions.push_back ({ text, area }); }

private:
    struct Caption
    {
        juce::String text;
        juce::Rectangle<int> area;
    };
    LookAndFeel lookAndFeel;
    std::vector<std::unique_ptr<juce::Component>> owned;
    std::vector<Caption> captions;
};

// One column of the button sheet. The focused flag is not applied by applyState; the sheet loops
// test it and paint or skip that cell.
struct ButtonState
{
    const char* name;
    bool over, down, on, focused, enabled;
};

// clang-format off
const ButtonState states[] = {
    { "idle",        false, false, false, false, true  },
    { "hover",       true,  false, false, false, true  },
    { "pressed",     true,  true,  false, false, true  },
    { "on",          false, false, true,  false, true  },
    { "on hover",    true,  false, true,  false, true  },
    { "focused",     false, false, false, true,  true  },
    { "disabled",    false, false, false, false, false },
    { "disabled on", false, false, true,  false, false },
};
// clang-format on

void applyState (juce::Button& b, const ButtonState& s)
{
    b.setToggleState (s.on, juce::dontSendNotification);
    // Enabling or disabling a juce::Button makes it work out its state again from the real mouse,
    // so the forced state has to be set after this.
    b.setEnabled (s.enabled);
    // Down wins over hover, which matters for "pressed", where both flags are true.
    b.setState (s.down ? juce::Button::buttonDown : s.over ? juce::Button::buttonOver : juce::Button::buttonNormal);
}

// Keyboard focus needs a window, so a focused cell is painted the way the button paints itself.
std::unique_ptr<juce::Component> focusedChip (SurfaceVariant v, const juce::String& text)
{
    // Both values are captured by copy, since the painting happens later, when the snapshot is
    // taken.
    return std::make_unique<Painted> ([v, text] (juce::Graphics& g, juce::Rectangle<int> r)
    {
        paintCanonicalSurface (g, r.toFloat(), false, false, false, true, true, v);
        drawRoleText (g, FontRole::button, text, r, ThemePalette::textSecondary, juce::Justification::centred);
    });
}

// Every block follows the same pattern: a caption at the left, cells from pad + labelW onwards,
// then y moved down by the height used plus a gap. A new block has to advance y too, because the
// final y becomes the sheet's height.
std::unique_ptr<Sheet> buttonSheet()
{
    const char* variantNames[] = { "plain", "choice", "stepper", "toggle", "value", "icon", "wave cell", "plot", "status", "other" };
    auto sheet = std::make_unique<Sheet>();
    int y = pad;
    for (int col = 0; col < (int) std::size (states); ++col)
        sheet->caption (states[col].name, { pad + labelW + col * (cellW + 8), y, cellW, 16 });
    y += 20;

    // The row number is cast straight to a variant and also indexes variantNames, so the names,
    // their order and this limit must be changed together.
    for (int v = 0; v <= 9; ++v)
    {
        const auto variant = static_cast<SurfaceVariant> (v);
        sheet->caption (variantNames[v], { pad, y, labelW, cellH });
        for (int col = 0; col < (int) std::size (states); ++col)
        {
            // Columns are 120 apart: column 0 starts at 132 and column 7 at 972, ending at 1084,
            // within the sheet's width of 1104.
            const juce::Rectangle<int> cell (pad + labelW + col * (cellW + 8), y, cellW, cellH);
            if (states[col].focused)
            {
                sheet->add (focusedChip (variant, "Osc sync"), cell);
                continue;
            }
            auto& b = sheet->add (std::make_unique<LabeledChipButton> ("Osc sync", FontRole::button, variant), cell);
            applyState (b, states[col]);
        }
        y += cellH + rowGap;
    }

    // chips with icons: roomy, tight (the text gives way), icon alone
    y += 6;
    struct IconChip
    {
        const char* text;
        Icon icon;
        int width;
        SurfaceVariant variant;
    };
    const IconChip iconChips[] = {
        { "Browse", Icon::folderOpen, 112, SurfaceVariant::plainButton },
        { "Save", Icon::save, 96, SurfaceVariant::plainButton },
        { "Randomise", Icon::shuffle, 72, SurfaceVariant::plainButton },
        { "", Icon::link2, 44, SurfaceVariant::toggle },
        { "Link", Icon::link2, 96, SurfaceVariant::toggle },
        { "Live", Icon::info, 96, SurfaceVariant::statusChip },
    };
    // three chips a row, each off and on
    for (int first = 0; first < (int) std::size (iconChips); first += 3)
    {
        sheet->caption (first == 0 ? "icon chips" : "", { pad, y, labelW, cellH });
        int x = pad + labelW;
        for (int i = first; i < first + 3; ++i)
        {
            const auto& c = iconChips[i];
            // Each chip appears twice, off then on. In the first row the widths 112, 96 and 72,
            // doubled and with gaps of 8, take 608 pixels.
            for (const bool on : { false, true })
            {
                auto& b = sheet->add (std::make_unique<LabeledChipButton> (c.text, FontRole::button, c.variant), { x, y, c.width, cellH });
                b.setIcon (IconLibrary::painter (c.icon, 16));
                b.setToggleState (on, juce::dontSendNotification);
                x += c.width + 8;
            }
        }
        y += cellH + rowGap;
    }

    // icon buttons in every state
    const Icon buttonIcons[] = { Icon::settings, Icon::menu, Icon::x, Icon::play, Icon::pause, Icon::chevronDown, Icon::trash, Icon::refreshCcw };
    sheet->caption ("icon buttons", { pad, y, labelW, 28 });
    for (int col = 0; col < (int) std::size (states); ++col)
    {
        const juce::Rectangle<int> cell (pad + labelW + col * (cellW + 8), y, 28, 28);
        const auto icon = buttonIcons[col];
        if (states[col].focused)
        {
            sheet->add (std::make_unique<Painted> ([icon] (juce::Graphics& g, juce::Rectangle<int> r)
            {
                paintCanonicalSurface (g, r.toFloat(), false, false, false, true, true, SurfaceVariant::iconButton);
                IconLibrary::painter (icon, 16) (g, r.toFloat(), ThemePalette::textSecondary);
            }), cell);
            continue;
        }
        auto& b = sheet->add (std::make_unique<IconButton> ("icon", IconLibrary::painter (icon, 16)), cell);
        applyState (b, states[col]);
        // The larger button sits beside the small one. Moving it up by 4 lines up the centres: 14
        // below y for the 28 pixel button, and -4 + 18 = 14 for the 36 pixel one.
        auto& big = sheet->add (std::make_unique<IconButton> ("icon", IconLibrary::painter (icon, 20)), cell.translated (36, -4).withSize (36, 36));
        applyState (big, states[col]);
    }
    y += 36 + rowGap + 6;

    // JUCE widgets drawn by the look-and-feel
    sheet->caption ("text buttons", { pad, y, labelW, cellH });
    auto x = pad + labelW;
    for (const auto& s : states)
    {
        // No focused picture is made here, and x is not advanced, so the row closes up without a
        // gap.
        if (s.focused)
            continue;
        auto& b = sheet->add (std::make_unique<juce::TextButton> ("Init patch"), { x, y, cellW, cellH });
        applyState (b, s);
        x += cellW + 8;
    }
    y += cellH + rowGap;
    sheet->caption ("heights 28 20 19 16", { pad, y, labelW, cellH });
    x = pad + labelW;
    for (const auto h : { 28, 20, 19, 16 })
    {
        // Centres each height in the row with integer division: 19 gives an offset of 4 and 16
        // gives 6.
        sheet->add (std::make_unique<juce::TextButton> ("Copy A to B"), { x, y + (cellH - h) / 2, cellW, h });
        x += cellW + 8;
    }
    y += cellH + rowGap;

    sheet->caption ("combo boxes", { pad, y, labelW, cellH });
    x = pad + labelW;
    for (const bool compact : { false, true })
        for (const bool enabled : { true, false })
        {
            auto box = std::make_unique<juce::ComboBox> ("mode");
            box->addItemList ({ "low pass 24", "band pass", "ping-pong" }, 1);
            // Item ids start at 1, so the compact boxes show "ping-pong" and the wide ones "low
            // pass 24".
            box->setSelectedId (compact ? 3 : 1, juce::dontSendNotification);
            // The look-and-feel's compact choice is carried by a component property, so it is set
            // on the box itself before the box joins the sheet.
            box->getProperties().set (LookAndFeel::compactChoiceProperty, compact);
            box->setEnabled (enabled);
            const auto w = compact ? 96 : 150;
            sheet->add (std::move (box), { x, y, w, cellH });
            x += w + 8;
        }
    y += cellH + rowGap;

    sheet->caption ("labels", { pad, y, labelW, cellH });
    x = pad + labelW;
    for (const bool enabled : { true, false })
    {
        auto label = std::make_unique<juce::Label> ("l", "Filter env amount");
        label->setFont (fontForRole (FontRole::caption));
        label->setColour (juce::Label::textColourId, ThemePalette::textSecondary);
        label->setEnabled (enabled);
        sheet->add (std::move (label), { x, y, 150, cellH });
        x += 158;
    }
    y += cellH + pad;

    // The width follows from the number of states; y already includes the bottom margin.
    sheet->setSize (pad + labelW + (int) std::size (states) * (cellW + 8) + pad, y);
    return sheet;
}

std::unique_ptr<Sheet> iconSheet()
{
    const char* names[] = { "search", "settings", "save", "x", "chevron-left", "chevron-right", "chevron-down", "menu",
                            "play", "pause", "skip-back", "skip-forward", "shuffle", "refresh-ccw", "folder-open",
                            "trash", "copy", "link-2", "pencil-line", "info", "triangle-alert", "logo", "circle-help" };
    // Stops the build when an icon is added or removed without its caption, since names is indexed
    // by icon number. There are 23 now.
    static_assert (std::size (names) == iconCount);
    const int sizes[] = { 16, 20, 24, 48 };
    constexpr int column = 84;
    auto sheet = std::make_unique<Sheet>();
    int y = pad;
    for (int i = 0; i < iconCount; ++i)
    {
        // Eleven icons to a row, so icon 12 lands in row 1, column 1.
        const auto row = i / 11, col = i % 11;
        const auto x = pad + col * column;
        // A column needs 18 for the caption and 24 + 28 + 32 + 56 for the four sizes, 158 in all,
        // which fits the row height of 176.
        const auto top = y + row * 176;
        sheet->caption (names[i], { x, top, column - 4, 14 });
        int iy = top + 18;
        for (const auto s : sizes)
        {
            const auto colour = s == 48 ? ThemePalette::accentPrimary : ThemePalette::textPrimary;
            sheet->add (std::make_unique<Painted> ([i, colour] (juce::Graphics& g, juce::Rectangle<int> r)
            {
                IconLibrary::draw (g, i, r.toFloat(), colour);
            }), { x, iy, s, s });
            if (s < 48)
            {
                // the same size drawn by a button painter in a larger box, in another tint
                sheet->add (std::make_unique<Painted> ([i, s] (juce::Graphics& g, juce::Rectangle<int> r)
                {
                    // The box is 8 larger than the icon and starts 4 higher, so this copy is level
                    // with the one on its left.
                    IconLibrary::painter (i, s) (g, r.toFloat(), ThemePalette::accentModRing);
                }), { x + 30, iy - 4, s + 8, s + 8 });
            }
            iy += s + 8;
        }
    }
    // Adding 10 before dividing by 11 rounds up: 23 icons give 33 / 11 = 3 rows, and a height of
    // 12 + 528 + 12 = 552.
    sheet->setSize (pad + 11 * column + pad, y + (iconCount + 10) / 11 * 176 + pad);
    return sheet;
}

std::unique_ptr<Sheet> textSheet()
{
    // Indexed by role number up to fontRoleCount with no check at build time, so it must be
    // extended along with the roles.
    const char* roleNames[] = { "0 display", "1 dialog title", "2 section heading", "3 body", "4 caption", "5 value",
                                "6 value large", "7 button", "8 small caps", "9 wide caps", "10 hero" };
    // Runs the value formatters as well, so a negative number and both a short and a long time
    // appear in every role.
    const auto sample = "Filter cutoff " + formatSignedValue (-12.0, 1, true, true) + " dB, attack "
                        + formatMillisOrSeconds (0.25) + ", release " + formatMillisOrSeconds (1.5);
    auto sheet = std::make_unique<Sheet>();
    int y = pad;
    for (int role = 0; role < fontRoleCount; ++role)
    {
        // The row height follows the role's font height, rounded up, so large roles get taller
        // rows.
        const auto h = (int) std::ceil (fontRoleSpec (role).height * 1.6f);
        sheet->caption (roleNames[role], { pad, y, 130, h });
        sheet->add (std::make_unique<Painted> ([role, sample] (juce::Graphics& g, juce::Rectangle<int> r)
        {
            drawRoleText (g, role, sample, r, ThemePalette::textPrimary, juce::Justification::centredLeft);
        }), { pad + 130, y, 620, h });
        // too narrow: cut with an ellipsis
        sheet->add (std::make_unique<Painted> ([role, sample] (juce::Graphics& g, juce::Rectangle<int> r)
        {
            // The filled box shows where the narrow area ends, which makes the cut visible.
            g.setColour (ThemePalette::bgSurface);
            g.fillRect (r);
            drawRoleText (g, role, sample, r, ThemePalette::textSecondary, juce::Justification::centredLeft);
        }), { pad + 760, y, 120, h });
        y += h + 4;
    }
    sheet->setSize (pad + 880 + pad, y + pad);
    return sheet;
}

// Shows three frames side by side, one for each hierarchy tier, with sample text at that tier's
// alphas.
std::unique_ptr<Sheet> tierSheet()
{
    auto sheet = std::make_unique<Sheet>();
    const char* names[] = { "primary", "secondary", "utility" };
    for (int tier = 0; tier < 3; ++tier)
    {
        auto frame = std::make_unique<varrin::widgets::SectionFrame>();
        // Applied before the content bounds are read further down, as is the frame's size, so the
        // text is placed in a fully set up frame.
        applyHierarchyTier (*frame, tier);
        const auto style = hierarchyTierStyle (tier);
        auto& f = sheet->add (std::move (frame), { pad + tier * 212, pad, 200, 120 });
        // Capturing names copies the array of pointers, and the literals they point to live as
        // long as the program, so painting later is fine. The rectangle is the lambda's own copy,
        // so each removeFromTop moves the next text down.
        auto& content = sheet->add (std::make_unique<Painted> ([tier, names, style] (juce::Graphics& g, juce::Rectangle<int> r)
        {
            drawRoleText (g, FontRole::sectionHeading, names[tier], r.removeFromTop (20), ThemePalette::textSecondary.withAlpha (style.primaryAlpha),
                          juce::Justification::centredLeft);
            drawRoleText (g, FontRole::caption, "secondary content", r.removeFromTop (18), ThemePalette::textTertiary.withAlpha (style.secondaryAlpha),
                          juce::Justification::centredLeft);
            drawRoleText (g, FontRole::caption, "muted content", r.removeFromTop (18), ThemePalette::textTertiary.withAlpha (style.mutedAlpha),
                          juce::Justification::centredLeft);
        }), f.getContentBounds());
        // Moves the content from the sheet to the frame. Its bounds stay the same but now count
        // from the frame's corner, while the sheet's list still owns it.
        f.addAndMakeVisible (content);
    }
    sheet->setSize (pad + 3 * 212 + pad, 120 + 2 * pad);
    return sheet;
}

// Returns false if the file cannot be opened or the encoder fails. The scale is applied to the
// snapshot, so a 660 by 144 sheet at 1.5 becomes 990 by 216 pixels.
bool writePng (juce::Component& c, float scale, const juce::File& file)
{
    const auto image = c.createComponentSnapshot (c.getLocalBounds(), true, scale);
    file.getParentDirectory().createDirectory();
    // FileOutputStream continues at the end of an existing file, so an old picture has to be
    // removed first or the new one would be appended to it.
    file.deleteFile();
    juce::FileOutputStream out (file);
    return out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out);
}
} // namespace

int main (int argc, char** argv)
{
    // Must be created before the first component and outlive the last one; the sheets live inside
    // the loop below and are gone before it ends.
    juce::ScopedJuceInitialiser_GUI juce;

    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (argv[i]);
    juce::Array<float> scales;
    // indexOf gives -1 when the option is absent, so adding 1 ends the loop with 0. Otherwise i is
    // the position of the value: in "out --scale 2" the option is at 1 and i is 2.
    while (const auto i = args.indexOf ("--scale") + 1)
    {
        // An option at the very end has no value and is dropped. Text that is not a number reads
        // as 0 and is raised to 0.5.
        if (i < args.size())
            scales.add (juce::jlimit (0.5f, 4.0f, args[i].getFloatValue()));
        args.removeRange (i - 1, 2);
    }
    if (scales.isEmpty())
        scales = { 1.0f, 1.5f };
    // The options are gone by now, so the first argument left is the folder, wherever it stood on
    // the command line. An absolute path replaces the working directory.
    const auto out = juce::File::getCurrentWorkingDirectory().getChildFile (args.isEmpty() ? "look" : args[0]);

    int written = 0, failures = 0;
    for (const auto scale : scales)
    {
        const auto folder = out.getChildFile ("scale-" + juce::String (scale));
        // Built afresh for each scale and released at the end of the pass.
        const std::pair<const char*, std::unique_ptr<Sheet>> sheets[] = {
            { "buttons.png", buttonSheet() }, { "icons.png", iconSheet() }, { "text-roles.png", textSheet() }, { "tiers.png", tierSheet() }
        };
        for (const auto& [name, sheet] : sheets)
        {
            if (writePng (*sheet, scale, folder.getChildFile (name)))
                ++written;
            else
            {
                // A failed file is reported and counted, and the remaining sheets are still
                // written; the exit code is 1 if there was at least one failure.
                std::cerr << "look sheet: cannot write " << folder.getChildFile (name).getFullPathName() << "\n";
                ++failures;
            }
        }
    }
    std::cout << "look sheet: " << written << " images in " << out.getFullPathName() << "\n";
    return failures == 0 ? 0 : 1;
}
