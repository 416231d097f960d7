// The two factories a host reaches the instrument through: the plug-in's and the editor's.
#include "processor/VeskandAudioProcessor.h"

#include <gtest/gtest.h>

TEST (PluginEntry, InstancesShareNothing)
{
    std::unique_ptr<juce::AudioProcessor> a (createPluginFilter());
    std::unique_ptr<juce::AudioProcessor> b (createPluginFilter());
    // The cast is to a reference, so a factory returning another type throws here and fails the
    // test instead of leaving a null pointer.
    auto& pa = dynamic_cast<VeskandAudioProcessor&> (*a);
    auto& pb = dynamic_cast<VeskandAudioProcessor&> (*b);
    // Both instances are alive while only the first is changed, so state held in a static would
    // show up in the second.
    pa.apvts.getParameter ("drive")->setValueNotifyingHost (1.0f);
    pa.setMacroValue (0, 0.8f, 3);
    EXPECT_FLOAT_EQ (pb.apvts.getParameter ("drive")->getValue(), 0.0f);
    EXPECT_FLOAT_EQ (pb.getMacroValue (0), 0.0f);
    EXPECT_FALSE (pb.presetDirty.load());
}

TEST (PluginEntry, CreatesAnEditorOfTheDesignSize)
{
    VeskandAudioProcessor p;
    // Declared after the processor, so the editor is destroyed first, while the processor it
    // refers to still exists.
    std::unique_ptr<juce::AudioProcessorEditor> editor (p.createEditor());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getWidth(), 1332);
    EXPECT_EQ (editor->getHeight(), 878);
}
