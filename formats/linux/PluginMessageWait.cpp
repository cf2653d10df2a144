// The plug-in's message thread on Linux waits for its next message instead of polling. JUCE 7.0.5's
// plug-in message thread (juce_LinuxMessageThread.h), which runs while no editor is open, sleeps
// 1 ms whenever nothing is queued: a thousand wake-ups a second for an idle instance. JUCE's LV2
// and VST3 wrappers are compiled with its call renamed to this one (cmake/Lv2Format.cmake,
// cmake/Vst3Format.cmake); on that thread
// it waits in JUCE's run loop until a message or an event comes, and the thread's exit signal
// (an editor taking over the loop, the last instance going) is an event of its own.

#include <juce_events/juce_events.h>

#if JUCE_LINUX

#include <sys/eventfd.h>
#include <unistd.h>

#include <memory>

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

    if (! wake->works() || thread->threadShouldExit())
        return dispatchNextMessageOnSystemQueue (true);

    return dispatchNextMessageOnSystemQueue (false);
}
} // namespace juce
#endif
