#pragma once

// The Fx page: the seven effect cards in two racks that follow the signal, the voice chain
// (multiband drive, mod FX, post EQ) and the master rack (delay, reverb, bit crush, limiter).
// Each rack draws a tray, its title, a divider and an arrow between neighbouring cards. Message
// thread only.

#include "varrin/widgets/SectionFrame.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

class VeskandAudioProcessor;

namespace veskand::ui::widgets
{
class FxCard;
class MultibandDriveCard;
class ModFxCard;
class PostEqCard;
class DelayCard;
class ReverbCard;
class BitCrushCard;
class LimiterCard;

class FxRackSection : public juce::Component
{
public:
    // ---- layout, in page units
    static constexpr int insetX = 16, insetY = 4;
    static constexpr int titleHeight = 22, titleGap = 8;
    static constexpr int cardGap = 16;
    static constexpr float trayCorner = 12.0f;
    static constexpr int accentLineLength = 132;
    static constexpr int arrowY = 46, arrowInset = 4, chevronLength = 5, chevronHalfHeight = 3;

    explicit FxRackSection (juce::String title);
    ~FxRackSection() override;

    // The page owns the cards; the rack shows them in this order. Null entries keep their place.
    void setCards (std::vector<juce::Component*> cards);
    const std::vector<juce::Component*>& getCards() const noexcept { return cards; }
    juce::Label& getTitleLabel() noexcept { return title; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void paintTray (juce::Graphics& g, juce::Rectangle<float> bounds) const;
    void paintDivider (juce::Graphics& g, juce::Rectangle<float> bounds) const;
    void paintChainArrows (juce::Graphics& g) const;

    juce::Label title;
    std::vector<juce::Component*> cards;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FxRackSection)
};

class FxPage : public varrin::widgets::SectionFrame
{
public:
    // ---- layout, in page units
    static constexpr int headingHeight = 22, headingGap = 8;
    static constexpr int rackHeight = 286, rackGap = 16;
    static constexpr float cardCorner = 4.0f;

    explicit FxPage (VeskandAudioProcessor& processor);
    ~FxPage() override;

    FxRackSection& getVoiceRack() noexcept { return voiceRack; }
    FxRackSection& getMasterRack() noexcept { return masterRack; }
    juce::Label& getHeading() noexcept { return heading; }
    // The seven cards in signal order: multiband drive, mod FX, post EQ, delay, reverb, bit crush, limiter.
    std::vector<FxCard*> getCards() const;

    void resized() override;

private:
    VeskandAudioProcessor& processor;
    juce::Label heading;
    FxRackSection voiceRack { "VOICE" };
    FxRackSection masterRack { "MASTER" };
    std::unique_ptr<MultibandDriveCard> multibandDrive;
    std::unique_ptr<ModFxCard> modFx;
    std::unique_ptr<PostEqCard> postEq;
    std::unique_ptr<DelayCard> delay;
    std::unique_ptr<ReverbCard> reverb;
    std::unique_ptr<BitCrushCard> bitCrush;
    std::unique_ptr<LimiterCard> limiter;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FxPage)
};
} // namespace veskand::ui::widgets
