/*
 * Shows the details of one preset: setEntry stores the entry and its descriptor and sets the child
 * buttons to match, and paint draws both as a vertical stack of blocks. resized and paint take
 * their geometry from the same contentArea and blockLayout, which keeps the preview button on its
 * painted strip. Painting the tag chips also records their areas, and the mouse code tests clicks
 * and the cursor against that record. Close, load, favourite and tag clicks leave through
 * callbacks, while the preview state is switched inside the panel. Without an entry only the card
 * surface is painted, under the empty-state message.
 */
#include "ui/widgets/PresetDetailPanel.h"

#include "ui/ThemePalette.h"
#include "ui/Typography.h"
#include "ui/widgets/FavouriteStar.h"
#include "varrin/theme/Surfaces.h"

#include <cmath>

namespace veskand::ui::widgets
{
namespace
{
using P = ThemePalette;

const juce::String noRoutes { "NO ACTIVE MATRIX ROUTES" };
const juce::String factoryAuthor { "Factory" };
const juce::String userAuthor { "User" };
const juce::String noDate { "DATE -" };
const juce::String routeArrow { " -> " };
const std::vector<juce::String> plainSignalFlow { "OSC 1", "AMP" };
const juce::String unavailableCaption { "CANNOT BE LOADED" };
const juce::String unknownProblem { "Its sound could not be read." };

// The chip body's shading around the button colour
constexpr float chipTopBrighter = 0.058f, chipMiddleAt = 0.48f, chipBottomDarker = 0.12f;
constexpr float chipTopLineAlpha = 0.58f, chipBottomLineAlpha = 0.24f;

// The preview strip
constexpr int previewMargin = 8, previewTextTop = 4, previewTrackGap = 2, previewTrackInset = 4, previewBarInset = 5;
constexpr float previewBarPhase = 0.83f, previewBarBase = 0.35f, previewBarSwing = 0.55f, previewBarWidth = 2.0f;
constexpr float noPreviewTrackAlpha = 0.18f;

// Caption and colours of the preview strip for one of its three states, chosen together so that
// they cannot disagree.
struct PreviewLook
{
    juce::String text;
    juce::Colour textColour, barColour;
};

// One block after another from the top; each takes what is left when that is less, and its gap
// only when more than the gap is left.
struct Stack
{
    juce::Rectangle<int> area;
    int y;

