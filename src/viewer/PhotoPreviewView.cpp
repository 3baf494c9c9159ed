/*
 * Builds the viewer's widgets in one of two layouts, a compact bar over the picture for inline use
 * or a full sheet with title, hints, face list and status. Clicks go to the model or to the
 * supplied services. The model's changed() signal leads to refresh(), which works out one
 * PhotoPreviewControls value and writes it to the widgets, then brings the keyboard, canvas,
 * popover and sheets into line. Buttons are found again by name in m_controls, so the strings used
 * when building and when refreshing must match.
 */
#include "viewer/PhotoPreviewView.h"

#include "kit/DesignFont.h"
#include "kit/PaletteSymbols.h"
#include "kit/PhotoKeyboard.h"
#include "kit/StoreErrorAlert.h"
#include "store/Images.h"
#include "store/Store.h"
#include "viewer/FaceBoxFocus.h"
#include "viewer/FaceChipStrip.h"
#include "viewer/FaceNameEditor.h"
#include "viewer/HintLine.h"
#include "viewer/PhotoCanvas.h"
#include "viewer/PhotoPreviewControls.h"
#include "viewer/PhotoPreviewLoader.h"
#include "viewer/PreviewManualFaceSheet.h"
#include "viewer/PreviewMetadataSheet.h"
#include "viewer/PreviewNamingPopover.h"
#include "viewer/PreviewRenameSheet.h"
#include "viewer/ViewerIcons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QThreadPool>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Plain text keeps Qt from reading file names or other data as markup. The colour is a palette
// role, so it follows a change of theme.
QLabel *secondaryLabel(double pointSize, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setForegroundRole(QPalette::PlaceholderText);
    label->setFont(DesignFont::points(label->font(), pointSize));
    return label;
}

// One pool for the viewers made with the public services, created on first use. It is separate
// from Qt's global pool, so file checks that block on a slow folder hold up two threads at most
// and leave other work alone.
QThreadPool &fileChecks()
{
    static QThreadPool pool;
    pool.setMaxThreadCount(2);
    return pool;
}

} // namespace

PhotoPreviewView::PhotoPreviewView(Store &store, PhotoPreviewInputs inputs, PhotoPreviewServices services,
                                   QWidget *parent)
    : PhotoPreviewView(store, Images::shared(), fileChecks(), std::move(inputs), std::move(services), parent)
{
}

// The order of creation matters: the loader, canvas and sheets take a reference to the model, the
// popover and the manual face sheet also take the canvas, and the layouts below place the canvas.
// The signals are connected last because refresh() writes to labels and rows that exist only after
// the layout is built.
PhotoPreviewView::PhotoPreviewView(Store &store, Images &images, QThreadPool &checks,
                                   PhotoPreviewInputs inputs, PhotoPreviewServices services, QWidget *parent)
    : QWidget(parent), m_model(std::make_unique<PhotoPreviewModel>(store, images, std::move(inputs))),
      m_services(std::move(services))
{
    setObjectName(QStringLiteral("photoPreview"));
    m_loader = new PhotoPreviewLoader(*m_model, checks, {}, this);
    m_metadataSheet = new PreviewMetadataSheet(*m_model, m_services.metadataEditor, *this);
    m_canvas = new PhotoCanvas(*m_model, m_model->isInline() ? 0 : 8, this);
    m_keyboard = new PhotoKeyboard(this);
    m_canvas->faceBoxes()->setAnchor(m_keyboard->keyView());
    m_naming = new PreviewNamingPopover(*m_model, *m_canvas, *m_keyboard, *this);
    m_manualSheet = new PreviewManualFaceSheet(*m_model, *m_canvas, *this);
    m_renameSheet = new PreviewRenameSheet(*m_model, m_services.renameEditor, *this);
    if (m_model->isInline())
        buildInline();
    else
        buildSheet();
    connect(m_model.get(), &PhotoPreviewModel::changed, this, &PhotoPreviewView::refresh);
    connect(&store, &Store::errorChanged, this, &PhotoPreviewView::syncErrorAlert);
}

