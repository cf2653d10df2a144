// The LV2 UI entry point. JUCE 7.0.5's UI wrapper never writes to the host: its editor changes the
// processor directly and the plug-in reports parameters as patch:Set messages, which hosts such as
// Ardour do not record. This entry point hands out JUCE's UI descriptor with instantiation and
// clean-up wrapped: every edit the editor makes (on the UI thread) is written to the parameter's
// control port, and every gesture is the host's touch of that port.

#include "Lv2ControlPorts.h"
#include "Lv2HostResize.h"

#include <lv2/instance-access/instance-access.h>
#include <lv2/ui/ui.h>

#include <cstring>
#include <map>

// JUCE's own UI entry point, renamed when its wrapper is compiled (cmake/Lv2Format.cmake).
extern "C" const LV2UI_Descriptor* corvel_juce_lv2ui_descriptor (uint32_t index);

namespace corvel::lv2
{
namespace
{
    const LV2UI_Descriptor& juceUiDescriptor()
    {
        static const auto* descriptor = corvel_juce_lv2ui_descriptor (0);
        return *descriptor;
    }

    const void* findFeature (const LV2_Feature* const* features, const char* uri)
    {
        for (auto* f = features; f != nullptr && *f != nullptr; ++f)
            if (std::strcmp ((*f)->URI, uri) == 0)
                return (*f)->data;

        return nullptr;
    }

    /** Writes one UI's edits to the host's control ports, and its gestures as the host's touch. */
    class UiBridge : private juce::AudioProcessorParameter::Listener
    {
    public:
        UiBridge (juce::AudioProcessor& processor, LV2UI_Write_Function writeIn, LV2UI_Controller controllerIn, const LV2UI_Touch* touchIn)
            : parameters (controlParameters (processor)),
              first (firstControlPort (processor)),
              bypass (processor.getBypassParameter()),
              write (writeIn),
              controller (controllerIn),
              touch (touchIn)
        {
            for (auto* parameter : parameters)
                parameter->addListener (this);

            if (bypass != nullptr)
                bypass->addListener (this);
        }

        ~UiBridge() override
        {
            for (auto* parameter : parameters)
                parameter->removeListener (this);

            if (bypass != nullptr)
                bypass->removeListener (this);
        }

    private:
        /** The port of a parameter, by its index in the processor; -1 for one without a port. */
        int portOf (int parameterIndex) const
        {
            // The wrapper sets the bypass from the enabled port, the last of its own, in every block.
            if (bypass != nullptr && parameterIndex == bypass->getParameterIndex())
                return static_cast<int> (first) - 1;

            for (size_t i = 0; i < parameters.size(); ++i)
                if (parameters[i]->getParameterIndex() == parameterIndex)
                    return static_cast<int> (first + i);

            return -1;
        }

        void parameterValueChanged (int parameterIndex, float normalised) override
        {
            // The host's own changes arrive on its audio thread and are already its port's value.
            if (! juce::MessageManager::existsAndIsCurrentThread() || write == nullptr)
                return;

            const auto port = portOf (parameterIndex);
            if (port < 0)
                return;

            const auto value = static_cast<uint32_t> (port) < first ? (normalised >= 0.5f ? 0.0f : 1.0f)
                                                                    : parameters[static_cast<size_t> (port) - first]->convertFrom0to1 (normalised);
            write (controller, static_cast<uint32_t> (port), sizeof (float), 0, &value);
        }

        void parameterGestureChanged (int parameterIndex, bool starting) override
        {
            const auto port = portOf (parameterIndex);

            if (touch != nullptr && touch->touch != nullptr && port >= 0)
                touch->touch (touch->handle, static_cast<uint32_t> (port), starting);
        }

        const std::vector<juce::RangedAudioParameter*> parameters;
        const uint32_t first;
        juce::AudioProcessorParameter* const bypass;
        const LV2UI_Write_Function write;
        const LV2UI_Controller controller;
        const LV2UI_Touch* const touch;
    };

    std::map<LV2UI_Handle, std::unique_ptr<UiBridge>> bridges; // UI thread only
    std::map<LV2UI_Handle, std::unique_ptr<HostResize>> resizes; // UI thread only

    LV2UI_Handle instantiate (const LV2UI_Descriptor* descriptor, const char* uri, const char* bundle, LV2UI_Write_Function write, LV2UI_Controller controller, LV2UI_Widget* widget, const LV2_Feature* const* features)
    {
        const auto dsp = static_cast<LV2_Handle> (const_cast<void*> (findFeature (features, LV2_INSTANCE_ACCESS_URI)));
        auto* ports = findPorts (dsp);

        // Ardour's window keeps the last size asked for as its minimum (see HostResize).
        auto resize = ports != nullptr ? std::make_unique<HostResize> (features, ports->processor, juce::PluginHostType().isArdour()) : nullptr;
        auto* ui = juceUiDescriptor().instantiate (descriptor, uri, bundle, write, controller, widget, resize != nullptr ? resize->features() : features);

        if (ui != nullptr && ports != nullptr)
        {
            bridges[ui] = std::make_unique<UiBridge> (ports->processor, write, controller, static_cast<const LV2UI_Touch*> (findFeature (features, LV2_UI__touch)));
            resizes[ui] = std::move (resize);
        }

        return ui;
    }

    void cleanup (LV2UI_Handle ui)
    {
        bridges.erase (ui);
        juceUiDescriptor().cleanup (ui);
        resizes.erase (ui);
    }
} // namespace
} // namespace corvel::lv2

LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor (uint32_t index)
{
    if (index != 0)
        return nullptr;

    static const LV2UI_Descriptor bridged = []
    {
        auto d = corvel::lv2::juceUiDescriptor();
        d.instantiate = corvel::lv2::instantiate;
        d.cleanup = corvel::lv2::cleanup;
        return d;
    }();

    return &bridged;
}
