/*
 * Walks the description once, copying lines to the output while it drops or corrects some. A
 * parameter declaration is handled as a block, from its plug: line to the blank line after it;
 * other lines are handled singly. Scale points are computed from the declared range, not from
 * their old values, so a second run gives the same numbers. Matching relies on exact tabs and
 * spaces, so a change in the writer's layout would let lines through untouched.
 */
#include "TurtleFix.h"
#include "TurtleLines.h"

#include <cstdlib>
#include <sstream>
#include <vector>

namespace lv2ttl
{
namespace
{
    /** The number after `key` in a line such as "\tlv2:minimum -60 ;"; false when absent. */
    bool readNumber (const std::string& line, const std::string& key, double& value)
    {
        const auto at = line.find (key);
        if (at == std::string::npos)
            return false;

        const auto* start = line.c_str() + at + key.size();
        char* end = nullptr;
        // strtod leaves end at start when no number follows the key, which tells a real 0 from a
        // failed read.
        value = std::strtod (start, &end);
        return end != start;
    }

    std::string formatNumber (double value)
    {
        // Nine digits hide rounding noise in the steps, and whole values print without a point:
        // 2.0 becomes 2.
        std::ostringstream out;
        out.precision (9);
        out << value;
        return out.str();
    }

    /** Rewrites the "rdf:value" lines of one parameter declaration (from `first` to its closing
        " ." line) as evenly spaced points from its minimum to its maximum. */
    void spreadScalePoints (Lines& lines, size_t first, size_t last)
    {
        double minimum = 0.0, maximum = 0.0;
        bool haveMin = false, haveMax = false;
        std::vector<size_t> points;

        for (auto i = first; i <= last; ++i)
        {
            // The short circuit keeps the first minimum and maximum found; later matches do not
            // overwrite them.
            haveMin = haveMin || readNumber (lines[i], "lv2:minimum ", minimum);
            haveMax = haveMax || readNumber (lines[i], "lv2:maximum ", maximum);
            if (lines[i].find ("rdf:value ") != std::string::npos)
                points.push_back (i);
        }

        // A single point would make the step below divide by zero.
        if (! haveMin || ! haveMax || points.size() < 2)
            return;

        // Five points over 0..4 give a step of 4 / 4 = 1, so 0, 1, 2, 3, 4; three over 0..1 give
        // 0, 0.5, 1.
        const auto step = (maximum - minimum) / static_cast<double> (points.size() - 1);

        for (size_t k = 0; k < points.size(); ++k)
        {
            auto& line = lines[points[k]];
            line = line.substr (0, line.find ("rdf:value ")) + "rdf:value "
                   + formatNumber (minimum + step * static_cast<double> (k)) + " ;";
        }
    }

    /** Removes a list item line "\t\tplug:ID ," or "\t\tplug:ID ;"; when it closed the list, the
        item before it closes it instead. */
    bool dropListItem (Lines& out, const std::string& line, const std::string& item)
    {
        if (line == "\t\t" + item + " ,")
            return true;

        if (line == "\t\t" + item + " ;")
        {
            // The item before is already in the output, so its comma is changed there.
            if (! out.empty() && out.back().size() >= 2 && out.back().compare (out.back().size() - 2, 2, " ,") == 0)
                out.back().replace (out.back().size() - 2, 2, " ;");
            return true;
        }

        return false;
    }

    // The closing bracket is part of the match, so a filled-in address does not count.
    bool isEmptyAddress (const std::string& line)
    {
        for (const auto* property : { "foaf:homepage <>", "foaf:mbox <>" })
            if (line.find (property) != std::string::npos)
                return true;

        return false;
    }
} // namespace

std::string fixTurtle (const std::string& ttl, const std::string& dropId)
{
    auto lines = splitLines (ttl);
    const auto dropped = "plug:" + dropId;
    Lines out;

    for (size_t i = 0; i < lines.size(); ++i)
    {
        const auto isDeclaration = startsWith (lines[i], "plug:") && i + 1 < lines.size()
                                   && lines[i + 1] == "\ta lv2:Parameter ;";

        if (isEmptyAddress (lines[i]))
            continue;

        if (! isDeclaration)
        {
            if (! dropListItem (out, lines[i], dropped))
                out.push_back (lines[i]);
            continue;
        }

        auto last = i;
        // Stops on the blank line, or on the last line when the text ends without one.
        while (last + 1 < lines.size() && ! lines[last].empty())
            ++last;

        if (lines[i] == dropped)
        {
            i = last; // the declaration and the blank line after it
            continue;
        }

        spreadScalePoints (lines, i, last);
        out.insert (out.end(), lines.begin() + static_cast<long> (i), lines.begin() + static_cast<long> (last) + 1);
        i = last;
    }

    std::string result;
    for (const auto& line : out)
        result += line + "\n";
    return result;
}
} // namespace lv2ttl
