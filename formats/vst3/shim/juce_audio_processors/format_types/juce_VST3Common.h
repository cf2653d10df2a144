// JUCE 7.0.5's VST3 wrapper, on the audio thread, copies each input bus's channel mapping by value
// before mapping the host's channels into its buffer (ClientBufferMapperData::setUpInputChannels):
// every block, each copy allocates and frees the mapping's channel table. The wrapper's source is
// compiled with this folder ahead of JUCE's modules (cmake/Vst3Format.cmake), so it reads JUCE's
// header through this one, which then gives that function for both sample types a body that reads
// the mapping in place and does the same otherwise.
#pragma once

#include_next <juce_audio_processors/format_types/juce_VST3Common.h>

namespace corvel::formats
{
/** Each client-active input bus takes its channels from the scratch buffer, in JUCE's order: the
    host's channels copied in where the host has the bus on, silence where it has not. */
template <typename FloatType>
void mapInputChannels (Steinberg::Vst::ProcessData& data, size_t vstInputs, juce::ScratchBuffer<FloatType>& scratch, const std::vector<juce::DynamicChannelMapping>& map, std::vector<FloatType*>& channels)
{
    const auto numSamples = (size_t) data.numSamples;
    for (size_t bus = 0; bus < map.size(); ++bus)
    {
        const auto& mapping = map[bus];
        if (! mapping.isClientActive())
            continue;

        const auto first = channels.size();
        for (size_t c = 0; c < mapping.size(); ++c)
            channels.push_back (scratch.getNextChannelBuffer());

        if (mapping.isHostActive() && bus < vstInputs)
        {
            auto** host = juce::getAudioBusPointer (juce::detail::Tag<FloatType> {}, data.inputs[bus]);
            for (size_t c = 0; c < mapping.size(); ++c)
                juce::FloatVectorOperations::copy (channels[first + (size_t) mapping.getJuceChannelForVst3Channel ((int) c)], host[c], numSamples);
        }
        else
        {
            for (size_t c = 0; c < mapping.size(); ++c)
                juce::FloatVectorOperations::clear (channels[first + c], numSamples);
        }
    }
}
} // namespace corvel::formats

namespace juce
{
template <>
inline void ClientBufferMapperData<float>::setUpInputChannels (Steinberg::Vst::ProcessData& data, size_t vstInputs, ScratchBuffer<float>& scratch, const std::vector<DynamicChannelMapping>& map, std::vector<float*>& channels)
{
    corvel::formats::mapInputChannels (data, vstInputs, scratch, map, channels);
}

template <>
inline void ClientBufferMapperData<double>::setUpInputChannels (Steinberg::Vst::ProcessData& data, size_t vstInputs, ScratchBuffer<double>& scratch, const std::vector<DynamicChannelMapping>& map, std::vector<double*>& channels)
{
    corvel::formats::mapInputChannels (data, vstInputs, scratch, map, channels);
}
} // namespace juce
