#include "ui/Editor.h"

#include "processor/VeskandAudioProcessor.h"
#include "ui/EditorSettings.h"
#include "ui/ModulationReadouts.h"
#include "ui/ThemePalette.h"
#include "ui/matrix/MacroRoutes.h"
#include "ui/matrix/RoutingMode.h"
#include "ui/Typography.h"
#include "ui/views/BrowseView.h"
#include "ui/views/WorkspaceHost.h"
#include "varrin/theme/ApproximatelyEqual.h"
#include "varrin/widgets/InlineEditSession.h"
#include "varrin/widgets/KeyFocus.h"
#include "varrin/widgets/Knob.h"
#include "varrin/widgets/ScrubField.h"
#include "varrin/widgets/TabStops.h"

#include <cmath>

namespace veskand::ui
{
namespace
{
// settings file keys
const juce::String displayScaleKey { "displayScale" };
const juce::String showTooltipsKey { "showTooltips" };
const juce::String themeNameKey { "themeName" };
const juce::String activePageKey { "activePage" };

// parameters whose switch lights the Fx page's activity dot
constexpr const char* fxSwitchIds[] = { "mbdEnable", "modFxEnable", "postEqEnable", "delayEnable", "reverbEnable", "crushEnable" };
constexpr const char* performModeId = "performMode";
constexpr int patternSteps = 128;
constexpr float macroActiveThreshold = 0.0001f;

// the layout grid drawn over the workspace: 12 columns x 6 rows of 96-unit blocks every 108 units,
// each split into four 44-unit cells 52 apart
constexpr int gridColumns = 12, gridRows = 6, gridPitch = 108, gridBlock = 96;
constexpr int gridCell = 44, gridCellPitch = 52, gridLabelHeight = 22;
constexpr float gridBlockAlpha = 0.54f, gridCellAlpha = 0.36f, gridAreaAlpha = 0.12f, gridLabelAlpha = 0.72f;
constexpr float gridOutlineAlpha = 0.7f;
constexpr float gridBlockStroke = 2.0f, gridCellStroke = 1.0f;

bool sameScale (float a, float b) { return varrin::approximatelyEqual (a, b); }

// A parameter's value in its own units; a missing parameter reads as 0.5, which switches no dot on.
float rawValue (const std::atomic<float>* value) { return value != nullptr ? value->load (std::memory_order_relaxed) : 0.5f; }
} // namespace

// ---------------------------------------------------------------------------------------------
// scale steps

float Editor::snapScale (float scale)
{
    auto best = scaleSteps.front();
    auto bestDifference = std::abs (scale - best);
    for (const auto step : scaleSteps)
    {
        const auto difference = std::abs (scale - step);
        if (difference < bestDifference)
        {
            best = step;
            bestDifference = difference;
        }
    }
    return best;
}

float Editor::snapScale (int width, int height)
{
    const auto ratioW = (float) width / (float) canvasWidth;
    const auto ratioH = (float) height / (float) canvasHeight;
    return snapScale ((ratioW + ratioH) * 0.5f);
}

bool Editor::isSmallerThanEveryScale (int width, int height)
{
    const auto smallest = windowSizeFor (scaleSteps.front());
    return width < smallest.x || height < smallest.y;
}

juce::Point<int> Editor::windowSizeFor (float scale)
{
    // nearbyint rounds halves to the even neighbour: 658.5 gives 658, 1097.5 gives 1098
    return { (int) std::nearbyint ((double) canvasWidth * scale), (int) std::nearbyint ((double) canvasHeight * scale) };
}

bool Editor::envFlagEnabled (const char* name)
{
    const auto value = juce::SystemStats::getEnvironmentVariable (name, {}).trim();
    for (const auto* word : { "1", "true", "yes", "on" })
        if (value.equalsIgnoreCase (word))
            return true;
    return false;
}

void Editor::TooltipLayer::visibilityChanged()
{
    juce::TooltipWindow::visibilityChanged();
    if (isVisible())
        toFront (false);
}

void Editor::SnapScaleConstrainer::checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previousBounds,
                                                const juce::Rectangle<int>& limits, bool isStretchingTop,
                                                bool isStretchingLeft, bool isStretchingBottom, bool isStretchingRight)
{
    juce::ComponentBoundsConstrainer::checkBounds (bounds, previousBounds, limits, isStretchingTop, isStretchingLeft,
                                                   isStretchingBottom, isStretchingRight);
    const auto size = windowSizeFor (snapScale (bounds.getWidth(), bounds.getHeight()));
    bounds.setSize (size.x, size.y);
    if (isStretchingLeft && ! isStretchingRight)
        bounds.setX (previousBounds.getRight() - size.x);
    if (isStretchingTop && ! isStretchingBottom)
        bounds.setY (previousBounds.getBottom() - size.y);
}

