#pragma once

#include "tarrow/presets/SmallFileReader.h"
#include "tarrow/presets/TempHome.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace testing_presets
{
inline juce::String bytesOf (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return block.toString();
}

// Ends the run when a read blocks or never ends: a hang has to fail, not stall the suite.
class Watchdog
{
public:
    explicit Watchdog (int seconds)
        : thread ([this, seconds]
                  {
                      std::unique_lock<std::mutex> lock (mutex);
                      if (! wake.wait_for (lock, std::chrono::seconds (seconds), [this] { return finished; }))
                      {
                          std::fprintf (stderr, "watchdog: a preset file read did not return\n");
                          std::_Exit (1);
                      } })
    {
    }

    ~Watchdog()
    {
        {
            std::lock_guard<std::mutex> lock (mutex);
            finished = true;
        }
        wake.notify_all();
        thread.join();
    }

private:
    std::mutex mutex;
    std::condition_variable wake;
    bool finished = false;
    std::thread thread;
};

inline constexpr int watchdogSeconds = 20;

inline void makePipe (const juce::File& file)
{
    file.getParentDirectory().createDirectory();
    ASSERT_EQ (mkfifo (file.getFullPathName().toRawUTF8(), 0600), 0) << file.getFullPathName();
}

inline void makeLink (const juce::File& link, const juce::String& target)
{
    link.getParentDirectory().createDirectory();
    ASSERT_EQ (symlink (target.toRawUTF8(), link.getFullPathName().toRawUTF8()), 0) << link.getFullPathName();
}

// A preset that sets the threshold to -40 dB, padded inside its root to exactly that many bytes.
inline void writePaddedPreset (const juce::File& file, int totalBytes, const juce::String& description)
{
    const juce::String head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><SNAPSHOT plugin=\"Vise\" description=\"" + description
                              + "\"><PARAM id=\"threshold\" value=\"-40\"/>";
    const juce::String tail = "</SNAPSHOT>";
    const auto text = head + juce::String::repeatedString (" ", totalBytes - head.length() - tail.length()) + tail;
    file.getParentDirectory().createDirectory();
    ASSERT_TRUE (file.replaceWithData (text.toRawUTF8(), text.getNumBytesAsUTF8()));
}

// What stands at a path, and a regular file's bytes; opens nothing but a regular file.
inline juce::String fingerprint (const juce::File& file)
{
    struct stat info = {};

    if (lstat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return "missing";
    if (S_ISLNK (info.st_mode))
        return "link to " + file.getNativeLinkedTarget();
    if (S_ISDIR (info.st_mode))
        return "folder";
    if (S_ISFIFO (info.st_mode))
        return "pipe";
    return "file " + juce::String (bytesOf (file).hashCode64()) + " " + juce::String (file.getSize());
}

struct OddFile
{
    const char* what;
    std::function<void (const juce::File&)> make;
};

// As root (the test sandbox) permissions never stop a read, so these stand for a file that
// exists but cannot be read.
inline std::vector<OddFile> oddFiles (const TempHome& home)
{
    const auto limit = static_cast<int> (tarrow::maxSmallFileBytes);
    const auto elsewhere = home.folder.getChildFile ("Unmounted/Favourites.txt").getFullPathName();

    return {
        { "a pipe", [] (const juce::File& f)
          { makePipe (f); } },
        { "a link to an endless device", [] (const juce::File& f)
          { makeLink (f, "/dev/zero"); } },
        { "a link whose target is missing", [elsewhere] (const juce::File& f)
          { makeLink (f, elsewhere); } },
        { "a folder", [] (const juce::File& f)
          { f.getChildFile ("inside").create(); } },
        { "a file over the limit", [] (const juce::File& f)
          { writePaddedPreset (f, limit + 1, "F:Peak Catcher"); } },
    };
}

} // namespace testing_presets
