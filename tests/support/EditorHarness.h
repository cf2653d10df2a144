#pragma once

#include "support/MessagePump.h"
#include "tarrow/presets/TempHome.h"
#include "vise/ViseProcessor.h"
#include "vise/ui/ViseEditor.h"

#include <gtest/gtest.h>

namespace testing_support
{
/** Runs every message already queued (async updates, modal callbacks, change messages). */
inline void drainMessages()
{
    for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {
    }
}

/** The compressor with its editor open, in a temporary home folder. */
struct EditorHarness : ::testing::Test
{
    EditorHarness()
        : editor (dynamic_cast<vise::ViseEditor*> (processor.createEditor()))
    {
    }

    ~EditorHarness() override
    {
        editor.reset();
        drainMessages();
    }

    tarrow::HeaderBar& header() { return editor->getHeader(); }

    int indexOf (const juce::String& name) const
    {
        const auto& entries = processor.presetManager.getEntries();
        for (size_t i = 0; i < entries.size(); ++i)
            if (entries[i].name == name)
                return static_cast<int> (i);
        return -1;
    }

    testing_presets::TempHome home;
    vise::ViseProcessor processor;
    std::unique_ptr<vise::ViseEditor> editor;
};
} // namespace testing_support