// Members such as m_model are destroyed before the QWidget base deletes its children, so widgets
// that still talk to the model are deleted here by hand. An alert that was never made is null, and
// deleting null does nothing.
PhotoPreviewView::~PhotoPreviewView()
{
    // The popover and sheets belong to other windows; they go with the viewer.
    delete m_naming;
    delete m_manualSheet;
    delete m_renameSheet;
    delete m_metadataSheet;
    delete m_errorAlert;
    // Its face boxes tell the model when they lose the focus; they go while the model is still there.
    delete m_canvas;
}

// The name is a button's help or its first text, or one of the fixed names "inlineBar" and
// "faceButton". An unknown name gives null.
QWidget *PhotoPreviewView::control(const QString &name) const
{
    return m_controls.value(name);
}

FaceNameEditor *PhotoPreviewView::namingForm() const
{
    return m_naming->form();
}

// The help text serves as tooltip, accessible name and key in m_controls alike. Changing it here
// means changing it in refresh() too, which otherwise finds no button and leaves its enabled state
// as it was. Two buttons with the same help would share one key, and the later would replace the
// earlier.
QToolButton *PhotoPreviewView::iconButton(int symbol, const QString &help,
                                          const std::function<void()> &action)
{
    auto *button = new QToolButton(this);
    PaletteSymbols::follow(*button, [button, symbol] {
        button->setIcon(ViewerIcons::icon(ViewerIcons::Symbol(symbol),
                                          PaletteSymbols::ink(*button, QPalette::ButtonText)));
    });
    button->setIconSize(QSize(20, 20));
    button->setToolTip(help);
    button->setAccessibleName(help);
    button->setAutoRaise(true);
    connect(button, &QToolButton::clicked, this, action);
    m_controls.insert(help, button);
    return button;
}

// The key in m_controls is the text at creation and stays the same when the label is changed
// later.
QPushButton *PhotoPreviewView::textButton(const QString &text, const std::function<void()> &action)
{
    auto *button = new QPushButton(text, this);
    connect(button, &QPushButton::clicked, this, action);
    m_controls.insert(text, button);
    return button;
}

QWidget *PhotoPreviewView::zoomGroup()
{
    auto *group = new QWidget(this);
    group->setToolTip(PhotoPreviewControls::zoomHelp);
    auto *row = new QHBoxLayout(group);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(7);
    PhotoPreviewModel &model = *m_model;
    QToolButton *out = iconButton(int(ViewerIcons::Symbol::zoomOut), QStringLiteral("Уменьшить фотографию"),
                                  [&model] { model.zoomInput().zoomOut(); });
    // With its own tooltip empty, the button lets the tooltip request pass to the group, which
    // shows the zoom help for the whole row. The accessible name and the key in m_controls keep
    // the text.
    out->setToolTip(QString());
    row->addWidget(out);
    m_percent = new QLabel(group);
    // A fixed width keeps the buttons on both sides in place as the percentage gains or loses
    // digits.
    m_percent->setFixedWidth(50);
    m_percent->setAlignment(Qt::AlignCenter);
    QFont digits(QStringLiteral("monospace"));
    // The hint makes Qt pick another fixed-width font when no family of that name is found.
    digits.setStyleHint(QFont::Monospace);
    m_percent->setFont(DesignFont::points(digits, 11));
    row->addWidget(m_percent);
    QToolButton *in = iconButton(int(ViewerIcons::Symbol::zoomIn), QStringLiteral("Увеличить фотографию"),
                                 [&model] { model.zoomInput().zoomIn(); });
    in->setToolTip(QString());
    row->addWidget(in);
    row->addWidget(textButton(QStringLiteral("Вписать"), [&model] { model.zoomInput().fitZoom(); }));
    return group;
}

