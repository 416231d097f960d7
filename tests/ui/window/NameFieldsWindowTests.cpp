// The fields where a name is typed in place, opened with a click as a musician does: the preset's
// name in the header and a macro's name on the Macros page. Each shows that it has the keys as
// every other field of the editor does, in the theme's focus colour, and keeps the name where it
// stood before the field opened.

#include "tests/ui/support/EditorWindow.h"
#include "ui/widgets/MacrosSlideOut.h"
#include "varrin/theme/Theme.h"

#include <gtest/gtest.h>

namespace
{
using veskand::ui::Editor;
using veskand::ui::MainPage;

struct NameField
{
    const char* name;
    // where the name is shown, after the editor has gone to it; the field opens over it
    std::function<juce::Component& (Editor&)> place;
    std::function<juce::TextEditor* (Editor&)> field;
};

const NameField nameFields[] {
    { "preset name", [] (Editor& e) -> juce::Component& { return e.getHeader().getNavigator(); },
      [] (Editor& e) { return e.getHeader().getNavigator().getNameEditor(); } },
    { "macro name",
      [] (Editor& e) -> juce::Component&
      {
          e.setPage (MainPage::Macros);
          auto* page = dynamic_cast<veskand::ui::widgets::MacrosSlideOut*> (e.getWorkspace()->getPageComponent (MainPage::Macros));
          return page->getInspector().getRow (0).getNameLabel();
      },
      [] (Editor& e)
      {
          auto* page = dynamic_cast<veskand::ui::widgets::MacrosSlideOut*> (e.getWorkspace()->getPageComponent (MainPage::Macros));
          return page->getInspector().getRow (0).getNameLabel().getCurrentTextEditor();
      } },
};

void PrintTo (const NameField& f, std::ostream* out) { *out << f.name; }

class NameFieldWindow : public veskand::test::EditorWindowFixture,
                        public ::testing::WithParamInterface<NameField>
{
protected:
    // The middle of the rows the light text (the name, in the dark theme) takes in an area of the
    // editor's picture, kept clear of its outline; -1 when there is none.
    static float textMiddle (const juce::Image& picture, juce::Rectangle<int> area)
    {
        double sum = 0.0;
        int count = 0;
        for (int y = area.getY() + 3; y < area.getBottom() - 3; ++y)
            for (int x = area.getX() + 3; x < area.getRight() - 3; ++x)
                if (picture.getPixelAt (x, y).getPerceivedBrightness() > 0.6f)
                {
                    sum += y;
                    ++count;
                }
        return count > 0 ? (float) (sum / count) : -1.0f;
    }
};

TEST_P (NameFieldWindow, ShowsItsFocusAsEveryFieldDoesAndKeepsTheNameInPlace)
{
    auto& place = GetParam().place (*editor);
    input.settle (60);
    const auto area = editor->getLocalArea (&place, place.getLocalBounds());
    const auto before = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);

    input.click (place, { juce::jmin (150, place.getWidth() / 2), place.getHeight() / 2 });
    juce::TextEditor* field = nullptr;
    ASSERT_TRUE (waitFor ([&] { return (field = GetParam().field (*editor)) != nullptr && field->hasKeyboardFocus (false); }))
        << "a click does not open the field with the keys";
    // the name as it is typed, not picked out as a whole
    field->setHighlightedRegion ({});
    input.settle (60);
    const auto after = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
    const auto fieldArea = editor->getLocalArea (field, field->getLocalBounds());

    // the field's edge, a pixel all round, in the theme's focus colour
    const auto mark = varrin::themeColour (varrin::ColourRole::borderFocus);
    int edge = 0, marked = 0;
    for (int x = fieldArea.getX(); x < fieldArea.getRight(); ++x)
        for (int y = fieldArea.getY(); y < fieldArea.getBottom(); ++y)
            if (x == fieldArea.getX() || y == fieldArea.getY() || x == fieldArea.getRight() - 1 || y == fieldArea.getBottom() - 1)
            {
                const auto p = after.getPixelAt (x, y);
                ++edge;
                marked += std::abs (p.getRed() - mark.getRed()) + std::abs (p.getGreen() - mark.getGreen()) + std::abs (p.getBlue() - mark.getBlue()) < 40 ? 1 : 0;
            }
    EXPECT_GE (marked * 10, edge * 9) << marked << " of the " << edge << " pixels round the field are in the focus colour";

    const auto shown = textMiddle (before, area.getIntersection (fieldArea)), typed = textMiddle (after, fieldArea);
    ASSERT_GE (shown, 0.0f) << "no name shown before the field opened";
    ASSERT_GE (typed, 0.0f) << "no name in the field";
    EXPECT_NEAR (typed, shown, 2.0f) << "the name moves as the field opens";
}

INSTANTIATE_TEST_SUITE_P (EditorNames, NameFieldWindow, ::testing::ValuesIn (nameFields),
                          [] (const ::testing::TestParamInfo<NameField>& info) { return info.index == 0 ? "PresetName" : "MacroName"; });
} // namespace
