/*
 * Runs the plug-in window: builds the look, bars and chips, scales a fixed-size content to the
 * size the host gives, and repairs that size once it stops changing. A resize goes from resized(),
 * which sets the transform and arms a timer, to settle(), which may ask for another size and so
 * start a new round, until a size holds and the stretched snapshot is dropped. Remembered sizes
 * keep the same request from being repeated. The look-and-feel, palette and editor count are
 * shared by all open editors. The derived constructor has to finish with finishSetup, which
 * triggers the first layout.
 */
#include "tarrow/ui/TarrowEditor.h"

#include "tarrow/presets/UserSettings.h"
#include "tarrow/ui/FrameClock.h"
#include "tarrow/ui/Help.h"
#include "tarrow/ui/LiveResizeSnapshot.h"
#include "tarrow/ui/Shapes.h"

namespace tarrow
{
namespace
{
    constexpr int settleMs = 180;
    // A picture finer than this (300 % on a 1x display) would cost more to make than a stretched
    // moment shows.
    constexpr float maxSnapshotScale = 3.0f;

    // Held weakly: the editors own the object together, and it goes when its last holder lets go.
    // The next editor then makes a new one.
    std::weak_ptr<LookAndFeel> sharedLookAndFeel;
    int openEditorCount = 0;

#if JUCE_WINDOWS
    bool librariesPinned = false;

    // The graphics system libraries stay loaded for the life of the process: a host that unloads
    // and reloads the plug-in must not find them gone under a live renderer.
    void pinGraphicsLibraries()
    {
        if (librariesPinned)
            return;

        // Set before the attempt, so a failed one is not repeated for each new editor.
        librariesPinned = true;
        juce::DynamicLibrary kernel;

        if (! kernel.open ("kernel32.dll"))
            return;

        using GetModuleHandleExW = int (__stdcall*) (unsigned long, const wchar_t*, void**);

        if (auto fn = (GetModuleHandleExW) kernel.getFunction ("GetModuleHandleExW"))
        {
            for (auto name : { L"d2d1.dll", L"d3d11.dll", L"dxgi.dll", L"dcomp.dll", L"dwrite.dll" })
            {
                void* module = nullptr;
                // This looks up modules that are already loaded and loads none itself. A library
                // that is not in the process yet is passed over, and the result is not needed.
                fn (1, name, &module);
            }
        }

        kernel.close();
    }
#endif

    Skin storedSkin()
    {
        // A missing setting, or one other than "dark", gives the instrument skin. Basalt cannot
        // come from the settings, only from forcedSkin().
        return getUserSettings().getValue ("skin", "instrument") == "dark" ? Skin::studio : Skin::instrument;
    }

    std::shared_ptr<LookAndFeel> takeLookAndFeel()
    {
        if (auto existing = sharedLookAndFeel.lock())
            return existing;

        auto created = std::make_shared<LookAndFeel>();
        applyColours (*created);
        sharedLookAndFeel = created;
        return created;
    }

    juce::Image makeGrain()
    {
        juce::Image grain (juce::Image::ARGB, 128, 128, true);
        // The fixed seed gives the same grain in every editor. Alpha runs from 0 to 6 of 255, so
        // the white dots cover at most about 2.4 %.
        juce::Random random (0x5eed);

        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x)
                grain.setPixelAt (x, y, juce::Colour ((juce::uint8) 255, (juce::uint8) 255, (juce::uint8) 255, (juce::uint8) random.nextInt (7)));

        return grain;
    }

    juce::RangedAudioParameter* rangedBypass (TarrowProcessor& p)
    {
        // Null when there is no bypass parameter or it is not a ranged one.
        return dynamic_cast<juce::RangedAudioParameter*> (p.getBypassParameter());
    }
} // namespace

//==============================================================================
TarrowEditor::Content::Content (TarrowEditor& owner) : grain (makeGrain()), editor (owner)
{
    // Obliges paint() to cover every pixel, as nothing is drawn behind an opaque component. Each
    // skin's case therefore begins with a fill of the whole area.
    setOpaque (true);
}