// The stretches at both ends of the bar keep the buttons centred, and the canvas takes the height
// that is left.
void PhotoPreviewView::buildInline()
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("inlineBar"));
    bar->setAutoFillBackground(true);
    bar->setBackgroundRole(QPalette::Window);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(6, 6, 6, 6);
    row->setSpacing(12);
    row->addStretch(1);
    PhotoPreviewModel &model = *m_model;
    using Symbol = ViewerIcons::Symbol;
    row->addWidget(
        iconButton(int(Symbol::previous), QStringLiteral("Предыдущая"), [&model] { model.move(-1); }));
    row->addWidget(iconButton(int(Symbol::next), QStringLiteral("Следующая"), [&model] { model.move(1); }));
    row->addWidget(iconButton(int(Symbol::zoomIn), QStringLiteral("Увеличить"),
                              [&model] { model.zoomInput().zoomIn(); }));
    row->addWidget(iconButton(int(Symbol::zoomOut), QStringLiteral("Уменьшить"),
                              [&model] { model.zoomInput().zoomOut(); }));
    row->addWidget(iconButton(int(Symbol::play), QStringLiteral("Слайд-шоу"), [&model] {
        // The callback is optional. The inline controls themselves are present, since this layout
        // is built only for inline use.
        if (model.inputs().inlineControls->play)
            model.inputs().inlineControls->play(model.photo());
    }));
    row->addStretch(1);
    // Registered so that refresh() can switch the whole bar. The slideshow button has no switch of
    // its own there and follows the bar.
    m_controls.insert(QStringLiteral("inlineBar"), bar);
    column->addWidget(bar);
    column->addWidget(m_canvas, 1);
}

// Only the canvas has a stretch factor, so it takes the height the other rows leave. The labels,
// strip and busy row made here stay unset in the inline layout, which is why refresh() touches
// them only in its sheet branch.
void PhotoPreviewView::buildSheet()
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(14);

    column->addLayout(sheetTitleRow());

    m_hint = new HintLine({PhotoPreviewControls::viewingHint, PhotoPreviewControls::drawingHint}, this);
    m_hint->setTextFormat(Qt::PlainText);
    m_hint->setForegroundRole(QPalette::PlaceholderText);
    m_hint->setFont(DesignFont::points(m_hint->font(), 12));
    column->addWidget(m_hint);

    column->addLayout(sheetFacesRow());

    column->addWidget(m_canvas, 1);

    column->addLayout(sheetInfoRow());

    m_strip = new FaceChipStrip(*m_model, this);
    column->addWidget(m_strip);
    // Stands in for the chip strip when no faces are listed; refresh() shows one of the two and
    // hides the other.
    m_noFaces = secondaryLabel(12, this);
    m_noFaces->setText(PhotoPreviewControls::noFacesText);
    column->addWidget(m_noFaces);

    addBusyRow(*column);
}

// The returned row has no parent yet; the caller's addLayout() takes it over. The same holds for
// the other two row builders.
QHBoxLayout *PhotoPreviewView::sheetTitleRow()
{
    PhotoPreviewModel &model = *m_model;
    auto *top = new QHBoxLayout;
    m_title = new QLabel(this);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(DesignFont::points(m_title->font(), 15, QFont::DemiBold));
    top->addWidget(m_title);
    top->addStretch(1);
    using Symbol = ViewerIcons::Symbol;
    top->addWidget(
        iconButton(int(Symbol::previous), QStringLiteral("Предыдущее фото ←"), [&model] { model.move(-1); }));
    top->addWidget(
        iconButton(int(Symbol::next), QStringLiteral("Следующее фото →"), [&model] { model.move(1); }));
    top->addWidget(textButton(QStringLiteral("Переименовать…"), [this] {
        // Worked out afresh at the click, since the model may have changed after the button was
        // last enabled.
        if (PhotoPreviewControls::of(*m_model).renameEnabled)
            m_model->setShowRename(true);
    }));
    QPushButton *faceButton =
        textButton(QStringLiteral("Добавить лицо"), [&model] { model.drawingInput().toggle(); });
    // A second, fixed name, because refresh() rewrites this button's text while drawing is
    // switched on and off.
    m_controls.insert(QStringLiteral("faceButton"), faceButton);
    top->addWidget(faceButton);
    QPushButton *close = textButton(QStringLiteral("Закрыть"), [this] {
        // The viewer does not close itself; without a dismiss service the button does nothing.
        if (m_services.dismiss)
            m_services.dismiss();
    });
    close->setShortcut(QKeySequence(Qt::Key_Escape));
    top->addWidget(close);
    return top;
}

