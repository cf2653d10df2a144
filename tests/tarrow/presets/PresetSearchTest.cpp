/*
 * Checks the rows a preset browser shows for a query, and how the query text is cut into terms.
 * Tests build rows through the preset manager of a real processor set up in a temporary home, then
 * flatten them to strings so that headers, order and counts compare as one joined text. User
 * presets and favourites are changed through that same manager before rows are built, so each test
 * starts from the factory list alone.
 */
#include "tarrow/presets/PresetSearch.h"
#include "tarrow/presets/TempHome.h"
#include "vise/ViseProcessor.h"

#include <gtest/gtest.h>

namespace
{
using tarrow::BrowserRow;

// Rows as text: headers in brackets, presets by name.
juce::StringArray render (const std::vector<BrowserRow>& rows)
{
    juce::StringArray out;
    for (const auto& r : rows)
        out.add (r.isHeader ? "[" + r.text + "]" : r.text);
    return out;
}

// Gives the first entry with exactly this name, or -1 when there is none. Callers pass the result
// straight to setFavourite, so the names in the tests must match the factory names letter for
// letter.
int indexOf (const tarrow::PresetManager& m, const juce::String& name)
{
    const auto& entries = m.getEntries();
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].name == name)
            return static_cast<int> (i);
    return -1;
}

// The order of the members matters: home is constructed first, so HOME already points at the
// temporary folder when the processor is built, and it is destroyed last. m refers into processor
// and must stay below it.
struct PresetRows : ::testing::Test
{
    testing_presets::TempHome home;
    vise::ViseProcessor processor;
    tarrow::PresetManager& m = processor.presetManager;
};
} // namespace

TEST_F (PresetRows, EmptyQueryListsSectionsInTableOrderThenUser)
{
    ASSERT_TRUE (m.saveUserPreset ("Mine", {}));
    // A query of blanks alone counts as empty and gives the sections, not a search result.
    const auto rows = m.buildRows ("  ");
    const auto text = render (rows);

    juce::StringArray headers;
    for (const auto& r : rows)
        if (r.isHeader)
            headers.add (r.text);

    EXPECT_EQ (headers.joinIntoString ("|"), "Mix|Mastering|Drums|Vocals|Guitar|Bass|Creative|User");
    // Peak Catcher follows Master Touch and the Drums header follows Peak Catcher, so these two
    // checks also pin where the Mastering section ends.
    EXPECT_EQ (text.indexOf ("Peak Catcher"), text.indexOf ("Master Touch") + 1);
    EXPECT_EQ (text.indexOf ("[Drums]"), text.indexOf ("Peak Catcher") + 1);
    EXPECT_EQ (text[text.size() - 1], "Mine");

    // Every preset row points at the entry it names.
    for (const auto& r : rows)
        if (! r.isHeader)
            EXPECT_EQ (m.getEntries()[static_cast<size_t> (r.entryIndex)].name, r.text);
        else
            EXPECT_EQ (r.entryIndex, -1);
}

TEST_F (PresetRows, FavouritesComeFirstAndStayInTheirSections)
{
    m.setFavourite (indexOf (m, "Peak Catcher"), true);
    m.setFavourite (indexOf (m, "Kick Punch"), true);

    const auto text = render (m.buildRows ({}));
    EXPECT_EQ (text.joinIntoString ("|").upToFirstOccurrenceOf ("|[Mix]", false, false),
               "[Favourites]|Kick Punch|Peak Catcher"); // list order, not starring order
    // Rows 0 to 2 are the Favourites header and the two starred presets. Starting at 3 skips that
    // copy of Kick Punch and finds the one in its own section.
    EXPECT_EQ (text.indexOf ("Kick Punch", false, 3), text.indexOf ("Drum Bus Smash") + 1);

    // Search results put favourites first, each group in list order.
    const auto found = m.buildRows ("c");
    // Row 0 is the count line and rows 1 and 2 are the favourites, so the other matches start at
    // row 3. The loop starts at 4 to compare each with its predecessor and needs at least five
    // rows to compare anything.
    ASSERT_GT (found.size(), 4u);
    EXPECT_EQ (found[1].text, "Kick Punch");
    EXPECT_EQ (found[2].text, "Peak Catcher");
    for (size_t i = 4; i < found.size(); ++i)
        EXPECT_LT (found[i - 1].entryIndex, found[i].entryIndex);

    m.setFavourite (indexOf (m, "Bass Grit"), true);
    // The two earlier favourites do not match and stay out. Slap Control has no "bass" in its name
    // and is found through its other text.
    EXPECT_EQ (render (m.buildRows ("bass")).joinIntoString ("|"),
               "[5 presets]|Bass Grit|Bass Control|Bass DI Smooth|Bass Even|Slap Control");
}

TEST_F (PresetRows, SearchTermsAndCountLine)
{
    ASSERT_TRUE (processor.presetManager.getPresetsFolder().createDirectory());
    // Written behind the manager's back, so it is listed only after refresh(). The &quot; entities
    // become real quotes in the description, which the quoted queries below rely on.
    m.getPresetsFolder().getChildFile ("Quoted.tarrowpreset").replaceWithText ("<?xml version=\"1.0\"?>\n<SNAPSHOT description=\"says &quot;hi there&quot; loudly\"/>");
    m.refresh();

    struct Case
    {
        const char* query;
        const char* expected;
    };

    for (const auto& c : std::initializer_list<Case> {
             { "glue", "[3 presets]|Mix Bus Glue|Master Touch|Bass Even" }, // two through their descriptions
             { "drums punch", "[1 preset]|Kick Punch" },
             { "  DRUMS   Punch ", "[1 preset]|Kick Punch" }, // case and the empty term between blanks
             { "xyz", "[No presets match]" },
             { "punch xyz", "[No presets match]" }, // every term must match
             { "\"hi there\"", "[1 preset]|Quoted" }, // the quotes belong to the term
             { "\"there loudly\"", "[No presets match]" },
             { "hi there", "[1 preset]|Quoted" },
             { "user quoted", "[1 preset]|Quoted" } }) // the category is searched too
        EXPECT_EQ (render (m.buildRows (c.query)).joinIntoString ("|"), c.expected) << c.query;

    for (int i = 1; i <= 12; ++i)
        ASSERT_TRUE (m.saveUserPreset ("Zq take " + juce::String (i), {}));

    EXPECT_EQ (m.buildRows ("zq")[0].text, "12 presets");
    EXPECT_EQ (m.buildRows ("zq")[1].text, "Zq take 1");
}

TEST (PresetSearch, CategoryLabelNamesEmptyCategoriesFactory)
{
    EXPECT_EQ (tarrow::PresetManager::categoryLabel ({ "A", "", true, 0, {}, {} }), "Factory");
    EXPECT_EQ (tarrow::PresetManager::categoryLabel ({ "A", "Drums", true, 0, {}, {} }), "Drums");
    // Two blanks in a row leave an empty term between them: "a", "" and the quoted phrase, with
    // its quotes kept.
    EXPECT_EQ (tarrow::presetSearch::splitTerms ("a  \"b c\"").joinIntoString ("|"), "a||\"b c\"");
}