void TarrowEditor::Content::resized()
{
    if (onLayout)
        onLayout (getLocalBounds());
}

void TarrowEditor::Content::paint (juce::Graphics& g)
{
    const auto& p = currentPalette();
    const auto b = getLocalBounds().toFloat();
    const auto w = b.getWidth(), h = b.getHeight();

    switch (p.skin)
    {
        case Skin::basalt:
            g.fillAll (juce::Colour (0xFF050506));
            break;

        case Skin::studio:
            g.setGradientFill (juce::ColourGradient::vertical (p.window, 0.0f, p.base, h));
            g.fillRect (b);
            // A radial gradient runs from its centre to a point on its rim, so this glow has a
            // radius of 0.75 h - 0.05 h = 0.7 h. It ends in the same colour at alpha 0, which
            // leaves the vertical gradient beneath unchanged outside the glow.
            g.setGradientFill (juce::ColourGradient (withAlpha (p.accent.c1, 0.1f), { 0.18f * w, 0.05f * h }, p.accent.c1.withAlpha ((juce::uint8) 0), { 0.18f * w, 0.75f * h }, true));
            g.fillRect (b);
            g.setGradientFill (juce::ColourGradient (withAlpha (p.accent.c2, 0.06f), { 0.9f * w, h }, p.accent.c2.withAlpha ((juce::uint8) 0), { 0.9f * w, 0.35f * h }, true));
            g.fillRect (b);
            g.setTiledImageFill (grain, 0, 0, 1.0f);
            g.fillRect (b);
            break;

        case Skin::instrument:
            g.fillAll (p.backdrop);

            // Empty until layout() has run with this skin.
            if (! plateBounds.isEmpty())
            {
                const auto r = plateBounds;
                // Painted back to front: shadow, base colour 6 px lower, then the plate itself.
                // Only a strip of the base stays visible along the bottom edge.
                g.setColour (juce::Colours::black.withAlpha (0.1f));
                g.fillRoundedRectangle ({ r.getX() - 2.0f, r.getY() + 10.0f, r.getWidth() + 4.0f, r.getHeight() }, 14.0f);
                g.setColour (p.base);
                g.fillRoundedRectangle (r.translated (0.0f, 6.0f), 14.0f);
                g.setColour (p.widget);
                g.fillRoundedRectangle (r, 14.0f);
                g.setColour (juce::Colours::white.withAlpha (0.5f));
                g.fillRect (juce::Rectangle<float> (r.getX() + 14.0f, r.getY() + 1.0f, juce::jmax (0.0f, r.getWidth() - 28.0f), 1.0f));
                g.setColour (p.textFaint);

                // Three dots form a right angle in the lower right corner, where the resizer is.
                for (auto [dx, dy] : { std::pair<float, float> { 0.0f, 0.0f }, { -5.0f, 0.0f }, { 0.0f, -5.0f } })
                    g.fillEllipse (r.getRight() - 9.0f + dx - 1.2f, r.getBottom() - 9.0f + dy - 1.2f, 2.4f, 2.4f);
            }
            break;
    }

    juce::ignoreUnused (editor);
}

//==============================================================================
void TarrowEditor::Constrainer::checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previous, const juce::Rectangle<int>& limits, bool stretchingTop, bool stretchingLeft, bool stretchingBottom, bool stretchingRight)
{
    if (isCornerDrag && isCornerDrag())
    {
        juce::ComponentBoundsConstrainer::checkBounds (bounds, previous, limits, stretchingTop, stretchingLeft, stretchingBottom, stretchingRight);
        return;
    }

    // Host-imposed sizes are only clamped; the settle step repairs their aspect ratio.
    const auto aspect = getFixedAspectRatio();
    // A ratio of 0 switches the base class's aspect step off for this one call. The old ratio has
    // to be put back, because the next corner drag relies on it.
    setFixedAspectRatio (0.0);
    juce::ComponentBoundsConstrainer::checkBounds (bounds, previous, limits, false, false, false, false);
    setFixedAspectRatio (aspect);
}