QHBoxLayout *PhotoPreviewView::sheetFacesRow()
{
    PhotoPreviewModel &model = *m_model;
    auto *unknownRow = new QHBoxLayout;
    QPushButton *ignore = textButton(QStringLiteral("Не распознавать неопознанные лица"),
                                     [&model] { model.ignoreUnknownFaces(); });
    ignore->setToolTip(QStringLiteral("Скрыть на этом снимке все лица без подтверждённого имени, включая "
                                      "предположения. Подписанные лица останутся."));
    PaletteSymbols::follow(*ignore, [ignore] {
        ignore->setIcon(ViewerIcons::icon(ViewerIcons::Symbol::personCrossed,
                                          PaletteSymbols::ink(*ignore, QPalette::ButtonText)));
    });
    ignore->setIconSize(QSize(20, 20));
    unknownRow->addWidget(ignore);
    m_unknown = secondaryLabel(11, this);
    unknownRow->addWidget(m_unknown);
    unknownRow->addStretch(1);
    // This also creates m_percent, which therefore exists only in the sheet.
    unknownRow->addWidget(zoomGroup());
    return unknownRow;
}

QHBoxLayout *PhotoPreviewView::sheetInfoRow()
{
    PhotoPreviewModel &model = *m_model;
    auto *info = new QHBoxLayout;
    m_status = secondaryLabel(11, this);
    info->addWidget(m_status);
    info->addStretch(1);
    info->addWidget(textButton(QStringLiteral("Сведения и метаданные…"), [&model] { model.openMetadata(); }));
    info->addWidget(textButton(QStringLiteral("Показать в файловом менеджере"), [this] {
        // The path is read at the click, so it belongs to the photo shown then and not to the one
        // the viewer opened with.
        if (m_services.reveal)
            m_services.reveal(m_model->photo().path);
    }));
    return info;
}

void PhotoPreviewView::addBusyRow(QVBoxLayout &column)
{
    // A widget of its own rather than a bare layout, so refresh() can hide the bar and its label
    // together.
    m_busyRow = new QWidget(this);
    auto *busy = new QHBoxLayout(m_busyRow);
    busy->setContentsMargins(0, 0, 0, 0);
    auto *spinner = new QProgressBar(m_busyRow);
    // An empty range makes Qt draw a bar that moves without showing progress, as the length of the
    // work is not known.
    spinner->setRange(0, 0);
    spinner->setFixedWidth(60);
    spinner->setTextVisible(false);
    busy->addWidget(spinner);
    busy->addWidget(new QLabel(QStringLiteral("Обработка…"), m_busyRow));
    busy->addStretch(1);
    column.addWidget(m_busyRow);
}

// The canvas size is handed over before appear(), so the refresh it sets off already places the
// picture in the real viewport. On later shows appear() returns at once without a signal, which is
// why refresh() is also called directly.
void PhotoPreviewView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_model->zoomInput().setViewportSize({double(m_canvas->width()), double(m_canvas->height())});
    m_model->appear();
    refresh();
}

