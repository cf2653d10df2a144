#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarrow
{
/** The editor's hold on the render scale of cached images: while a live resize runs, images stay
    at the frozen scale so a drag never re-renders them. The editor frame provides it; drawing
    code finds it among a component's parents.

    Thread safety: message thread only.
*/
struct RenderScaleFreeze
{
    virtual ~RenderScaleFreeze() = default;

    /** A resize is in progress (the software renderer may be engaged). */
    bool liveResize = false;
    /** The render scale cached images keep while liveResize is set; 0 = none yet. */
    float frozenRenderScale = 0.0f;

    /** The freeze of the editor holding `component` (itself or a parent), if any. */
    static RenderScaleFreeze* of (const juce::Component* component)
    {
        auto* c = const_cast<juce::Component*> (component);
        if (auto* self = dynamic_cast<RenderScaleFreeze*> (c))
            return self;
        return c != nullptr ? c->findParentComponentOfClass<RenderScaleFreeze>() : nullptr;
    }

    /** Whether the editor holding `component` is being resized live: cached images are then
        drawn resampled rather than made again at every step. */
    static bool isLive (const juce::Component* component)
    {
        const auto* freeze = of (component);
        return freeze != nullptr && freeze->liveResize;
    }
};
} // namespace tarrow
