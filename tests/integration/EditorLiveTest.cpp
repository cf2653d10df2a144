#include "integration/HostRunner.h"
#include "tarrow/presets/TempHome.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <cmath>
#include <future>

using namespace testing_host;

namespace
{
/** An X server of the test's own, so that no other test's window lies over the editor and takes
    the pointer. DISPLAY points at it while the object lives. */
class PrivateDisplay
{
public:
    PrivateDisplay()
    {
        if (const auto* old = std::getenv ("DISPLAY"))
            previous = old;

        if (! server.start (juce::StringArray { "Xvfb", "-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp" },
                            juce::ChildProcess::wantStdOut))
            return;

        // The server writes its display number once it accepts connections.
        juce::String number;
        char c = 0;
        while (server.readProcessOutput (&c, 1) == 1 && c != '\n')
            number += c;

        if (number.containsOnly ("0123456789") && number.isNotEmpty())
            name = ":" + number;
        if (name.isNotEmpty())
            setenv ("DISPLAY", name.toRawUTF8(), 1);
    }

    ~PrivateDisplay()
    {
        server.kill();
        if (previous.isNotEmpty())
            setenv ("DISPLAY", previous.toRawUTF8(), 1);
    }

    bool isReady() const { return name.isNotEmpty(); }

private:
    juce::ChildProcess server;
    juce::String name, previous;
};

/** Real X input events, as a user's mouse and keyboard make them. */
void xdo (const juce::String& arguments)
{
    const auto command = "xdotool " + arguments;
    ASSERT_EQ (std::system (command.toRawUTF8()), 0) << command;
}

void dragFrom (juce::Point<int> from, juce::Point<int> by)
{
    xdo ("mousemove " + juce::String (from.x) + " " + juce::String (from.y) + " mousedown 1");
    constexpr int steps = 8;
    for (int i = 1; i <= steps; ++i)
        xdo ("mousemove " + juce::String (from.x + by.x * i / steps) + " " + juce::String (from.y + by.y * i / steps)
             + " sleep 0.03");
    xdo ("mouseup 1");
}

juce::String lineAfter (const juce::String& output, const juce::String& key)
{
    return output.fromFirstOccurrenceOf (key, false, false).upToFirstOccurrenceOf ("\n", false, false);
}

juce::String valueOf (const juce::String& output, const juce::String& name)
{
    return lineAfter (output, "param: " + name + " = ");
}

/** Waits until the live session's values file shows what the input before it did (or `timeoutMs`
    pass), instead of sleeping for a time that a busy machine may not keep. Returns the last
    report read; the test's expectations then judge it. */
juce::String waitForValues (const juce::File& values, const std::function<bool (const juce::String&)>& done, int timeoutMs = 10000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    auto report = values.loadFileAsString();
    while (! done (report) && juce::Time::getMillisecondCounter() < end)
    {
        juce::Thread::sleep (20);
        report = values.loadFileAsString();
    }
    return report;
}

juce::String waitForValue (const juce::File& values, const juce::String& name, const std::function<bool (const juce::String&)>& accept)
{
    return waitForValues (values, [&] (const juce::String& report)
                          { return accept (valueOf (report, name)); });
}

/** The figures of a line such as "process 12.5 %, audio thread 3.25 %": the number after each key. */
double figureAfter (const juce::String& line, const juce::String& key)
{
    const auto text = line.fromFirstOccurrenceOf (key, false, false).trimStart();
    return text.isNotEmpty() && juce::CharacterFunctions::isDigit (text[0]) ? text.getDoubleValue() : -1.0;
}

/** The editor's places in its base size (820 x 600 at 100 %, content from y = 52). */
namespace at
{
    constexpr int contentTop = 52;
    // Dials of the main plate's knobs: plate knob box x + 32, y + 51.
    const juce::Point<int> ratioDial { 271, 374 + contentTop + 51 };
    const juce::Point<int> kneeDial { 332, 374 + contentTop + 51 };
    const juce::Point<int> attackDial { 392, 374 + contentTop + 51 };
    const juce::Point<int> advancedKey { 594, 412 + contentTop + 14 };
    // The history screen's range switch (3, 40, 38 x 22 in the screen).
    const juce::Point<int> rangeSwitch { 22, 51 + contentTop };
    // The threshold line at -18 dB on a 516 px screen: 130 + 254 * 18 / 40 = 244.3.
    const juce::Point<int> thresholdLine { 300, 244 + contentTop };
    // The gain-reduction lane: 100 px from the screen's y = 10.
    constexpr int laneTop = 10 + contentTop;
} // namespace at
} // namespace