// Rewrites everything from the model's present state, so it can be called at any time after
// construction. The guard drops calls that arrive while it runs, as when a step below changes the
// model and changed() comes straight back; without it they would recurse.
void PhotoPreviewView::refresh()
{
    if (m_refreshing)
        return;
    m_refreshing = true;
    // Comes before the controls are read, so pictures the loader puts in at once, such as a cached
    // thumbnail, count in this same pass.
    m_loader->sync();
    const PhotoPreviewControls c = PhotoPreviewControls::of(*m_model);
    const auto enable = [this](const QString &name, bool enabled) {
        if (QWidget *widget = m_controls.value(name))
            widget->setEnabled(enabled);
    };
    if (m_model->isInline()) {
        // Goes first because Qt keeps the buttons of a disabled parent disabled, whatever is set
        // on them afterwards.
        enable(QStringLiteral("inlineBar"), c.inlineBarEnabled);
        enable(QStringLiteral("Предыдущая"), c.previousEnabled);
        enable(QStringLiteral("Следующая"), c.nextEnabled);
        enable(QStringLiteral("Увеличить"), c.zoomInEnabled);
        enable(QStringLiteral("Уменьшить"), c.zoomOutEnabled);
    } else {
        m_title->setText(c.title);
        m_hint->setText(c.hint);
        m_unknown->setText(c.unknownText);
        m_percent->setText(c.zoomPercent);
        m_status->setText(c.status);
        enable(QStringLiteral("Предыдущее фото ←"), c.previousEnabled);
        enable(QStringLiteral("Следующее фото →"), c.nextEnabled);
        enable(QStringLiteral("Переименовать…"), c.renameEnabled);
        // Looked up under its fixed name and cast back to a push button, because its text changes
        // along with its state.
        if (auto *faceButton = qobject_cast<QPushButton *>(m_controls.value(QStringLiteral("faceButton")))) {
            faceButton->setText(c.faceButtonText);
            faceButton->setToolTip(c.faceButtonHelp);
            faceButton->setEnabled(c.faceButtonEnabled);
        }
        enable(QStringLiteral("Не распознавать неопознанные лица"), c.ignoreUnknownEnabled);
        enable(QStringLiteral("Уменьшить фотографию"), c.zoomOutEnabled);
        enable(QStringLiteral("Увеличить фотографию"), c.zoomInEnabled);
        enable(QStringLiteral("Вписать"), c.fitEnabled);
        enable(QStringLiteral("Сведения и метаданные…"), c.metadataEnabled);
        enable(QStringLiteral("Показать в файловом менеджере"), c.revealEnabled);
        // Both lines read the same flag, so the strip and the text that replaces it are never
        // shown together.
        m_strip->setVisible(c.facesListed);
        m_noFaces->setVisible(!c.facesListed);
        m_busyRow->setVisible(c.busyRowShown);
        m_strip->refresh(c.faceChipsEnabled);
    }
    PhotoKeyboardConfiguration keys;
    // Off while a face is being named or the metadata or rename sheet is open, so typing there
    // does not step through photos.
    keys.enabled = m_model->keyboardEnabled();
    keys.keys = m_model->keys();
    keys.onlyWhenFocused = false;
    keys.action = [this](int key, Qt::KeyboardModifiers modifiers) {
        return m_model->handleKey(key, modifiers);
    };
    // Stepping is done by handleKey() through the action above, so this callback has nothing left
    // to do.
    keys.move = [](int) {};
    // The token carries the focus requests counted by requestKeyboardFocus() in the model.
    m_keyboard->update(keys, m_model->keyboardFocusToken());
    // The canvas is brought up to date before the popover and the manual face sheet, which were
    // given it at construction.
    m_canvas->refresh();
    m_naming->sync();
    m_manualSheet->sync();
    m_renameSheet->sync();
    m_metadataSheet->sync();
    // Tried on each refresh, because an error may have arrived while the sheet was not yet
    // visible. Qt already reports the widget as visible inside showEvent(), so the refresh there
    // can make the alert.
    syncErrorAlert();
    m_refreshing = false;
}

// Makes the alert at most once; as soon as m_errorAlert is set, further calls return at once.
void PhotoPreviewView::syncErrorAlert()
{
    // Inline, the main window shows the store's errors. As a sheet, the alert waits until the sheet
    // is on screen, and from then on follows the store's error itself.
    if (m_model->isInline() || m_errorAlert || !isVisible())
        return;
    m_errorAlert =
        new StoreErrorAlert(m_model->store(), *this, QStringLiteral("Не удалось выполнить действие"));
}
