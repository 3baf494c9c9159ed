/*
 * Pins the menu actions to their order, their numbers and their text names, and checks that the
 * lookup from text accepts exact names only.
 */
#include "window/KestrelaMenuAction.h"

#include <gtest/gtest.h>

TEST(KestrelaMenuAction, HasTheTwentyThreeCasesInOrderNamedByTheirRawValues)
{
    const QStringList expected{"indexPhotoText", "photos",          "people",
                               "inspector",      "duplicates",      "slideshow",
                               "links",          "storage",         "settings",
                               "selectAll",      "restore",         "copyPhoto",
                               "addToAlbum",     "openPhoto",       "renamePhoto",
                               "revealPhoto",    "rotateClockwise", "rotateCounterclockwise",
                               "editDate",       "editLocation",    "editText",
                               "editMetadata",   "deletePhoto"};
    const QList<KestrelaMenuAction> &all = allKestrelaMenuActions();
    // Stops on a mismatch, because the loop uses positions of one list to index the other.
    ASSERT_EQ(all.size(), expected.size());
    for (int i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(expected[i].toStdString());
        // Number, name and lookup must agree at each place: index 1 is photos, its text is
        // "photos", and that text finds it again.
        EXPECT_EQ(int(all[i]), i);
        EXPECT_EQ(rawValue(all[i]), expected[i]);
        EXPECT_EQ(kestrelaMenuAction(expected[i]), all[i]);
    }
}

TEST(KestrelaMenuAction, OtherTextsNameNoAction)
{
    // "0" is refused although it is the first action's number: the lookup goes by name.
    for (const char *text : {"", "CopyPhoto", "copyphoto", "copyPhoto ", " openPhoto", "undo", "0"})
        EXPECT_FALSE(kestrelaMenuAction(QString::fromUtf8(text)).has_value()) << text;
}
