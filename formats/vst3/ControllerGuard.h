/*
 * Puts a reference-counted object between the host and JUCE's edit controller. Parameter, state
 * and set-up calls pass straight through with arguments and results untouched, and the guard keeps
 * no copy of what they carry, so there is nothing here to keep in step. Two calls behave
 * differently: queryInterface answers for the controller's base identities itself, and createView
 * wraps its result. Calls made through an interface that the inner controller answered for do not
 * come back through the guard.
 */
#pragma once

#include "MemoryStream.h"
#include "SdkInterfaces.h"

// Interfaces are released, never deleted through a base: they have no virtual destructor.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

namespace corvel
{
/** JUCE's edit controller, whose editor view the host gets through a GuardedView. The controller's
    other interfaces (connection point, MIDI mapping, units) are JUCE's own, reached through it.

    Thread safety: as JUCE's controller.
*/
class GuardedController final : public Counted<Steinberg::Vst::IEditController>
{
public:
    /** Takes over the reference to `controller`. */
    explicit GuardedController (Steinberg::Vst::IEditController* controller) : inner (controller) {}

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID queried, void** obj) override;
    // Counts the holders of the guard only: the inner controller keeps the one reference taken
    // over at construction, however often this runs.
    Steinberg::uint32 PLUGIN_API addRef() override { return Counted<Steinberg::Vst::IEditController>::addRef(); }
    Steinberg::uint32 PLUGIN_API release() override { return Counted<Steinberg::Vst::IEditController>::release(); }

    Steinberg::tresult PLUGIN_API initialize (Steinberg::FUnknown* context) override { return inner->initialize (context); }
    Steinberg::tresult PLUGIN_API terminate() override { return inner->terminate(); }

    Steinberg::tresult PLUGIN_API setComponentState (Steinberg::IBStream* state) override { return inner->setComponentState (state); }
    Steinberg::tresult PLUGIN_API setState (Steinberg::IBStream* state) override { return inner->setState (state); }
    Steinberg::tresult PLUGIN_API getState (Steinberg::IBStream* state) override { return inner->getState (state); }
    Steinberg::int32 PLUGIN_API getParameterCount() override { return inner->getParameterCount(); }

    Steinberg::tresult PLUGIN_API getParameterInfo (Steinberg::int32 index, Steinberg::Vst::ParameterInfo& info) override
    {
        return inner->getParameterInfo (index, info);
    }

    Steinberg::tresult PLUGIN_API getParamStringByValue (Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue value, Steinberg::Vst::String128 text) override
    {
        return inner->getParamStringByValue (id, value, text);
    }

    Steinberg::tresult PLUGIN_API getParamValueByString (Steinberg::Vst::ParamID id, Steinberg::Vst::TChar* text, Steinberg::Vst::ParamValue& value) override
    {
        return inner->getParamValueByString (id, text, value);
    }

    Steinberg::Vst::ParamValue PLUGIN_API normalizedParamToPlain (Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue value) override
    {
        return inner->normalizedParamToPlain (id, value);
    }

    Steinberg::Vst::ParamValue PLUGIN_API plainParamToNormalized (Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue value) override
    {
        return inner->plainParamToNormalized (id, value);
    }

    Steinberg::Vst::ParamValue PLUGIN_API getParamNormalized (Steinberg::Vst::ParamID id) override { return inner->getParamNormalized (id); }

    Steinberg::tresult PLUGIN_API setParamNormalized (Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue value) override
    {
        return inner->setParamNormalized (id, value);
    }

    // The handler goes to JUCE's controller as it is, so calls made on it do not pass through the
    // guard.
    Steinberg::tresult PLUGIN_API setComponentHandler (Steinberg::Vst::IComponentHandler* handler) override
    {
        return inner->setComponentHandler (handler);
    }

    Steinberg::IPlugView* PLUGIN_API createView (Steinberg::FIDString name) override;

private:
    // Private, so outside code can end the guard only through release(); the reference taken over
    // at construction is given back here.
    ~GuardedController() override { inner->release(); }

    // Must not be null: the forwarding calls and the destructor use it unchecked.
    Steinberg::Vst::IEditController* const inner;
};
} // namespace corvel

#pragma GCC diagnostic pop
