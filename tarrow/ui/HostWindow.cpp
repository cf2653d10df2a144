// JUCE's X11 declarations (its symbol table and window system) are only visible with this set, so
// this file is compiled without the layer's precompiled header.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "tarrow/ui/HostWindow.h"

namespace tarrow
{
namespace
{
#if JUCE_LINUX || JUCE_BSD
    constexpr bool onX11 = true;

    ::Window windowOf (juce::Component& c)
    {
        // Without a peer there is no native window yet, and the callers read 0 as "no window".
        auto* peer = c.getPeer();
        return peer != nullptr ? (::Window) peer->getNativeHandle() : 0;
    }

    ::Window parentOf (::Display* display, ::Window window)
    {
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;

        // A zero status means the query failed. On success Xlib also allocates the list of
        // children, which must be freed although just the parent is wanted.
        if (juce::X11Symbols::getInstance()->xQueryTree (display, window, &root, &parent, &children, &count) == 0)
            return 0;

        if (children != nullptr)
            juce::X11Symbols::getInstance()->xFree (children);

        // A window whose parent is the root is not embedded in anything, so it has no host window
        // to report.
        return parent == root ? 0 : parent;
    }
#else
    constexpr bool onX11 = false;
#endif
} // namespace

HostWindow::HostWindow (juce::AudioProcessorEditor& editorIn, juce::AudioProcessor::WrapperType wrapper)
    : editor (editorIn),
      active (onX11 && wrapper != juce::AudioProcessor::wrapperType_Standalone && wrapper != juce::AudioProcessor::wrapperType_Undefined)
{
}

HostWindow::~HostWindow()
{
    if (auto* c = top.getComponent())
        c->removeComponentListener (this);
}

void HostWindow::attach()
{
    if (! active)
        return;

    auto* newTop = editor.getTopLevelComponent();

    // The listener moves only when the top-level component changes, so repeated calls do not
    // register twice. The limits are stated again either way.
    if (newTop != top.getComponent())
    {
        if (auto* old = top.getComponent())
            old->removeComponentListener (this);

        top = newTop;
        newTop->addComponentListener (this);
    }

    publishLimits();
}

bool HostWindow::settled()
{
    attach();
    auto* c = top.getComponent();

    if (! active || c == nullptr || ! c->isOnDesktop())
        return false;

    const auto window = (juce::uint64) c->getWindowHandle();
    // Compared before the stored values are overwritten. A new native window counts as fresh even
    // at the same size. Going from a settled 800 x 600 to 900 x 700, attach() above still states
    // 900 x 700 as the minimum; the publishLimits() below then states the constrainer's minimum,
    // and the result is true. A second call returns false.
    const auto fresh = c->getLocalBounds() != settledSize || window != settledWindow;
    settledSize = c->getLocalBounds();
    settledWindow = window;
    publishLimits();
    return fresh;
}

void HostWindow::componentMovedOrResized (juce::Component&, bool, bool)
{
    // Both flags are ignored, because a plain move needs the limits restated too.
    publishLimits();
}

void HostWindow::componentBeingDeleted (juce::Component& c)
{
    c.removeComponentListener (this);
    top = nullptr;
}

void HostWindow::publishLimits()
{
#if JUCE_LINUX || JUCE_BSD
    auto* c = top.getComponent();
    auto* constrainer = editor.getConstrainer();
    const auto window = c != nullptr ? windowOf (*c) : 0;

    // `active` is not tested here: attach() leaves `top` null when inactive, so the window is 0.
    if (window == 0 || constrainer == nullptr || ! c->isOnDesktop())
        return;

    const auto scale = c->getPeer()->getPlatformScaleFactor();
    const auto physical = [&] (int w, int h)
    {
        // The constrainer counts in the editor's units and X in physical pixels, so sizes pass
        // through the top-level component's space and then the platform scale: 400 x 300 at a
        // scale of 1.5 becomes 600 x 450.
        const auto r = c->getLocalArea (&editor, juce::Rectangle<int> (w, h)) * scale;
        return juce::Point<int> (juce::roundToInt (r.getWidth()), juce::roundToInt (r.getHeight()));
    };
    const auto smallest = physical (constrainer->getMinimumWidth(), constrainer->getMinimumHeight());
    const auto largest = physical (constrainer->getMaximumWidth(), constrainer->getMaximumHeight());
    const auto now = (c->getLocalBounds().toDouble() * scale).toNearestInt();

    auto& x = *juce::X11Symbols::getInstance();
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    juce::XWindowSystemUtilities::ScopedXLock lock;

    auto* hints = x.xAllocSizeHints();

    if (hints == nullptr)
        return;

    // True from the moment the size leaves the settled one until settled() stores the new size;
    // until then the minimum follows the current size.
    const auto changing = c->getLocalBounds() != settledSize;
    hints->flags = PMinSize | PMaxSize | PBaseSize;
    hints->min_width = changing ? now.getWidth() : smallest.x;
    hints->min_height = changing ? now.getHeight() : smallest.y;
    hints->max_width = largest.x;
    hints->max_height = largest.y;
    hints->base_width = now.getWidth();
    hints->base_height = now.getHeight();
    // This replaces the whole property, so it has to carry all three hints at once. Xlib copies
    // the values out, and the structure can be freed right after.
    x.xSetWMNormalHints (display, window, hints);

    x.xFree (hints);
#endif
}

std::optional<juce::Rectangle<int>> HostWindow::hostArea() const
{
#if JUCE_LINUX || JUCE_BSD
    auto* c = top.getComponent();
    const auto window = active && c != nullptr && c->isOnDesktop() ? windowOf (*c) : 0;

    if (window == 0)
        return {};

    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    juce::XWindowSystemUtilities::ScopedXLock lock;
    const auto parent = parentOf (display, window);
    ::Window root = 0;
    int px = 0, py = 0;
    unsigned int w = 0, h = 0, border = 0, depth = 0;

    if (parent == 0 || juce::X11Symbols::getInstance()->xGetGeometry (display, parent, &root, &px, &py, &w, &h, &border, &depth) == 0)
        return {};

    // The reverse of the scaling in publishLimits(): a parent of 1200 x 900 pixels at a scale of
    // 1.5 is reported as 800 x 600.
    const auto scale = c->getPeer()->getPlatformScaleFactor();
    return juce::Rectangle<int> (juce::roundToInt (w / scale), juce::roundToInt (h / scale));
#else
    return {};
#endif
}
} // namespace tarrow
