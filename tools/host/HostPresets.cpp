/*
 * Lists and applies presets on a hosted plug-in and moves its whole state to and from a file. A
 * preset goes in parameter by parameter: the id is matched to a hosted parameter, the real value
 * is turned into a 0 to 1 position, and the change is sent inside a gesture. The order is fixed:
 * defaults, then the preset's values, then the release rule, which depends on the values already
 * being in place. State files skip this path and pass as one opaque block.
 */
#include "HostPresets.h"

#include "tarrow/presets/ParameterSnapshot.h"
#include "tarrow/presets/PresetStorage.h"
#include "vise/FactoryPresets.h"
#include "vise/ParameterIds.h"
#include "vise/ViseRules.h"

#include <ostream>

namespace host
{
namespace
{
    const juce::String productName = "Vise";

    juce::File presetsFolder()
    {
        return tarrow::presetStorage::presetsFolder (tarrow::presetStorage::productFolder (productName));
    }

    // The plug-in's wrapper names each parameter by a hash of its id; the hosting side reports
    // that number as the parameter's id.
    juce::AudioProcessorParameter* findById (HostedPlugin& hosted, const juce::String& id)
    {
        // The mask clears the top bit, so the number is never negative: a hash of -1 becomes
        // 2147483647. It is compared as decimal text, because the hosted id is a string.
        const auto hash = static_cast<juce::uint32> (id.hashCode()) & 0x7fffffffu;
        const auto wanted = juce::String (hash);

        for (auto* param : hosted.instance().getParameters())
            if (auto* withId = dynamic_cast<juce::HostedAudioProcessorParameter*> (param);
                withId != nullptr && withId->getParameterID() == wanted)
                return param;

        return nullptr;
    }

    bool isBypass (HostedPlugin& hosted, juce::AudioProcessorParameter* param)
    {
        return param == hosted.instance().getBypassParameter();
    }

    void setWithGesture (juce::AudioProcessorParameter& param, float normalised)
    {
        // A parameter already in position gets neither a gesture nor a notification.
        if (std::abs (param.getValue() - normalised) < tarrow::snapshot::unchangedTolerance)
            return;

        param.beginChangeGesture();
        param.setValueNotifyingHost (normalised);
        param.endChangeGesture();
    }

    // Real units to the parameter's position: steps for switches and choices, the plug-in's own
    // text parser for everything continuous.
    float normalisedFor (juce::AudioProcessorParameter& param, double value)
    {
        if (param.isDiscrete() || param.isBoolean())
        {
            // At least two steps, so the division below never has a zero divisor. With 4 steps, a
            // value of 2 gives 2 / 3, and a value of 7 is held to index 3, giving 1.0.
            const auto steps = juce::jmax (2, param.getNumSteps());
            const auto index = juce::jlimit (0, steps - 1, static_cast<int> (std::lround (value)));
            return static_cast<float> (index) / static_cast<float> (steps - 1);
        }

        // Nine decimals go through the parser, and the result is clamped in case it falls outside
        // the range.
        return juce::jlimit (0.0f, 1.0f, param.getValueForText (juce::String (value, 9)));
    }

    void resetToDefaults (HostedPlugin& hosted)
    {
        for (auto* param : hosted.instance().getParameters())
            if (! isBypass (hosted, param))
                setWithGesture (*param, param->getDefaultValue());
    }

    void setValue (HostedPlugin& hosted, const juce::String& id, double value)
    {
        // An unknown id, the bypass or a value that is not finite is skipped without an error, so
        // the rest of the preset still applies. The finite check also matters to lround, which has
        // no defined result for NaN or infinity.
        if (auto* param = findById (hosted, id); param != nullptr && ! isBypass (hosted, param) && std::isfinite (value))
            setWithGesture (*param, normalisedFor (*param, value));
    }

    // The plug-in's own rule after a load, through the hosted parameters.
    void enforceAutoRelease (HostedPlugin& hosted)
    {
        auto* autoRelease = findById (hosted, vise::ids::autoRelease);
        auto* release = findById (hosted, vise::ids::release);

        // A switch position of 0.5 or more counts as on. Release moves to the bottom of its range
        // only if its position is not already an automatic one.
        if (autoRelease != nullptr && release != nullptr && autoRelease->getValue() >= 0.5f
            && ! vise::ViseRules::isAutoRelease (release->getValue()))
            setWithGesture (*release, 0.0f);
    }
} // namespace

void listPresets (std::ostream& out)
{
    const auto factory = vise::createFactoryPresets();
    out << "factory presets: " << factory.size() << "\n";

    // The numbers start at 1 and are for reading only; applyPreset finds a preset by name.
    for (size_t i = 0; i < factory.size(); ++i)
        out << "factory " << (i + 1) << ": " << factory[i].name << " | " << factory[i].category << "\n";

    const auto files = tarrow::presetStorage::findPresetFiles (presetsFolder());
    out << "user presets: " << files.size() << " in " << presetsFolder().getFullPathName() << "\n";

    for (int i = 0; i < files.size(); ++i)
        out << "user " << (i + 1) << ": " << files[i].getFileNameWithoutExtension() << "\n";
}

bool applyPreset (HostedPlugin& hosted, const juce::String& name, juce::String& error)
{
    // The factory table is searched first, so a user file with the same name as a factory preset
    // is not reached.
    for (const auto& preset : vise::createFactoryPresets())
    {
        if (preset.name != name)
            continue;

        // Without the reset, a parameter the preset does not list would keep its setting from
        // whatever was loaded before.
        resetToDefaults (hosted);

        for (const auto& [id, value] : preset.values)
            setValue (hosted, id, value);

        enforceAutoRelease (hosted);
        return true;
    }

    for (const auto& file : tarrow::presetStorage::findPresetFiles (presetsFolder()))
    {
        if (file.getFileNameWithoutExtension() != name)
            continue;

        // A file that does not parse changes nothing, as inside the plug-in.
        if (auto xml = tarrow::presetStorage::readPresetXml (file))
        {
            resetToDefaults (hosted);

            for (auto* child : xml->getChildIterator())
            {
                double value = 0.0;

                // An entry without a readable finite number is passed over, and its parameter
                // stays at the default set above.
                if (tarrow::snapshot::readFiniteNumber (child->getStringAttribute ("value"), value))
                    setValue (hosted, child->getStringAttribute ("id"), value);
            }
        }

        enforceAutoRelease (hosted);
        return true;
    }

    error = "no preset named \"" + name + "\"";
    return false;
}

bool saveState (HostedPlugin& hosted, const juce::File& file, juce::String& error)
{
    juce::MemoryBlock state;
    hosted.instance().getStateInformation (state);

    // An empty state counts as a failure and is caught before the file is touched.
    if (state.isEmpty() || ! tarrow::presetStorage::replaceFileSafely (file, [&state] (juce::OutputStream& out)
                                                                       { return out.write (state.getData(), state.getSize()); }))
    {
        error = "could not write the state to " + file.getFullPathName();
        return false;
    }

    return true;
}

bool restoreState (HostedPlugin& hosted, const juce::File& file, juce::String& error)
{
    juce::MemoryBlock state;

    if (tarrow::readSmallFile (file, state) != tarrow::SmallFileStatus::readable || state.isEmpty())
    {
        error = "could not read a state from " + file.getFullPathName();
        return false;
    }

    // This call returns nothing, so true means the bytes were handed over, not that the plug-in
    // accepted them.
    hosted.instance().setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    return true;
}
} // namespace host
