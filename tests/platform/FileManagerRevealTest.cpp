/*
 * Drives FileManagerReveal with two fake callbacks, one in place of the file manager and one in
 * place of opening a folder, so no desktop is needed. The lambdas record what they are given and
 * react according to the answer and handled flags, which the test flips between calls to go from
 * success through the folder fallback to a refusal.
 */
#include "platform/FileManagerReveal.h"

#include <gtest/gtest.h>

namespace {

TEST(FileManagerRevealTest, AsksTheFileManagerForAllFilesAtOnceOpensTheFolderWhenItFailsAndTellsARefusal)
{
    QList<QStringList> asked;
    QList<QUrl> opened;
    bool answer = true;
    bool handled = true;
    QStringList refused;
    const auto refusal = [&](const QString &folder) { refused.append(folder); };
    const FileManagerReveal reveal(
        [&](const QStringList &uris, std::function<void()> failed) {
            asked.append(uris);
            if (!answer)
                failed();
        },
        [&](const QUrl &folder) {
            opened.append(folder);
            return handled;
        });

    reveal.reveal({});
    EXPECT_TRUE(asked.isEmpty());

    // Paths are handed over as encoded file URIs, never through a shell.
    reveal.reveal({"/photos/лето 2019/a b.jpg", "/photos/x;rm -rf ~.jpg"});
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0], (QStringList{"file:///photos/%D0%BB%D0%B5%D1%82%D0%BE%202019/a%20b.jpg",
                                     "file:///photos/x;rm%20-rf%20~.jpg"}));
    EXPECT_TRUE(opened.isEmpty());

    answer = false;
    reveal.reveal({"/photos/a.jpg"}, refusal);
    // The list is not cleared between calls; it holds one entry because the earlier reveal
    // succeeded.
    EXPECT_EQ(opened, (QList<QUrl>{QUrl::fromLocalFile("/photos")}));
    EXPECT_TRUE(refused.isEmpty());

    // A desktop with nothing to open folders with is told, with the folder.
    handled = false;
    // The answer flag is still false, so this call goes through both callbacks before refusal gets
    // the folder as a plain path.
    reveal.reveal({"/photos/лето/b.jpg"}, refusal);
    EXPECT_EQ(refused, QStringList{"/photos/лето"});
}

} // namespace
