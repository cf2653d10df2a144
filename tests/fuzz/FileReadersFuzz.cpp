// Hands every input to the readers of files a user's folders hold: the first byte picks a preset
// file (listed, loaded and compared as the browser does) or the settings file; the rest is the
// file. The seeds are a preset file and a settings file as the plug-in writes them.

#include "FuzzHome.h"
#include "tarrow/presets/PresetStorage.h"
#include "tarrow/presets/UserSettings.h"
#include "vise/ViseProcessor.h"

#include <cstdint>

namespace
{
enum Reader : std::uint8_t
{
    presetFile,
    settingsFile,
    numReaders
};

// Made once and left to the end of the process: destroyed at exit they would run JUCE's shutdown
// after the statics it uses are gone.
juce::ScopedJuceInitialiser_GUI* juceRunning = nullptr;
vise::ViseProcessor* processor = nullptr;

juce::File fuzzedPreset() { return processor->presetManager.getPresetsFolder().getChildFile ("Fuzzed.tarrowpreset"); }

testing_fuzz::Bytes withReader (Reader reader, const juce::File& file)
{
    juce::MemoryBlock content;
    file.loadFileAsData (content);
    testing_fuzz::Bytes bytes { reader };
    bytes.insert (bytes.end(), content.begin(), content.end());
    return bytes;
}

void readPreset()
{
    auto& presets = processor->presetManager;
    presets.refresh();

    for (int i = 0; i < static_cast<int> (presets.getEntries().size()); ++i)
        if (presets.getEntries()[static_cast<size_t> (i)].file == fuzzedPreset())
            presets.loadPreset (i);

    presets.isEdited();
    presets.buildRows ("a");
}

void readSettings()
{
    tarrow::UserSettingsFile settings (tarrow::userSettingsFile(), tarrow::userSettingsOptions());
    settings.getValue ("skin", "instrument");
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv)
{
    testing_fuzz::useTemporaryHome();
    juceRunning = new juce::ScopedJuceInitialiser_GUI();
    processor = new vise::ViseProcessor();

    processor->presetManager.saveUserPreset ("Fuzzed", "A description");
    tarrow::UserSettingsFile settings (tarrow::userSettingsFile(), tarrow::userSettingsOptions());
    settings.setValue ("skin", "dark");
    settings.writeToDisk();

    testing_fuzz::seedCorpus (*argc, *argv, { withReader (presetFile, fuzzedPreset()), withReader (settingsFile, tarrow::userSettingsFile()) });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size == 0 || data[0] >= numReaders)
        return 0;

    const auto reader = static_cast<Reader> (data[0]);
    const auto file = reader == presetFile ? fuzzedPreset() : tarrow::userSettingsFile();
    file.replaceWithData (data + 1, size - 1);

    if (reader == presetFile)
        readPreset();
    else
        readSettings();

    return 0;
}
