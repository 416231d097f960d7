/*
 * Puts up a modal card with one text field and two buttons, and takes it down again. show() lays
 * an owner over the parent; the owner holds a panel, and the panel carries the content, which does
 * layout, painting and input. Buttons, keys and accessibility actions end in commit() or cancel(),
 * which set a shared done flag, hide the panel and then report. The panel's onDismiss starts a
 * timer in the owner, which waits for the fade-out and then deletes the owner with its panel and
 * content. When the parent vanishes first, the content is abandoned, so the same path runs without
 * a report.
 */
#include "varrin/widgets/NamePromptDialog.h"

#include "varrin/theme/Theme.h"
#include "varrin/theme/Typography.h"
#include "varrin/widgets/ClickMenu.h"
#include "varrin/widgets/FloatingPanel.h"

namespace varrin::widgets
{
namespace
{
using Config = NamePromptDialog::Config;

constexpr int edgeInset = 16;

// Shift, Ctrl or Alt held down makes this false, so such a combination is left for other key
// handlers.
bool isPlainKey (const juce::KeyPress& key, int keyCode)
{
    const auto mods = key.getModifiers();
    return key.getKeyCode() == keyCode && ! mods.isShiftDown() && ! mods.isCtrlDown() && ! mods.isAltDown();
}

// juce::Button already carries a settable tooltip.
class NamePromptChipButton : public juce::Button
{
public:
    NamePromptChipButton (const juce::String& label, int32_t buttonVariant) : juce::Button (label), variant (buttonVariant)
    {
        setButtonText (label);
        setTitle (label);
        setWantsKeyboardFocus (true);
        setMouseCursor (juce::MouseCursor::PointingHandCursor);
        setSize (96, 44);
    }

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override
    {
        const auto b = getLocalBounds().toFloat();
        constexpr float radius = 4.0f;
        g.setColour (themeColour (ColourRole::surfaceRaised));
        g.fillRoundedRectangle (b, radius);

        // Passing true counts focus in a child component as focus too.
        const auto focused = hasKeyboardFocus (true);
        const auto stroke = focused ? 2.0f : 1.0f;
        g.setColour (themeColour (focused ? ColourRole::borderFocus : ColourRole::borderSubtle));
        // The outline is inset by half its width so that all of it falls inside the bounds: a 2 px
        // focus ring is inset by 1 px.
        g.drawRoundedRectangle (b.reduced (stroke * 0.5f), radius, stroke);

        if (highlighted && isEnabled())
        {
            g.setColour (themeColour (ColourRole::surfaceOverlay).withAlpha (0.24f));
            g.fillRoundedRectangle (b, radius);
        }
        if (down && isEnabled())
        {
            g.setColour (juce::Colours::black.withAlpha (0.18f));
            g.fillRoundedRectangle (b, radius);
        }

        const auto labelColour = ! isEnabled() ? ColourRole::textDisabled
                                 : variant == 1 ? ColourRole::accentPrimary
                                                : ColourRole::textMuted;
        // The label is drawn last so that the hover and press tints lie beneath it and do not dull
        // the text.
        drawStyledText (g, TextStyle::button, getButtonText(), getLocalBounds(), themeColour (labelColour),
                        juce::Justification::centred);
    }

private:
    int32_t variant; // 1 confirms, 0 backs out