// ---------------------------------------------------------------------------------------------
// construction

Editor::Editor (VeskandAudioProcessor& p)
    : juce::AudioProcessorEditor (p),
      varrin::widgets::FrameClock::Client (*this, timerHz),
      processor (p),
      registry (*this),
      actions (p),
      catalogue (presets::Catalogue::loadEmbedded()),
      header (p),
      footer (p.apvts),
      macroRouteParameters (p.apvts)
{
    performMode = p.apvts.getRawParameterValue (performModeId);
    static_assert (std::size (fxSwitchIds) == std::tuple_size_v<decltype (fxSwitches)>);
    for (size_t i = 0; i < fxSwitches.size(); ++i)
        fxSwitches[i] = p.apvts.getRawParameterValue (fxSwitchIds[i]);
    // the pages wire their controls into this editor's registry as they are built
    matrix::TargetRegistry::makeCurrent (&registry);
    setLookAndFeel (&lookAndFeel);
    // The editor takes the keys only to hand them to its overlay or page (focusGained): so a click
    // on nothing that takes keys, or the window getting the focus back with nothing to return it
    // to, gives them to the page instead of to the first button JUCE finds.
    setWantsKeyboardFocus (true);
    // Tab goes round the editor alone, header, page, footer and back to the header, whatever
    // window it lies in: a standalone's window or a host's has buttons of its own, which show no
    // mark of the editor's and would take Tab out of it.
    setFocusContainerType (FocusContainerType::keyboardFocusContainer);
    juce::Desktop::getInstance().addFocusChangeListener (this);

    addAndMakeVisible (canvas);
    canvas.addAndMakeVisible (header);
    canvas.addAndMakeVisible (footer);

    workspace = std::make_unique<views::WorkspaceHost> (processor);
    browser = std::make_unique<views::BrowseView> (processor, catalogue);
    canvas.addAndMakeVisible (*workspace);
    canvas.addChildComponent (*browser);
    canvas.addChildComponent (settingsPanel); // last, so it lies on top

    settingsPanel.onClose = [this] { closeOverlays(); };
    settingsPanel.onScaleChosen = [this] (float scale)
    {
        setDisplayScale (scale);
        settingsPanel.setScale (displayScale);
    };
    settingsPanel.onTooltipsChosen = [this] (bool on) { setTooltipsEnabled (on); };
    settingsPanel.onRevealUserPresets = [this] { actions.revealUserPresetFolder(); };
    settingsPanel.onThemeChosen = [this] (const juce::String& key) { chooseBuiltInTheme (key); };
    settingsPanel.onImportTheme = [this] { chooseThemeJson(); };
    settingsPanel.onRevealThemes = [this] { revealThemesFolder(); };
    settingsPanel.onThemeFileDropped = [this] (const juce::File& file) { importThemeFile (file); };

    settings = openSettingsFile ("Veskand", "settings");
    auto showTooltips = true;
    if (settings != nullptr)
    {
        const auto storedScale = (float) settings->getDoubleValue (displayScaleKey, 1.0);
        displayScale = snapScale (storedScale);
        // a stored scale between the steps is written back as the step it opened at
        if (settings->containsKey (displayScaleKey) && ! sameScale (storedScale, displayScale))
            persistDisplayScale();
        showTooltips = settings->getBoolValue (showTooltipsKey, true);
        themeName = settings->getValue (themeNameKey, "dark");
    }
    applyTheme();
    setTooltipsEnabled (showTooltips);
    debugGridVisible = envFlagEnabled ("VESKAND_DEBUG_GRID");

    const auto smallest = windowSizeFor (scaleSteps.front());
    const auto largest = windowSizeFor (scaleSteps.back());
    constrainer.setSizeLimits (smallest.x, smallest.y, largest.x, largest.y);
    constrainer.setFixedAspectRatio ((double) canvasWidth / (double) canvasHeight);
    setConstrainer (&constrainer);
    setResizable (true, true);

    const auto size = windowSizeFor (displayScale);
    setSize (size.x, size.y);
    layoutCanvas();

    installChildCallbacks();

    followProcessorPreset();

    settingsPanel.setTooltipsShown (tooltipsEnabled);
    settingsPanel.setThemeName (themeName);

    const auto storedView = (int) processor.activeView.load();
    setPage (mainPageFromInt (settings != nullptr ? settings->getIntValue (activePageKey, storedView) : storedView));

    overlayMode = OverlayMode::None;
    browser->setVisible (false);
    settingsPanel.setVisible (false);
    focusOverlayOrPage();

    settingsPanel.setBounds (settingsBounds);
    if (tooltipLayer != nullptr)
        tooltipLayer->toFront (false);
    repaint();
    constructed = true;
    // the header's readouts and the footer's marks follow the sound also while a host hides the window
    setTickedWhileHidden (true);
}

