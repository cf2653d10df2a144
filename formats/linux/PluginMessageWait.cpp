// The plug-in's message thread on Linux waits for its next message instead of polling. JUCE 7.0.5's
// plug-in message thread (juce_LinuxMessageThread.h), which runs while no editor is open, sleeps
// 1 ms whenever nothing is queued: a thousand wake-ups a second for an idle instance. JUCE's LV2
// and VST3 wrappers are compiled with its call renamed to this one (cmake/Lv2Format.cmake,
// cmake/Vst3Format.cmake). On that thread, when nothing is queued, it waits for any of the run
// loop's descriptors, the thread's exit signal among them (an editor taking over the loop, the
// last instance going). It waits outside JUCE's run-loop lock: JUCE's own wait holds that lock,
// and a host thread attaching an editor takes it. A descriptor registered meanwhile is waited
// for from the next round, at most a wait's limit later.
#include <juce_events/juce_events.h>

#if JUCE_LINUX

#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <memory>
#include <vector>

namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages); // JUCE's, in juce_events
}

namespace corvel::formats
{
namespace
{
    /** Wakes the waiting thread when it is told to exit. Lives as long as the thread runs. */
    class ExitWake final : private juce::Thread::Listener
    {
    public:
        explicit ExitWake (juce::Thread& t) : thread (t), fd (eventfd (0, EFD_NONBLOCK | EFD_CLOEXEC))
        {
            if (fd < 0)
                return;

            juce::LinuxEventLoop::registerFdCallback (fd, [] (int f)
                                                      {
                                                          eventfd_t drained = 0;
                                                          juce::ignoreUnused (eventfd_read (f, &drained)); });
            thread.addListener (this);
        }

        ~ExitWake() override
        {
            if (fd < 0)
                return;

            thread.removeListener (this);
            juce::LinuxEventLoop::unregisterFdCallback (fd);
            close (fd);
        }

        bool works() const noexcept { return fd >= 0; }

    private:
        void exitSignalSent() override { juce::ignoreUnused (eventfd_write (fd, 1)); }

        juce::Thread& thread;
        const int fd;
    };

    constexpr const char* pluginMessageThread = "JUCE Plugin Message Thread";
    constexpr int waitLimitMs = 100;

    /** Until one of the run loop's descriptors has something, or waitLimitMs pass. */
    void waitForAnyDescriptor()
    {
        thread_local std::vector<pollfd> waited;
        waited.clear();
        for (const auto fd : juce::LinuxEventLoopInternal::getRegisteredFds())
            waited.push_back ({ fd, POLLIN, 0 });
        juce::ignoreUnused (poll (waited.data(), static_cast<nfds_t> (waited.size()), waitLimitMs));
    }
} // namespace
} // namespace corvel::formats

namespace juce
{
bool corvelDispatchNextMessage (bool returnIfNoPendingMessages)
{
    auto* thread = Thread::getCurrentThread();

    // The host's own loop (an open editor) still returns when nothing is queued.
    if (! returnIfNoPendingMessages || thread == nullptr || thread->getThreadName() != corvel::formats::pluginMessageThread)
        return dispatchNextMessageOnSystemQueue (returnIfNoPendingMessages);

    thread_local std::unique_ptr<corvel::formats::ExitWake> wake;

    if (wake == nullptr)
        wake = std::make_unique<corvel::formats::ExitWake> (*thread);

    if (dispatchNextMessageOnSystemQueue (true))
        return true;

    // Without its exit wake the thread could miss a stop for a wait's limit: JUCE's pace then.
    if (wake->works() && ! thread->threadShouldExit())
        corvel::formats::waitForAnyDescriptor();
    return false;
}
} // namespace juce
#endif
