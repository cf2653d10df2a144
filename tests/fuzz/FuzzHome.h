#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace testing_fuzz
{
using Bytes = std::vector<unsigned char>;

/** A fresh HOME for the whole run, so nothing reads or writes the real one. */
inline void useTemporaryHome()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "corvel-fuzz-home-XXXXXX").string();

    if (mkdtemp (pattern.data()) == nullptr)
        std::abort();

    setenv ("HOME", pattern.c_str(), 1);
    unsetenv ("XDG_DATA_HOME");
    unsetenv ("XDG_CONFIG_HOME");
}

/** Writes the seeds into the corpus folder (libFuzzer's first argument that is not an option)
    when it is missing or empty; a corpus that has inputs keeps them. */
inline void seedCorpus (int argc, char** argv, const std::vector<Bytes>& seeds)
{
    for (int i = 1; i < argc; ++i)
    {
        if (argv[i][0] == '-')
            continue;

        const std::filesystem::path folder (argv[i]);
        std::error_code error;

        if (std::filesystem::is_directory (folder, error) && ! std::filesystem::is_empty (folder, error))
            return;

        std::filesystem::create_directories (folder, error);

        for (size_t k = 0; k < seeds.size(); ++k)
            std::ofstream (folder / ("seed-" + std::to_string (k)), std::ios::binary)
                .write (reinterpret_cast<const char*> (seeds[k].data()), static_cast<std::streamsize> (seeds[k].size()));

        return;
    }
}
} // namespace testing_fuzz