void Editor::installChildCallbacks()
{
    header.onPrevPreset = [this] { selectFactoryPreset (catalogueIndex - 1); };
    header.onNextPreset = [this] { selectFactoryPreset (catalogueIndex + 1); };
    header.onBrowse = [this] { setOverlay (overlayMode != OverlayMode::Browser ? OverlayMode::Browser : OverlayMode::None); };
    header.onMenu = [this] { showWorkflowMenu(); };

    auto& navigator = header.getNavigator();
    // the name is renamed, never the edited mark shown after it
    navigator.editableName = [this] { return currentPresetName(); };
    navigator.onNameCommitted = [this] (const juce::String& name)
    {
        processor.setPresetName (name);
        refreshPresetName();
    };
    navigator.setPresetMenuHandler ([this] (juce::Component& target) { showPresetMenu (target); });

    browser->onClose = [this] { closeOverlays(); };
    browser->onPresetLoaded = [this] (const juce::String& id) { onBrowserPresetLoaded (id); };
    browser->onLoadFailed = [this] (const juce::String& title, const juce::String& message) { reportProblem (title, message); };

    registry.onOpenMatrix = [this] (int) { goToPage (MainPage::Matrix); };
    registry.onDestinationFocus = [this] (int)
    {
        if (currentPage != MainPage::Matrix)
            repaint();
    };

    footer.onPageSelected = [this] (MainPage page) { goToPage (page); };
    footer.onMacroGestureStart = [this] (int k) { processor.setMacroValue (k, processor.getMacroValue (k), 0); };
    footer.onMacroValueChanged = [this] (int k, float v) { processor.setMacroValue (k, v, 1); };
    footer.onMacroGestureEnd = [this] (int k) { processor.setMacroValue (k, processor.getMacroValue (k), 2); };
}

Editor::~Editor()
{
    // A host closing the editor's window closes the editor: an open value field ends as a click
    // elsewhere would end it, while its knob and the parameter it writes are still there.
    varrin::widgets::InlineEditSession::finishFieldInside (*this);
    closing = true;
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    for (auto& field : keyedTextFields)
        if (auto* f = field.getComponent())
            f->removeKeyListener (&textFieldKeys);
    setLookAndFeel (nullptr);
    registry.onOpenMatrix = nullptr;
    registry.onDestinationFocus = nullptr;
    matrix::cancelRoutingMode (registry);
    matrix::TargetRegistry::makeCurrent (nullptr);
    // the members go in reverse order: the overlays and pages before the canvas and the registry
    browser.reset();
    workspace.reset();
}

// ---------------------------------------------------------------------------------------------
// scale, page, overlays, tooltips

void Editor::setDisplayScale (float scale)
{
    displayScale = snapScale (scale);
    persistDisplayScale();
    showAtDisplayScale();
}

