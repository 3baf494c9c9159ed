/*
 * Shows the marked files for a last look and passes the user's decision to two callbacks; it moves
 * no files itself. The constructor builds one row per member from the list it is given, and the
 * rows don't follow later changes to the marks. The confirm button follows the store's state
 * through `updateEnabled`, which runs once at the start and again on each of three store signals.
 * The store is held by reference and has to outlive this widget.
 */
#include "duplicates/DuplicateTrashReview.h"

#include "duplicates/DuplicateTexts.h"
#include "kit/ClassicButtonStyle.h"
#include "kit/DesignFont.h"
#include "kit/Thumb.h"
#include "store/Store.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Builds one row: the thumbnail at the left, the file name above its full path at the right.
// `parent` owns the frame, and the frame owns everything inside it.
QWidget *row(const DuplicateMember &member, QWidget *parent)
{
    auto *box = new QFrame(parent);
    // The style sheet selects by this name, so the background and rounded corners apply to the
    // frame and not to the labels inside it.
    box->setObjectName(QStringLiteral("trashRow"));
    box->setStyleSheet(QStringLiteral("#trashRow { background: palette(base); border-radius: 5px; }"));
    auto *line = new QHBoxLayout(box);
    line->setContentsMargins(8, 8, 8, 8);
    line->setSpacing(12);
    auto *thumb = new Thumb(member.thumb, false, box);
    thumb->setFixedSize(80, 60);
    line->addWidget(thumb, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto *name = new QLabel(DuplicateTexts::fileName(member.path), box);
    // File names and paths are shown literally, even where they look like markup.
    name->setTextFormat(Qt::PlainText);
    name->setFont(DesignFont::pixels(17, QFont::Medium));
    texts->addWidget(name);
    auto *path = new QLabel(member.path, box);
    path->setTextFormat(Qt::PlainText);
    // The path wraps instead of being elided, so the user can read exactly which file is meant,
    // and can select and copy it.
    path->setWordWrap(true);
    path->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    path->setFont(DesignFont::pixels(13));
    path->setForegroundRole(QPalette::PlaceholderText);
    texts->addWidget(path);
    // Takes the spare height, which keeps the name and path together at the top of the row.
    texts->addStretch(1);
    line->addLayout(texts, 1);
    return box;
}

} // namespace

QString DuplicateTrashReview::countText(qsizetype count)
{
    return QStringLiteral("Файлов из всех просмотренных групп: %1").arg(count);
}

DuplicateTrashReview::DuplicateTrashReview(const QList<DuplicateMember> &members,
                                           std::function<void()> confirm, Store &store,
                                           std::function<void()> dismiss, QWidget *parent)
    : QWidget(parent), m_store(store)
{
    setFont(DesignFont::pixels(17));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    auto *title = new QLabel(QStringLiteral("Отправить отмеченные фотографии в Корзину?"), this);
    title->setFont(DesignFont::pixels(24, QFont::DemiBold));
    title->setWordWrap(true);
    column->addWidget(title);
    auto *count = new QLabel(countText(members.size()), this);
    count->setFont(DesignFont::pixels(17, QFont::Medium));
    column->addWidget(count);
    auto *notice =
        new QLabel(QStringLiteral("Будут перемещены оригиналы перечисленных файлов. Перед перемещением "
                                  "программа проверит их содержимое и наличие оставляемой копии в каждой "
                                  "группе. Корзина не очищается."),
                   this);
    notice->setWordWrap(true);
    notice->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(notice);

    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // Has no parent here because `setWidget` below hands it to the scroll area.
    auto *list = new QWidget;
    auto *rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(12);
    for (const DuplicateMember &member : members)
        rows->addWidget(row(member, list));
    // Keeps a few rows at the top instead of spreading them over the whole height.
    rows->addStretch(1);
    scroll->setWidget(list);
    // The stretch factor gives the list all the spare height, so a long list scrolls while the
    // title and the buttons stay in view.
    column->addWidget(scroll, 1);

    auto *buttons = new QHBoxLayout;
    m_cancel = new QPushButton(QStringLiteral("Отмена"), this);
    m_confirm = new QPushButton(QStringLiteral("В Корзину"), this);
    ClassicButtonStyle::setDestructive(m_confirm, true);
    // Inside a dialog, Return could press an auto-default button; with this off for both, neither
    // the move nor the cancel is picked that way.
    m_confirm->setAutoDefault(false);
    m_cancel->setAutoDefault(false);
    buttons->addWidget(m_cancel);
    buttons->addStretch(1);
    buttons->addWidget(m_confirm);
    column->addLayout(buttons);
    // The callbacks are captured by value because the constructor's parameters are gone by the
    // time a button is clicked. Neither click closes this widget here; that is left to the
    // callbacks.
    connect(m_cancel, &QPushButton::clicked, this, [dismiss] { dismiss(); });
    connect(m_confirm, &QPushButton::clicked, this, [confirm] { confirm(); });
    for (auto signal : {&Store::busyChanged, &Store::syncingChanged, &Store::recyclingChanged})
        connect(&m_store, signal, this, &DuplicateTrashReview::updateEnabled);
    // The signals report changes only, so the state at opening has to be read once.
    updateEnabled();
}

void DuplicateTrashReview::updateEnabled()
{
    // Any one of the three states is enough to disable the button, and it comes back only when all
    // of them have ended. Cancel stays available throughout.
    m_confirm->setEnabled(!(m_store.busy() || m_store.syncing() || m_store.recycling()));
}
