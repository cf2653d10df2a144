#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace testing_support
{
/** Records every repaint request a component makes (JUCE hands each one to the component's
    cached image first). The component must be visible; the recorder is owned by the component. */
class RepaintRecorder : public juce::CachedComponentImage
{
public:
    /** Installs a recorder on the component and returns it. */
    static RepaintRecorder& attach (juce::Component& c)
    {
        c.setVisible (true);
        auto* recorder = new RepaintRecorder (c);
        c.setCachedComponentImage (recorder);
        recorder->clear(); // installing it repaints once
        return *recorder;
    }

    explicit RepaintRecorder (juce::Component& c) : component (c) {}

    void paint (juce::Graphics&) override {}
    bool invalidateAll() override
    {
        areas.add (component.getLocalBounds());
        return false;
    }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        areas.add (area);
        return false;
    }
    void releaseResources() override {}

    int count() const noexcept { return areas.size(); }
    void clear() { areas.clear(); }

    juce::Component& component;
    juce::Array<juce::Rectangle<int>> areas;
};
} // namespace testing_support
