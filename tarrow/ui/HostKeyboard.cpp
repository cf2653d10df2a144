// JUCE's X11 declarations (its symbol table and window system) are only visible with this set, so
// this file is compiled without the layer's precompiled header.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "tarrow/ui/HostKeyboard.h"

namespace tarrow
{
namespace
{
    bool isTextField (const juce::Component* c)
    {
        for (; c != nullptr; c = c->getParentComponent())
            if (dynamic_cast<const juce::TextEditor*> (c) != nullptr)
                return true;

        return false;
    }

    bool typingRequested = false;

#if JUCE_LINUX || JUCE_BSD
    constexpr bool onX11 = true;
#else
    constexpr bool onX11 = false;
#endif
} // namespace

#if JUCE_LINUX || JUCE_BSD
namespace
{
    using SetInputFocus = void (*) (::Display*, ::Window, int, ::Time);
    using NextEvent = int (*) (::Display*, XEvent*);

    SetInputFocus passOn = nullptr;
    NextEvent readOn = nullptr;
    constexpr int xKeyPress = 2, xKeyRelease = 3; // X.h's KeyPress and KeyRelease, which JUCE undefines
    int lastEventType = 0; // of the event JUCE is handling
    ::Window hostFocus = 0; // where X focus was when the editor took it
    bool tookForTyping = false;

    bool isPluginWindow (::Window window)
    {
        for (int i = 0; i < juce::ComponentPeer::getNumPeers(); ++i)
            if (auto* peer = juce::ComponentPeer::getPeer (i); (::Window) peer->getNativeHandle() == window)
                return true;

        return false;
    }

    bool pointerOverTextField()
    {
        auto& desktop = juce::Desktop::getInstance();
        return isTextField (desktop.findComponentAt (desktop.getMousePosition()));
    }

    int nextEventNoted (::Display* display, XEvent* event)
    {
        const auto result = readOn (display, event);
        lastEventType = event->type;
        return result;
    }

    // Takes the place of XSetInputFocus in JUCE's symbol table: JUCE calls it from every click
    // (XWindowSystem::handleButtonPressEvent brings the peer to front with focus) and from every
    // keyboard focus change. Typing takes X focus, and so do keys that already reach the editor
    // (keyboard navigation, which JUCE allows only in a window with X focus); clicks never do.
    void setInputFocusForTyping (::Display* display, ::Window window, int revertTo, ::Time time)
    {
        const auto typing = typingRequested || pointerOverTextField();
        const auto fromKeys = lastEventType == xKeyPress || lastEventType == xKeyRelease;

        if (! typing && ! fromKeys)
            return;

        ::Window current = 0;
        int currentRevert = 0;
        juce::X11Symbols::getInstance()->xGetInputFocus (display, &current, &currentRevert);

        if (current != PointerRoot && current != None && ! isPluginWindow (current))
            hostFocus = current;

        tookForTyping = typing;
        passOn (display, window, revertTo, time);
    }

    // The table is filled again whenever JUCE's window system is rebuilt, so this runs for every editor.
    void installFilter()
    {
        juce::Desktop::getInstance().getDisplays(); // opens the display and loads the table
        auto& symbols = *juce::X11Symbols::getInstance();

        if (symbols.xSetInputFocus == &setInputFocusForTyping)
            return;

        passOn = symbols.xSetInputFocus;
        readOn = symbols.xNextEvent;
        symbols.xSetInputFocus = &setInputFocusForTyping;
        symbols.xNextEvent = &nextEventNoted;
    }

    /** After typing, or once nothing has the keyboard (a click ends keyboard navigation). */
    void giveBackToHost (juce::Component& editor, bool nothingFocused)
    {
        auto* peer = editor.getPeer();

        if (! (tookForTyping || nothingFocused) || hostFocus == 0 || passOn == nullptr || peer == nullptr || ! peer->isFocused())
            return;

        auto* windowSystem = juce::XWindowSystem::getInstance();
        juce::XWindowSystemUtilities::ScopedXLock lock;
        passOn (windowSystem->getDisplay(), hostFocus, RevertToParent, CurrentTime);
        hostFocus = 0;
    }
} // namespace
#endif

HostKeyboard::HostKeyboard (juce::Component& editorIn, juce::AudioProcessor::WrapperType wrapper)
    : editor (editorIn),
      active (onX11 && wrapper != juce::AudioProcessor::wrapperType_Standalone && wrapper != juce::AudioProcessor::wrapperType_Undefined)
{
    if (! active)
        return;

#if JUCE_LINUX || JUCE_BSD
    installFilter();
#endif
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

HostKeyboard::~HostKeyboard()
{
    if (active)
        juce::Desktop::getInstance().removeFocusChangeListener (this);
}

void HostKeyboard::grabForTyping (juce::Component& field)
{
    const juce::ScopedValueSetter<bool> typing (typingRequested, true);
    field.grabKeyboardFocus();
}

void HostKeyboard::globalFocusChanged (juce::Component* focused)
{
    if (isTextField (focused))
        return;

#if JUCE_LINUX || JUCE_BSD
    giveBackToHost (editor, focused == nullptr);
#endif
}
} // namespace tarrow
