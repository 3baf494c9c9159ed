#include "app/ChoiceWheelGuard.h"

#include "details/FileMetadataView.h"
#include "details/PhotoInspector.h"
#include "files/BatchMetadataView.h"
#include "mainwindow/MainWindowContent.h"
#include "mainwindow/SheetHost.h"
#include "support/MainWindowFixture.h"
#include "support/WheelTurn.h"
#include "support/WidgetTestApplication.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTabBar>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <optional>

namespace {

class ChoiceWheelGuardTest : public testing::Test
{
protected:
    void SetUp() override { widgetTestApplication(); }
};

// A choice control in a scrolled column takes the wheel only once the user clicked or tabbed into it;
// otherwise, also with the focus a window gives it by itself, the column scrolls and the value stays.
// A scroll bar scrolls as ever.
TEST_F(ChoiceWheelGuardTest, ChoiceControlsTakeTheWheelOnlyFromTheUsersFocus)
{
    ChoiceWheelGuard::install();
    QScrollArea window;
    auto *column = new QWidget;
    auto *rows = new QVBoxLayout(column);
    auto *combo = new QComboBox;
    combo->addItems({QStringLiteral("Не менять"), QStringLiteral("Задать"), QStringLiteral("Очистить")});
    auto *spin = new QSpinBox;
    spin->setRange(0, 10);
    auto *slider = new QSlider(Qt::Horizontal);
    slider->setRange(0, 100);
    auto *tabs = new QTabBar;
    for (const char *title : {"Первая", "Вторая", "Третья"})
        tabs->addTab(QString::fromUtf8(title));
    const QList<QWidget *> controls{combo, spin, slider, tabs};
    for (QWidget *control : controls) {
        rows->addWidget(control);
        rows->addSpacing(300);
    }
    window.setWidget(column);
    window.resize(300, 400);
    window.show();
    QApplication::setActiveWindow(&window);
    QApplication::processEvents();
    const auto valueOf = [&](QWidget *control) {
        if (control == combo)
            return combo->currentIndex();
        if (control == spin)
            return spin->value();
        if (control == slider)
            return slider->value();
        return tabs->currentIndex();
    };
    QScrollBar *bar = window.verticalScrollBar();
    const struct
    {
        const char *name;
        std::optional<Qt::FocusReason> focus;
        bool takes;
    } cases[] = {
        {"no focus", std::nullopt, false},
        {"focus the program gave", Qt::OtherFocusReason, false},
        {"tabbed into", Qt::TabFocusReason, true},
        {"clicked into", Qt::MouseFocusReason, true},
    };
    for (const auto &c : cases) {
        for (QWidget *control : controls) {
            SCOPED_TRACE(std::string(c.name) + " " + control->metaObject()->className());
            // Each in the middle of its values, so a notch either way changes it.
            combo->setCurrentIndex(1);
            spin->setValue(5);
            slider->setValue(50);
            tabs->setCurrentIndex(1);
            window.setFocus();
            if (c.focus)
                control->setFocus(*c.focus);
            window.ensureWidgetVisible(control, 0, 0);
            const int value = valueOf(control);
            const int scrolled = bar->value();
            // Down where the column can go on, else up.
            turnWheel(window, control->mapTo(&window, control->rect().center()), scrolled == bar->maximum());
            EXPECT_EQ(valueOf(control) != value, c.takes);
            EXPECT_EQ(bar->value() != scrolled, !c.takes);
        }
    }
    // The scroll bar itself.
    bar->setValue(100);
    turnWheel(window, bar->mapTo(&window, bar->rect().center()), true);
    EXPECT_LT(bar->value(), 100);
}

// The main window's content over the fixture's store.
class EditorWheelTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        content = std::make_unique<MainWindowContent>(store(), suite(QStringLiteral("standard")),
                                                      suite(QStringLiteral("run")), services());
        content->resize(1200, 820);
    }
    void TearDown() override
    {
        content.reset();
        QApplication::processEvents();
    }

    std::unique_ptr<MainWindowContent> content;
};

