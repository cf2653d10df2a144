#include "tarrow/presets/ParameterSnapshot.h"
#include "tarrow/presets/PresetStorage.h"
#include "tarrow/presets/SafeText.h"
#include "tarrow/processor/TarrowProcessor.h"

#include <limits>

namespace tarrow
{
namespace
{
    const juce::Identifier paramType { "PARAM" }, abType { "AB_COMPARE" }, idProp { "id" }, valueProp { "value" },
        versionProp { "stateVersion" }, savedByProp { "savedBy" }, uiScaleProp { "uiScale" };

    constexpr int currentStateVersion = 1;

    juce::ValueTree findParamChild (const juce::ValueTree& tree, const juce::String& id)
    {
        for (const auto& child : tree)
            if (child.hasType (paramType) && child.getProperty (idProp).toString() == id)
                return child;

        return {};
    }

    // Every value a chunk hands to a parameter is a finite number inside its range: anything else
    // would reach the audio as NaN or infinity. A bad value falls back to the default, a second
    // entry for the same parameter is dropped.
    void sanitiseParameters (juce::ValueTree& tree, juce::AudioProcessor& processor)
    {
        juce::StringArray seen;

        for (int i = 0; i < tree.getNumChildren(); ++i)
        {
            auto child = tree.getChild (i);

            if (! child.hasType (paramType))
                continue;

            const auto id = child.getProperty (idProp).toString();
            auto* param = snapshot::findParameter (processor, id);

            if (param == nullptr)
                continue;

            if (seen.contains (id))
            {
                tree.removeChild (i--, nullptr);
                continue;
            }

            seen.add (id);
            const auto& range = param->getNormalisableRange();
            double value = 0.0;

            if (snapshot::readFiniteNumber (child.getProperty (valueProp), value))
                value = juce::jlimit (static_cast<double> (range.start), static_cast<double> (range.end), value);
            else
                value = param->convertFrom0to1 (param->getDefaultValue());

            child.setProperty (valueProp, value, nullptr);
        }
    }

    // JUCE's own reader (getXmlFromBinary) hands its XML parser whatever bytes the chunk holds:
    // text that is not well-formed UTF-8 makes that parser read past the text's end, and a
    // document type's entities make it run for ever.
    std::unique_ptr<juce::XmlElement> xmlFromChunk (const void* data, int size)
    {
        constexpr juce::uint32 magic = 0x21324356;
        constexpr int headerBytes = 8;

        if (size <= headerBytes || juce::ByteOrder::littleEndianInt (data) != magic)
            return {};

        const auto length = static_cast<int> (juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4)));

        if (length <= 0)
            return {};

        const auto available = juce::jmin (length, size - headerBytes);
        return parseUntrustedXml (textFromUtf8Bytes (juce::addBytesToPointer (data, headerBytes), static_cast<size_t> (available)));
    }

    void dropUnlessInRange (juce::ValueTree& tree, const NumericStateProperty& property)
    {
        double value = 0.0;

        if (tree.hasProperty (property.name)
            && ! (snapshot::readFiniteNumber (tree.getProperty (property.name), value) && value >= property.minimum && value <= property.maximum))
            tree.removeProperty (property.name, nullptr);
    }

    // A scale of zero or less reads as 1 (see getUiScale).
    const NumericStateProperty uiScaleRange { uiScaleProp, std::numeric_limits<double>::min() };
} // namespace

//==============================================================================
juce::ValueTree TarrowProcessor::stateForSaving()
{
    if (juce::MessageManager::existsAndIsCurrentThread())
        return apvts.copyState();

    // Another thread must not read the live tree while the message thread writes it.
    auto state = stateMirror.copy();

    for (auto child : state)
        if (auto* param = snapshot::findParameter (*this, child.getProperty (idProp).toString()); param != nullptr && child.hasType (paramType))
            child.setProperty (valueProp, snapshot::realValueOf (*param), nullptr);

    return state;
}

void TarrowProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto state = stateForSaving();
    rules->normaliseForSaving (state, *this);

    state.appendChild (abCompare.writeState(), nullptr);
    state.setProperty (versionProp, currentStateVersion, nullptr);
    state.setProperty (savedByProp, presetStorage::pluginVersion, nullptr);

    if (auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void TarrowProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 0)
        return;

    auto xml = xmlFromChunk (data, sizeInBytes);

    if (xml == nullptr || ! xml->hasTagName (apvts.state.getType().toString()))
        return;

    auto tree = juce::ValueTree::fromXml (*xml);

    if (! tree.isValid())
        return;

    double storedVersion = 0.0;
    auto version = 0;

    if (snapshot::readFiniteNumber (tree.getProperty (versionProp), storedVersion))
        version = static_cast<int> (juce::jlimit (0.0, static_cast<double> (currentStateVersion), storedVersion));

    for (auto i = version; i < currentStateVersion; ++i)
        migrateState (tree, i);

    sanitiseParameters (tree, *this);

    for (auto* p : getParameters())
        if (auto* param = dynamic_cast<juce::RangedAudioParameter*> (p); param != nullptr && ! findParamChild (tree, param->paramID).isValid())
            tree.appendChild (juce::ValueTree (paramType, { { idProp, param->paramID }, { valueProp, static_cast<double> (param->convertFrom0to1 (param->getDefaultValue())) } }),
                              nullptr);

    rules->normaliseLoaded (tree, *this);

    tree.removeProperty (versionProp, nullptr);
    tree.removeProperty (savedByProp, nullptr);
    dropUnlessInRange (tree, uiScaleRange);

    for (const auto& property : rules->numericStateProperties())
        dropUnlessInRange (tree, property);

    const auto ab = tree.getChildWithName (abType);

    for (auto child = tree.getChildWithName (abType); child.isValid(); child = tree.getChildWithName (abType))
        tree.removeChild (child, nullptr);

    apvts.replaceState (tree);
    abCompare.readState (ab);
}

//==============================================================================
juce::ValueTree TarrowProcessor::captureSnapshot() { return snapshot::capture (*this, *rules); }

void TarrowProcessor::applySnapshot (const juce::ValueTree& tree) { snapshot::apply (*this, tree, *rules); }

void TarrowProcessor::resetParametersToDefaults() { snapshot::resetToDefaults (*this); }

float TarrowProcessor::getUiScale() const
{
    double scale = 1.0;

    if (! snapshot::readFiniteNumber (apvts.state.getProperty (uiScaleProp, 1.0), scale) || scale <= 0.0)
        return 1.0f;

    return static_cast<float> (scale);
}

void TarrowProcessor::setUiScale (float scale)
{
    if (std::isfinite (scale) && scale > 0.0f)
        apvts.state.setProperty (uiScaleProp, scale, nullptr);
}

//==============================================================================
void TarrowProcessor::beginUndoGroup (const juce::String& name)
{
    if (undoGroupDepth++ == 0)
        undoManager.beginNewTransaction (name);
}

void TarrowProcessor::endUndoGroup()
{
    undoGroupDepth = juce::jmax (0, undoGroupDepth - 1);
}

void TarrowProcessor::audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index)
{
    if (! juce::MessageManager::existsAndIsCurrentThread())
        return;

    if (gestureParams.isEmpty() || gestureParams.contains (index))
    {
        gestureParams.clear();

        // Inside a named operation every gesture joins the operation's one step.
        if (undoGroupDepth == 0)
            undoManager.beginNewTransaction();
    }

    gestureParams.addIfNotAlreadyThere (index);

    // The tree may lag behind the parameter (it is synchronised on a timer); bring it up to date
    // without undo, so undoing the gesture returns exactly to where it started.
    if (auto* param = dynamic_cast<juce::RangedAudioParameter*> (getParameters()[index]))
        if (auto child = findParamChild (apvts.state, param->paramID); child.isValid())
            if (const auto now = snapshot::realValueOf (*param); static_cast<float> (child.getProperty (valueProp)) != now)
                child.setProperty (valueProp, now, nullptr);
}

void TarrowProcessor::audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index)
{
    if (! juce::MessageManager::existsAndIsCurrentThread())
        return;

    gestureParams.removeFirstMatchingValue (index);
}

void TarrowProcessor::recordParameterChange (int index, float)
{
    if (! juce::MessageManager::existsAndIsCurrentThread() || ! gestureParams.contains (index))
        return;

    // The value the parameter tree itself derives from the parameter, to the bit, so the tree's
    // own synchronisation sees nothing left to do.
    if (auto* param = dynamic_cast<juce::RangedAudioParameter*> (getParameters()[index]))
        if (auto child = findParamChild (apvts.state, param->paramID); child.isValid())
            child.setProperty (valueProp, snapshot::realValueOf (*param), &undoManager);
}
} // namespace tarrow
