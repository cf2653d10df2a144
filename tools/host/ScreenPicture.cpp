#include "ScreenPicture.h"

#if JUCE_LINUX
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

namespace host
{
#if JUCE_LINUX
juce::Image captureScreenArea (juce::Rectangle<int> area)
{
    // Loaded at run time like JUCE loads it, so the tool needs no X library at link time.
    static juce::DynamicLibrary x11;
    if (area.isEmpty() || (x11.getNativeHandle() == nullptr && ! x11.open ("libX11.so.6")))
        return {};

    auto open = (decltype (&XOpenDisplay)) x11.getFunction ("XOpenDisplay");
    auto close = (decltype (&XCloseDisplay)) x11.getFunction ("XCloseDisplay");
    auto getImage = (decltype (&XGetImage)) x11.getFunction ("XGetImage");
    if (open == nullptr || close == nullptr || getImage == nullptr)
        return {};

    auto* display = open (nullptr);
    if (display == nullptr)
        return {};

    juce::Image picture;
    if (auto* shot = getImage (display, DefaultRootWindow (display), area.getX(), area.getY(), (unsigned) area.getWidth(), (unsigned) area.getHeight(), AllPlanes, ZPixmap))
    {
        picture = juce::Image (juce::Image::RGB, area.getWidth(), area.getHeight(), false);
        juce::Image::BitmapData pixels (picture, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < area.getHeight(); ++y)
            for (int x = 0; x < area.getWidth(); ++x)
            {
                const auto p = XGetPixel (shot, x, y);
                pixels.setPixelColour (x, y, juce::Colour ((juce::uint8) ((p >> 16) & 0xff), (juce::uint8) ((p >> 8) & 0xff), (juce::uint8) (p & 0xff)));
            }
        XDestroyImage (shot);
    }

    close (display);
    return picture;
}
#else
juce::Image captureScreenArea (juce::Rectangle<int>)
{
    return {};
}
#endif
} // namespace host