//==============================================================================
std::optional<Skin>& TarrowEditor::forcedSkin()
{
    // Callers assign through the reference. An open editor takes the new value up at its next
    // chooseSkin(), since the skin is applied only there and in the constructor.
    static std::optional<Skin> skin;
    return skin;
}

int TarrowEditor::getOpenEditorCount() noexcept { return openEditorCount; }

std::shared_ptr<LookAndFeel> TarrowEditor::getSharedLookAndFeel() { return sharedLookAndFeel.lock(); }

TarrowEditor::TarrowEditor (TarrowProcessor& p, const juce::String& shortName, Accent productAccent, int width, int height)
    : juce::AudioProcessorEditor (p),
      processor (p),
      baseWidth (width),
      baseHeight (height),
      accent (productAccent),
      lookAndFeel (takeLookAndFeel()),
      content (*this),
      header (p, shortName),
      footer (content),
      bypassChip ("Bypass", rangedBypass (p), &p.undoManager),
      deltaChip ("Delta"),
      matchChip ("Match")
{
    header.onInterfaceSize = [this] (float factor)
    { setInterfaceSize (factor); };
    header.onSkinChosen = [this] (Skin skin)
    { chooseSkin (skin); };
    // The true argument includes nested children, so both listeners also hear the mouse on
    // controls deep inside the content.
    content.addMouseListener (&footer, true);
    content.addMouseListener (&clickEndsKeyboardNavigation, true);
    header.setExplicitFocusOrder (headerFocusOrder);
    footer.setExplicitFocusOrder (footerFocusOrder);

    constrainer.isCornerDrag = [this]
    {
        // The corner does not exist until finishSetup calls setResizable; before that, no size
        // counts as a corner drag.
        return resizableCorner != nullptr && resizableCorner->isMouseButtonDown (false);
    };

#if JUCE_WINDOWS
    pinGraphicsLibraries();
#endif

    setFocusContainerType (juce::Component::FocusContainerType::keyboardFocusContainer);

    // A copy is passed on, so accent stays as the product gave it and chooseSkin can start from it
    // again.
    auto chosenAccent = accent;
    applySkin (effectiveSkin (storedSkin()), chosenAccent);
    applyColours (*lookAndFeel);
    setLookAndFeel (lookAndFeel.get());
    // The default look is process-wide and reaches components outside this editor's tree. Open
    // editors share one object, so a second editor sets the same one again.
    juce::LookAndFeel::setDefaultLookAndFeel (lookAndFeel.get());
    ++openEditorCount;

    addAndMakeVisible (content);
    content.addAndMakeVisible (header);
    content.addAndMakeVisible (footer);

    bypassChip.setIcon (powerIcon());
    bypassChip.setShowIcon (true);
    bypassChip.setWarning (true);
    setHelp (bypassChip, "Bypass: effect off, no clicks. Alt-click = A/B at equal loudness (Match)");
    bypassChip.onAltClick = [this]
    {
        processor.toggleEqualLoudnessBypass();
        // Refreshed at once; otherwise the label would wait for the next timer tick, up to 250 ms.
        refreshMatchChip();
    };
    footer.addItem (&bypassChip, 96);

    setHelp (deltaChip, "Delta: listen to what the effect adds or removes (wet minus dry)");
    // The flag lives in the processor, so a reopened window shows the state that was left.
    deltaChip.setOn (processor.deltaOn.load());
    deltaChip.onToggle = [this] (bool on)
    { processor.deltaOn.exchange (on); };
    footer.addItem (&deltaChip, 84);

    setHelp (matchChip, "Match: level the effect to the input's loudness for a fair bypass A/B");
    matchChip.setOn (processor.matchOn.load());
    matchChip.onToggle = [this] (bool on)
    {
        processor.setMatchOn (on);
        refreshMatchChip();
    };
    footer.addItem (&matchChip, 104);

    matchLabelTimer.callback = [this]
    { refreshMatchChip(); };
    settleTimer.callback = [this]
    { settle(); };
    parentSyncTimer.callback = [this]
    { syncToParent(); };
    matchLabelTimer.startTimerHz (4);

    // Set while the content still has no size, so nothing is laid out yet. layout() ends in the
    // virtual layoutContent, which cannot reach the derived class while this constructor runs.
    content.onLayout = [this] (juce::Rectangle<int> r)
    { layout (r); };
}

