#include "formats/vst3/ViewGuard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ostream>
#include <vector>

// Interfaces are never deleted through a base: they have no virtual destructor.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

// The SDK defines these where the plug-in is built; here the test does.
namespace Steinberg
{
DEF_CLASS_IID (FUnknown)
DEF_CLASS_IID (IPlugView)
DEF_CLASS_IID (IPlugFrame)
DEF_CLASS_IID (IPlugViewContentScaleSupport)
} // namespace Steinberg

namespace
{
using namespace Steinberg;

struct Size
{
    int32 w, h;
    bool operator== (const Size& o) const { return w == o.w && h == o.h; }
};

void PrintTo (const Size& s, std::ostream* os) { *os << s.w << " x " << s.h; }

constexpr Size smallest { 492, 360 };

/** JUCE's view, as far as sizing goes: resizable down to `smallest`; it asks its frame for sizes
    naming itself, as JUCE's does. */
class EditorView final : public IPlugView
{
public:
    tresult PLUGIN_API queryInterface (const TUID, void** obj) override { return *obj = nullptr, kNoInterface; }
    uint32 PLUGIN_API addRef() override { return ++refs; }
    uint32 PLUGIN_API release() override { return --refs; }
    tresult PLUGIN_API isPlatformTypeSupported (FIDString) override { return kResultTrue; }
    tresult PLUGIN_API attached (void*, FIDString) override { return kResultTrue; }
    tresult PLUGIN_API removed() override { return kResultTrue; }
    tresult PLUGIN_API onWheel (float) override { return kResultTrue; }
    tresult PLUGIN_API onKeyDown (char16, int16, int16) override { return kResultTrue; }
    tresult PLUGIN_API onKeyUp (char16, int16, int16) override { return kResultTrue; }
    tresult PLUGIN_API getSize (ViewRect*) override { return kResultTrue; }
    tresult PLUGIN_API onSize (ViewRect* r) override
    {
        sizes.push_back ({ r->getWidth(), r->getHeight() });
        return kResultTrue;
    }
    tresult PLUGIN_API onFocus (TBool) override { return kResultTrue; }
    tresult PLUGIN_API setFrame (IPlugFrame* f) override
    {
        frame = f;
        return kResultTrue;
    }
    tresult PLUGIN_API canResize() override { return kResultTrue; }
    tresult PLUGIN_API checkSizeConstraint (ViewRect* r) override
    {
        r->right = r->left + std::max (r->getWidth(), smallest.w);
        r->bottom = r->top + std::max (r->getHeight(), smallest.h);
        return kResultTrue;
    }

    void request (Size s)
    {
        ViewRect r { 0, 0, s.w, s.h };
        ASSERT_NE (frame, nullptr);
        frame->resizeView (this, &r);
    }

    IPlugFrame* frame = nullptr;
    std::vector<Size> sizes; // every onSize
    uint32 refs = 1;
};

/** A host's frame. `asks`: it asks the view whether it can resize while handling a request, and
    keeps the size of one that cannot, and the size the view first had, as its window's minimum,
    which its window never goes below (Ardour 7 on Linux); otherwise it gives the view what it
    asks for. */
class HostFrame final : public IPlugFrame
{
public:
    explicit HostFrame (bool asksIn) : asks (asksIn) {}

    tresult PLUGIN_API queryInterface (const TUID queried, void** obj) override
    {
        std::memcpy (lastQuery, queried, sizeof (TUID));
        return *obj = nullptr, kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return ++refs; }
    uint32 PLUGIN_API release() override { return --refs; }

    tresult PLUGIN_API resizeView (IPlugView* v, ViewRect* r) override
    {
        views.push_back (v);
        const Size asked { r->getWidth(), r->getHeight() };

        if (minimum.w == 0)
            minimum = asked;

        if (! asks)
            window = asked;
        else if (v->canResize() != kResultTrue)
            minimum = asked, window = { std::max (window.w, asked.w), std::max (window.h, asked.h) };
        else
            window = { std::max (minimum.w, asked.w), std::max (minimum.h, asked.h) };

        v->onSize (r);
        return kResultTrue;
    }

    const bool asks;
    Size window { 0, 0 }, minimum { 0, 0 };
    std::vector<IPlugView*> views;
    TUID lastQuery {};
    uint32 refs = 1;
};

struct Hosted
{
    explicit Hosted (bool asks) : host (asks)
    {
        guarded = new corvel::GuardedView (&editor);
        guarded->setFrame (&host);
    }
    ~Hosted() { guarded->release(); }

    EditorView editor;
    HostFrame host;
    corvel::GuardedView* guarded;
};

TEST (ViewGuard, EditorShrinksAndGrowsWhereTheHostKeepsAFixedViewsSizeAsItsMinimum)
{
    Hosted h (true);

    // Opening at 125 % (a reopened session), then the menu's and the corner's sizes both ways.
    for (const auto s : { Size { 1025, 750 }, Size { 615, 450 }, Size { 820, 600 }, Size { 492, 360 }, Size { 2460, 1800 }, Size { 600, 439 } })
    {
        h.editor.sizes.clear();
        h.editor.request (s);
        EXPECT_EQ (h.host.window, s);
        EXPECT_EQ (h.host.minimum, smallest) << "after " << s.w << " x " << s.h;
        // The size asked for only to lower the host's minimum never reaches the editor.
        ASSERT_FALSE (h.editor.sizes.empty());
        EXPECT_TRUE (std::all_of (h.editor.sizes.begin(), h.editor.sizes.end(), [s] (Size e)
                                  { return e == s; }));
    }

    // The host hears of the view it holds, never of JUCE's.
    EXPECT_TRUE (std::all_of (h.host.views.begin(), h.host.views.end(), [&] (IPlugView* v)
                              { return v == h.guarded; }));
    // Outside a request the view answers as the editor does.
    EXPECT_EQ (h.guarded->canResize(), kResultTrue);
}

TEST (ViewGuard, HostThatDoesNotAskGetsTheEditorsRequestsAsTheyAre)
{
    Hosted h (false);

    for (const auto s : { Size { 820, 600 }, Size { 615, 450 }, Size { 1640, 1200 } })
    {
        const auto before = h.host.views.size();
        h.editor.request (s);
        EXPECT_EQ (h.host.views.size(), before + 1);
        EXPECT_EQ (h.host.window, s);
        EXPECT_EQ (h.editor.sizes.back(), s);
    }
}

TEST (ViewGuard, RelayHandsOnTheHostsInterfacesAndHoldsTheHostUntilTheFrameGoes)
{
    Hosted h (true);
    ASSERT_NE (h.editor.frame, nullptr);
    EXPECT_EQ (h.host.refs, 2u);

    // JUCE asks its frame for the host's run loop: the host is asked.
    const TUID other = INLINE_UID (0x18C35366, 0x97764F1A, 0x9C5B8385, 0x2A6A3000);
    void* obj = &obj;
    EXPECT_EQ (h.editor.frame->queryInterface (other, &obj), kNoInterface);
    EXPECT_TRUE (corvel::sameId (h.host.lastQuery, other));

    h.guarded->setFrame (nullptr);
    EXPECT_EQ (h.editor.frame, nullptr);
    EXPECT_EQ (h.host.refs, 1u);
}
} // namespace

#pragma GCC diagnostic pop
