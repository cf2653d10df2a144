/*
 * Rewrites the Turtle text line by line, matching the exact tabs and spacing of JUCE's output
 * rather than parsing it. The declarations and the highest port index are collected first; the
 * main loop then drops the patch lists, remembers the writable ids and writes one port for each
 * just before the port list closes. The writable list must therefore come before that closing
 * line. A second run finds no list, so it collects no ids and adds nothing.
 */
#include "ControlPorts.h"
#include "TurtleLines.h"

#include <algorithm>
#include <map>
#include <sstream>
#include <vector>

namespace lv2ttl
{
namespace
{
    /** The body of each "plug:ID a lv2:Parameter" declaration (the lines after its type), by id. */
    std::map<std::string, Lines> declarations (const Lines& lines)
    {
        // Ids are stored without the five characters of "plug:", the same form the writable list's
        // ids take below.
        std::map<std::string, Lines> result;

        for (size_t i = 0; i + 1 < lines.size(); ++i)
        {
            if (! startsWith (lines[i], "plug:") || lines[i + 1] != "\ta lv2:Parameter ;")
                continue;

            auto& body = result[lines[i].substr (5)];
            for (auto k = i + 2; k < lines.size() && ! lines[k].empty(); ++k)
                body.push_back (lines[k]);
        }

        return result;
    }

    /** The highest "lv2:index N" in the text. */
    int highestIndex (const Lines& lines)
    {
        // Starting at -1 makes the first new port 0 when the text has no index.
        int highest = -1;
        for (const auto& line : lines)
            if (const auto at = line.find ("lv2:index "); at != std::string::npos)
                highest = std::max (highest, std::atoi (line.c_str() + at + 10));
        return highest;
    }

    /** A declaration's body as a port's properties: the label becomes the name, the range goes
        (ports hold floats), and the closing " ." becomes " ;". */
    Lines portProperties (Lines body)
    {
        Lines out;
        for (auto line : body)
        {
            if (line.find ("rdfs:range ") != std::string::npos)
                continue;
            // The single tab limits this to the declaration's own label; a label nested deeper
            // keeps rdfs:label.
            if (const auto at = line.find ("rdfs:label "); at != std::string::npos && startsWith (line, "\trdfs:label"))
                line.replace (at, 11, "lv2:name ");
            out.push_back ("\t" + line);
        }

        if (! out.empty())
        {
            auto& last = out.back();
            while (! last.empty() && (last.back() == '.' || last.back() == ' ' || last.back() == '\t'))
                last.pop_back();
            last += " ;";
        }
        return out;
    }
} // namespace

std::string addControlPorts (const std::string& ttl)
{
    const auto lines = splitLines (ttl);
    const auto declared = declarations (lines);
    auto next = highestIndex (lines) + 1;
    Lines ids, out;
    std::string list;

    for (size_t i = 0; i < lines.size(); ++i)
    {
        const auto& line = lines[i];

        if (line == "\tpatch:writable" || line == "\tpatch:readable")
        {
            list = line;
            continue;
        }

        if (! list.empty())
        {
            // Cuts two tabs and "plug:" in front (7) and " ," or " ;" behind (2): for the id
            // "gain" the line has 13 characters, and 13 - 9 leaves 4.
            if (list == "\tpatch:writable" && startsWith (line, "\t\tplug:"))
                ids.push_back (line.substr (7, line.size() - 9));
            if (line.back() == ';')
                list.clear();
            continue;
        }

        // JUCE's last port closes the port list.
        const auto closesPorts = line == "\t] ;" && i + 1 < lines.size() && startsWith (lines[i + 1], "\topts:");

        if (closesPorts)
        {
            for (const auto& id : ids)
            {
                // Closes the port before and opens a new one; the original closing line, pushed
                // after this loop, closes the last. With a highest index of 7 the new ports take
                // 8, 9 and so on.
                out.push_back ("\t] , [");
                out.push_back ("\t\ta lv2:InputPort , lv2:ControlPort ;");
                out.push_back ("\t\tlv2:index " + std::to_string (next++) + " ;");
                out.push_back ("\t\tlv2:symbol \"" + id + "\" ;");
                const auto it = declared.find (id);
                if (it != declared.end())
                    for (const auto& property : portProperties (it->second))
                        out.push_back (property);
            }
        }

        out.push_back (line);
    }

    std::string result;
    for (const auto& line : out)
        result += line + "\n";
    return result;
}
} // namespace lv2ttl