TarrowEditor::~TarrowEditor()
{
    // Detached first: the member that shares ownership of the look-and-feel is destroyed after
    // this body, and the object may go with it.
    setLookAndFeel (nullptr);

    // The last editor leaves the process as it found it: the next one, or any component made
    // without an editor, must not inherit this one's skin.
    if (--openEditorCount == 0)
    {
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        currentPalette() = Palette::preSkin();
    }

    // The timer callbacks capture this, so they are stopped before the members they use are
    // destroyed.
    parentSyncTimer.stopTimer();
    settleTimer.stopTimer();
    matchLabelTimer.stopTimer();
    // The window can close in the middle of a resize, with the clocks still paused.
    FrameClock::pauseWithin (content, false);
    content.removeMouseListener (&footer);
    content.removeMouseListener (&clickEndsKeyboardNavigation);

    // The top component may already be gone, and the safe pointer is then null. If it lives on, it
    // must not keep a pointer to this editor's listener.
    if (auto* top = tabIntoControls.attachedTo.getComponent())
        top->removeKeyListener (&tabIntoControls);
}

Skin TarrowEditor::effectiveSkin (Skin stored) const
{
    return forcedSkin().has_value() ? *forcedSkin() : stored;
}

void TarrowEditor::chooseSkin (Skin skin)
{
    auto& settings = getUserSettings();
    // The choice is saved as the user made it, before any override. Under a forced skin the
    // setting changes while the look stays.
    settings.setValue ("skin", skin == Skin::studio ? "dark" : "instrument");
    settings.writeToDisk();

    auto chosenAccent = accent;
    applySkin (effectiveSkin (skin), chosenAccent);
    applyColours (*lookAndFeel);
    // Called directly because the content's size does not change here, so its resized() would not
    // run, yet the instrument skin has different margins.
    layout (content.getLocalBounds());
    header.resized(); // its brand width depends on the skin, not only on its size
    sendLookAndFeelChange();
    content.repaint();
}

void TarrowEditor::layout (juce::Rectangle<int> r)
{
    if (currentPalette().skin == Skin::instrument)
    {
        // For a content of 800 x 500 the plate is 776 x 474 at (12, 10). The area inside it is 748
        // x 466 at (26, 14), which leaves 14 px at the sides and 4 px above and below.
        content.plateBounds = juce::Rectangle<int> (r.getX() + 12, r.getY() + 10, juce::jmax (0, r.getWidth() - 24), juce::jmax (0, r.getHeight() - 26)).toFloat();
        const auto plate = content.plateBounds.toNearestInt();
        r = { r.getX() + 26, r.getY() + 14, juce::jmax (0, plate.getWidth() - 28), juce::jmax (0, plate.getHeight() - 8) };
    }
    else
    {
        content.plateBounds = {};
    }

    // The header takes its height first, then the footer, and the product gets the rest: 466 px
    // leaves 382. In a very low area the minimums keep the heights from going negative.
    const auto hH = juce::jmin (r.getHeight(), 52);
    header.setBounds (r.getX(), r.getY(), r.getWidth(), hH);
    r.removeFromTop (hH);

    const auto fH = juce::jmin (r.getHeight(), 32);
    footer.setBounds (r.getX(), r.getBottom() - fH, r.getWidth(), fH);
    r.setHeight (r.getHeight() - fH);

    layoutContent (r);
}

void TarrowEditor::refreshMatchChip()
{
    const bool match = processor.matchOn.load();

    // The timer calls this four times a second, so the chip's state is touched only when it
    // differs. The text is set each time because the gain moves on its own.
    if (match != matchChip.isOn())
        matchChip.setOn (match);

    matchChip.setText (matchChipText (match, processor.getMatchGainDb()));
}