    JUCE_DECLARE_NON_COPYABLE (NamePromptChipButton)
};

class NamePromptContent : public juce::Component
{
public:
    NamePromptContent (const Config& config, std::function<void (const juce::String&)> commitFn,
                       std::function<void()> cancelFn)
        : title (config.title),
          message (config.message),
          initialText (config.initialText),
          confirmLabel (config.confirmLabel),
          cancelLabel (config.cancelLabel),
          accessibleTitle (config.accessibleTitle),
          onCommit (std::move (commitFn)),
          onCancel (std::move (cancelFn))
    {
        setWantsKeyboardFocus (true);
        setInterceptsMouseClicks (true, true);
        setOpaque (false);
        setTitle (title);
        setDescription (message);

        field.setMultiLine (false);
        field.setFont (fontForStyle (TextStyle::body)); // before the text: a font applies to text added after it
        // false keeps the editor from announcing this as a change; the confirm button gets its
        // first state from the call at the end of this constructor instead.
        field.setText (initialText, false);
        // The first key typed then replaces the suggested name.
        field.setSelectAllWhenFocused (true);
        field.setJustification (juce::Justification::centredLeft);
        field.setIndents (8, 0);
        // These colours are looked up once, when the dialog is built, while paint() asks the theme
        // again on each call.
        field.setColour (juce::TextEditor::backgroundColourId, themeColour (ColourRole::surfacePanel));
        field.setColour (juce::TextEditor::textColourId, themeColour (ColourRole::textPrimary));
        field.setColour (juce::TextEditor::outlineColourId, themeColour (ColourRole::borderSubtle));
        field.setColour (juce::TextEditor::focusedOutlineColourId, themeColour (ColourRole::borderFocus));
        field.setColour (juce::TextEditor::highlightColourId, themeColour (ColourRole::accentPrimary).withAlpha (0.3f));
        field.setColour (juce::TextEditor::highlightedTextColourId, themeColour (ColourRole::textPrimary));
        field.setColour (juce::CaretComponent::caretColourId, themeColour (ColourRole::borderFocus));
        field.setTitle (title);
        field.onTextChange = [this] { refreshConfirmEnabled(); };
        field.onReturnKey = [this] { commit(); };
        field.onEscapeKey = [this] { cancel(); };

        confirmButton.onClick = [this] { commit(); };
        cancelButton.onClick = [this] { cancel(); };
        addAndMakeVisible (field);
        addAndMakeVisible (confirmButton);
        addAndMakeVisible (cancelButton);

        refreshConfirmEnabled();
    }

    void setPanel (FloatingPanel* p) { panel = p; }
    bool isDone() const noexcept { return done; }
    juce::TextEditor& textField() noexcept { return field; }

    // Uses the same trimmed test as commit(), so a name of three spaces leaves the button
    // disabled.
    void refreshConfirmEnabled() { confirmButton.setEnabled (field.getText().trim().isNotEmpty()); }

    // Ends the dialog with the trimmed text. It is reached from the button, the Return key and the
    // accessibility press action, so it checks the text itself and does not rely on the button
    // being disabled; a blank name leaves the card open.
    void commit()
    {
        if (done)
            return;
        const auto name = field.getText().trim();
        if (name.isEmpty())
        {
            refreshConfirmEnabled();
            return;
        }
        // Set before hide(), because the owner's onDismiss cancels any content that is not done
        // yet; in the other order a commit could be reported as a cancellation.
        done = true;
        // The callback is moved into a local, so it can no longer be called through the member,
        // and the call below does not depend on this object's copy.
        auto report = std::exchange (onCommit, nullptr);
        if (panel != nullptr)
            panel->hide();
        if (report)
            report (name);
    }

    // Ends the dialog without a name. It also serves dismissals that come from the panel, through
    // the owner's onDismiss; the done check makes a call after a commit or an earlier cancel do
    // nothing.
    void cancel()
    {
        if (done)
            return;
        done = true;
        auto report = std::exchange (onCancel, nullptr);
        if (panel != nullptr)
            panel->hide();
        if (report)
            report();
    }

    // The caller's world is going away: close without reporting anything, since the callbacks
    // may capture whatever is being destroyed.
    void abandon()
    {
        // With done set, a later commit() or cancel() returns at once. The panel is not hidden
        // here; the caller does that next.
        done = true;
        onCommit = nullptr;
        onCancel = nullptr;
    }

    // Takes the keys that the focused child did not use. The text field has its own Return and
    // Escape hooks, and a focused button takes Return as its own click, so Return on the cancel
    // button cancels.
    bool keyPressed (const juce::KeyPress& key) override
    {
        if (isPlainKey (key, juce::KeyPress::returnKey))
        {
            commit();
            return true;
        }
        if (isPlainKey (key, juce::KeyPress::escapeKey))
        {
            cancel();
            return true;
        }
        return false;
    }