    // Heights never go negative: once the area is used up, further blocks are empty and sit at its
    // bottom. In a 100 high area from 0, take (60, 10) gives 0 to 60 and moves y to 70; take (50,
    // 10) then gets only 70 to 100.
    juce::Rectangle<int> take (int height, int gap)
    {
        const auto remaining = std::max (0, area.getBottom() - y);
        const auto h = std::min (height, remaining);
        const juce::Rectangle<int> block { area.getX(), y, area.getWidth(), h };
        y += h;
        if (area.getBottom() - y > gap)
            y += gap;
        return block;
    }
};

// Paints in layers: the gradient, a light line along the top, a dark one along the bottom, and the
// outline last so that it covers the ends of both lines.
void fillChipBody (juce::Graphics& g, juce::Rectangle<float> chip)
{
    const auto base = P::controlButtonBg;
    juce::ColourGradient gradient (base.brighter (chipTopBrighter), chip.getX(), chip.getY(), base.darker (chipBottomDarker), chip.getX(),
                                   chip.getBottom(), false);
    // The plain button colour sits just above the middle, so the chip lightens towards the top and
    // darkens towards the bottom.
    gradient.addColour (chipMiddleAt, base);
    g.setGradientFill (gradient);
    g.fillRoundedRectangle (chip, DetailPanel::chipRadius);

    g.setColour (P::controlButtonBorder.withAlpha (chipTopLineAlpha));
    g.fillRoundedRectangle (chip.withHeight (1.0f), DetailPanel::chipRadius);
    g.setColour (P::bgGround.withAlpha (chipBottomLineAlpha));
    g.fillRoundedRectangle (chip.withY (chip.getBottom() - 1.0f).withHeight (1.0f), DetailPanel::chipRadius);

    g.setColour (P::controlButtonBorder);
    // Half a pixel in, so the one pixel stroke stays inside the chip instead of straddling its
    // edge.
    g.drawRoundedRectangle (chip.reduced (0.5f), DetailPanel::chipRadius, 1.0f);
}
} // namespace

// ---------------------------------------------------------------------------------------------
// buttons

TextButton::TextButton (const juce::String& text, Icon icon) : LabeledChipButton (text, FontRole::button, SurfaceVariant::plainButton)
{
    setIcon (IconLibrary::painter (icon, iconSize), iconSize);
}

FavouriteButton::FavouriteButton()
    : IconButton ("Favourite", {}, SurfaceVariant::plainButton)
{
    // The painter reads the flag each time it draws, so a change of favourite needs a repaint but
    // no new painter.
    setIconPainter ([this] (juce::Graphics& g, const juce::Rectangle<float>& area, juce::Colour tint) { paintStar (g, area, tint, favourite); });
}

PreviewPlayButton::PreviewPlayButton()
    : IconButton ("Preview", {}, SurfaceVariant::plainButton)
{
    // Only the playing state shows the pause icon; the state without a preview keeps the play
    // icon.
    setIconPainter ([this] (juce::Graphics& g, const juce::Rectangle<float>& area, juce::Colour tint)
                    { IconLibrary::draw (g, state == playing ? Icon::pause : Icon::play, area.reduced (iconInset), tint); });
}

// ---------------------------------------------------------------------------------------------
// panel

DetailPanel::DetailPanel()
{
    emptyState.setTitle ("Select a preset");
    emptyState.setMessage ("Choose a preset from the results list to inspect it.");
    emptyState.setIcon (IconLibrary::painter (Icon::folderOpen, emptyIconSize));

    // emptyState is added last and so lies in front of the buttons; resized keeps its bounds clear
    // of their rows.
    for (auto* child : std::initializer_list<juce::Component*> { &closeButton, &loadButton, &favouriteButton, &previewButton, &emptyState })
        addAndMakeVisible (child);

    // Each callback is tested at the click, so the owner may set it after construction or leave it
    // empty; calling an empty std::function would throw.
    closeButton.onClick = [this] { if (onClose) onClose(); };
    loadButton.onClick = [this] { if (onLoad) onLoad(); };
    favouriteButton.onClick = [this] { if (onToggleFavourite) onToggleFavourite(); };
    previewButton.onClick = [this] { togglePreview(); };

    // Starts in the empty state through the same path as later changes, so the enabled and visible
    // flags agree from the start.
    setEntry (nullptr, {}, false, {});
}

DetailPanel::~DetailPanel() = default;

// Keeps the entry by pointer, not by copy, and painting reads through it. The entry must therefore
// stay alive and in place until the next setEntry call; null returns the panel to its empty state.
// The descriptor is the panel's own.
void DetailPanel::setEntry (const presets::PresetEntry* newEntry, const juce::String& label, bool fav, views::PresetDescriptor newDescriptor)
{
    entry = newEntry;
    categoryLabel = label;
    favourite = fav;
    descriptor = std::move (newDescriptor);

    const auto hasPreview = entry != nullptr && entry->preview.isNotEmpty();
    // Each call resets the state, so a preview shown as playing goes back to ready even when the
    // same entry is set again.
    previewButton.state = hasPreview ? PreviewPlayButton::ready : PreviewPlayButton::none;
    previewButton.setEnabled (hasPreview);
    // its strip is drawn only for an entry; alone over the empty state it would float
    previewButton.setVisible (entry != nullptr);
    previewButton.repaint();

    favouriteButton.favourite = fav;
    favouriteButton.setEnabled (entry != nullptr);
    favouriteButton.repaint();

    // An entry that is not available can still be shown and marked as favourite, but not loaded.
    loadButton.setEnabled (entry != nullptr && entry->available);
    emptyState.setVisible (entry == nullptr);
    repaint();
}

// The button keeps its own copy of the flag, which its star painter reads, so both are set here.
// Nothing is reported, so an onToggleFavourite handler can call this without looping.
void DetailPanel::setFavourite (bool fav)
{
    favourite = fav;
    favouriteButton.favourite = fav;
    favouriteButton.repaint();
    repaint();
}

// Swaps ready and playing; the state without a preview is left alone. The button draws the icon
// and the panel draws the status text and bars, so both are repainted.
void DetailPanel::togglePreview()
{
    if (previewButton.state == PreviewPlayButton::none)
        return;
    previewButton.state = previewButton.state == PreviewPlayButton::playing ? PreviewPlayButton::ready : PreviewPlayButton::playing;
    previewButton.setEnabled (true);
    previewButton.repaint();
    repaint();
}

juce::String DetailPanel::previewStatusText() const
{
    switch (previewButton.state)
    {
        case PreviewPlayButton::ready: return "READY";
        case PreviewPlayButton::playing: return "PLAYING PREVIEW";
        default: return "NO PREVIEW AVAILABLE";
    }
}

// A user preset that names no author is the user's own, and comes from its file in the user
// folder; only the instrument's own presets are "Factory" by default.
DetailPanel::MetadataText DetailPanel::metadataText() const
{
    // The xml field tells the two kinds apart: an absolute path marks a user file. With no entry
    // the factory wording applies.
    const auto isUserFile = entry != nullptr && juce::File::isAbsolutePath (entry->xml);
    const auto author = descriptor.author.isNotEmpty() ? descriptor.author : isUserFile ? userAuthor : factoryAuthor;
    const auto date = descriptor.date.isNotEmpty() ? descriptor.date : noDate;
    // The pack name wins, then a user preset's file name, then the category. A user preset without
    // author, date or pack, stored as Pad.xml, yields "User / DATE -" and "Pad.xml".
    const auto where = descriptor.pack.isNotEmpty() ? descriptor.pack
                       : isUserFile                  ? juce::File (entry->xml).getFileName()
                                                     : categoryLabel;
    return { author + " / " + date, where };
}

// A panel smaller than its two margins gives an empty area, not a negative size.
juce::Rectangle<int> DetailPanel::contentArea() const
{
    return { inset, inset, std::max (0, getWidth() - 2 * inset), std::max (0, getHeight() - 2 * inset) };
}

// Depends on the panel's size alone, so resized and paint can each call it and get the same
// blocks. In a short panel the lower blocks shrink to nothing first, because the stack is served
// from the top.
DetailPanel::Blocks DetailPanel::blockLayout() const
{
    const auto c = contentArea();
    // the blocks end above the LOAD and Favourite row
    const auto reserved = std::min (c.getHeight(), buttonHeight + bottomRowClearance);
    Stack stack { c.withTrimmedBottom (reserved), c.getY() };
    Blocks b;
    b.identity = stack.take (identityHeight, blockGap);
    b.preview = stack.take (previewStripHeight, blockGap);
    b.description = stack.take (descriptionHeight, blockGap);
    b.signalFlow = stack.take (signalFlowHeight, blockGap);
    b.modulation = stack.take (modulationHeight, blockGap);
    b.macros = stack.take (macroSnapshotHeight, blockGap);
    // The last block has nothing below it, so it asks for no gap.
    b.metadata = stack.take (metadataHeight, 0);
    return b;
}

void DetailPanel::resized()
{
    const auto c = contentArea();
    const auto cw = c.getWidth(), ch = c.getHeight();
    // The buttons lose height in a very low panel instead of reaching outside the content area.
    const auto rowHeight = std::min (buttonHeight, ch);

    const auto closeW = std::min (closeWidth, cw);
    closeButton.setBounds (c.getRight() - closeW, c.getY(), closeW, rowHeight);

    const auto favouriteW = std::min (favouriteWidth, cw);
    if (cw > 0 && ch > 0)
        favouriteButton.setBounds (c.getRight() - favouriteW, c.getBottom() - rowHeight, favouriteW, rowHeight);
    else
        favouriteButton.setBounds ({});

    // LOAD ends where the Favourite button begins, less a gap when there is room for one. If the
    // content is 300 wide, the Favourite button 100 and the gap 10, loadRight is 190; LOAD takes
    // its share of the full 300, at most 190, and is aligned to that right edge.
    auto loadRight = cw - favouriteW;
    if (loadRight > buttonGap)
        loadRight -= buttonGap;
    const auto loadW = std::min (juce::roundToInt (loadWidthShare * (float) cw), loadRight);
    loadButton.setBounds (c.getX() + loadRight - loadW, c.getBottom() - rowHeight, loadW, rowHeight);

    const auto strip = blockLayout().preview;
    previewButton.setBounds (c.getX(), strip.getY(), std::min (previewSize, cw), std::min (previewSize, strip.getHeight()));

    // Takes away the CLOSE row at the top and the LOAD row at the bottom, with a gap beside each
    // where it fits, so that the message, which lies in front, does not cover the buttons.
    auto empty = c;
    const auto trimTop = std::min (empty.getHeight(), buttonHeight);
    empty.removeFromTop (trimTop);
    if (empty.getHeight() > buttonGap)
        empty.removeFromTop (buttonGap);
    empty.removeFromBottom (std::min (empty.getHeight(), buttonHeight));
    if (empty.getHeight() > buttonGap)
        empty.removeFromBottom (buttonGap);
    emptyState.setBounds (empty);
}

// ---------------------------------------------------------------------------------------------
// painting

void DetailPanel::paint (juce::Graphics& g)
{
    varrin::paintSurface (g, getLocalBounds().toFloat(), varrin::SurfaceRole::surfaceCard);
    // Cleared before the early return, so that chips of an earlier entry cannot be clicked over
    // the empty state, and so that repeated painting does not pile up duplicates.
    tagAreas.clear();
    if (entry == nullptr)
        return;

    const auto blocks = blockLayout();
    paintIdentity (g, blocks.identity);
    paintPreviewStrip (g, blocks.preview);
    if (entry->available)
    {
        paintDescription (g, blocks.description);
        paintSignalFlow (g, blocks.signalFlow);
        paintModulation (g, blocks.modulation);
        paintMacroSnapshot (g, blocks.macros);
    }
    else
    {
        // a preset that would not load has no sound to describe: why, and where the file is
        paintUnavailable (g, blocks.description.getUnion (blocks.macros));
    }
    // Drawn for presets that cannot be loaded as well.
    paintMetadata (g, blocks.metadata);
}

// Takes the space from the description down to the macros, since the four blocks are stacked
// without others between them. The reason comes first, then the entry's xml text.
void DetailPanel::paintUnavailable (juce::Graphics& g, juce::Rectangle<int> block) const
{
    auto body = paintSectionTitle (g, block, unavailableCaption);
    g.setFont (fontForRole (FontRole::body));
    g.setColour (P::textPrimary);
    // The reason gets the height that a description's text would have, so it appears in the same
    // place.
    const auto reasonArea = body.removeFromTop (std::min (body.getHeight(), descriptionHeight - captionHeight - captionGap));
    g.drawFittedText (entry->problem.isNotEmpty() ? entry->problem : unknownProblem, reasonArea, juce::Justification::topLeft,
                      unavailableReasonLines);
    if (body.getHeight() > blockGap)
        body.removeFromTop (blockGap);
    g.setFont (fontForRole (FontRole::caption));
    g.setColour (P::textSecondary);
    // Limited to a fixed number of lines, and to less when the block runs out.
    g.drawFittedText (entry->xml, body.withHeight (std::min (body.getHeight(), unavailablePathLines * macroTextHeight)),
                      juce::Justification::topLeft, unavailablePathLines);
}

// Works on a copy of the block and returns the part below the caption, which is where the callers
// draw. The gap is skipped when no more than the gap is left, so a small body is not used up by
// spacing.
juce::Rectangle<int> DetailPanel::paintSectionTitle (juce::Graphics& g, juce::Rectangle<int> block, const juce::String& caption) const
{
    const auto strip = block.removeFromTop (std::min (captionHeight, block.getHeight()));
    drawRoleText (g, FontRole::sectionHeading, caption, strip, P::textTertiary, juce::Justification::centredLeft);
    if (block.getHeight() > captionGap)
        block.removeFromTop (captionGap);
    return block;
}

// Reads the CLOSE button's position, so the bounds set in resized must be current. The chips drawn
// here are the only ones that react to clicks.
void DetailPanel::paintIdentity (juce::Graphics& g, juce::Rectangle<int> block)
{
    auto name = block.removeFromTop (std::min (nameHeight, block.getHeight()));
    // the name ends before the CLOSE button that shares its line
    name.setRight (std::min (name.getRight(), closeButton.getX() - chipRowGap));
    drawRoleText (g, FontRole::hero, entry->displayName, name, P::textPrimary, juce::Justification::centredLeft);
    if (block.getHeight() > chipRowGap)
        block.removeFromTop (chipRowGap);
    paintChips (g, descriptor.tags, block, true);
}

void DetailPanel::paintPreviewStrip (juce::Graphics& g, juce::Rectangle<int> block) const
{
    varrin::paintSurface (g, block.toFloat(), varrin::SurfaceRole::surfaceDisplayWell);

    // the Preview button sits at the strip's left end
    auto left = previewMargin + std::min (previewSize, std::max (0, block.getWidth() - 2 * previewMargin));
    // Text and track share this left edge. If previewSize is 40 and the block 400 wide, left is 8
    // + 40 + 8 = 56 and 344 remain.
    if (block.getWidth() - left > previewMargin)
        left += previewMargin;
    const auto tx = block.getX() + left, tw = block.getWidth() - left;
    const auto ty = block.getY() + previewTextTop;
    // Height between the top and bottom text margins; the caption takes its part first and the
    // track what is left. In a 48 high strip this is 40.
    const auto a = std::max (0, block.getHeight() - 2 * previewTextTop);
    const auto t = std::min (previewTextHeight, a);

    const auto hasPreview = previewButton.state != PreviewPlayButton::none;
    const auto look = ! hasPreview ? PreviewLook { previewStatusText(), P::textDisabled, P::textDisabled.withAlpha (0.24f) }
                    : previewButton.state == PreviewPlayButton::playing
                        ? PreviewLook { previewStatusText(), P::accentPrimary, P::accentPrimary.withAlpha (0.95f) }
                        : PreviewLook { previewStatusText(), P::textSecondary, P::accentPrimary.withAlpha (0.38f) };
    drawRoleText (g, FontRole::caption, look.text, { tx, ty, tw, t }, look.textColour, juce::Justification::centredLeft);

    const juce::Rectangle<float> track ((float) tx, (float) (ty + t + previewTrackGap), (float) tw,
                                        (float) std::max (0, std::min (previewTrackHeight, a - t) - previewTrackInset));
    g.setColour (hasPreview ? P::borderHair : P::textDisabled.withAlpha (noPreviewTrackAlpha));
    g.fillRoundedRectangle (track, barRadius);

    g.setColour (look.barColour);
    for (int i = 0; i < previewBars; ++i)
    {
        // Bars are spread evenly and start at the inset. The last one stops a step short of the
        // right end: with tw = 210 and 20 bars they are 10 apart, from 5 to 195.
        const auto x = (float) (tx + previewBarInset + juce::roundToInt ((float) (tw - 2 * previewBarInset) * (float) i / (float) previewBars));
        // The heights are a fixed ornament computed from the bar's index, not from the preview's
        // sound. They range between 35 and 90 percent of the track: bar 0 has 35, bar 2 nearly 90.
        const auto half = (std::abs (std::sin (previewBarPhase * (float) i)) * previewBarSwing + previewBarBase) * track.getHeight() * 0.5f;
        g.drawLine (x, track.getCentreY() - half, x, track.getCentreY() + half, previewBarWidth);
    }
}

void DetailPanel::paintDescription (juce::Graphics& g, juce::Rectangle<int> block) const
{
    const auto body = paintSectionTitle (g, block, "DESCRIPTION");
    g.setFont (fontForRole (FontRole::body));
    g.setColour (P::textSecondary);
    // An entry without a description shows its xml text instead.
    g.drawFittedText (entry->description.isNotEmpty() ? entry->description : entry->xml, body, juce::Justification::topLeft,
                      descriptionLines);
}

// Not const because paintChips can add to tagAreas, though it records nothing for these chips.
void DetailPanel::paintSignalFlow (juce::Graphics& g, juce::Rectangle<int> block)
{
    const auto body = paintSectionTitle (g, block, "SIGNAL FLOW");
    // A descriptor that lists no stages is shown as the plain chain from OSC 1 to AMP.
    paintChips (g, descriptor.signalFlow.empty() ? plainSignalFlow : descriptor.signalFlow, body, false);
}

void DetailPanel::paintModulation (juce::Graphics& g, juce::Rectangle<int> block) const
{
    auto body = paintSectionTitle (g, block, "MODULATION");
    if (descriptor.routes.empty())
    {
        drawRoleText (g, FontRole::caption, noRoutes, body, P::textDisabled, juce::Justification::centredLeft);
        return;
    }
    // Routes are shown in the descriptor's order and those beyond routeRows are left out.
    for (size_t i = 0; i < descriptor.routes.size() && i < (size_t) routeRows; ++i)
    {
        const auto row = body.removeFromTop (std::min (routeRowHeight, body.getHeight()));
        const auto& route = descriptor.routes[i];
        drawRoleText (g, FontRole::caption, route.sourceLabel + routeArrow + route.destinationLabel,
                      row.withWidth (std::max (0, row.getWidth() - routeTextRightMargin)), P::textPrimary,
                      juce::Justification::centredLeft);

        // the depth track sits in the room the text leaves at the row's right end
        const auto tw = std::min (depthTrackWidth, row.getWidth());
        const juce::Rectangle<float> track ((float) (row.getRight() - tw), (float) (row.getCentreY() - depthTrackHeight / 2), (float) tw,
                                            (float) depthTrackHeight);
        g.setColour (P::borderHair);
        g.fillRoundedRectangle (track, barRadius);
        // The length shows the depth's size and the colour its sign. On a 60 wide track -0.5 gives
        // 30, while 0.01 would give 0.6 and is raised to 3 to stay visible. The lower limit is
        // itself capped by the track's width, because jlimit needs its limits in order.
        const auto width = juce::jlimit (std::min (3.0f, track.getWidth()), track.getWidth(), std::abs (route.depth) * track.getWidth());
        g.setColour (route.depth >= 0.0f ? P::accentPrimary : P::accentModRing);
        g.fillRoundedRectangle (track.withWidth (width), barRadius);
    }
}

void DetailPanel::paintMacroSnapshot (juce::Graphics& g, juce::Rectangle<int> block) const
{
    const auto body = paintSectionTitle (g, block, "MACRO SNAPSHOT");
    // Four macros in two columns and two rows, filled row by row: index 2 lands in the left column
    // of the second row.
    const auto hw = body.getWidth() / 2, hh = body.getHeight() / 2;
    const auto th = std::min (macroTextHeight, std::max (0, hh - 2));
    // The bar gets only what the text and gap leave of half the body, so the rows do not run into
    // each other.
    const auto bh = std::min (macroBarHeight, std::max (0, hh - 2 - th - macroBarGap));
    for (int k = 0; k < 4; ++k)
    {
        const auto& macro = descriptor.macros[(size_t) k];
        const auto column = k % 2, row = k / 2;
        // With hw = 150 and a gap of 10 the cells run from 0 to 140 and from 160 to 300, so the
        // right one still ends inside the body.
        const juce::Rectangle<int> cell { body.getX() + hw * column + macroColumnGap * column, body.getY() + hh * row + 1,
                                          std::max (0, hw - macroColumnGap), th };
        const auto percentW = std::min (macroPercentWidth, cell.getWidth());
        // Clamped once for both the text and the bar: a stored 1.2 reads 100% and fills the track
        // exactly.
        const auto value = juce::jlimit (0.0f, 1.0f, macro.value);
        drawRoleText (g, FontRole::caption, juce::String (juce::roundToInt (value * 100.0f)) + "%",
                      cell.withTrimmedLeft (cell.getWidth() - percentW), P::textTertiary, juce::Justification::centredRight);
        drawRoleText (g, FontRole::caption, macro.name, cell.withWidth (cell.getWidth() - percentW),
                      macro.assigned ? P::textPrimary : P::textSecondary, juce::Justification::centredLeft);

        const juce::Rectangle<float> track ((float) cell.getX(), (float) (cell.getY() + th + macroBarGap),
                                            (float) std::max (0, cell.getWidth() - 2), (float) bh);
        g.setColour (P::borderHair);
        g.fillRoundedRectangle (track, barRadius);
        // Zero leaves the track empty; the three pixel minimum below would otherwise make it look
        // like a small value.
        if (value > 0.0f)
        {
            const auto width = juce::jlimit (std::min (3.0f, track.getWidth()), track.getWidth(), value * track.getWidth());
            g.setColour (macro.assigned ? P::accentPrimary : P::textDisabled.withAlpha (0.4f));
            g.fillRoundedRectangle (track.withWidth (width), barRadius);
        }
    }
}

void DetailPanel::paintMetadata (juce::Graphics& g, juce::Rectangle<int> block) const
{
    auto line = paintSectionTitle (g, block, "METADATA");
    line = line.withHeight (std::min (captionHeight, line.getHeight()));

    // who and when on the left, where it comes from at the right end of the same line
    const auto [made, where] = metadataText();
    const auto font = fontForRole (FontRole::caption);
    // The right-hand text gets its measured width plus a pixel for rounding, but at most half the
    // line, so a long file name cannot push out the author and date. It is measured after
    // applyRoleCase, as a change of case changes the width.
    const auto whereWidth = std::min (line.getWidth() / 2, juce::roundToInt (font.getStringWidthFloat (applyRoleCase (FontRole::caption, where))) + 1);
    // removeFromRight shortens the line, so this must come before the left-hand text is placed in
    // the remainder.
    drawRoleText (g, FontRole::caption, where, line.removeFromRight (whereWidth), P::textTertiary, juce::Justification::centredRight);
    drawRoleText (g, FontRole::caption, made, line.withTrimmedRight (std::min (line.getWidth(), chipRowGap)), P::textSecondary,
                  juce::Justification::centredLeft);
}

// Flows the labels from left to right and wraps them into rows at a fixed pitch. Labels that find
// no row are not drawn and, for tags, cannot be clicked.
void DetailPanel::paintChips (juce::Graphics& g, const std::vector<juce::String>& labels, juce::Rectangle<int> area, bool clickable)
{
    const auto font = fontForRole (FontRole::caption);
    auto x = area.getX(), y = area.getY();
    for (const auto& label : labels)
    {
        const auto textWidth = juce::roundToInt (font.getStringWidthFloat (applyRoleCase (FontRole::caption, label)));
        // Short labels get the minimum width and long ones are cut to the area's width. If the
        // padding is 16 and the minimum 48, a text of 10 gives 48, and one of 500 in a 300 wide
        // area gives 300.
        const auto width = textWidth + chipPadding >= chipMinWidth ? std::min (textWidth + chipPadding, area.getWidth()) : chipMinWidth;
        if (x + width > area.getRight())
        {
            x = area.getX();
            y += chipRowPitch;
        }
        // Stops instead of skipping, because all chips are equally high and y never goes back up,
        // so no later label could fit.
        if (y + chipHeight > area.getBottom())
            break;

        const juce::Rectangle<int> chip { x, y, width, chipHeight };
        fillChipBody (g, chip.toFloat());
        drawRoleText (g, FontRole::caption, label, chip.reduced (chipTextInset, 0), clickable ? P::accentPrimaryText : P::textSecondary,
                      juce::Justification::centred);
        // Stored in the panel's own coordinates, the same that the mouse position uses.
        if (clickable)
            tagAreas.push_back ({ chip, label });
        x += width + chipGap;
    }
}

// ---------------------------------------------------------------------------------------------
// mouse

void DetailPanel::mouseDown (const juce::MouseEvent& e)
{
    // Tests the areas of the last paint, so a click matches what is on screen. The first hit ends
    // the search, and a click beside the chips does nothing.
    for (const auto& hit : tagAreas)
    {
        if (hit.area.contains (e.getPosition()))
        {
            if (onTagClicked)
                onTagClicked (hit.tag);
            return;
        }
    }
}

juce::MouseCursor DetailPanel::getMouseCursor()
{
    const auto p = getMouseXYRelative();
    // Uses the same list as mouseDown, so the hand appears just where a click would hit a tag.
    for (const auto& hit : tagAreas)
        if (hit.area.contains (p))
            return juce::MouseCursor::PointingHandCursor;
    return juce::MouseCursor::NormalCursor;
}
} // namespace veskand::ui::widgets
