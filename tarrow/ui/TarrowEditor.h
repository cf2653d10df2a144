#pragma once

#include "tarrow/processor/TarrowProcessor.h"
#include "tarrow/ui/CallbackTimer.h"
#include "tarrow/ui/DisplayLink.h"
#include "tarrow/ui/FooterBar.h"
#include "tarrow/ui/HeaderBar.h"
#include "tarrow/ui/HostKeyboard.h"
#include "tarrow/ui/HostWindow.h"
#include "tarrow/ui/LookAndFeel.h"
#include "tarrow/ui/Palette.h"
#include "tarrow/ui/ToggleChip.h"

#include <memory>
#include <optional>

namespace tarrow
{
/** The framework's editor window: the shared look-and-feel and skin, a fixed-size content scaled
    to the window, header and footer with the Bypass, Delta and Match chips, and the resize policy
    (fixed aspect, 60 % to 300 %, repair of host-imposed sizes). Products derive from it, place
    their components in `layoutContent` and call `finishSetup` last in their constructor.

    Thread safety: message thread only. The chips write the processor's atomic flags.
*/
class TarrowEditor : public juce::AudioProcessorEditor
{
public:
    /** The content: always baseWidth x baseHeight, scaled into the window by a transform. */
    class Content : public juce::Component
    {
    public:
        explicit Content (TarrowEditor& owner);

        std::function<void (juce::Rectangle<int>)> onLayout;
        juce::Rectangle<float> plateBounds;
        juce::Image grain;

        void paint (juce::Graphics&) override;
        void resized() override;

    private:
        TarrowEditor& editor;
    };

    /** Keeps the aspect ratio only while the corner resizer is dragged; host sizes are clamped. */
    struct Constrainer : public juce::ComponentBoundsConstrainer
    {
        std::function<bool()> isCornerDrag;

        void checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previous, const juce::Rectangle<int>& limits, bool stretchingTop, bool stretchingLeft, bool stretchingBottom, bool stretchingRight) override;
    };

    /** Gives no component the focus when the window opens. */
    struct NoDefaultFocusTraverser : public juce::KeyboardFocusTraverser
    {
        juce::Component* getDefaultComponent (juce::Component*) override { return nullptr; }
    };

    TarrowEditor (TarrowProcessor& processor, const juce::String& shortName, Accent accent, int baseWidth, int baseHeight);
    ~TarrowEditor() override;

    /** The product places its components (children of content) in the area, in content coordinates. */
    virtual void layoutContent (juce::Rectangle<int> area) = 0;

    /** The process-wide forced skin; when set, the user's skin choice is not used. */
    static std::optional<Skin>& forcedSkin();
    static int getOpenEditorCount() noexcept;
    static std::shared_ptr<LookAndFeel> getSharedLookAndFeel();

    /** Sizes the editor to the interface-size factor (clamped to 0.6 .. 3). */
    void setInterfaceSize (float factor);
    /** Stores the user's skin choice and applies it (unless a skin is forced). */
    void chooseSkin (Skin skin);

    /** The timers' work, public so the policy can be driven step by step. */
    void settle();
    void syncToParent();
    void refreshMatchChip();
    /** "Match", or with the gain rounded to 0.5 dB: "Match +1.5". */
    static juce::String matchChipText (bool on, float gainDb);

    Content& getContent() noexcept { return content; }
    FooterBar& getFooter() noexcept { return footer; }
    HeaderBar& getHeader() noexcept { return header; }
    ToggleChip& getBypassChip() noexcept { return bypassChip; }
    ToggleChip& getDeltaChip() noexcept { return deltaChip; }
    ToggleChip& getMatchChip() noexcept { return matchChip; }
    Constrainer& getConstrainer() noexcept { return constrainer; }
    int getBaseWidth() const noexcept { return baseWidth; }
    int getBaseHeight() const noexcept { return baseHeight; }
    const Accent& getAccent() const noexcept { return accent; }
    bool isSettleTimerRunning() const noexcept { return settleTimer.isTimerRunning(); }
    /** A resize is in progress: the window shows a stretched picture of the content, taken at
        the settled size, and the content's clocks hold still until the size settles. */
    bool isLiveResizing() const noexcept { return liveResize; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void parentSizeChanged() override;
    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;
    void parentHierarchyChanged() override;

    /** Where the header and the footer stand in the keyboard order among the content's children;
        a product numbers its own between them. */
    static constexpr int headerFocusOrder = 1, footerFocusOrder = 1000;

protected:
    /** The product editor calls this last in its constructor. */
    void finishSetup();

    TarrowProcessor& processor;

private:
    Skin effectiveSkin (Skin stored) const;
    void layout (juce::Rectangle<int> r);

    int baseWidth, baseHeight;
    Accent accent;
    std::shared_ptr<LookAndFeel> lookAndFeel;
    Content content;
    HeaderBar header;
    FooterBar footer;
    Constrainer constrainer;
    ToggleChip bypassChip, deltaChip, matchChip;
    CallbackTimer matchLabelTimer, settleTimer, parentSyncTimer;
    int lastWidth = 0, lastHeight = 0;
    int requestedWidth = 0, requestedHeight = 0;
    bool pendingParentCheck = false;
    int savedRenderingEngine = -1;
    bool liveResize = false;
    bool settledOnce = false; // a size was settled: what is on screen can be pictured
    int lastParentWidth = 0, lastParentHeight = 0;
    int lastHostWidth = 0, lastHostHeight = 0;
    int lastFilledWidth = 0, lastFilledHeight = 0;

    /** Where a host keeps its window larger than the editor asked for, the editor takes the size
        it has (its parent's, or the host window's for its own window), once per distinct size,
        and the content is letterboxed in it. */
    bool fillHostWindow();
    void beginLiveResize();
    void endLiveResize();

    /** A click ends keyboard navigation: the control that had the keyboard gives it up, and its
        focus ring goes (typing into a text field is left alone). */
    struct ClickEndsKeyboardNavigation : juce::MouseListener
    {
        void mouseDown (const juce::MouseEvent&) override;
    } clickEndsKeyboardNavigation;

    /** Tab or Shift-Tab while no control has the keyboard enters the controls at the first or the
        last. It listens on the window's top component, which gets the keys while nothing inside
        has the keyboard (the editor never takes it: the host keeps its keys until Tab). */
    struct TabIntoControls : juce::KeyListener
    {
        explicit TabIntoControls (TarrowEditor& e) : editor (e) {}
        bool keyPressed (const juce::KeyPress&, juce::Component*) override;
        TarrowEditor& editor;
        juce::Component::SafePointer<juce::Component> attachedTo;
    } tabIntoControls { *this };

    /** Keeps the window drawing where the display's refresh signal stalls. */
    DisplayLink::Watch displayWatch { *this };

    HostKeyboard hostKeyboard { *this, processor.wrapperType };
    HostWindow hostWindow { *this, processor.wrapperType };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TarrowEditor)
};
} // namespace tarrow