    void paint (juce::Graphics& g) override
    {
        const auto b = getLocalBounds();
        if (b.isEmpty())
            return;
        g.setColour (themeColour (ColourRole::surfaceRaised));
        g.fillRoundedRectangle (b.toFloat(), 8.0f);
        if (const auto outline = themeColour (ColourRole::borderSubtle); ! outline.isTransparent())
        {
            g.setColour (outline);
            g.drawRoundedRectangle (b.toFloat().reduced (0.5f), 8.0f, 1.0f);
        }

        const auto x = b.getX(), y = b.getY(), w = b.getWidth(), h = b.getHeight();
        const auto innerW = juce::jmax (0, w - 2 * edgeInset);
        // The 22 px heading and the 8 px gap below it add up to the 30 px that resized() sets
        // aside, so a change here needs the matching change there.
        const auto headingH = juce::jmin (juce::jmax (0, h - 2 * edgeInset), 22);
        drawStyledText (g, TextStyle::dialogTitle, title, { x + edgeInset, y + edgeInset, innerW, headingH },
                        themeColour (ColourRole::textPrimary), juce::Justification::centredLeft);
        if (message.isNotEmpty())
        {
            const auto r = juce::jmax (0, h - 2 * edgeInset) - headingH;
            // In a card 200 px high the message runs from y 46 to 68, which is where resized()
            // starts the space for the field.
            const auto gap = juce::jmin (r, 8);
            drawStyledText (g, TextStyle::body, message,
                            { x + edgeInset, y + edgeInset + headingH + gap, innerW, juce::jmin (r - gap, 22) },
                            themeColour (ColourRole::textMuted), juce::Justification::centredLeft);
        }
    }

    // Hands out the height from the top down, each part taking at most what is left, so a card
    // that is too small shrinks the lower parts to zero instead of giving negative sizes. In a
    // card of 360 by 200 with a message, the field lies at y 80 and is 44 high, and the buttons
    // run from y 140 to 184, 16 px above the bottom edge.
    void resized() override
    {
        const auto b = getLocalBounds();
        const auto x = b.getX(), w = b.getWidth(), h = b.getHeight();
        const auto innerW = juce::jmax (0, w - 2 * edgeInset);
        auto remaining = juce::jmax (0, h - 2 * edgeInset);

        const auto headingH = juce::jmin (remaining, 30);
        remaining -= headingH;
        auto messageH = 0;
        if (message.isNotEmpty())
        {
            messageH = juce::jmin (remaining, 22);
            remaining -= messageH;
        }
        const auto top = b.getY() + edgeInset + headingH + messageH;

        const auto gap = juce::jmin (remaining, 12);
        const auto belowGap = remaining - gap;
        const auto fieldH = juce::jmin (belowGap, 44);
        field.setBounds (x + edgeInset, top + gap, innerW, fieldH);

        const auto buttonH = juce::jmax (0, juce::jmin (belowGap - fieldH, 44));
        // The buttons stand on the bottom inset, so spare height opens up between them and the
        // field.
        const auto buttonY = top + remaining - buttonH;
        // The confirm button takes its width first and the cancel button gets the rest: an inner
        // width of 120 gives 96 to confirm, 8 to the gap and 16 to cancel.
        const auto confirmW = juce::jmin (innerW, 96);
        const auto confirmX = x + edgeInset + innerW - confirmW;
        confirmButton.setBounds (confirmX, buttonY, confirmW, buttonH);
        auto rest = innerW - confirmW;
        const auto buttonGap = juce::jmin (rest, 8);
        rest -= buttonGap;
        const auto cancelW = juce::jmin (rest, 96);
        cancelButton.setBounds (confirmX - buttonGap - cancelW, buttonY, cancelW, buttonH);
    }

    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override
    {
        // Lets assistive technology finish the dialog without finding the buttons: press commits
        // and toggle cancels.
        struct Handler : juce::AccessibilityHandler
        {
            Handler (NamePromptContent& c)
                : juce::AccessibilityHandler (c, juce::AccessibilityRole::dialogWindow,
                                              juce::AccessibilityActions()
                                                  .addAction (juce::AccessibilityActionType::press, [&c] { c.commit(); })
                                                  .addAction (juce::AccessibilityActionType::toggle, [&c] { c.cancel(); })),
                  content (c)
            {
            }
            juce::String getTitle() const override { return content.title; }
            juce::String getDescription() const override { return content.message; }
            NamePromptContent& content;
        };
        return std::make_unique<Handler> (*this);
    }

private:
    juce::String title, message, initialText, confirmLabel, cancelLabel, accessibleTitle;
    std::function<void (const juce::String&)> onCommit;
    std::function<void()> onCancel;
    TextField field;
    // The buttons read the labels while they are being constructed, so the label strings must stay
    // declared above them.
    NamePromptChipButton confirmButton { confirmLabel, 1 };
    NamePromptChipButton cancelButton { cancelLabel, 0 };
    // Not owned. The owner sets it once the panel exists, and it stays null until then, hence the
    // checks before hide().
    FloatingPanel* panel = nullptr;
    // Goes from false to true once and is never reset; it is what limits the dialog to one
    // outcome.
    bool done = false;