void Editor::showAtDisplayScale()
{
    const auto size = windowSizeFor (displayScale);
    if (processor.wrapperType != juce::AudioProcessor::wrapperType_Standalone)
    {
        sizeAskedOfHost = size;
        sizeAskedAt = juce::Time::getMillisecondCounter();
    }
    {
        const juce::ScopedValueSetter<bool> ownResize (resizingItself, true);
        setSize (size.x, size.y);
    }
    layoutCanvas();
    settingsPanel.setScale (displayScale);
}

// A host that will not shrink its window as far as the scale the musician chose (one whose window
// never gets smaller than the size it opened at) answers with a larger size: the chosen scale
// stays, and the canvas sits in the window's corner. Only the host's answer to the editor's own
// request counts; a later size the host sets is the musician's drag of its window.
bool Editor::hostKeptALargerWindow()
{
    if (! sizeAskedOfHost.has_value())
        return false;
    const auto asked = *sizeAskedOfHost;
    const juce::Point<int> size { getWidth(), getHeight() };
    // the host took the size (a host may echo it at once), or has not answered yet
    if (size == asked)
        return false;
    // a host may answer in more than one step (Ardour sizes its socket, then its window): every
    // size it sets while it answers is part of the answer
    const auto inTime = juce::Time::getMillisecondCounter() - sizeAskedAt < hostAnswerMs;
    const auto keptLarger = inTime && asked == windowSizeFor (displayScale) && size.x >= asked.x && size.y >= asked.y;
    if (! keptLarger)
        sizeAskedOfHost.reset();
    return keptLarger;
}

void Editor::persistDisplayScale()
{
    if (settings == nullptr)
        return;
    settings->setValue (displayScaleKey, displayScale);
    settings->save();
}

void Editor::setPage (MainPage page)
{
    currentPage = page;
    if (workspace != nullptr)
        workspace->setPage (page);
    footer.setActivePage (page);
    processor.activeView.store (static_cast<int32_t> (page));
    if (settings != nullptr)
    {
        settings->setValue (activePageKey, static_cast<int> (page));
        settings->save();
    }
    if (tooltipLayer != nullptr)
        tooltipLayer->toFront (false);
    repaint();
}

void Editor::goToPage (MainPage page)
{
    setPage (page);
    closeOverlays();
}

void Editor::setOverlay (OverlayMode mode)
{
    overlayMode = mode;
    if (mode == OverlayMode::Browser && browser != nullptr)
        browser->refresh();
    if (browser != nullptr)
        browser->setVisible (mode == OverlayMode::Browser);
    settingsPanel.setVisible (mode == OverlayMode::Settings);

    if (mode == OverlayMode::Settings)
    {
        settingsPanel.toFront (false);
        settingsPanel.setScale (displayScale);
        settingsPanel.setTooltipsShown (tooltipsEnabled);
        settingsPanel.setThemeName (themeName);
    }
    focusOverlayOrPage();

    settingsPanel.setBounds (settingsBounds);
    if (tooltipLayer != nullptr)
        tooltipLayer->toFront (false);
    repaint();
}

void Editor::closeOverlays() { setOverlay (OverlayMode::None); }

juce::Component* Editor::overlayOrPage()
{
    if (overlayMode == OverlayMode::Settings)
        return &settingsPanel;
    if (overlayMode == OverlayMode::Browser && browser != nullptr)
        return browser.get();
    return workspace != nullptr ? workspace->getPageComponent (currentPage) : nullptr;
}

// The settings panel, the browser or the current page takes the keyboard focus, so the keys reach
// the editor through it. A window that is not on the screen yet takes it once it shows (timer).
// Just after a menu or another window closed, the window system may not have handed the window
// the focus back yet and refuses the grab (the settings opened from the workflow menu): the first
// tick after the window has it tries again, unless the keys went somewhere else meanwhile.
void Editor::focusOverlayOrPage()
{
    // children going while the editor closes hand the keys up to it: there is nowhere to put them
    if (closing)
        return;
    focusPending = true;
    keysWhenFocusPending = juce::Component::getCurrentlyFocusedComponent();
    if (! isShowing())
        return;

    auto* target = overlayOrPage();
    if (target == nullptr || ! target->isShowing())
    {
        focusPending = false;
        return;
    }
    varrin::widgets::giveKeysTo (*target);
    if (target->hasKeyboardFocus (true))
    {
        focusPending = false;
        return;
    }
    auto* peer = getPeer();
    focusPending = peer != nullptr && ! peer->isFocused();
}

