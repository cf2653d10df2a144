/*
 * Gathers the processor's parameters into one plain EngineSettings value that can be compared with
 * another block's.
 */
#include "vise/dsp/EngineSettings.h"

#include "vise/ViseProcessor.h"

namespace vise
{
EngineSettings readSettings (const ViseProcessor& processor)
{
    const auto& p = processor;
    EngineSettings s;
    s.threshold = p.threshold->get();
    s.ratio = p.ratio->get();
    s.knee = p.knee->get();
    s.attack = p.attack->get();
    s.release = p.release->get();
    // get() gives milliseconds, but autoReleaseBelow is on the normalised 0 to 1 scale of
    // getValue(), called here through the base class.
    s.autoRelease = static_cast<const juce::AudioProcessorParameter*> (p.release)->getValue() <= autoReleaseBelow;
    s.lookahead = p.lookahead->get();
    s.range = p.range->get();
    s.scHighPass = p.scHighPass->get();
    s.link = p.link->get();
    s.style = p.style->getIndex();
    s.makeup = p.makeup->get();
    s.autoMakeup = p.autoMakeup->get();
    s.mix = p.mix->get();
    s.externalSc = p.externalSc->get();
    s.color = p.color->get();
    return s;
}
} // namespace vise
