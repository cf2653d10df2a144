/*
 * Puts its own ui:resize into the feature list and forwards each request to the host's. Where
 * lowering is on, each request also restarts a timer, and once 400 ms pass without another, the
 * host is asked for the editor's smallest size.
 */
#include "Lv2HostResize.h"

#include <cstring>

namespace corvel::lv2
{
namespace
{
    // Long enough for a window the host is opening to be shown at the editor's size.
    constexpr int lowerAfterMs = 400;
} // namespace

HostResize::HostResize (const LV2_Feature* const* hostFeatures, juce::AudioProcessor& processorIn, bool lowerMinimum)
    : processor (processorIn), lower (lowerMinimum)
{
    // The list leads to this object by address, so it must not move.
    own.handle = this;
    own.ui_resize = resize;
    ownFeature.URI = LV2_UI__resize;
    ownFeature.data = &own;

    for (auto* f = hostFeatures; f != nullptr && *f != nullptr; ++f)
    {
        // An entry without data passes through unchanged, so `host` is set whenever `resize` can
        // be reached.
        if (std::strcmp ((*f)->URI, LV2_UI__resize) == 0 && (*f)->data != nullptr)
        {
            host = static_cast<const LV2UI_Resize*> ((*f)->data);
            list.push_back (&ownFeature);
        }
        else
        {
            list.push_back (*f);
        }
    }

    list.push_back (nullptr);
}

int HostResize::resize (LV2UI_Feature_Handle handle, int width, int height)
{
    auto& self = *static_cast<HostResize*> (handle);

    if (self.host->ui_resize == nullptr)
        return 1;

    if (self.lower)
        self.startTimer (lowerAfterMs);

    return self.host->ui_resize (self.host->handle, width, height);
}

void HostResize::timerCallback()
{
    // JUCE timers repeat; without this the request would recur every 400 ms.
    stopTimer();

    // Goes straight to the host, since `resize` would start the timer again. The function pointer
    // was checked there before the timer started.
    if (const auto least = smallest(); ! least.isEmpty())
        host->ui_resize (host->handle, least.getWidth(), least.getHeight());
}

juce::Rectangle<int> HostResize::smallest() const
{
    auto* editor = processor.getActiveEditor();
    auto* constrainer = editor != nullptr ? editor->getConstrainer() : nullptr;

    if (constrainer == nullptr)
        return {};

    // The requests are in the units of the editor's wrapper, which scales the editor.
    const juce::Rectangle<int> least (constrainer->getMinimumWidth(), constrainer->getMinimumHeight());
    // With the editor scaled by 1.5, a 400 x 300 minimum becomes 600 x 450.
    auto* wrapper = editor->getParentComponent();
    return wrapper != nullptr ? wrapper->getLocalArea (editor, least) : least;
}
} // namespace corvel::lv2