// Retried only where the keys still are where they were when the grab was refused, or nowhere:
// the window system handing them back to what the window last had. A click meanwhile wins.
void Editor::retryPendingFocus()
{
    auto* peer = getPeer();
    if (! focusPending || ! isShowing() || peer == nullptr || ! peer->isFocused())
        return;
    // keys that were nowhere come back to whatever the window remembers, which was no choice either
    auto* now = juce::Component::getCurrentlyFocusedComponent();
    auto* before = keysWhenFocusPending.getComponent();
    if (now == nullptr || before == nullptr || now == before || now == this || ! isParentOf (now))
        focusOverlayOrPage();
    else
        focusPending = false;
}

// The keys came up to the editor: from a click on something that takes none, or with the window's
// focus and nothing to give them back to. Where the window last had them, on the overlay or page
// that shows, they stay: a host's window takes the focus at the start of every click, so a click on
// the preset's name or a row's background finds the keys nowhere, and the knob clicked before
// keeps them.
void Editor::focusLost (FocusChangeType) { windowKeys.keysMayHaveLeft(); }

void Editor::focusOfChildComponentChanged (FocusChangeType) { windowKeys.keysMayHaveLeft(); }

void Editor::focusGained (FocusChangeType)
{
    if (! hasKeyboardFocus (false))
        return;
    auto* peer = getPeer();
    auto* remembered = peer != nullptr ? peer->getLastFocusedSubcomponent() : nullptr;
    if (auto* target = overlayOrPage(); remembered != nullptr && target != nullptr && target->isParentOf (remembered)
                                        && remembered->isShowing() && remembered->getWantsKeyboardFocus())
    {
        varrin::widgets::giveKeysTo (*remembered);
        return;
    }
    focusOverlayOrPage();
}

std::unique_ptr<juce::ComponentTraverser> Editor::createKeyboardFocusTraverser()
{
    return std::make_unique<varrin::widgets::ControlStopsTraverser>();
}

void Editor::globalFocusChanged (juce::Component* focused)
{
    auto* field = dynamic_cast<juce::TextEditor*> (focused);
    if (field == nullptr || ! isParentOf (field))
        return;
    field->addKeyListener (&textFieldKeys);
    keyedTextFields.erase (std::remove_if (keyedTextFields.begin(), keyedTextFields.end(), [field] (const auto& f) { return f == nullptr || f == field; }),
                           keyedTextFields.end());
    keyedTextFields.emplace_back (field);
}

void Editor::setTooltipsEnabled (bool on)
{
    tooltipsEnabled = on;
    tooltipLayer.reset();
    if (on)
    {
        tooltipLayer = std::make_unique<TooltipLayer> (*this);
        tooltipLayer->toFront (false);
    }
    if (settings != nullptr)
    {
        settings->setValue (showTooltipsKey, on);
        settings->save();
    }
    settingsPanel.setTooltipsShown (on);
}

// ---------------------------------------------------------------------------------------------
// layout

void Editor::layoutCanvas()
{
    canvas.setBounds (0, 0, canvasWidth, canvasHeight);
    canvas.setTransform (juce::AffineTransform::scale (displayScale));
    header.setBounds (headerBounds);
    footer.setBounds (footerBounds);
    if (workspace != nullptr)
        workspace->setBounds (workspaceBounds);
    if (browser != nullptr)
        browser->setBounds (browserBounds);
    settingsPanel.setBounds (settingsBounds);
}

