/*
 * Drives the metadata sheet the way a user does and checks what it shows and what it sends.
 * Readings enter through store().setMetadata, the view puts them into its fields, and typing or
 * choosing a mode changes the draft behind them. Saving ends in a backend run whose arguments
 * sentRun() reads back, so waitIdle() has to come before it. The remaining tests cover readings of
 * another photo or without a revision, closing while the store is busy, and the sizes and
 * positions of the texts.
 */
#include "details/FileMetadataView.h"

#include "kit/MetadataTextField.h"
#include "kit/NameAutocomplete.h"
#include "map/ShootingPlaceEditor.h"
#include "support/ShownInScrollArea.h"
#include "support/StoreFixture.h"
#include "support/TypedText.h"
#include "support/Utf8Text.h"
#include "support/WidgetTestApplication.h"

#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTest>

namespace {

class FileMetadataViewTest : public StoreFixture
{
protected:
    // Every test builds a QDialog, and Qt does not allow a widget before the application object
    // exists, so the application is asked for here, ahead of the test bodies.
    void SetUp() override
    {
        StoreFixture::SetUp();
        widgetTestApplication();
    }

    // The arguments of the one run, with the change read from its selection file.
    QStringList sentRun()
    {
        EXPECT_EQ(backend.runs().size(), 1);
        // value() gives a default entry when the index is out of range, so a missing run shows up
        // as failed expectations and not as a crash.
        QStringList sent = backend.runs().value(0).arguments;
        EXPECT_EQ(sent.size(), 4);
        // The third argument is "@" followed by a path; mid(1) drops the sign to open the file.
        EXPECT_TRUE(sent.value(2).startsWith(u'@'));
        QFile selection(sent.value(2).mid(1));
        EXPECT_TRUE(selection.open(QIODevice::ReadOnly));
        // The expectations above do not stop the function, so the size is checked again before
        // writing by index. Putting the file's text in place of its path lets a caller compare the
        // whole command as one list.
        if (sent.size() > 2)
            sent[2] = QString::fromUtf8(selection.readAll());
        return sent;
    }

    // The token tells readings apart: a second reading with the same token leaves the user's edits
    // in place, a different one reloads the fields. "Анна" appears both as a written name and as a
    // region name, so the sheet has a duplicate to merge.
    FileMetadata metadata(const char *token, std::optional<QString> revision = t("r1"))
    {
        return {.photoID = t("p1"),
                .path = t("/фото/IMG_1.jpg"),
                .names = {t("Анна")},
                .keywords = {t("море"), t("лето")},
                .regionNames = {t("Анна"), t("Борис")},
                .shotDate = t("2021-07-04T10:22:33"),
                .description = t("<b>Вечер</b>"),
                .revision = std::move(revision),
                .readToken = t(token),
                .canEdit = true,
                .location = ShootingLocation{.country = t("Россия"), .city = t("Казань")}};
    }

    // QComboBox emits activated only when the user picks an entry, not on setCurrentIndex, so the
    // signal is sent by hand. The index is set first so that a listener already finds the new
    // mode. Index 1 is the adding mode.
    void chooseMode(MetadataTextField *field, int index)
    {
        field->modeMenu()->setCurrentIndex(index);
        Q_EMIT field->modeMenu()->activated(index);
    }
};

} // namespace

