/*
 * Checks the link between each sheet and the view field that opens it. A sheet counts as open when
 * WindowSheets::identity() returns a value for the view, and WindowSheets::clear() must reset that
 * same field. The identity also has to tell one draft from the next, even when their contents
 * match.
 */
#include "window/WindowSheets.h"

#include "support/MainWindowFixture.h"

namespace {

using Sheet = WindowSheets::Sheet;

class SheetsTest : public MainWindowFixture
{
};

TEST_F(SheetsTest, EachSheetOpensFromItsFieldAndClosingClearsIt)
{
    const Photo photo = fixture::photo("p1", "a.jpg");
    // The order matters: row i is compared with entry i of WindowSheets::all(), so a new sheet
    // needs its opener at the matching position.
    const QList<std::pair<Sheet, std::function<void()>>> openers{
        {Sheet::batchMetadata, [&] { view().setBatchMetadataDraft(BatchMetadataDraft{}); }},
        {Sheet::deletePhotos, [&] { view().setDeletePhotosDraft(DeletePhotosDraft{}); }},
        {Sheet::places, [&] { view().setShowPlaces(true); }},
        {Sheet::storage, [&] { view().setShowStorage(true); }},
        {Sheet::duplicates, [&] { view().setShowDuplicates(true); }},
        {Sheet::jointPeople, [&] { view().setShowJointPeople(true); }},
        {Sheet::peopleAlbumEditor, [&] { view().setPeopleAlbumDraft(PeopleAlbumDraft{}); }},
        {Sheet::albumEditor, [&] { view().setAlbumDraft(AlbumDraft{}); }},
        {Sheet::preview, [&] { view().setPreview(PhotoSelection{photo}); }},
        {Sheet::renamePerson, [&] { view().setEditPerson(fixture::person("h1", "Анна")); }},
        {Sheet::renamePhoto, [&] { view().setRenamePhoto(photo); }},
        {Sheet::purge, [&] { view().setPurgeRequest(CatalogPurgeRequest{}); }},
        {Sheet::folderGroupEditor, [&] { view().setGroupDraft(FolderGroupDraft{}); }},
        {Sheet::archivedRoots, [&] { view().setShowArchivedRoots(true); }},
        {Sheet::missingFiles, [&] { view().setShowMissingFiles(true); }},
        {Sheet::mergePeople, [&] { view().setShowMergePeople(true); }},
    };
    // Stops the test before all() is indexed with a different length, and fails when a sheet is
    // added without an opener.
    ASSERT_EQ(WindowSheets::all().size(), openers.size());
    for (qsizetype i = 0; i < openers.size(); ++i) {
        const auto &[sheet, open] = openers[i];
        EXPECT_EQ(WindowSheets::all()[i].sheet, sheet) << "declared order";
        // Every sheet must start closed, which also catches an earlier opener that set this
        // sheet's field by mistake.
        EXPECT_FALSE(WindowSheets::identity(view(), sheet)) << i;
        open();
        EXPECT_TRUE(WindowSheets::identity(view(), sheet)) << i;
        WindowSheets::clear(view(), sheet);
        EXPECT_FALSE(WindowSheets::identity(view(), sheet)) << i;
    }
}

TEST_F(SheetsTest, ANewDraftIsANewSheet)
{
    view().setAlbumDraft(AlbumDraft::make(std::nullopt, {QStringLiteral("p1")}));
    const auto first = WindowSheets::identity(view(), Sheet::albumEditor);
    // Built from the same arguments as the first draft, so an identity based only on the album and
    // photo ids would be equal and fail the check below.
    view().setAlbumDraft(AlbumDraft::make(std::nullopt, {QStringLiteral("p1")}));
    EXPECT_NE(WindowSheets::identity(view(), Sheet::albumEditor), first);
}

} // namespace