void Editor::resized()
{
    if (constructed && hostKeptALargerWindow())
    {
        layoutCanvas();
        return;
    }
    if (constructed && ! resizingItself && isSmallerThanEveryScale (getWidth(), getHeight()))
    {
        // No musician chose this: a host's window being made (Ardour's socket hands the editor
        // the 1 x 1 pixel it makes its windows at) or hidden. The scale stays, and the window is
        // asked once for its size again.
        postSizeCorrection();
        layoutCanvas();
        return;
    }
    if (constructed)
    {
        const auto scale = snapScale (getWidth(), getHeight());
        if (! sameScale (scale, displayScale))
        {
            displayScale = scale;
            persistDisplayScale();
            settingsPanel.setScale (scale);
        }

        // A size the editor set itself needs no correction, even when a host answered it with a
        // size of its own on the way; a step size the host set ends any earlier correction.
        const auto exact = windowSizeFor (displayScale);
        if (getWidth() != exact.x || getHeight() != exact.y)
        {
            if (! resizingItself)
                postSizeCorrection();
        }
        else if (! resizingItself)
        {
            lastCorrectedHostSize = {};
        }
    }
    layoutCanvas();
}

// A window the host sized freely is brought to the exact size of its step, once per size the host
// set: a host that refuses the exact size and keeps its own is not asked again and again.
void Editor::postSizeCorrection()
{
    const juce::Point<int> hostSize { getWidth(), getHeight() };
    if (sizeCorrectionPending || hostSize == lastCorrectedHostSize)
        return;
    sizeCorrectionPending = true;
    lastCorrectedHostSize = hostSize;
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<Editor> (this)]
                                     {
                                         if (auto* editor = safe.getComponent())
                                         {
                                             editor->sizeCorrectionPending = false;
                                             editor->showAtDisplayScale();
                                         }
                                     });
}

// ---------------------------------------------------------------------------------------------
// painting

void Editor::paint (juce::Graphics& g) { g.fillAll (ThemePalette::bgGround); }

void Editor::paintOverChildren (juce::Graphics& g) { paintDebugGrid (g); }

void Editor::paintDebugGrid (juce::Graphics& g)
{
    if (! debugGridVisible)
        return;

    juce::Graphics::ScopedSaveState saved (g);
    g.addTransform (juce::AffineTransform::scale (displayScale));

    const auto frame = ThemePalette::gridBlock.withAlpha (gridBlockAlpha);
    const auto cell = ThemePalette::gridCell.withAlpha (gridCellAlpha);
    const auto area = ThemePalette::gridArea.withAlpha (gridAreaAlpha);
    const auto label = ThemePalette::gridLabel.withAlpha (gridLabelAlpha);

    g.setColour (area);
    g.fillRect (workspaceBounds);

    for (int row = 0; row < gridRows; ++row)
    {
        for (int column = 0; column < gridColumns; ++column)
        {
            const auto x = workspaceBounds.getX() + gridPitch * column;
            const auto y = workspaceBounds.getY() + gridPitch * row;
            g.setColour (cell);
            for (const auto offset : { juce::Point<int> { 0, 0 }, { gridCellPitch, 0 }, { 0, gridCellPitch }, { gridCellPitch, gridCellPitch } })
                g.drawRect (juce::Rectangle<int> (x + offset.x, y + offset.y, gridCell, gridCell), (int) gridCellStroke);
            g.setColour (frame);
            g.drawRect (juce::Rectangle<int> (x, y, gridBlock, gridBlock), (int) gridBlockStroke);
            if (row == 0)
                drawRoleText (g, FontRole::button, juce::String (column + 1), { x, y, gridBlock, gridLabelHeight }, label,
                              juce::Justification::centred);
        }
    }

    g.setColour (ThemePalette::gridBlock.withAlpha (gridOutlineAlpha));
    g.drawRect (workspaceBounds, (int) gridBlockStroke);
}

// ---------------------------------------------------------------------------------------------
// keys

bool Editor::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::escapeKey)
    {
        if (registry.routingSource > 0)
        {
            matrix::cancelRoutingMode (registry);
            return true;
        }
        if (overlayMode != OverlayMode::None)
        {
            closeOverlays();
            return true;
        }
    }
    return scaleOrGridKey (key);
}