    JUCE_DECLARE_NON_COPYABLE (NamePromptContent)
};

// Owners that exist and have not deleted themselves yet.
juce::Array<juce::Component*>& liveNamePrompts()
{
    // The list holds plain pointers and deletes nothing; an owner takes itself out just before it
    // deletes itself.
    static juce::Array<juce::Component*> list;
    return list;
}

// An invisible full-size host over the parent that owns the panel and the content and deletes
// itself once the card has faded out.
class NamePromptOwner : public juce::Component,
                        private juce::Timer
{
public:
    NamePromptOwner (const Config& config, std::function<void (const juce::String&)> onCommit,
                     std::function<void()> onCancel)
        : accessibleTitle (config.accessibleTitle)
    {
        // The host itself lets clicks through, while its children still receive them.
        setInterceptsMouseClicks (false, true);
        setOpaque (false);
        content = std::make_unique<NamePromptContent> (config, std::move (onCommit), std::move (onCancel));
        panel = std::make_unique<FloatingPanel>();
        panel->setContent (content.get());
        panel->setEntryEdge (4);
        panel->setTitle (accessibleTitle);
        content->setPanel (panel.get());
        addAndMakeVisible (*panel);
    }

    ~NamePromptOwner() override { stopTimer(); }

    // Needs the owner to be in its parent already, with bounds set, since the panel copies its
    // size and focus can only go to a component that is showing.
    void show()
    {
        if (panel == nullptr || content == nullptr)
            return;
        panel->setBounds (getLocalBounds());
        // Installed before the panel is shown, so no dismissal can go by unnoticed. One that came
        // from neither commit() nor cancel() counts as a cancellation.
        panel->onDismiss = [this]
        {
            if (content != nullptr && ! content->isDone())
                content->cancel();
            // Deletion is left to a timer because this runs inside a call from the panel, which
            // must not be destroyed under its own feet.
            startTimer (1);
        };
        panel->show();
        if (content->textField().isShowing())
            content->textField().grabKeyboardFocus();
        content->textField().selectAll();
    }

    // Also called when something higher up in the hierarchy changes; as long as there is a parent,
    // that only refreshes the bounds.
    void parentHierarchyChanged() override
    {
        if (auto* parent = getParentComponent())
        {
            setBounds (parent->getLocalBounds());
            return;
        }
        // The parent is being destroyed or took us off: nothing of it may be called any more, and
        // a panel left modal here would swallow every later click of the process.
        if (content != nullptr && ! content->isDone())
        {
            // Must come before hide(), so that onDismiss finds the content done and does not call
            // cancel().
            content->abandon();
            panel->hide();
        }
    }

    void parentSizeChanged() override
    {
        if (auto* parent = getParentComponent())
            setBounds (parent->getLocalBounds());
    }

    void resized() override
    {
        if (panel != nullptr)
            panel->setBounds (getLocalBounds());
    }

private:
    // Repeats every millisecond or so until the panel is no longer animating.
    void timerCallback() override
    {
        // The fade-out image lives inside this owner: deleting it earlier would cut the fade off.
        if (panel != nullptr && juce::Desktop::getInstance().getAnimator().isAnimating (panel.get()))
            return;
        stopTimer();
        auto& live = liveNamePrompts();
        for (int i = live.size(); --i >= 0;)
        {
            if (live.getUnchecked (i) == this)
            {
                live.remove (i);
                // Nothing of this object may be touched after this, so the loop is left at once.
                delete this;
                return;
            }
        }
    }

    // Declared before the panel so that it is destroyed after it: the panel is given a plain
    // pointer to the content.
    std::unique_ptr<NamePromptContent> content;
    std::unique_ptr<FloatingPanel> panel;
    juce::String accessibleTitle;

    JUCE_DECLARE_NON_COPYABLE (NamePromptOwner)
};
} // namespace

void NamePromptDialog::show (juce::Component& parent, Config config, std::function<void (const juce::String&)> onCommit,
                             std::function<void()> onCancel)
{
    auto* owner = new NamePromptOwner (config, std::move (onCommit), std::move (onCancel));
    // A JUCE parent does not delete its children, so the owner stays responsible for its own
    // deletion even after the parent has gone.
    liveNamePrompts().add (owner);
    owner->setBounds (parent.getLocalBounds());
    // The index -1 puts the owner in front of the parent's other children.
    parent.addAndMakeVisible (owner, -1);
    owner->show();
}
} // namespace varrin::widgets
