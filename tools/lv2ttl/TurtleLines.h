/*
 * Splits text into lines and tests prefixes; a final newline yields no extra empty line, so text
 * ending in one survives splitting and rejoining unchanged.
 */
#pragma once

#include <sstream>
#include <string>
#include <vector>

// The line handling the description's repairs share.
namespace lv2ttl
{
using Lines = std::vector<std::string>;

inline Lines splitLines (const std::string& text)
{
    Lines lines;
    std::istringstream in (text);
    for (std::string line; std::getline (in, line);)
        lines.push_back (line);
    return lines;
}

inline bool startsWith (const std::string& s, const std::string& prefix) { return s.rfind (prefix, 0) == 0; }
} // namespace lv2ttl
