/*
 * Answers queries for the controller's base identities with the guard and wraps the views JUCE
 * creates; other queries go to the inner controller.
 */
#include "ControllerGuard.h"
#include "ViewGuard.h"

namespace corvel
{
using namespace Steinberg;

tresult PLUGIN_API GuardedController::queryInterface (const TUID queried, void** obj)
{
    if (sameId (queried, FUnknown_iid) || sameId (queried, IPluginBase_iid) || sameId (queried, Vst::IEditController_iid))
    {
        addRef();
        *obj = static_cast<Vst::IEditController*> (this);
        return kResultOk;
    }

    return inner->queryInterface (queried, obj);
}

IPlugView* PLUGIN_API GuardedController::createView (FIDString name)
{
    // A null view is passed on as null; otherwise the GuardedView takes over the reference.
    auto* view = inner->createView (name);
    return view != nullptr ? new GuardedView (view) : nullptr;
}
} // namespace corvel
