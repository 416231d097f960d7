#include "varrin/widgets/InlineEditSession.h"

#include "varrin/widgets/KeyFocus.h"
#include "varrin/widgets/WindowSystem.h"

#include <utility>

namespace varrin::widgets
{
namespace
{
// The session whose field is open, if any: one in the whole program.
InlineEditSession* openSession = nullptr;
} // namespace

void setValueAsGesture (juce::Slider& slider, double newValue)
{
    const juce::Slider::ScopedDragNotification gesture (slider);
    slider.setValue (newValue, juce::sendNotificationSync);
}

// Finishes the field when the mouse is pressed anywhere outside it, in any window of the program,
// or when the field stops showing. Inactive once its session has closed the field: it may still
// hear of the field's hiding then.
class InlineEditSession::Watch : private juce::MouseListener,
                                 private juce::ComponentMovementWatcher,
                                 private juce::Timer
{
public:
    Watch (InlineEditSession& s, juce::TextEditor& f) : juce::ComponentMovementWatcher (&f), session (s), field (f)
    {
        juce::Desktop::getInstance().addGlobalMouseListener (this);
        // JUCE hears neither of its window taken off the screen nor of a host hiding the window
        // around it, and a field finished on the next click after the window came back would write
        // what was typed long before
        startTimer (onScreenCheckMs);
    }

    ~Watch() override { stop(); }

    void stop()
    {
        if (std::exchange (active, false))
        {
            juce::Desktop::getInstance().removeGlobalMouseListener (this);
            stopTimer();
        }
    }

private:
    static constexpr int onScreenCheckMs = 100;

    void mouseDown (const juce::MouseEvent& e) override
    {
        if (! active)
            return;
        if (e.eventComponent == &field || field.isParentOf (e.eventComponent))
        {
            // the field's own menu (Cut, Copy, Paste) is a window of its own, in front and modal
            if (e.mods.isPopupMenu())
                fieldMenu = juce::Component::getCurrentlyModalComponent();
            return;
        }
        if (auto* menu = fieldMenu.getComponent(); menu != nullptr && (menu == e.eventComponent || menu->isParentOf (e.eventComponent)))
            return;
        session.finish();
    }

    void timerCallback() override
    {
        // the field with the keys is on the screen: a hidden window loses them
        const auto onScreen = field.isShowing() && (field.hasKeyboardFocus (false) || isOnScreen (field));
        if (onScreen)
            wasOnScreen = true;
        else if (active && wasOnScreen)
            session.finish();
    }

    void componentVisibilityChanged() override
    {
        if (active && ! field.isShowing())
            session.finish();
    }
    void componentMovedOrResized (bool, bool) override {}
    void componentPeerChanged() override { componentVisibilityChanged(); }
    using juce::ComponentMovementWatcher::componentMovedOrResized;
    using juce::ComponentMovementWatcher::componentVisibilityChanged;

    InlineEditSession& session;
    juce::TextEditor& field;
    juce::Component::SafePointer<juce::Component> fieldMenu;
    bool active = true;
    bool wasOnScreen = false; // a field opened over a picture of the editor, never on the screen, stays
};

InlineEditSession::InlineEditSession() = default;

InlineEditSession::~InlineEditSession()
{
    // The owner is going away: its editors go now, and no late callback may reach it.
    liveToken.reset();
    if (openSession == this)
        openSession = nullptr;
    watch.reset();
    editor.reset();
    destroyClosedEditors();
}

void InlineEditSession::open (juce::Component& parent, juce::Rectangle<int> bounds, inline_value_editor::Config config)
{
    close();
    if (openSession != nullptr)
        openSession->finish();
    liveToken = std::make_shared<int> (0);
    const std::weak_ptr<int> token = liveToken;

    // Each callback first checks that this opening is still live and closes the session, so a
    // second report (the focus loss after Return or Escape) finds it dead and does nothing.
    auto claim = [this, token]
    {
        if (token.expired())
            return false;
        close();
        return true;
    };
    auto cancel = [claim, cancelled = std::move (config.onCancel)]
    {
        if (claim() && cancelled)
            cancelled();
    };
    // what the field showed when it opened is no value the musician typed
    config.onCommit = [claim, cancel, shown = config.text, committed = std::move (config.onCommit)] (const juce::String& text)
    {
        if (text == shown)
            cancel();
        else if (claim() && committed)
            committed (typedInShownUnit (text, shown));
    };
    config.onCancel = cancel;
    commit = config.onCommit;
    abandon = cancel;

    editor = inline_value_editor::begin (parent, bounds, std::move (config));
    watch = std::make_unique<Watch> (*this, *editor);
    openSession = this;
    giveKeysTo (*editor);
}

void InlineEditSession::finish()
{
    if (editor != nullptr)
    {
        const auto finishing = commit;
        finishing (editor->getText());
    }
}

void InlineEditSession::drop()
{
    if (editor != nullptr)
    {
        const auto dropping = abandon;
        dropping();
    }
}

void InlineEditSession::finishFieldInside (const juce::Component& c)
{
    if (openSession != nullptr && openSession->editor != nullptr && c.isParentOf (openSession->editor.get()))
        openSession->finish();
}

void InlineEditSession::destroyClosedEditors()
{
    closedWatches.clear();
    closedEditors.clear();
}

void InlineEditSession::close()
{
    liveToken.reset();
    if (openSession == this)
        openSession = nullptr;
    if (editor == nullptr)
        return;

    watch->stop();
    // a field whose window went has the keys still: hiding it would hand them to its control,
    // which is not on the screen either
    if (! editor->isShowing() && editor->hasKeyboardFocus (true))
        editor->giveAwayKeyboardFocus();
    editor->setVisible (false);
    if (auto* parent = editor->getParentComponent())
        parent->removeChildComponent (editor.get());
    closedEditors.push_back (std::move (editor));
    closedWatches.push_back (std::move (watch));
    juce::MessageManager::callAsync ([session = std::weak_ptr<InlineEditSession*> (self)]
    {
        if (const auto s = session.lock())
            (*s)->destroyClosedEditors();
    });
}
} // namespace varrin::widgets