TEST (EditorLive, RealPointerAndKeyboardEventsDriveTheBundleWhileAudioPlays)
{
    ASSERT_EQ (std::system ("command -v xdotool >/dev/null && command -v Xvfb >/dev/null"), 0)
        << "needs xdotool and Xvfb (scripts/setup installs them)";
    PrivateDisplay display;
    ASSERT_TRUE (display.isReady()) << "could not start an X server";

    testing_presets::TempHome home;
    TempFolder folder;
    const auto stop = folder.file ("stop"), ready = folder.file ("ready"), picture = folder.file ("live.png"), values = folder.file ("values");

    auto session = std::async (std::launch::async, [&]
                               { return runHost ({ "live", bundlePath().getFullPathName(), "--stop-file", stop.getFullPathName(), "--ready-file", ready.getFullPathName(), "--values-file", values.getFullPathName(), "--picture", picture.getFullPathName(), "--timeout", "60" },
                                                 90000); });

    for (int i = 0; i < 300 && ! ready.existsAsFile(); ++i)
        juce::Thread::sleep (50);
    ASSERT_TRUE (ready.existsAsFile()) << "the editor did not open";
    ASSERT_EQ (ready.loadFileAsString().trim(), "window: 0 0 820 600");

    // The threshold line on the screen, dragged 64 px up: 64 * 40 / 254 = 10.08 dB.
    dragFrom (at::thresholdLine, { 0, -64 });
    waitForValue (values, "Threshold", [] (const juce::String& v)
                  { return std::abs (v.getFloatValue() + 7.9f) < 0.3f; });
    // Attack dragged 44 px up: a fifth of its range.
    dragFrom (at::attackDial, { 0, -44 });
    waitForValue (values, "Attack", [] (const juce::String& v)
                  { return v.getFloatValue() > 10.0f; });
    // Ratio typed: a double click opens the entry with its text selected (typing paced as a
    // person's: the entry has nothing to wait for).
    xdo ("mousemove " + juce::String (at::ratioDial.x) + " " + juce::String (at::ratioDial.y)
         + " click --repeat 2 --delay 80 1 sleep 0.3 type 8");
    xdo ("key Return");
    waitForValue (values, "Ratio", [] (const juce::String& v)
                  { return v == "8 : 1"; });
    // Knee: wheel notches up, 2 dB per notch.
    xdo ("mousemove " + juce::String (at::kneeDial.x) + " " + juce::String (at::kneeDial.y)
         + " click --repeat 7 --delay 40 4");
    waitForValue (values, "Knee", [] (const juce::String& v)
                  { return v == "20.0 dB"; });
    xdo ("mousemove " + juce::String (at::advancedKey.x) + " " + juce::String (at::advancedKey.y) + " click 1");
    waitForValues (values, [] (const juce::String& report)
                   { return lineAfter (report, "scPlateOpen: ") == "1"; });
    // Out of the way, so the picture shows no hover readout: it fades out over a few frames.
    xdo ("mousemove 810 590 sleep 1");

    ASSERT_TRUE (stop.create());
    const auto result = session.get();
    ASSERT_EQ (result.exitCode, 0) << result.output;

    EXPECT_NEAR (valueOf (result.output, "Threshold").getFloatValue(), -7.9f, 0.3f) << result.output;
    EXPECT_GT (valueOf (result.output, "Attack").getFloatValue(), 10.0f) << result.output;
    EXPECT_EQ (valueOf (result.output, "Ratio"), "8 : 1") << result.output;
    // Seven real clicks are seven notches: from the default 6 dB to 20 dB (X delivers 50/256 of
    // JUCE's wheel unit per click, less than a Windows notch: 5 steps were taken).
    EXPECT_EQ (valueOf (result.output, "Knee"), "20.0 dB") << result.output;
    EXPECT_TRUE (result.output.contains ("scPlateOpen: 1")) << result.output;

    // The picture is the real window: the gain-reduction lane holds a bright trace while audio plays.
    const auto image = juce::ImageFileFormat::loadFrom (picture);
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getBounds(), juce::Rectangle<int> (0, 0, 820, 600));
    int bright = 0;
    for (int y = at::laneTop; y < at::laneTop + 100; ++y)
        for (int x = 420; x < 720; ++x)
            bright += image.getPixelAt (x, y).getBrightness() > 0.6f ? 1 : 0;
    EXPECT_GT (bright, 50) << "no gain-reduction trace in the history";

    // Kept beside the test program for a person to look at.
    picture.copyFileTo (juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile ("editor-live.png"));
}

