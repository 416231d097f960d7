#pragma once

// The rotary control of continuous parameters: a themed face with value arc, caption and value
// rows, inline value entry and a centre detent, plus the modulation gestures the editor's routing
// glue installs as hooks (ring bands, depth drags, routing mode, context menu, source drops).
// A juce::Slider, so a parameter attachment keeps it in step with the tree. Message thread only.

#include "varrin/widgets/InlineEditSession.h"
#include "varrin/widgets/KeyNudge.h"
#include "varrin/widgets/ModulationMenu.h"
#include "varrin/widgets/SliderDragEnd.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <vector>

namespace varrin::widgets
{
// Size kind of a knob: 0 (44 x 96), 1 (96 x 100, also any unknown kind), 2 (96 x 108), 3 (96 x 132).
using KnobSize = int32_t;

// Face geometry of a size kind, in pixels.
struct KnobGeometry
{
    float size;              // nominal face square
    float trackDiameter;     // value track and arc
    float bodyDiameter;
    float ringDiameter;      // modulation ring
    float ringStroke;        // stroke unit of ring and bands
    float activeStroke;      // first band during a depth drag
    float ringHitTolerance;
    float bandSpacing;       // radial step between bands
    float markerDiameter;    // live modulation marker
};

class Knob : public juce::Slider,
             public SourceDropTarget,
             public juce::Timer
{
public:
    // One coloured ring segment from the top centre to the depth's angle.
    struct ModulationOverlay
    {
        juce::Colour colour;   // fully transparent: the knob's modulation colour
        float depth = 0.0f;    // -1..1
        int32_t accent = 0;    // 0 none, 1 green tick arc, 2 amber tick arc
        int32_t band = 0;      // 1 outer band (macro contributions), else inner band (matrix routes)
    };

    explicit Knob (int sizeKind = 1, bool bipolar = false, bool modulated = false);
    ~Knob() override;

    static KnobGeometry geometryForSize (int sizeKind);
    // The row with size := faceSize and every other field scaled by faceSize / row.size.
    static KnobGeometry scaledGeometry (int sizeKind, float faceSize);
    static juce::Rectangle<int> initialSize (int sizeKind);

    // Binds to a parameter of the tree; the previous binding is dropped first.
    void attach (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId);

    void setLabel (juce::String newLabel);
    const juce::String& getLabel() const { return label; }
    // The name a screen reader and a menu of controls give the knob, where its caption alone does
    // not say which knob it is ("A" of which envelope); empty: the caption.
    void setAccessibleTitle (juce::String title);
    // The owner's tooltip; modulation and routing texts are appended to it.
    void setTooltip (const juce::String& newTooltip) override;
    void setValueFormatter (std::function<juce::String (double)> formatter);
    juce::String formatValue (double value) const { return valueFormatter (value); }
    void setCentreDetent (bool enabled, double width);
    void setModulated (bool shouldBeModulated);
    bool isModulated() const { return modulated; }
    void setModulationPosition (double position);
    double getModulationPosition() const { return modulationPosition; }
    void setMidiLearnArmed (bool armed);
    bool isMidiLearnArmed() const { return midiLearnArmed; }
    // A one-second attention pulse of the modulation ring.
    void pulse();
    bool isPulseActive() const { return pulseActive; }
    void beginInlineEdit();
    juce::TextEditor* getInlineEditor() const { return inlineEditor.getEditor(); }
    // Hit area of the value text, as the last paint laid it out (empty before the first paint).
    juce::Rectangle<int> getValueTextArea() const { return valueTextArea; }
    // The columns the caption and the value are drawn in: the whole width, less a unit on each side
    // for a knob narrower than its face, whose neighbours stand close and whose texts are squeezed.
    juce::Rectangle<int> getTextColumns() const;
    // The face's centre and geometry for the current bounds.
    juce::Point<float> getFaceCentre() const;
    KnobGeometry getFaceGeometry() const;

    // Modulation hooks; each empty function switches its feature off.
    void setSourceDropHandler (std::function<bool (int sourceId)> handler);
    void setModulationSources (juce::StringArray names, std::function<void (int index)> onChosen);
    void setModulationTooltipProvider (std::function<juce::String()> provider, std::function<void()> clear);
    void setDepthHandlers (std::function<float()> getDepthFn, std::function<void()> beginGesture,
                           std::function<void (float)> setDepthFn, std::function<void()> endGesture);
    void setModulationOverlayProvider (std::function<std::vector<ModulationOverlay>()> provider);
    void setModulationColourProvider (std::function<juce::Colour()> provider);
    void setMidiLearnHandler (std::function<void()> handler);
    void setRevealInMatrixHandler (std::function<void()> handler);

    // While routing mode is on, any left press drags the depth of one source through these hooks.
    void enterRoutingMode (int sourceId, juce::Colour colour, std::function<float()> getDepthFn,
                           std::function<void()> beginGesture, std::function<void (float)> setDepthFn,
                           std::function<void()> endGesture);
    void exitRoutingMode();
    bool isRoutingMode() const { return routingMode; }
    bool isDepthDragActive() const { return depthDragActive; }

    // Items added after the knob's own; their results do nothing.
    std::function<void (juce::PopupMenu&)> contextMenuExtender;

    // The context menu as it would be shown now, and showing it (asynchronously).
    juce::PopupMenu buildContextMenu();
    void showContextMenu();
    void handleMenuResult (int id);

    // juce::Component / juce::Slider
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    // The arrow keys step the value, each press inside a gesture of its own (see SliderKeys).
    bool keyPressed (const juce::KeyPress& key) override;
    void paint (juce::Graphics& g) override;
    // its own outline shows the keys: it is drawn anew when they come and go
    void focusGained (FocusChangeType) override { repaint(); }
    void focusLost (FocusChangeType) override { repaint(); }
    double snapValue (double attemptedValue, DragMode dragMode) override;
    // A value from elsewhere (the host, a preset, undo, a learned controller) is newer than what
    // was typed into an open inline field: the field closes and drops it. It arrives while the
    // parameter attachment updates the slider, which would swallow a value written back then.
    void valueChanged() override;

    // juce::DragAndDropTarget
    void itemDropped (const SourceDetails& details) override;

    // juce::Timer
    void timerCallback() override;

    // How far a depth drag moves per pixel of vertical travel, and with Shift held.
    static constexpr float depthPerPixel = 0.01f;
    static constexpr float fineDepthPerPixel = 0.0025f;

private:
    struct Face
    {
        float size;
        KnobGeometry g;
        juce::Point<float> centre;
    };
    Face face() const;

    void updateTooltip();
    void setVelocityFromShift (bool shiftDown);
    void resetToDefault();
    void startDepthDrag (const juce::MouseEvent& e);
    void endDepthDrag();
    bool isOnRing (juce::Point<float> position) const;
    void paintModulation (juce::Graphics& g, const Face& f, juce::Colour modColour);

    int sizeKind;
    bool bipolar;
    bool modulated;
    bool midiLearnArmed = false;
    bool fineAdjust = false;
    bool detentEnabled = false;
    bool depthDragActive = false;
    bool depthDragOnRoutingHooks = false; // the running depth drag began on the routing hooks
    bool pulseActive = false;
    juce::uint32 pulseDeadline = 0;
    float animationPhase = 0.0f;
    float depthDragStartDepth = 0.0f;
    int depthDragStartY = 0;
    double modulationPosition = 0.0;
    // where the marker was last drawn; a smaller move than this (in design units: under half a
    // pixel at the largest display scale) shows nothing and is not redrawn
    double paintedModulationPosition = -1.0;
    static constexpr double smallestVisibleMarkerStep = 0.3;
    double detentWidth = 0.5;
    juce::String label;
    juce::String accessibleTitle;
    juce::String baseTooltip;
    std::function<juce::String (double)> valueFormatter;
    double secondsPerUnit = 1.0; // of the bound parameter's values, for typed times
    std::function<bool (int)> sourceDropHandler;
    ModulationHooks modulation;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;
    SliderDragEnd dragEnd { *this }; // after the attachment: a drag cut short still ends its gesture
    SliderKeys keys { *this };
    InlineEditSession inlineEditor;
    juce::Rectangle<int> valueTextArea;
    std::function<std::vector<ModulationOverlay>()> modulationOverlayProvider;
    bool routingMode = false;
    juce::Colour routingColour;
    std::function<float()> routingGetDepth;
    std::function<void()> routingBeginGesture;
    std::function<void (float)> routingSetDepth;
    std::function<void()> routingEndGesture;
    ControlContextMenu contextMenu; // last: an open menu closes before the rest of the knob goes

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Knob)
};
} // namespace varrin::widgets
