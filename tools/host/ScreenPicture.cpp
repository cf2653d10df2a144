/*
 * Reads pixels straight off the screen into an RGB image, with one implementation per platform
 * chosen at compile time. On Linux a window capture is an area capture of the window's bounds; on
 * Windows the window's native rectangle is blitted into a memory bitmap, and the area call gives
 * an invalid image. Failures end in an invalid image, so callers test for that instead of an error
 * code.
 */
#include "ScreenPicture.h"

#if JUCE_LINUX
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#elif JUCE_WINDOWS
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

namespace host
{
#if JUCE_LINUX
juce::Image captureScreenArea (juce::Rectangle<int> area)
{
    // Loaded at run time like JUCE loads it, so the tool needs no X library at link time.
    static juce::DynamicLibrary x11;
    // The library object is static, so a successful open is kept and later calls go straight to
    // the lookups.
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
    // A null result leaves the picture invalid, and the display is still closed below.
    if (auto* shot = getImage (display, DefaultRootWindow (display), area.getX(), area.getY(), (unsigned) area.getWidth(), (unsigned) area.getHeight(), AllPlanes, ZPixmap))
    {
        picture = juce::Image (juce::Image::RGB, area.getWidth(), area.getHeight(), false);
        juce::Image::BitmapData pixels (picture, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < area.getHeight(); ++y)
            for (int x = 0; x < area.getWidth(); ++x)
            {
                // XGetPixel and XDestroyImage are macros that call through the XImage, so they
                // need no lookup. Red is taken from bits 16 to 23: 0x336699 gives 51, 102, 153.
                const auto p = XGetPixel (shot, x, y);
                pixels.setPixelColour (x, y, juce::Colour ((juce::uint8) ((p >> 16) & 0xff), (juce::uint8) ((p >> 8) & 0xff), (juce::uint8) (p & 0xff)));
            }
        XDestroyImage (shot);
    }

    close (display);
    return picture;
}

juce::Image captureWindow (juce::Component& window)
{
    return captureScreenArea (window.getScreenBounds());
}
#elif JUCE_WINDOWS
juce::Image captureScreenArea (juce::Rectangle<int>)
{
    return {};
}

namespace
{
    /** The screen's pixels in a rectangle, through a top-down 32-bit DIB section. */
    juce::Image copyFromScreen (const RECT& r)
    {
        const auto width = (int) (r.right - r.left), height = (int) (r.bottom - r.top);
        if (width <= 0 || height <= 0)
            return {};

        auto* screen = GetDC (nullptr);
        auto* memory = CreateCompatibleDC (screen);
        BITMAPINFO info {};
        info.bmiHeader.biSize = sizeof (BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width;
        // The negative height makes row 0 the top row, matching the y of the copy loop.
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        auto* bitmap = CreateDIBSection (screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);

        juce::Image picture;
        if (bitmap != nullptr && bits != nullptr)
        {
            auto* previous = SelectObject (memory, bitmap);
            // CAPTUREBLT brings layered windows into the copy too.
            if (BitBlt (memory, 0, 0, width, height, screen, r.left, r.top, SRCCOPY | CAPTUREBLT))
            {
                picture = juce::Image (juce::Image::RGB, width, height, false);
                juce::Image::BitmapData pixels (picture, juce::Image::BitmapData::writeOnly);
                const auto* bgra = static_cast<const juce::uint8*> (bits);
                for (int y = 0; y < height; ++y)
                    for (int x = 0; x < width; ++x)
                    {
                        // Rows of 32-bit pixels have no padding: at width 100, the pixel at x 5, y
                        // 2 starts at byte (200 + 5) * 4 = 820. Bytes run blue, green, red, hence
                        // the reversed indices.
                        const auto* p = bgra + ((size_t) y * (size_t) width + (size_t) x) * 4;
                        pixels.setPixelColour (x, y, juce::Colour (p[2], p[1], p[0]));
                    }
            }
            // A bitmap must not be deleted while selected, and deleting it frees the bits, so the
            // copy has to be finished here.
            SelectObject (memory, previous);
            DeleteObject (bitmap);
        }

        DeleteDC (memory);
        ReleaseDC (nullptr, screen);
        return picture;
    }
} // namespace

juce::Image captureWindow (juce::Component& window)
{
    auto* peer = window.getPeer();
    RECT r {};
    if (peer == nullptr || ! GetWindowRect ((HWND) peer->getNativeHandle(), &r))
        return {};

    return copyFromScreen (r);
}
#else
juce::Image captureScreenArea (juce::Rectangle<int>)
{
    return {};
}

juce::Image captureWindow (juce::Component&)
{
    return {};
}
#endif
} // namespace host
