/*
 * Stands between the host and JUCE's view in both directions. Host calls arrive at GuardedView and
 * are mostly forwarded; the editor's size requests arrive at FrameRelay, which turns them into
 * requestSize calls. While a request runs, the host may call back into canResize and onSize, and
 * the three flags tell those callbacks which answer is due. Setting a frame creates the relay, so
 * size requests take this route only after setFrame.
 */
#include "ViewGuard.h"

namespace corvel
{
using namespace Steinberg;

namespace
{
    // A view that answers the query hands over a reference, which the caller must release.
    IPlugViewContentScaleSupport* scalingOf (IPlugView& view)
    {
        void* scaling = nullptr;

        if (view.queryInterface (IPlugViewContentScaleSupport_iid, &scaling) != kResultOk)
            return nullptr;

        return static_cast<IPlugViewContentScaleSupport*> (scaling);
    }

    /** Sets a flag for the lifetime of the object. */
    struct Raised
    {
        explicit Raised (bool& f) : flag (f) { flag = true; }
        ~Raised() { flag = false; }
        bool& flag;
    };
} // namespace

/** The host's frame as JUCE's view sees it: the editor's requests go through the guarded view,
    which the host knows, and the host's run loop is reached through it. */
class GuardedView::FrameRelay final : public Counted<IPlugFrame>
{
public:
    // Holds a reference to the host's frame but none to the view, which owns the relay and
    // detaches it in its destructor.
    FrameRelay (IPlugFrame& hostFrame, GuardedView& viewIn) : host (hostFrame), view (viewIn) { host.addRef(); }

    tresult PLUGIN_API queryInterface (const TUID queried, void** obj) override
    {
        if (sameId (queried, FUnknown_iid) || sameId (queried, IPlugFrame_iid))
        {
            addRef();
            *obj = static_cast<IPlugFrame*> (this);
            return kResultOk;
        }

        return host.queryInterface (queried, obj);
    }

    tresult PLUGIN_API resizeView (IPlugView*, ViewRect* newSize) override
    {
        // The view argument is ignored, because the host must be given the guarded view it knows
        // and not JUCE's.
        return newSize != nullptr ? view.requestSize (host, *newSize) : kInvalidArgument;
    }

private:
    ~FrameRelay() override { host.release(); }

    IPlugFrame& host;
    GuardedView& view;
};

GuardedView::GuardedView (IPlugView* view) : inner (view), scaling (scalingOf (*view)) {}

GuardedView::~GuardedView()
{
    // The inner view is told to drop the relay before the relay's reference is released, so it is
    // not left with a stale frame.
    if (relay != nullptr)
    {
        inner->setFrame (nullptr);
        relay->release();
    }

    if (scaling != nullptr)
        scaling->release();

    inner->release();
}

tresult GuardedView::requestSize (IPlugFrame& host, ViewRect& size)
{
    // The lambda limits inRequest to this first call; the calls below run with it lowered.
    auto result = [&]
    {
        const Raised request (inRequest);
        return host.resizeView (this, &size);
    }();

    // The flag is set by canResize during the call above and is not cleared again, so even the
    // request in which the host first asks is followed by the other two.
    if (hostAsksInRequest && lowerHostMinimum (host))
        result = host.resizeView (this, &size);

    return result;
}

bool GuardedView::lowerHostMinimum (IPlugFrame& host)
{
    // One by one pixel is offered so that the constraint check enlarges it to the smallest size
    // the editor accepts.
    ViewRect smallest { 0, 0, 1, 1 };

    if (inner->checkSizeConstraint (&smallest) != kResultTrue || smallest.getWidth() <= 0 || smallest.getHeight() <= 0)
        return false;

    const Raised fixed (answerFixed);
    // The host's answer is not used: the caller repeats the real request either way.
    host.resizeView (this, &smallest);
    return true;
}

tresult PLUGIN_API GuardedView::queryInterface (const TUID queried, void** obj)
{
    if (sameId (queried, FUnknown_iid) || sameId (queried, IPlugView_iid))
    {
        addRef();
        *obj = static_cast<IPlugView*> (this);
        return kResultOk;
    }

    // Offered only if JUCE's view has it, which is why setContentScaleFactor can use scaling
    // unchecked.
    if (scaling != nullptr && sameId (queried, IPlugViewContentScaleSupport_iid))
    {
        addRef();
        *obj = static_cast<IPlugViewContentScaleSupport*> (this);
        return kResultOk;
    }

    return *obj = nullptr, kNoInterface;
}

tresult PLUGIN_API GuardedView::isPlatformTypeSupported (FIDString type) { return inner->isPlatformTypeSupported (type); }
tresult PLUGIN_API GuardedView::attached (void* parent, FIDString type) { return inner->attached (parent, type); }
tresult PLUGIN_API GuardedView::removed() { return inner->removed(); }
tresult PLUGIN_API GuardedView::onWheel (float distance) { return inner->onWheel (distance); }
tresult PLUGIN_API GuardedView::onKeyDown (char16 key, int16 keyCode, int16 modifiers) { return inner->onKeyDown (key, keyCode, modifiers); }
tresult PLUGIN_API GuardedView::onKeyUp (char16 key, int16 keyCode, int16 modifiers) { return inner->onKeyUp (key, keyCode, modifiers); }
tresult PLUGIN_API GuardedView::getSize (ViewRect* size) { return inner->getSize (size); }

tresult PLUGIN_API GuardedView::onSize (ViewRect* newSize)
{
    // The size the host was asked for only to lower its minimum is not the editor's.
    if (answerFixed)
        return newSize != nullptr ? kResultTrue : kInvalidArgument;

    return inner->onSize (newSize);
}

tresult PLUGIN_API GuardedView::onFocus (TBool state) { return inner->onFocus (state); }

tresult PLUGIN_API GuardedView::setFrame (IPlugFrame* frame)
{
    // The old relay is kept until the inner view has received the new one, since it may still be
    // using the old one up to then. A null frame leaves no relay, and the inner view gets null as
    // well.
    auto* old = relay;
    relay = frame != nullptr ? new FrameRelay (*frame, *this) : nullptr;
    const auto result = inner->setFrame (relay);

    if (old != nullptr)
        old->release();

    return result;
}

tresult PLUGIN_API GuardedView::canResize()
{
    // Only questions asked while the host handles an editor request count; a host that asks at
    // other times does not trigger the extra requests.
    if (inRequest)
        hostAsksInRequest = true;

    return answerFixed ? kResultFalse : inner->canResize();
}

tresult PLUGIN_API GuardedView::checkSizeConstraint (ViewRect* rect) { return inner->checkSizeConstraint (rect); }
tresult PLUGIN_API GuardedView::setContentScaleFactor (ScaleFactor factor) { return scaling->setContentScaleFactor (factor); }
} // namespace corvel