bool Editor::scaleOrGridKey (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    if (! mods.isCommandDown())
        return false;

    const auto code = key.getKeyCode();
    const auto character = key.getTextCharacter();
    const auto is = [code, character] (juce::juce_wchar c) { return code == (int) c || character == c; };

    const auto index = [this]
    {
        for (size_t i = 0; i < scaleSteps.size(); ++i)
            if (sameScale (displayScale, scaleSteps[i]))
                return (int) i;
        return -1;
    }();

    if (is ('=') || is ('+'))
    {
        if (index >= 0 && index + 1 < (int) scaleSteps.size())
            setDisplayScale (scaleSteps[(size_t) index + 1]);
        return true;
    }
    if (is ('-') || is ('_'))
    {
        if (index > 0)
            setDisplayScale (scaleSteps[(size_t) index - 1]);
        return true;
    }
    if (is ('0'))
    {
        setDisplayScale (1.0f);
        return true;
    }
    if (mods.isShiftDown() && (is ('G') || is ('g')))
    {
        debugGridVisible = ! debugGridVisible;
        repaint();
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// drag and drop

void Editor::dragOperationEnded (const juce::DragAndDropTarget::SourceDetails&)
{
    for (const auto& entry : registry.knobs)
        if (auto* knob = dynamic_cast<varrin::widgets::Knob*> (entry.control.get()))
            knob->setDropHighlight (false, juce::Colours::transparentBlack);
    for (const auto& entry : registry.scrubFields)
        if (auto* field = dynamic_cast<varrin::widgets::ScrubField*> (entry.control.get()))
            field->setDropHighlight (false, juce::Colours::transparentBlack);
}

// ---------------------------------------------------------------------------------------------
// timer

void Editor::tick()
{
    retryPendingFocus();
    // a settings file that could not be read was kept aside and the defaults taken, or settings were
    // not saved: said once, by the first editor that ticks after it happened
    if (settings != nullptr && settings->hasProblem())
    {
        const auto title = settings->getProblemTitle();
        reportProblem (title, settings->takeProblem());
    }
    header.refresh();
    header.setMeterLevel (processor.engine.getOutputLevelDb());
    modulationReadouts.updateModulationRings (registry);
    footer.setSampleRate (processor.getSampleRate());
    // a readout that changes 20 times a second cannot be read, and redrawing it is most of what
    // the footer costs
    if (--cpuReadoutCountdown <= 0)
    {
        footer.setCpuLoad (processor.cpuLoadPercent.load (std::memory_order_relaxed));
        cpuReadoutCountdown = ticksPerCpuReadout;
    }
    updatePageActivity();

    for (int k = 0; k < 4; ++k)
    {
        footer.setMacroValue (k, processor.getMacroValue (k));
        const auto name = processor.getMacroName (k);
        footer.setMacroLabel (k, name.isNotEmpty() ? name : "M" + juce::String (k + 1));
    }

    // a host's program or restored state names the preset on its own thread, not through the editor
    if (processor.getPresetIdentityVersion() != shownPresetIdentity)
        followProcessorPreset();
    else if (processor.presetDirty.load() != lastDirty)
        refreshPresetName();

    // a state the host handed over and the processor refused, while this editor was open or before
    if (const auto problem = processor.takeStateLoadProblem(); problem.isNotEmpty())
        reportProblem ("Preset not loaded", problem);
}

void Editor::updatePageActivity()
{
    footer.setPageActivity (MainPage::Sound, false);

    footer.setPageActivity (MainPage::Matrix, modulationReadouts.countActiveRoutes() > 0);

    auto pattern = rawValue (performMode) > 0.5f;
    for (int step = 0; step < patternSteps && ! pattern; ++step)
        pattern = processor.getPatternStepNote (step) >= 0;
    footer.setPageActivity (MainPage::Pattern, pattern);

    auto fx = false;
    for (const auto* value : fxSwitches)
        fx = fx || rawValue (value) > 0.5f;
    footer.setPageActivity (MainPage::Fx, fx);

    // what the macros move in the sound, not the destinations their slots are labelled with
    auto macros = false;
    for (int k = 0; k < 4 && ! macros; ++k)
        macros = std::abs (processor.getMacroValue (k)) > macroActiveThreshold || macroRouteParameters.hasRoutes (k);
    footer.setPageActivity (MainPage::Macros, macros);
}
} // namespace veskand::ui
