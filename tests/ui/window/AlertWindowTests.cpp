// The editor's alerts in real windows, each raised by the editor's own code: drawn whole, with the
// icon beside the text, in the editor's look and at the editor's display scale.
#include "tests/ui/PaintProbe.h"
#include "ui/EditorActions.h"
#include "ui/support/EditorWindow.h"

#include <gtest/gtest.h>

namespace alert_window_tests
{
using veskand::test::openAlert;
using veskand::ui::Editor;
using veskand::ui::EditorActions;
using varrin::test::FakeInput;
using P = veskand::ui::ThemePalette;

namespace
{
const juce::String presetName { "Night drive" };

class AlertWindows : public veskand::test::EditorWindowOnDesktop
{
protected:
    // A new editor on a settings file that cannot be read, shown at a scale: it tells of the file
    // once it ticks.
    void reopenOnDamagedSettings (float scale)
    {
        closeEditorWindow();
        ASSERT_TRUE (settingsFile().replaceWithText ("\x01\x02 not a settings file"));
        open().setTopLeftPosition (0, 0);
        editor->setDisplayScale (scale);
        putOnScreen (*editor);
    }

    // Whether the alert's window is as large as its layout at the editor's scale (a window at a
    // fractional scale may come out a pixel off) and centred over the editor.
    bool standsAsMade (juce::AlertWindow& alert, float scale) const
    {
        const auto* layout = veskand::ui::LookAndFeel::layoutOf (alert);
        const auto* peer = alert.getPeer();
        if (layout == nullptr || peer == nullptr)
            return false;
        const auto offCentre = alert.getScreenBounds().getCentre() - editor->getScreenBounds().getCentre();
        return std::abs (alert.getWidth() - layout->box.getWidth()) <= 1 && std::abs (alert.getHeight() - layout->box.getHeight()) <= 1
               && std::abs ((float) peer->getBounds().getWidth() - (float) layout->box.getWidth() * scale) <= 2.0f
               && std::abs ((float) peer->getBounds().getHeight() - (float) layout->box.getHeight() * scale) <= 2.0f
               && std::abs (offCentre.x) + std::abs (offCentre.y) <= 2;
    }

    // The alert as the window shows it: made by the editor's look-and-feel at the editor's scale,
    // centred over the editor, its buttons where the layout has them; painted, the icon stays in
    // its square beside the text and nothing is drawn outside the parts.
    void expectDrawnWhole (juce::AlertWindow& alert, float scale, const juce::StringArray& buttonTexts)
    {
        const auto* layout = veskand::ui::LookAndFeel::layoutOf (alert);
        ASSERT_NE (layout, nullptr) << "not made by the editor's look-and-feel";
        auto* peer = alert.getPeer();
        ASSERT_NE (peer, nullptr);
        EXPECT_TRUE (standsAsMade (alert, scale)) << "the alert at " << alert.getScreenBounds().toString() << " (its window "
                                                   << peer->getBounds().toString() << "), laid out at " << layout->box.toString()
                                                   << ", over the editor at " << editor->getScreenBounds().toString();

        for (size_t i = 0; i < layout->buttons.size(); ++i)
        {
            auto* button = veskand::test::alertButton (alert, buttonTexts[(int) i]);
            ASSERT_NE (button, nullptr) << buttonTexts[(int) i].toStdString();
            EXPECT_EQ (button->getBounds(), layout->buttons[i]) << i;
        }
        EXPECT_EQ ((int) layout->buttons.size(), buttonTexts.size());
        // wherever the layout puts it, the button Return presses is the one with the keys
        auto* first = veskand::test::alertButton (alert, buttonTexts[0]);
        EXPECT_TRUE (waitFor ([first] { return first->hasKeyboardFocus (false); })) << "the keys are not on " << buttonTexts[0];

        const auto image = alert.createComponentSnapshot (alert.getLocalBounds(), true, scale);
        EXPECT_EQ (veskand::test::inkOutsideAlertParts (image, *layout, scale, P::bgSurface), 0);
        const auto iconColour = alert.getAlertType() == juce::MessageBoxIconType::WarningIcon ? P::semanticWarn : P::accentPrimary;
        // above the buttons, whose text and focus ring may be in the same colour
        const auto aboveButtons = image.getClippedImage ({ image.getWidth(), (int) ((float) layout->buttons.front().getY() * scale) - 2 });
        const auto icon = veskand::test::boundsOfColour (aboveButtons, iconColour);
        EXPECT_FALSE (icon.isEmpty()) << "the icon is drawn";
        EXPECT_TRUE (veskand::test::scaledPart (layout->icon, scale).contains (icon)) << icon.toString() << " outside its square";
        EXPECT_FALSE (icon.intersects (veskand::test::scaledPart (layout->title, scale))) << "the icon covers the title";
        EXPECT_FALSE (icon.intersects (veskand::test::scaledPart (layout->message, scale))) << "the icon covers the message";
    }

    // Escape closes the alert and gives the keys back to the page.
    void dismiss()
    {
        input.tap (FakeInput::escape);
        ASSERT_TRUE (waitFor ([] { return openAlert() == nullptr; }));
        EXPECT_TRUE (waitFor ([&] { return pageHasFocus(); })) << "the keys are the page's again";
    }
};
} // namespace

TEST_P (AlertWindows, EveryAlertIsDrawnWholeBesideTheEditorAtTheSmallestAndLargestScale)
{
    struct Case
    {
        const char* what;
        std::function<void (float scale)> raise;
        juce::StringArray buttons;
    };
    const Case cases[] = {
        { "Settings file not read", [this] (float scale) { reopenOnDamagedSettings (scale); }, { "OK" } },
        { "Preset not loaded", [this] (float)
          {
              const auto file = EditorActions::userPresetFileFor (presetName);
              file.getParentDirectory().createDirectory();
              file.replaceWithText ("not a preset");
              editor->loadChosenPresetFile (file);
          },
          { "OK" } },
        // a folder where the preset's file would go
        { "Preset not saved", [this] (float)
          {
              EditorActions::userPresetFileFor ("blocked").createDirectory();
              processor.setPresetName ("blocked");
              editor->saveCurrentPreset (false);
          },
          { "OK" } },
        // a user preset of that name, and the factory sound renamed to it
        { "Replace preset?", [this] (float)
          {
              ASSERT_TRUE (editor->getActions().saveUserPreset (presetName).wasOk());
              processor.setPresetInfo (presetName, "factory:init_clean.xml");
              editor->saveCurrentPreset (false);
          },
          { "Replace", "Cancel" } },
    };

    for (const auto scale : { 0.75f, 1.5f })
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.what) + " at " + juce::String (scale));
            editor->showProblem = nullptr; // the real alerts
            editor->setDisplayScale (scale);
            input.settle (60);
            c.raise (scale);
            ASSERT_TRUE (waitFor ([] { return openAlert() != nullptr; }));
            auto* alert = openAlert();
            EXPECT_EQ (alert->getName(), c.what);
            // While the alert is made its window is sized more than once (JUCE's own layout, then
            // the look's), and a window manager taking it in passes through sizes and places of
            // its own: the alert is judged once its window stands as it should, if it ever does.
            waitUntilOnScreen (*alert, [&] { return standsAsMade (*alert, scale); });
            expectDrawnWhole (*alert, scale, c.buttons);
            dismiss();
        }
    }
}
INSTANTIATE_TEST_SUITE_P (Desktops, AlertWindows, veskand::test::onEveryDesktop, varrin::test::desktopName);
} // namespace alert_window_tests
