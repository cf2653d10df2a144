#pragma once

#include "MemoryStream.h"
#include "SdkInterfaces.h"

// Interfaces are released, never deleted through a base: they have no virtual destructor.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

namespace corvel
{
/** JUCE's editor view, as the host sees it, so that the editor can be made smaller again in hosts
    that take the size of a view they may not resize as their window's minimum.

    Such a host (Ardour 7 on Linux) asks the view whether it can resize while handling the view's
    own request: for one that cannot, it makes the size its window's minimum (its window grows to
    it but never shrinks below it); for one that can, it resizes its window but leaves the minimum
    where it was, which is the size the view first had. Once a host has been seen asking, every
    request of the editor is followed by one for the editor's smallest size, answered as a view
    that cannot resize and not taken by the editor (the host's minimum becomes the editor's), and
    then by the request itself again, answered as a view that can (the window follows either way).
    Any other host gets the editor's requests as they are.

    Every other call goes to JUCE's view unchanged. Thread safety: the host's UI thread only, as
    for any view.
*/
class GuardedView final : public Counted<Steinberg::IPlugView>, public Steinberg::IPlugViewContentScaleSupport
{
public:
    /** Takes over the reference to `view`. */
    explicit GuardedView (Steinberg::IPlugView* view);

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID queried, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return Counted<Steinberg::IPlugView>::addRef(); }
    Steinberg::uint32 PLUGIN_API release() override { return Counted<Steinberg::IPlugView>::release(); }

    Steinberg::tresult PLUGIN_API isPlatformTypeSupported (Steinberg::FIDString type) override;
    Steinberg::tresult PLUGIN_API attached (void* parent, Steinberg::FIDString type) override;
    Steinberg::tresult PLUGIN_API removed() override;
    Steinberg::tresult PLUGIN_API onWheel (float distance) override;
    Steinberg::tresult PLUGIN_API onKeyDown (Steinberg::char16 key, Steinberg::int16 keyCode, Steinberg::int16 modifiers) override;
    Steinberg::tresult PLUGIN_API onKeyUp (Steinberg::char16 key, Steinberg::int16 keyCode, Steinberg::int16 modifiers) override;
    Steinberg::tresult PLUGIN_API getSize (Steinberg::ViewRect* size) override;
    Steinberg::tresult PLUGIN_API onSize (Steinberg::ViewRect* newSize) override;
    Steinberg::tresult PLUGIN_API onFocus (Steinberg::TBool state) override;
    Steinberg::tresult PLUGIN_API setFrame (Steinberg::IPlugFrame* frame) override;
    Steinberg::tresult PLUGIN_API canResize() override;
    Steinberg::tresult PLUGIN_API checkSizeConstraint (Steinberg::ViewRect* rect) override;

    Steinberg::tresult PLUGIN_API setContentScaleFactor (ScaleFactor factor) override;

private:
    class FrameRelay;

    ~GuardedView() override;

    /** The editor asks the host for a size (through JUCE's view and the relay). */
    Steinberg::tresult requestSize (Steinberg::IPlugFrame& host, Steinberg::ViewRect& size);
    /** The host's minimum becomes the editor's smallest size; false where that is unknown. */
    bool lowerHostMinimum (Steinberg::IPlugFrame& host);

    Steinberg::IPlugView* const inner;
    Steinberg::IPlugViewContentScaleSupport* const scaling;
    FrameRelay* relay = nullptr;

    bool inRequest = false; // the host is handling a request of the editor
    bool hostAsksInRequest = false; // ... and asked canResize while it did
    bool answerFixed = false; // canResize answers false, and the host's sizes are not the editor's
};
} // namespace corvel

#pragma GCC diagnostic pop
