#include "EndToEndStore.h"
#include "details/FileMetadataView.h"
#include "details/PhotoInspector.h"
#include "kit/MetadataTextField.h"
#include "support/QtPrinters.h"
#include "support/TypedText.h"
#include "support/WidgetTestApplication.h"

#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace EndToEndPhotos;
using namespace Qt::StringLiterals;

namespace {

// The inspector and the metadata editor on the real store and the stand-in backend, over one JPEG.
class DetailsEndToEndTest : public EndToEndStore
{
protected:
    void SetUp() override
    {
        widgetTestApplication();
        EndToEndStore::SetUp();
        if (HasFatalFailure())
            return;
        const QString folder = scratch(u"Фото"_s);
        ASSERT_TRUE(writeJpeg(QDir(folder).filePath(u"закат.jpg"_s), 320, 160, 1));
        scanFolders({folder});
        ASSERT_EQ(errorText(), "");
        ASSERT_TRUE(photo(u"закат.jpg"_s));
        photoID = photo(u"закат.jpg"_s)->id;
    }

    QString photoID;
};

} // namespace

TEST_F(DetailsEndToEndTest, TheInspectorShowsTheFileAndItsEditorWritesIntoIt)
{
    PhotoInspector inspector(store(), {});
    inspector.resize(310, 900);
    inspector.show();
    inspector.setPhotoID(photoID);
    EXPECT_EQ(inspector.content().metadataState, InspectorContent::MetadataState::unavailable);

    auto *reread = qobject_cast<QPushButton *>(inspector.control(u"Перечитать из файла"_s));
    ASSERT_TRUE(reread && reread->isEnabled());
    reread->click();
    ASSERT_TRUE(waitIdle());
    inspector.refreshNow();
    ASSERT_EQ(inspector.content().metadataState, InspectorContent::MetadataState::shown);
    EXPECT_TRUE(inspector.content().sizeLine.startsWith(u"320 × 160 · "_s));
    EXPECT_TRUE(inspector.control(u"Камера"_s));

    auto *edit = qobject_cast<QPushButton *>(inspector.control(u"Редактировать метаданные"_s));
    ASSERT_TRUE(edit && edit->isEnabled());
    edit->click();
    ASSERT_TRUE(inspector.editorSheet());
    ASSERT_TRUE(waitIdle());
    auto *view = inspector.editorSheet()->findChild<FileMetadataView *>();
    ASSERT_TRUE(view);
    view->dateField()->setFocus();
    typeText(view->dateField(), u"04.07.2021"_s);
    MetadataTextField *description = view->descriptionField();
    description->modeMenu()->setCurrentIndex(1);
    Q_EMIT description->modeMenu()->activated(1);
    typeText(description->editor(), u"Вечер у моря"_s);
    ASSERT_TRUE(view->saveButton()->isEnabled());
    view->saveButton()->click();
    ASSERT_TRUE(waitIdle());
    ASSERT_EQ(errorText(), "");

    // The answer is a new reading of the file, which the editor and the inspector both follow.
    ASSERT_TRUE(store().metadata());
    EXPECT_EQ(store().metadata()->shotDate, u"2021-07-04T00:00:00"_s);
    EXPECT_EQ(store().metadata()->description, u"Вечер у моря"_s);
    EXPECT_EQ(view->dateField()->text(), u"04.07.2021"_s);
    EXPECT_EQ(view->descriptionField()->mode(), MetadataTextMode::keep);
    EXPECT_FALSE(view->saveButton()->isEnabled());
    inspector.refreshNow();
    EXPECT_EQ(inspector.content().dates[2].value, u"04.07.2021 00:00:00"_s);
    inspector.editorSheet()->reject();
}
