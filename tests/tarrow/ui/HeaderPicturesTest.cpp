// Writes pictures of the header in each skin and of the preset browser (header-*.png and
// browser-*.png beside the test program) for a person to look at.

#include "support/EditorHarness.h"
#include "support/ParameterAccess.h"
#include "tarrow/ui/PresetBrowser.h"

#include <gtest/gtest.h>

using namespace tarrow;
using testing_support::drainMessages;

namespace
{
// An existing file is deleted first because a FileOutputStream opens at its end, which would
// append the new PNG after the old one. The ASSERT macros return from this function only, so a
// failed write marks the test failed while its caller carries on.
void write (const juce::Image& image, const juce::String& name)
{
    const auto file = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile (name);
    file.deleteFile();
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk());
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
}

/** The share of pixels that differ from the top-left one: a blank picture scores 0. */
float busyness (const juce::Image& image)
{
    // Samples every second pixel both ways, a quarter of the image: a 1640 x 104 header gives 820
    // * 52 = 42640 samples, so a share of 0.03 is about 1279 of them.
    const auto background = image.getPixelAt (0, 0);
    int differing = 0, total = 0;
    for (int y = 0; y < image.getHeight(); y += 2)
        for (int x = 0; x < image.getWidth(); x += 2, ++total)
            differing += image.getPixelAt (x, y) != background ? 1 : 0;
    return (float) differing / (float) juce::jmax (1, total);
}

// Steps both chips by hand, so a picture does not depend on how many animation frames happened to
// run before it.
void settleChips (HeaderBar& header)
{
    header.getChipA().advanceFrame (1.0f);
    header.getChipB().advanceFrame (1.0f);
}

struct Pictures : testing_support::EditorHarness
{
    juce::Image shot (float scale = 1.0f)
    {
        settleChips (header());
        return editor->createComponentSnapshot (editor->getLocalBounds(), true, scale);
    }
};
} // namespace

TEST_F (Pictures, HeaderInEachSkin)
{
    // The load comes before the ratio edit, since loading would overwrite the edit. Slot 1 is chip
    // B.
    processor.presetManager.loadPreset (indexOf ("Mix Bus Glue"));
    testing_support::setReal (processor, "ratio", 3.0f);
    processor.abCompare.switchTo (1);
    drainMessages();

    // Both are copies of state that outlives the test. The loop uses EXPECT, not ASSERT, so a
    // failed check still reaches the lines that put them back.
    const auto forced = TarrowEditor::forcedSkin();
    const auto saved = currentPalette();
    // Each 820 x 52 header is drawn at scale 2, giving 1640 x 104; three of them with two gaps of
    // 10 make the height 332.
    juce::Image sheet (juce::Image::RGB, 1640, 3 * 104 + 20, true);
    juce::Graphics g (sheet);
    g.fillAll (juce::Colours::grey);
    int y = 0;

    for (auto skin : { Skin::basalt, Skin::studio, Skin::instrument })
    {
        // The skin is set before the frame is built, and each skin gets a fresh frame.
        TarrowEditor::forcedSkin() = skin;
        vise::ViseEditor frame (processor);
        // No messages are pumped inside this loop, so the header is updated by a direct call.
        frame.getHeader().synchronise();
        settleChips (frame.getHeader());
        const auto image = frame.createComponentSnapshot ({ 0, 0, 820, 52 }, true, 2.0f);
        EXPECT_GT (busyness (image), 0.03f) << (int) skin;
        g.drawImageAt (image, 0, y);
        y += image.getHeight() + 10;
    }

    TarrowEditor::forcedSkin() = forced;
    currentPalette() = saved;
    write (sheet, "header-skins.png");
}

TEST_F (Pictures, BrowserStates)
{
    auto& presets = processor.presetManager;
    presets.setFavourite (indexOf ("Kick Punch"), true);
    presets.setFavourite (indexOf ("Bass Grit"), true);
    ASSERT_TRUE (presets.saveUserPreset ("My Bass", {}));
    presets.loadPreset (indexOf ("Bass Grit"));
    testing_support::setReal (processor, "threshold", -41.0f);

    header().showPresetBrowser ({});
    drainMessages();
    auto* browser = header().getBrowser();
    ASSERT_NE (browser, nullptr);
    browser->getSearchBox().keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    write (shot(), "browser-favourites.png");

    browser->getSearchBox().setText ("bass");
    drainMessages();
    const auto search = shot();
    write (search, "browser-search.png");

    browser->getSearchBox().setText ("xyz");
    drainMessages();
    const auto none = shot();
    write (none, "browser-nomatch.png");
    EXPECT_GT (busyness (search), busyness (none)); // rows drawn versus one line

    // The actions menu is its own window: shown for real, then drawn beside the More key.
    browser->getSearchBox().setText ({});
    drainMessages();
    browser->showActionsMenu();
    // The result is not checked: if no menu window appears within the second, the picture is
    // written without one.
    testing_support::pumpMessagesUntil ([]
                                        { return juce::Desktop::getInstance().getNumComponents() > 0; },
                                        1000);
    drainMessages();

    auto picture = shot();
    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
    {
        auto* window = juce::Desktop::getInstance().getComponent (i);
        if (window == nullptr || window == editor.get() || window->getWidth() == 0)
            continue;

        const auto menu = window->createComponentSnapshot (window->getLocalBounds(), true, 1.0f);
        juce::Graphics g (picture);
        // The key's bounds are converted to editor coordinates, which match the picture's pixels
        // at scale 1.
        const auto key = editor->getLocalArea (&browser->getKey (PresetBrowser::moreKey), browser->getKey (PresetBrowser::moreKey).getLocalBounds());
        // The menu's bottom edge sits on the key's top, kept inside the picture: a key at x 700
        // with a menu 200 wide in an 820 picture draws at 620, and a menu taller than the space
        // above starts at 0.
        g.drawImageAt (menu, juce::jmin (key.getX(), picture.getWidth() - menu.getWidth()), juce::jmax (0, key.getY() - menu.getHeight()));
    }

    juce::PopupMenu::dismissAllActiveMenus();
    drainMessages();
    write (picture, "browser-menu.png");
}
