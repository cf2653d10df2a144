#pragma once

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
};
} // namespace tarrow
