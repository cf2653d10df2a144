// corvel-lv2-ttl: repairs the LV2 bundle's dsp.ttl in place after JUCE's helper wrote it.

#include "ControlPorts.h"
#include "TurtleFix.h"

#include <fstream>
#include <iostream>
#include <sstream>

int main (int argc, char* argv[])
{
    if (argc != 3)
    {
        std::cerr << "usage: corvel-lv2-ttl DSP.TTL DROPPED_PARAMETER_ID\n";
        return 2;
    }

    std::stringstream text;
    {
        // The inner scope closes the file before the same path is truncated for writing.
        std::ifstream in (argv[1], std::ios::binary);
        if (! in)
        {
            std::cerr << "corvel-lv2-ttl: cannot read " << argv[1] << "\n";
            return 1;
        }
        text << in.rdbuf();
    }

    // The repair runs first, so the dropped parameter gets no port and the ports copy the
    // corrected scale points.
    const auto fixed = lv2ttl::addControlPorts (lv2ttl::fixTurtle (text.str(), argv[2]));
    std::ofstream out (argv[1], std::ios::binary | std::ios::trunc);
    out << fixed;
    // Closing flushes, so a late write error still shows in the test below.
    out.close();

    if (! out)
    {
        std::cerr << "corvel-lv2-ttl: cannot write " << argv[1] << "\n";
        return 1;
    }
    return 0;
}
