#include "platform/FileManagerReveal.h"

#include <gtest/gtest.h>

namespace {

TEST(FileManagerRevealTest, AsksTheFileManagerForAllFilesAtOnceAndOpensTheFolderWhenItFails)
{
    QList<QStringList> asked;
    QList<QUrl> opened;
    bool answer = true;
    const FileManagerReveal reveal(
        [&](const QStringList &uris, std::function<void()> failed) {
            asked.append(uris);
            if (!answer)
                failed();
        },
        [&](const QUrl &folder) { opened.append(folder); });

    reveal.reveal({});
    EXPECT_TRUE(asked.isEmpty());

    // Paths are handed over as encoded file URIs, never through a shell.
    reveal.reveal({"/photos/лето 2019/a b.jpg", "/photos/x;rm -rf ~.jpg"});
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0], (QStringList{"file:///photos/%D0%BB%D0%B5%D1%82%D0%BE%202019/a%20b.jpg",
                                     "file:///photos/x;rm%20-rf%20~.jpg"}));
    EXPECT_TRUE(opened.isEmpty());

    answer = false;
    reveal.reveal({"/photos/a.jpg"});
    EXPECT_EQ(opened, (QList<QUrl>{QUrl::fromLocalFile("/photos")}));
}

} // namespace