TEST_F(FileMetadataViewTest, LoadsTheReadingAndSavesOnlyWhatChanged)
{
    store().setMetadata(metadata("t1"));
    QDialog sheet;
    auto *view = new FileMetadataView(store(), t("p1"), sheet, &sheet);
    sheet.show();
    EXPECT_EQ(view->dateField()->text(), t("04.07.2021"));
    EXPECT_EQ(view->timeField()->text(), t("10:22:33"));
    EXPECT_EQ(view->placeEditor()->cityField()->text(), t("Казань"));
    EXPECT_EQ(view->descriptionField()->currentLabel()->text(), t("<b>Вечер</b>"));
    // A QLabel left on its default format would guess that the tags are markup and show bold text
    // instead of what the file holds.
    EXPECT_EQ(view->descriptionField()->currentLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(view->writtenNames()->text(), t("Анна, Борис"));
    EXPECT_FALSE(view->saveButton()->isEnabled());

    // Selecting first makes the typed text replace the loaded "10:22:33" instead of joining it.
    view->timeField()->selectAll();
    typeText(view->timeField(), t("11:00"));
    chooseMode(view->keywordsField(), 1);
    EXPECT_FALSE(view->saveButton()->isEnabled()) << "adding needs keywords";
    typeText(view->keywordsField()->editor(), t("закат"));
    ASSERT_TRUE(view->saveButton()->isEnabled());
    view->saveButton()->click();
    ASSERT_TRUE(waitIdle());
    // The change travels in a selection file, the revision after it.
    EXPECT_EQ(sentRun(),
              (QStringList{t("write-metadata"), t("p1"),
                           t(R"({"shotDate":"04.07.2021 11:00","keywords":["закат"],"keywordsMode":"add"})"),
                           t("r1")}));

    // The draft stays until a new reading comes, which reloads it.
    EXPECT_EQ(view->timeField()->text(), t("11:00"));
    store().setMetadata(metadata("t1"));
    EXPECT_EQ(view->timeField()->text(), t("11:00")) << "same reading";
    // A new token marks a fresh reading, which replaces the typed time and puts the keywords back
    // to the keeping mode.
    store().setMetadata(metadata("t2"));
    EXPECT_EQ(view->timeField()->text(), t("10:22:33"));
    EXPECT_EQ(view->keywordsField()->mode(), MetadataTextMode::keep);
    // isVisible() is false for any child of a hidden window, so this check means something only
    // while the sheet is shown.
    EXPECT_FALSE(view->keywordsField()->editor()->isVisible());
}

// The keywords come last, under the place: the editor "Добавить" shows opens below the sheet's edge
// unless it is scrolled into view, and what the user types there goes unseen.
TEST_F(FileMetadataViewTest, TheEditorAddShowsComesIntoView)
{
    store().setMetadata(metadata("t1"));
    QDialog sheet;
    auto *view = new FileMetadataView(store(), t("p1"), sheet, &sheet);
    sheet.show();
    for (MetadataTextField *field : {view->descriptionField(), view->keywordsField()}) {
        chooseMode(field, 1);
        // Checks where the editor ends up, not just that it is visible: isVisible() stays true for
        // a widget scrolled out of sight.
        EXPECT_TRUE(shownInScrollArea(*field->editor())) << field->modeMenu()->accessibleName().toStdString();
    }
}

TEST_F(FileMetadataViewTest, PlaceChangesAreSentAsThePlaceObject)
{
    store().setMetadata(metadata("t1"));
    QDialog sheet;
    auto *view = new FileMetadataView(store(), t("p1"), sheet, &sheet);
    sheet.show();
    QLineEdit *city = view->placeEditor()->cityField();
    // Replaces the loaded "Казань"; the country is left alone to see that it is still sent.
    city->selectAll();
    typeText(city, t("Самара"));
    view->placeEditor()->spotField()->setFocus();
    typeText(view->placeEditor()->spotField(), t("Набережная"));
    view->save();
    ASSERT_TRUE(waitIdle());
    // The place goes out as a whole object: the unchanged country and the empty region are part of
    // it, while coordinates are absent because the reading has none. Key order matters, as the
    // text is compared literally.
    EXPECT_EQ(sentRun().value(2),
              t(R"({"location":{"country":"Россия","city":"Самара","region":"","place":"Набережная",)"
                R"("approximate":false}})"));
}

TEST_F(FileMetadataViewTest, WaitsForItsPhotosReadingAndCannotSaveWithoutRevision)
{
    store().setMetadata(metadata("t1"));
    FileMetadata other = metadata("t1");
    other.photoID = t("p2");
    // The later reading takes the place of the first, so the store now holds one for "p2" while
    // the view is for "p1". The view must then report a state instead of showing the other photo's
    // data.
    store().setMetadata(other);
    QDialog sheet;
    auto *view = new FileMetadataView(store(), t("p1"), sheet, &sheet);
    sheet.show();
    EXPECT_EQ(view->stateText()->text(), t("Не удалось прочитать сведения. Проверь, подключён ли диск."));
    store().setSyncing(true);
    EXPECT_EQ(view->stateText()->text(), t("Читаю метаданные оригинала…"));
    store().setSyncing(false);

    store().setMetadata(metadata("t2", std::nullopt));
    EXPECT_TRUE(view->dateField()->text().isEmpty()) << "no revision: the draft does not load";
    EXPECT_FALSE(view->saveButton()->isEnabled());
    view->dateField()->setText(t("2020"));
    // setText does not emit textEdited, which Qt keeps for changes made by the user, so the signal
    // is emitted to make this count as typing.
    Q_EMIT view->dateField()->textEdited(t("2020"));
    EXPECT_FALSE(view->saveButton()->isEnabled());
    // Calling save() directly goes past the disabled button: the method itself has to refuse
    // without a revision, and the empty run list proves it.
    view->save();
    EXPECT_TRUE(backend.runs().isEmpty());

    // Rereading stays possible without a revision, since it is the way to get one.
    view->rereadButton()->click();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(backend.runs().last().arguments, (QStringList{t("metadata"), t("p1")}));
}

TEST_F(FileMetadataViewTest, StaysOpenWhileTheStoreWorks)
{
    store().setMetadata(metadata("t1"));
    QDialog sheet;
    auto *view = new FileMetadataView(store(), t("p1"), sheet, &sheet);
    sheet.show();
    store().setBusy(true);
    EXPECT_FALSE(view->closeButton()->isEnabled());
    // Escape and close() reach a QDialog by different routes, reject() and the close event, so
    // both are tried while the store is busy. The same key closes the sheet once the store is idle
    // again.
    QTest::keyClick(&sheet, Qt::Key_Escape);
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_FALSE(sheet.close());
    store().setBusy(false);
    QTest::keyClick(&sheet, Qt::Key_Escape);
    EXPECT_FALSE(sheet.isVisible());
}

// The sheet is a window of its own: its texts are sized from a 17-pixel base, whatever the
// application's font, the file's current texts under their titles are smaller than the titles, and
// the date and time fields stand side by side at one height, their titles on one line.
TEST_F(FileMetadataViewTest, TextsFollowTheSheetsBaseSizeAndTheDateRowIsLevel)
{
    store().setMetadata(metadata("t1"));
    QDialog sheet;
    QFont desktop = sheet.font();
    // A size other than 17, set before the view is made, shows that the view does not simply
    // inherit the sheet's font.
    desktop.setPixelSize(12);
    sheet.setFont(desktop);
    auto *view = new FileMetadataView(store(), t("p1"), sheet, &sheet);
    sheet.show();
    // Layouts are recalculated through posted events; delivering them now settles the geometry
    // that is measured below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    EXPECT_EQ(view->font().pixelSize(), 17);
    EXPECT_EQ(view->dateField()->font().pixelSize(), 17);

    for (MetadataTextField *field : {view->descriptionField(), view->keywordsField()}) {
        QLabel *title = nullptr;
        for (QLabel *label : field->findChildren<QLabel *>())
            if (label->text() == t("Описание") || label->text() == t("Ключевые слова"))
                title = label;
        ASSERT_TRUE(title);
        SCOPED_TRACE(title->text().toStdString());
        // QFontInfo gives the size really used, whereas QFont::pixelSize() returns -1 for a font
        // set in points.
        EXPECT_LT(QFontInfo(field->currentLabel()->font()).pixelSize(), QFontInfo(title->font()).pixelSize());
    }

    // Mapping both positions into the view makes them comparable even if the fields sit in
    // different parent widgets.
    EXPECT_EQ(view->dateField()->mapTo(view, QPoint()).y(), view->timeField()->mapTo(view, QPoint()).y());
    for (const QString &text : {t("Дата съёмки"), t("Время, если известно")}) {
        QLabel *title = nullptr;
        for (QLabel *label : view->findChildren<QLabel *>())
            if (label->text() == text)
                title = label;
        ASSERT_TRUE(title);
        // A title at least as wide as its text needs is neither wrapped nor cut.
        EXPECT_GE(title->width(), title->fontMetrics().horizontalAdvance(text)) << text.toStdString();
    }
    // The fields' hints are read whole, not "ГГГГ или ДД.ММ.…", also in a font set after they were made.
    const auto expectHintsWhole = [&] {
        for (QLineEdit *field : {view->dateField(), view->timeField()}) {
            // QLineEdit's own way of filling this option is protected, so the frame is put
            // together here to ask the style for the area left for text.
            QStyleOptionFrame frame;
            frame.initFrom(field);
            frame.rect = field->rect();
            frame.lineWidth = field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, field);
            const QRect text = field->style()->subElementRect(QStyle::SE_LineEditContents, &frame, field);
            // Two pixels of the field's own margin on either side.
            const QString hint = field->placeholderText();
            // elidedText returns its input unchanged when it fits, so equality means the hint is
            // shown whole. The 4 is the two pixels on each side.
            EXPECT_EQ(field->fontMetrics().elidedText(hint, Qt::ElideRight, text.width() - 4), hint)
                << field->font().pixelSize() << " px";
        }
    };
    expectHintsWhole();
    QFont larger = view->dateField()->font();
    larger.setPixelSize(21);
    view->dateField()->setFont(larger);
    // Handling the font change can post further events, such as a layout request; the second round
    // gives those their turn before the width is measured again.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    expectHintsWhole();
}
