#include "varrin/widgets/InlineEditSession.h"

namespace varrin::widgets
{
void setValueAsGesture (juce::Slider& slider, double newValue)
{
    const juce::Slider::ScopedDragNotification gesture (slider);
    slider.setValue (newValue, juce::sendNotificationSync);
}

InlineEditSession::~InlineEditSession()
{
    // The owner is going away: its editors go now, and no late callback may reach it.
    liveToken.reset();
    editor.reset();
    closedEditors.clear();
}

void InlineEditSession::open (juce::Component& parent, juce::Rectangle<int> bounds, inline_value_editor::Config config)
{
    close();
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
    if (auto commit = std::move (config.onCommit))
        config.onCommit = [claim, commit] (const juce::String& text) { if (claim()) commit (text); };
    else
        config.onCommit = [claim] (const juce::String&) { claim(); };
    if (auto cancel = std::move (config.onCancel))
        config.onCancel = [claim, cancel] { if (claim()) cancel(); };
    else
        config.onCancel = [claim] { claim(); };

    editor = inline_value_editor::begin (parent, bounds, std::move (config));
}

void InlineEditSession::close()
{
    liveToken.reset();
    if (editor == nullptr)
        return;

    editor->setVisible (false);
    if (auto* parent = editor->getParentComponent())
        parent->removeChildComponent (editor.get());
    closedEditors.push_back (std::move (editor));
    juce::MessageManager::callAsync ([session = std::weak_ptr<InlineEditSession*> (self)]
    {
        if (const auto s = session.lock())
            (*s)->destroyClosedEditors();
    });
}
} // namespace varrin::widgets