/** The real bundle's editor in the host tool's live mode, without audio, on a display of its own,
    for real X keys until finish(). */
class EditorLiveKeys : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ (std::system ("command -v xdotool >/dev/null && command -v Xvfb >/dev/null"), 0)
            << "needs xdotool and Xvfb (scripts/setup installs them)";
        ASSERT_TRUE (display.isReady());
        session = std::async (std::launch::async, [this]
                              { return runHost ({ "live", bundlePath().getFullPathName(), "--stop-file", stop.getFullPathName(), "--ready-file", ready.getFullPathName(), "--values-file", values.getFullPathName(), "--signal", "none", "--timeout", "60" },
                                                90000); });

        for (int i = 0; i < 300 && ! ready.existsAsFile(); ++i)
            juce::Thread::sleep (50);
        ASSERT_TRUE (ready.existsAsFile()) << "the editor did not open";
        // The first values come from the session's loop: the window is up and taking events.
        ASSERT_TRUE (waitForValues (values, [] (const juce::String& report)
                                    { return report.contains ("param: "); })
                         .isNotEmpty())
            << "the live session never wrote its values";
    }

    HostResult finish()
    {
        stop.create();
        return session.get();
    }

    PrivateDisplay display;
    TempFolder folder;
    testing_presets::TempHome home;
    const juce::File stop = folder.file ("stop"), ready = folder.file ("ready"), values = folder.file ("values");
    std::future<HostResult> session;
};

// Real keys on the real window: a click on the range switch leaves it without the keyboard (Up and
// Space did change the range and open its menu), and Tab from the fresh window walks into the
// controls in reading order, so the arrows reach the threshold knob.
TEST_F (EditorLiveKeys, TabReachesTheControlsAndNoClickKeepsTheKeyboard)
{
    // The range switch: a click opens its menu, Escape closes it; the keys after it are not its.
    // (A menu leaves no value to wait for: the pauses give it time to open and close.)
    xdo ("mousemove " + juce::String (at::rangeSwitch.x) + " " + juce::String (at::rangeSwitch.y) + " click 1 sleep 0.5 key Escape sleep 0.3");
    xdo ("key Up Up Down space sleep 0.5 key Escape sleep 0.3");

    // Eleven Tabs from the top: the header's eight controls (undo and redo have nothing to do yet
    // and are skipped), the range switch, Style, Thresh.
    xdo ("mousemove 810 590 sleep 0.2");
    xdo ("key --delay 60 Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab sleep 0.3 key --delay 80 Up Up Up");
    waitForValue (values, "Threshold", [] (const juce::String& v)
                  { return v.getFloatValue() > -17.0f; });

    const auto result = finish();
    ASSERT_EQ (result.exitCode, 0) << result.output;
    EXPECT_TRUE (result.output.contains ("grRange: not saved")) << "the range switch answered keys: " << result.output;
    EXPECT_GT (valueOf (result.output, "Threshold").getFloatValue(), -17.0f) << result.output;
}