// The wheel over an editor sheet: a notch at each picker's centre scrolls the editor, and so do the
// notches that take it from its top to its end; no picker or Save button changes meanwhile.
void wheelOverThePickers(QDialog &sheet, QScrollArea &area, QPushButton &save)
{
    const QList<QComboBox *> pickers = area.widget()->findChildren<QComboBox *>();
    ASSERT_FALSE(pickers.isEmpty());
    QList<int> chosen;
    for (QComboBox *picker : pickers)
        chosen.append(picker->currentIndex());
    const bool saveEnabled = save.isEnabled();
    QScrollBar *bar = area.verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the editor is too short to scroll";
    // The editor is off while the store runs a command, which a busy machine may still be starting.
    ASSERT_TRUE(waitUntil([&] { return area.isEnabled(); })) << "the editor stays disabled";
    for (QComboBox *picker : pickers) {
        SCOPED_TRACE(picker->accessibleName().toStdString());
        area.ensureWidgetVisible(picker, 0, 0);
        const int before = bar->value();
        // Down where it can go on, else up.
        const bool up = before == bar->maximum();
        turnWheel(sheet, picker->mapTo(&sheet, picker->rect().center()), up);
        EXPECT_NE(bar->value(), before);
        EXPECT_EQ(bar->value() < before, up);
    }
    bar->setValue(0);
    const QPoint middle = area.viewport()->mapTo(&sheet, area.viewport()->rect().center());
    for (int notch = 0; notch < 100 && bar->value() < bar->maximum(); ++notch) {
        const int before = bar->value();
        turnWheel(sheet, middle);
        ASSERT_GT(bar->value(), before) << "notch " << notch;
    }
    EXPECT_EQ(bar->value(), bar->maximum());
    for (qsizetype i = 0; i < pickers.size(); ++i)
        EXPECT_EQ(pickers[i]->currentIndex(), chosen[i]) << pickers[i]->accessibleName().toStdString();
    EXPECT_EQ(save.isEnabled(), saveEnabled);
}

// The wheel scrolls both metadata editors to their ends and turns none of their pickers, with the
// pointer on the pickers as they pass: the one-photo editor the inspector opens and the batch editor.
TEST_F(EditorWheelTest, TheWheelScrollsTheEditorsAndNeverTurnsAPicker)
{
    ChoiceWheelGuard::install();
    // An open popup takes every wheel turn of the application; none of an earlier test may linger.
    while (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
    ContentView &shown = content->controller().view();
    QTemporaryDir folder;
    Catalog online = sampleCatalog();
    online.roots.first().path = folder.path();
    content->show();
    // The window's first "list" done, the catalog is the test's.
    ASSERT_TRUE(waitIdle());
    store().setData(online);
    store().setMetadata(FileMetadata{.photoID = QStringLiteral("p1"),
                                     .path = QStringLiteral("/photos/Отпуск/a.jpg"),
                                     .revision = QStringLiteral("r1"),
                                     .readToken = QStringLiteral("t1"),
                                     .canEdit = true});
    shown.setShowInspector(true);
    shown.setSelectedPhotoID(QStringLiteral("p1"));
    QApplication::processEvents();
    PhotoInspector *inspector = content->inspector();
    // Enabled once nothing runs in the store (a check may follow the window's first "list").
    const auto edit = [&] {
        inspector->refreshNow();
        return qobject_cast<QAbstractButton *>(
            inspector->control(QStringLiteral("Редактировать метаданные")));
    };
    ASSERT_TRUE(waitUntil([&] { return edit() && edit()->isEnabled(); }));
    edit()->click();
    // Each sheet made lower than its editor, so that it scrolls.
    const auto lowered = [](QDialog *sheet) {
        if (sheet) {
            sheet->resize(sheet->width(), 480);
            QApplication::processEvents();
        }
        return sheet;
    };
    QDialog *one = lowered(inspector->editorSheet());
    ASSERT_TRUE(one);
    // While the store works (a check may follow the window's first "list") the editors are off.
    ASSERT_TRUE(waitIdle());
    auto *oneView = one->findChild<FileMetadataView *>();
    ASSERT_TRUE(oneView);
    {
        SCOPED_TRACE("one photo");
        wheelOverThePickers(*one, *oneView->findChild<QScrollArea *>(), *oneView->saveButton());
    }
    one->reject();

    shown.setBatchMetadataDraft(BatchMetadataDraft{.photos = sampleCatalog().photos});
    QApplication::processEvents();
    QDialog *batch = lowered(content->sheets()->openSheet(WindowSheets::Sheet::batchMetadata));
    ASSERT_TRUE(batch);
    ASSERT_TRUE(waitIdle());
    auto *batchView = batch->findChild<BatchMetadataView *>();
    ASSERT_TRUE(batchView);
    // A date and a place to set: their fields make the editor taller than its sheet.
    for (QComboBox *picker : {batchView->dateModeMenu(), batchView->locationModeMenu()}) {
        picker->setCurrentIndex(1);
        Q_EMIT picker->activated(1);
    }
    QApplication::processEvents();
    SCOPED_TRACE("batch");
    wheelOverThePickers(*batch, *batchView->fields(), *batchView->saveButton());
}

} // namespace