juce::String TarrowEditor::matchChipText (bool on, float gainDb)
{
    if (! on)
        return "Match";

    // Rounds to half a decibel: 1.3 doubles to 2.6, rounds to 3 and gives "+1.5". A gain of -0.2
    // rounds to zero and is shown as 0.0 without a sign.
    const auto g = std::round (gainDb * 2.0f) * 0.5f;
    const auto sign = g > 0.0f ? juce::String ("+") : (g < 0.0f ? juce::String (juce::CharPointer_UTF8 ("\xe2\x88\x92")) : juce::String());
    return "Match " + sign + juce::String (std::abs (g), 1);
}

void TarrowEditor::setInterfaceSize (float factor)
{
    const auto f = juce::jlimit (0.6f, 3.0f, factor);
    setSize (juce::roundToInt ((float) baseWidth * f), juce::roundToInt ((float) baseHeight * f));
}

void TarrowEditor::finishSetup()
{
    setOpaque (true);

    // The ratio and limits are in place before the first setInterfaceSize, which already has to
    // work with them.
    constrainer.setFixedAspectRatio ((double) baseWidth / (double) baseHeight);
    constrainer.setSizeLimits (juce::roundToInt (baseWidth * 0.6), juce::roundToInt (baseHeight * 0.6), baseWidth * 3, baseHeight * 3);
    setConstrainer (&constrainer);
    setResizable (true, true);

    // Triggers the first layout, now that the derived constructor has made its components. The
    // content keeps this size from here on; window sizes change only its transform.
    content.setSize (baseWidth, baseHeight);

    // resized() runs within this call while settledOnce is still false, so no snapshot is taken of
    // a content that was never on screen.
    setInterfaceSize (processor.getUiScale());
    lastWidth = getWidth();
    lastHeight = getHeight();
    settledOnce = true;
}

void TarrowEditor::paint (juce::Graphics& g)
{
    // The content is opaque: only the letterbox around it is the editor's to fill. A pixel of
    // overlap stays for the content's edges off the pixel grid.
    g.excludeClipRegion (content.getBoundsInParent().reduced (1));
    g.fillAll (currentPalette().skin == Skin::basalt ? juce::Colour (0xFF050506) : currentPalette().backdrop);
}

void TarrowEditor::resized()
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    // The tighter side decides and the other is letterboxed: a base of 800 x 500 in a window of
    // 1000 x 500 gets scale 1 and 100 px on the left and right.
    const auto s = juce::jmin (h / (float) baseHeight, w / (float) baseWidth);

    // An empty window keeps the previous transform, and no zero scale reaches the processor.
    if (s <= 0.0f)
        return;

    // Pictured before the content moves: where it lies now is where its cached images were made.
    if (! liveResize && settledOnce && isShowing())
        beginLiveResize();

    content.setTransform (juce::AffineTransform::scale (s).translated ((float) juce::roundToInt ((w - s * (float) baseWidth) * 0.5f),
                                                                       (float) juce::roundToInt ((h - s * (float) baseHeight) * 0.5f)));
    processor.setUiScale (s);

    // Every step re-arms the settle; host sizes are repaired even before the editor is shown.
    settleTimer.startTimer (settleMs);
}

void TarrowEditor::beginLiveResize()
{
    liveResize = true;

    // The drag shows the content as it was, stretched: pictured at the scale its cached images
    // were made for, it is a copy of what was on screen and costs little.
    auto deviceScale = juce::Component::getApproximateScaleFactorForComponent (&content) * juce::Desktop::getInstance().getGlobalScaleFactor();
    if (auto* peer = getPeer())
        deviceScale *= (float) peer->getPlatformScaleFactor();
    // The content owns the snapshot from here, and setting null in endLiveResize deletes it. A
    // device scale of 2 is used as it is, while 4 is capped to 3.
    content.setCachedComponentImage (new LiveResizeSnapshot (content, juce::jmin (deviceScale, maxSnapshotScale)));
    FrameClock::pauseWithin (content, true);

#if JUCE_WINDOWS
    if (auto* peer = getPeer())
    {
        const auto engines = peer->getAvailableRenderingEngines();
        const auto software = engines.indexOf ("Software Renderer");

        // indexOf gives -1 when the peer has no such engine. Then, or when it is already in use,
        // savedRenderingEngine stays -1 and endLiveResize leaves the engine alone.
        if (software >= 0 && software != peer->getCurrentRenderingEngine())
        {
            savedRenderingEngine = peer->getCurrentRenderingEngine();
            peer->setCurrentRenderingEngine (software);
        }
    }
#endif
}