// The preset field by real keys: Tab twice from a fresh window, Return opens the browser with the
// keyboard in its search box, and typing and Return load the match (the field took no focus and
// had no key before).
TEST_F (EditorLiveKeys, PresetFieldOpensTheBrowserWithRealKeys)
{
    xdo ("mousemove 810 590 sleep 0.2 key --delay 80 Tab Tab Return sleep 0.5 type --delay 60 smash");
    xdo ("sleep 0.3 key Return");
    waitForValue (values, "Threshold", [] (const juce::String& v)
                  { return std::abs (v.getFloatValue() + 28.0f) < 0.05f; });

    const auto result = finish();
    ASSERT_EQ (result.exitCode, 0) << result.output;
    EXPECT_NEAR (valueOf (result.output, "Threshold").getFloatValue(), -28.0f, 0.05f) << "Drum Bus Smash loaded: " << result.output;
    EXPECT_EQ (valueOf (result.output, "Ratio"), "8 : 1") << result.output;
}

// The live mode's report of what the open editor costs (not a gate on the figures): it runs
// without a stop file, at the asked interface size, and drags the window's size step by step.
TEST (EditorLive, ReportsTheEditorsCostAndAResizeSweep)
{
    ASSERT_EQ (std::system ("command -v Xvfb >/dev/null"), 0) << "needs Xvfb (scripts/setup installs it)";
    PrivateDisplay display;
    ASSERT_TRUE (display.isReady()) << "could not start an X server";
    testing_presets::TempHome home;

    const auto result = runHost ({ "live", bundlePath().getFullPathName(), "--signal", "silence", "--scale", "1.25", "--measure", "1", "--resize-sweep" }, 90000);
    ASSERT_EQ (result.exitCode, 0) << result.output;
    EXPECT_TRUE (result.output.contains ("window: 0 0 1025 750")) << result.output;

    // Each CPU report holds real figures: shares of a core, the process at least its audio thread.
    const auto cores = 100.0 * juce::SystemStats::getNumCpus();
    for (const auto* report : { "cpu over 1.", "after the drag, cpu over" })
    {
        const auto line = lineAfter (result.output, report);
        ASSERT_TRUE (line.isNotEmpty()) << "no report \"" << report << "\": " << result.output;
        const auto process = figureAfter (line, "process "), audio = figureAfter (line, "audio thread "),
                   editor = figureAfter (line, "process minus audio "), message = figureAfter (line, "message thread ");
        for (const auto share : { process, audio, editor, message })
        {
            EXPECT_GE (share, 0.0) << line;
            EXPECT_LE (share, cores) << line;
        }
        EXPECT_GT (process, 0.0) << "an open editor with audio costs something: " << line;
        EXPECT_NEAR (editor, process - audio, 0.02) << line;
    }

    // The sweep's steps: 40 of them, each timed, the median no more than the largest.
    const auto sweep = lineAfter (result.output, "resize sweep: ");
    EXPECT_TRUE (sweep.startsWith ("40 steps")) << result.output;
    const auto median = figureAfter (sweep, "median "), largest = figureAfter (sweep, "max ");
    EXPECT_GT (median, 0.0) << sweep;
    EXPECT_LE (median, largest) << sweep;
    auto steps = juce::StringArray::fromTokens (lineAfter (result.output, "steps (ms): "), " ", "");
    steps.removeEmptyStrings();
    EXPECT_EQ (steps.size(), 40) << result.output;

    EXPECT_GT (lineAfter (result.output, "blocks: ").getIntValue(), 100) << "audio played meanwhile";
}
