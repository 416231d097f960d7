/*
 * Builds the effects page as two chains of cards, voice effects above and master effects below.
 * FxPage makes and owns the seven cards, then hands plain pointers to two FxRackSection objects,
 * which share out their width among the cards and paint the tray, divider and arrows. A rack works
 * out its arrows from the card bounds that its resized has set. The page must empty both racks
 * before it destroys the cards.
 */
#include "ui/widgets/FxPage.h"

#include "processor/VeskandAudioProcessor.h"
#include "ui/ControlSurfaces.h"
#include "ui/ThemePalette.h"
#include "ui/Typography.h"
#include "ui/widgets/FxCards.h"
#include "ui/widgets/HeadingLabel.h"

namespace veskand::ui::widgets
{
namespace
{
using P = ThemePalette;

constexpr float trayAlpha = 0.46f, trayOutlineAlpha = 0.16f;
constexpr float dividerStartAlpha = 0.01f, dividerEndAlpha = 0.34f, dividerFadeFraction = 0.42f;
constexpr float accentStartAlpha = 0.48f, accentEndAlpha = 0.01f, accentLineWidth = 1.5f;
constexpr float arrowAlpha = 0.3f;
} // namespace

// ---- rack

FxRackSection::FxRackSection (juce::String titleText)
{
    styleHeadingLabel (title, titleText, fontForRole (FontRole::button), P::textSecondary);
    addAndMakeVisible (title);
    // The rack itself lets clicks through, while its child cards still receive them.
    setInterceptsMouseClicks (false, true);
}

FxRackSection::~FxRackSection() = default;

// Takes the cards in chain order, left to right, without owning them. A null entry is allowed and
// keeps an empty slot in the layout. Cards given earlier leave the list but are not removed as
// child components here.
void FxRackSection::setCards (std::vector<juce::Component*> newCards)
{
    cards = std::move (newCards);
    for (auto* card : cards)
        if (card != nullptr)
            addAndMakeVisible (card);
    resized();
}

void FxRackSection::resized()
{
    auto inner = getLocalBounds().reduced (insetX, insetY);
    inner.setSize (juce::jmax (0, inner.getWidth()), juce::jmax (0, inner.getHeight()));
    if (! inner.isEmpty())
    {
        title.setBounds (inner.removeFromTop (juce::jmin (titleHeight, inner.getHeight())));
        if (inner.getHeight() > titleGap)
            inner.removeFromTop (titleGap);
    }

    const auto n = (int) cards.size();
    if (n == 0)
        return;
    // Integer division can leave a remainder, which the last card takes. With 1000 units, four
    // cards and a gap of 10, (1000 - 30) / 4 gives three cards 242 each and the last one 244.
    const auto cardWidth = juce::jmax (0, (inner.getWidth() - cardGap * (n - 1)) / n);
    for (int i = 0; i < n; ++i)
    {
        const auto w = i + 1 < n ? juce::jmin (cardWidth, inner.getWidth()) : inner.getWidth();
        const auto bounds = inner.removeFromLeft (w);
        if (i + 1 < n)
            inner.removeFromLeft (juce::jmin (cardGap, inner.getWidth()));
        if (auto* card = cards[(size_t) i])
            card->setBounds (bounds);
    }
}

void FxRackSection::paintTray (juce::Graphics& g, juce::Rectangle<float> b) const
{
    const juce::Rectangle<float> tray (b.getX(), b.getY() + 1.0f, b.getWidth(), juce::jmax (0.0f, b.getHeight() - 2.0f));
    g.setColour (P::bgSurface.withAlpha (trayAlpha));
    g.fillRoundedRectangle (tray, trayCorner);
    g.setColour (P::borderHair.withAlpha (trayOutlineAlpha));
    // Drawn half a unit inside, so the one-unit stroke stays within the filled tray.
    g.drawRoundedRectangle (tray.reduced (0.5f), trayCorner, 1.0f);
}

void FxRackSection::paintDivider (juce::Graphics& g, juce::Rectangle<float> b) const
{
    // The title starts insetY down, so adding both heights reaches its lower edge; the extra 0.5
    // centres a one-unit line on a pixel row.
    const auto y = b.getY() + juce::jmin ((float) titleHeight, b.getHeight()) + juce::jmin ((float) insetY, b.getHeight()) + 0.5f;
    const auto x = b.getX(), w = b.getWidth();

    g.setGradientFill (juce::ColourGradient (P::borderHair.withAlpha (dividerStartAlpha), x, y,
                                             P::borderHair.withAlpha (dividerEndAlpha), x + dividerFadeFraction * w, y, false));
    g.drawLine (x, y, x + w, y, 1.0f);

    // Painted after the divider, so the fading accent lies on top of its left end.
    g.setGradientFill (juce::ColourGradient (P::accentDisplay.withAlpha (accentStartAlpha), x, y,
                                             P::accentDisplay.withAlpha (accentEndAlpha), x + (float) accentLineLength, y, false));
    g.drawLine (x, y, x + (float) accentLineLength, y, accentLineWidth);
}

void FxRackSection::paintChainArrows (juce::Graphics& g) const
{
    g.setColour (P::borderHair.withAlpha (arrowAlpha));
    for (size_t i = 1; i < cards.size(); ++i)
    {
        const auto* previous = cards[i - 1];
        const auto* next = cards[i];
        if (previous == nullptr || next == nullptr)
            continue;
        const auto a = (float) (previous->getRight() + arrowInset);
        const auto b = (float) (next->getX() - arrowInset);
        // Cards too close together get no arrow: a right edge at 242, a next card at 252 and an
        // inset of 5 put both a and b at 247.
        if (b <= a)
            continue;
        const auto y = (float) (previous->getY() + arrowY);
        const auto tip = b;
        const auto back = tip - (float) chevronLength;
        g.drawLine (a, y, back, y, 1.0f);
        juce::Path chevron;
        chevron.startNewSubPath (back, y - (float) chevronHalfHeight);
        chevron.lineTo (tip, y);
        chevron.lineTo (back, y + (float) chevronHalfHeight);
        g.strokePath (chevron, juce::PathStrokeType (1.0f));
    }
}

void FxRackSection::paint (juce::Graphics& g)
{
    if (getWidth() <= 0 || getHeight() <= 0)
        return;
    const auto b = getLocalBounds().toFloat();
    paintTray (g, b);
    paintDivider (g, b);
    paintChainArrows (g);
}

// ---- page

FxPage::FxPage (VeskandAudioProcessor& p) : processor (p)
{
    setWantsKeyboardFocus (true);
    applyHierarchyTier (*this, HierarchyTier::secondary);
    styleHeadingLabel (heading, "FX", fontForRole (FontRole::sectionHeading), P::textSecondary);
    addAndMakeVisible (heading);
    addAndMakeVisible (voiceRack);
    addAndMakeVisible (masterRack);

    // The cards keep references to this state, so the processor must outlive the page.
    auto& state = processor.apvts;
    multibandDrive = std::make_unique<MultibandDriveCard> (state, processor);
    modFx = std::make_unique<ModFxCard> (state, processor);
    postEq = std::make_unique<PostEqCard> (state, processor);
    delay = std::make_unique<DelayCard> (state, processor);
    reverb = std::make_unique<ReverbCard> (state, processor);
    bitCrush = std::make_unique<BitCrushCard> (state, processor);
    limiter = std::make_unique<LimiterCard> (state, processor);

    for (auto* card : getCards())
    {
        applyHierarchyTier (*card, HierarchyTier::secondary);
        card->setCornerRadius (cardCorner);
    }
    voiceRack.setCards ({ multibandDrive.get(), modFx.get(), postEq.get() });
    masterRack.setCards ({ delay.get(), reverb.get(), bitCrush.get(), limiter.get() });
}

// The racks only point at the cards: they forget them before the cards go, last made first.
FxPage::~FxPage()
{
    // This clears only the pointer lists; a card leaves its rack's child components when its own
    // destructor runs.
    voiceRack.setCards ({});
    masterRack.setCards ({});
    limiter.reset();
    bitCrush.reset();
    reverb.reset();
    delay.reset();
    postEq.reset();
    modFx.reset();
    multibandDrive.reset();
}

std::vector<FxCard*> FxPage::getCards() const
{
    return { multibandDrive.get(), modFx.get(), postEq.get(), delay.get(), reverb.get(), bitCrush.get(), limiter.get() };
}

void FxPage::resized()
{
    varrin::widgets::SectionFrame::resized();
    auto area = getContentBounds();
    // Cuts a strip off the top, clipped to what is left, and drops the gap only when more than the
    // gap remains. With 30 left, a height of 24 and a gap of 8, the strip takes 24 and the last 6
    // stay for the next strip.
    const auto takeTop = [&area] (int height, int gap)
    {
        const auto taken = area.removeFromTop (juce::jmin (height, area.getHeight()));
        if (area.getHeight() > gap)
            area.removeFromTop (gap);
        return taken;
    };
    if (! area.isEmpty())
        heading.setBounds (takeTop (headingHeight, headingGap));
    voiceRack.setBounds (takeTop (rackHeight, rackGap));
    masterRack.setBounds (area.removeFromTop (juce::jmin (rackHeight, area.getHeight())));
}
} // namespace veskand::ui::widgets