void TarrowEditor::endLiveResize()
{
    // settle() also gets here when no live resize was begun, as after the first sizing; the steps
    // below then have nothing to undo.
    liveResize = false;
    content.setCachedComponentImage (nullptr);
    FrameClock::pauseWithin (content, false);

#if JUCE_WINDOWS
    if (auto* peer = getPeer())
        if (savedRenderingEngine >= 0)
            peer->setCurrentRenderingEngine (savedRenderingEngine);
#endif

    savedRenderingEngine = -1;
}

void TarrowEditor::settle()
{
    // The timer repeats by itself, so it is stopped here and started again only where another pass
    // is needed.
    settleTimer.stopTimer();

    // A still mouse with a button down may be a drag that goes on. The realtime state is asked
    // because a drag on the host's window frame sends this editor no mouse events.
    if (juce::ModifierKeys::getCurrentModifiersRealtime().isAnyMouseButtonDown())
    {
        settleTimer.startTimer (settleMs);
        return;
    }

    // An earlier pass asked for a size and the parent has had time to answer. If it ended up with
    // another size, the editor takes that one.
    if (pendingParentCheck)
    {
        pendingParentCheck = false;

        if (auto* parent = getParentComponent())
            if (getBounds() != parent->getLocalBounds())
                setBounds (parent->getLocalBounds());
    }

    const auto w = getWidth(), h = getHeight();

    // With a base of 800 x 500, a size of 1000 x 500 is 25 % off the ratio and gets repaired. The
    // requested pair records the size that was found wrong: if the host insists on it, the next
    // pass accepts it and the content is letterboxed.
    if (h > 0
        && std::abs (((double) w / (double) h) / ((double) baseWidth / (double) baseHeight) - 1.0) >= 0.004
        && (w != requestedWidth || h != requestedHeight))
    {
        requestedWidth = w;
        requestedHeight = h;
        // The side that changed more since the last settled size leads. From 800 x 500 to 1000 x
        // 500, width changed by 0.25 and height by 0, so f is 1.25 and the new size 1000 x 625.
        // Without a last size the width leads.
        const auto dw = lastWidth > 0 ? std::abs ((double) w / lastWidth - 1.0) : 1.0;
        const auto dh = lastHeight > 0 ? std::abs ((double) h / lastHeight - 1.0) : 0.0;
        const auto f = juce::jlimit (0.6, 3.0, dw >= dh ? (double) w / baseWidth : (double) h / baseHeight);
        pendingParentCheck = true;
        // The size change runs resized(), which arms the timer again, so the remaining steps wait
        // for the next pass.
        setSize ((int) std::round (baseWidth * f), (int) std::round (baseHeight * f));
        return;
    }

    if (fillHostWindow())
        return;

    // The host reads the window's limits again on a resize: a pixel more and back.
    if (hostWindow.settled())
    {
        setSize (w, h + 1);
        setSize (w, h);
    }

    // These become the reference for the next repair, so they are stored only once a size has
    // held.
    lastWidth = w;
    lastHeight = h;
    settledOnce = true;
    endLiveResize();
    content.repaint();
}

