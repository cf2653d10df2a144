/*
 * Runs three picture commands: saving a screen area as a PNG, finding the bounding box of bright
 * pixels, and counting the pixels that differ between two pictures. A caller tests the name with
 * isPictureCommand, then passes it with its arguments to runPictureCommand, which picks the
 * handler. Handlers return 0 when done, 1 after a message on stderr, and 2 without a message when
 * the arguments are malformed. Results go to stdout, so finding no bright pixels or many
 * differences still returns 0.
 */
#include "PictureTools.h"

#include "ScreenPicture.h"

#include <iostream>

namespace host
{
namespace
{
    constexpr int defaultLevel = 128;
    constexpr int sameTolerance = 8; // per channel: what PNG round trips and dithering leave

    int fail (const juce::String& message)
    {
        std::cerr << "corvel-host: " << message << std::endl;
        return 1;
    }

    // Reads x, y, width and height starting at index first. The origin may be negative, but an
    // empty size is refused.
    bool parseArea (const juce::StringArray& args, int first, juce::Rectangle<int>& area)
    {
        if (args.size() < first + 4)
            return false;
        // getIntValue turns text without digits into 0, so words must be rejected before
        // conversion.
        for (int i = first; i < first + 4; ++i)
            if (! args[i].containsOnly ("-0123456789"))
                return false;
        area = { args[first].getIntValue(), args[first + 1].getIntValue(), args[first + 2].getIntValue(), args[first + 3].getIntValue() };
        return area.getWidth() > 0 && area.getHeight() > 0;
    }

    juce::Image load (const juce::String& path)
    {
        // Relative paths start at the working directory, while absolute ones are used as given. A
        // failed load yields an invalid image, which callers test with isValid.
        return juce::ImageFileFormat::loadFrom (juce::File::getCurrentWorkingDirectory().getChildFile (path));
    }

    int luma (juce::Colour c)
    {
        // The weights add up to 1000, keeping the result within 0 to 255. Full green gives 587 *
        // 255 / 1000 = 149 and passes the default level, while full red gives 76 and does not.
        return (299 * c.getRed() + 587 * c.getGreen() + 114 * c.getBlue()) / 1000;
    }

    int runScreen (const juce::StringArray& args)
    {
        juce::Rectangle<int> area;
        if (args.size() != 5 || ! parseArea (args, 1, area))
            return 2;

        const auto picture = captureScreenArea (area);
        const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (args[0]);
        // FileOutputStream appends to an existing file, so an old picture must go first or the new
        // PNG would land behind it.
        file.deleteFile();
        juce::FileOutputStream out (file);
        if (! picture.isValid() || ! out.openedOk() || ! juce::PNGImageFormat().writeImageToStream (picture, out))
            return fail ("could not take the screen's picture (no X display?) into " + file.getFullPathName());
        return 0;
    }

    int runBox (const juce::StringArray& args)
    {
        juce::Rectangle<int> area;
        if ((args.size() != 5 && args.size() != 7) || ! parseArea (args, 1, area) || (args.size() == 7 && args[5] != "--level"))
            return 2;

        const auto picture = load (args[0]);
        if (! picture.isValid())
            return fail ("cannot read the picture " + args[0]);

        const auto level = args.size() == 7 ? args[6].getIntValue() : defaultLevel;
        // Clipping keeps the pixel reads inside the picture. The reported box stays in picture
        // coordinates, not relative to the area.
        const auto clipped = area.getIntersection (picture.getBounds());
        juce::Rectangle<int> box;
        for (int y = clipped.getY(); y < clipped.getBottom(); ++y)
            for (int x = clipped.getX(); x < clipped.getRight(); ++x)
                if (luma (picture.getPixelAt (x, y)) >= level)
                    box = box.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : box.getUnion ({ x, y, 1, 1 });

        if (box.isEmpty())
            std::cout << "box: none\n";
        else
            std::cout << "box: " << box.getX() << " " << box.getY() << " " << box.getWidth() << " " << box.getHeight() << "\n";
        return 0;
    }

    int runDiff (const juce::StringArray& args)
    {
        juce::Rectangle<int> area;
        if ((args.size() != 2 && args.size() != 6) || (args.size() == 6 && ! parseArea (args, 2, area)))
            return 2;

        const auto a = load (args[0]), b = load (args[1]);
        if (! a.isValid() || ! b.isValid())
            return fail ("cannot read the pictures " + args[0] + " and " + args[1]);
        if (a.getBounds() != b.getBounds())
            return fail ("the pictures differ in size: " + a.getBounds().toString() + " and " + b.getBounds().toString());

        // An area wholly outside the pictures leaves an empty region and prints 0 of 0.
        const auto region = (args.size() == 6 ? area : a.getBounds()).getIntersection (a.getBounds());
        int differing = 0;
        for (int y = region.getY(); y < region.getBottom(); ++y)
            for (int x = region.getX(); x < region.getRight(); ++x)
            {
                const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
                // One channel beyond the tolerance is enough: a difference of 8 passes, 9 counts.
                // Alpha is not compared.
                if (std::abs (p.getRed() - q.getRed()) > sameTolerance || std::abs (p.getGreen() - q.getGreen()) > sameTolerance
                    || std::abs (p.getBlue() - q.getBlue()) > sameTolerance)
                    ++differing;
            }

        std::cout << "differing pixels: " << differing << " of " << region.getWidth() * region.getHeight() << "\n";
        return 0;
    }
} // namespace

bool isPictureCommand (const juce::String& command)
{
    return command == "screen" || command == "picture-box" || command == "picture-diff";
}

int runPictureCommand (const juce::String& command, const juce::StringArray& args)
{
    if (command == "screen")
        return runScreen (args);
    if (command == "picture-box")
        return runBox (args);
    // Any other name lands here, so check isPictureCommand first.
    return runDiff (args);
}
} // namespace host