bool TarrowEditor::fillHostWindow()
{
    // A wrapper that kept its size when the host refused the editor's (a menu size, a corner drag).
    // A scaled editor (a host's content scale) is sized by its wrapper through that scale instead.
    if (auto* parent = getParentComponent(); parent != nullptr && ! isTransformed())
    {
        const auto pw = parent->getWidth(), ph = parent->getHeight();

        // Differences up to 2 px count as equal. Each parent size is taken over once at most in a
        // row, so a host that keeps refusing cannot cause an endless exchange.
        if ((std::abs (pw - getWidth()) > 2 || std::abs (ph - getHeight()) > 2) && (pw != lastFilledWidth || ph != lastFilledHeight))
        {
            lastFilledWidth = pw;
            lastFilledHeight = ph;
            setBounds (parent->getLocalBounds());
            return true;
        }
    }

    auto* top = getTopLevelComponent();
    const auto host = hostWindow.hostArea();

    // Without a wrapper above the editor, or without a known host area, there is nothing to
    // adjust.
    if (top == this || ! host.has_value())
        return false;

    const auto hw = host->getWidth(), hh = host->getHeight();

    if ((std::abs (hw - top->getWidth()) <= 2 && std::abs (hh - top->getHeight()) <= 2) || (hw == lastHostWidth && hh == lastHostHeight))
        return false;

    lastHostWidth = hw;
    lastHostHeight = hh;
    // If the wrapper does not pass its new size on, the next settle() fetches it from the parent.
    pendingParentCheck = true;
    top->setSize (hw, hh); // the format's wrapper hands its new size on to the editor
    // Started here as well, because resized() may not run when the wrapper leaves the editor's
    // size alone.
    settleTimer.startTimer (settleMs);
    return true;
}

void TarrowEditor::parentSizeChanged()
{
    // Each further change starts the wait again, so only the size the parent comes to rest at is
    // examined.
    parentSyncTimer.startTimer (250);
}

void TarrowEditor::syncToParent()
{
    parentSyncTimer.stopTimer();
    auto* parent = getParentComponent();

    // During a live resize, settle() deals with the sizes.
    if (parent == nullptr || liveResize)
        return;

    const auto pw = parent->getWidth(), ph = parent->getHeight();

    if (std::abs (pw - getWidth()) <= 2 && std::abs (ph - getHeight()) <= 2)
        return;

    if (pw == lastParentWidth && ph == lastParentHeight)
        return;

    lastParentWidth = pw;
    lastParentHeight = ph;

    const auto w = getWidth(), h = getHeight();
    // Setting the current size again would do nothing, so the height goes up by one pixel and
    // back. The parent is notified of both changes and can fit itself to the editor, whose size
    // ends as it was.
    setSize (w, h + 1);
    setSize (w, h);
}

std::unique_ptr<juce::ComponentTraverser> TarrowEditor::createKeyboardFocusTraverser()
{
    return std::make_unique<NoDefaultFocusTraverser>();
}

bool TarrowEditor::TabIntoControls::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    const auto* focused = juce::Component::getCurrentlyFocusedComponent();

    // Once a control inside the editor has the focus, the key is passed on and ordinary Tab
    // traversal handles it.
    if (key.getKeyCode() != juce::KeyPress::tabKey || (focused != nullptr && editor.isParentOf (focused)))
        return false;

    const auto controls = NoDefaultFocusTraverser().getAllComponents (&editor);

    // Guards front() and back() below, which need at least one element.
    if (controls.empty())
        return false;

    (key.getModifiers().isShiftDown() ? controls.back() : controls.front())->grabKeyboardFocus();
    return true;
}

void TarrowEditor::parentHierarchyChanged()
{
    hostWindow.attach();
    auto* top = getTopLevelComponent();

    // This callback comes for changes at any level above the editor. With the same top component
    // the listener is already in place. Without a parent, the top component is the editor itself,
    // so top is not null.
    if (top == tabIntoControls.attachedTo.getComponent())
        return;

    // The old window may outlive the move, and would otherwise go on sending its keys here.
    if (auto* old = tabIntoControls.attachedTo.getComponent())
        old->removeKeyListener (&tabIntoControls);

    tabIntoControls.attachedTo = top;
    top->addKeyListener (&tabIntoControls);
}

void TarrowEditor::ClickEndsKeyboardNavigation::mouseDown (const juce::MouseEvent&)
{
    // A focused text editor keeps the keyboard even when the click lands elsewhere in the content.
    if (auto* focused = juce::Component::getCurrentlyFocusedComponent(); focused != nullptr && dynamic_cast<juce::TextEditor*> (focused) == nullptr)
        focused->giveAwayKeyboardFocus();
}
} // namespace tarrow
