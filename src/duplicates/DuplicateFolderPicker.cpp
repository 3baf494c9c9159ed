/*
 * Builds a popup list of folders with check boxes and keeps it in step with a search scope held
 * elsewhere, reached only through the `m_scope` and `m_setScope` callbacks. Each change reads the
 * scope afresh, alters a copy, hands it back and calls `refresh`, which sets the boxes from what
 * the scope then holds. Typing in the search field runs `rebuildRows`, which replaces the row
 * widgets and ends in the same `refresh`. `m_rows` and `m_shown` are parallel lists, so they have
 * to be refilled together.
 */
#include "duplicates/DuplicateFolderPicker.h"

#include "duplicates/DuplicateTexts.h"
#include "kit/DesignFont.h"
#include "kit/PlainToolTip.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

DuplicateFolderPicker::DuplicateFolderPicker(QList<DuplicateFolderOption> options,
                                             std::function<DuplicateSearchScope()> scope,
                                             std::function<void(const DuplicateSearchScope &)> setScope,
                                             QWidget *parent)
    : QFrame(parent, Qt::Popup), m_options(std::move(options)), m_scope(std::move(scope)),
      m_setScope(std::move(setScope))
{
    // The popup deletes itself once closed, so a caller must not use its pointer after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setFrameShape(QFrame::StyledPanel);
    setFixedWidth(pickerWidth);
    setFont(DesignFont::pixels(17));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);

    m_query = new QLineEdit(this);
    m_query->setPlaceholderText(QStringLiteral("Найти папку"));
    m_query->setClearButtonEnabled(true);
    column->addWidget(m_query);

    m_list = new QScrollArea(this);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setWidgetResizable(true);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_list->setFixedHeight(260);
    column->addWidget(m_list);

    m_empty = new QLabel(this);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setMinimumHeight(170);
    m_empty->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(m_empty);

    m_subfolders = new QCheckBox(QStringLiteral("Включая подпапки"), this);
    column->addWidget(m_subfolders);

    auto *buttons = new QHBoxLayout;
    m_clear = new QPushButton(QStringLiteral("Снять выбор"), this);
    m_done = new QPushButton(QStringLiteral("Готово"), this);
    m_clear->setAutoDefault(false);
    m_done->setDefault(true);
    buttons->addWidget(m_clear);
    buttons->addStretch(1);
    buttons->addWidget(m_done);
    column->addLayout(buttons);

    connect(m_query, &QLineEdit::textChanged, this, &DuplicateFolderPicker::rebuildRows);
    connect(m_query, &QLineEdit::returnPressed, this, &QWidget::close);
    // `clicked` fires for the user's own clicks only. With `toggled`, the `setChecked` calls in
    // `refresh` would write the scope back again.
    connect(m_subfolders, &QCheckBox::clicked, this, [this](bool on) {
        DuplicateSearchScope changed = m_scope();
        changed.includeSubfolders = on;
        m_setScope(changed);
        refresh();
    });
    connect(m_clear, &QPushButton::clicked, this, [this] {
        // Drops the folders but carries the subfolder setting over.
        m_setScope(DuplicateSearchScope{{}, m_scope().includeSubfolders});
        refresh();
    });
    connect(m_done, &QPushButton::clicked, this, &QWidget::close);
    // Comes last because it uses the search field, the list, the empty text and, through
    // `refresh`, the check box and the clear button.
    rebuildRows();
}

void DuplicateFolderPicker::rebuildRows()
{
    m_shown = DuplicateFolderOption::shown(m_options, m_query->text());
    // The old boxes are deleted by `setWidget` below, so their pointers are dropped first. The
    // search text triggers a rebuild, not a row's click, so no box is deleted while its own
    // handler runs.
    m_rows.clear();
    auto *list = new QWidget;
    auto *rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 4, 0, 4);
    rows->setSpacing(8);
    for (const DuplicateFolderOption &option : std::as_const(m_shown)) {
        auto *line = new QWidget(list);
        auto *lineLayout = new QHBoxLayout(line);
        lineLayout->setContentsMargins(0, 0, 0, 0);
        auto *box = new QCheckBox(line);
        // The box carries no text of its own, so the path names it for screen readers.
        box->setAccessibleName(option.path);
        lineLayout->addWidget(box, 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto *name = new QLabel(DuplicateTexts::fileName(option.path), line);
        // Folder names may hold characters that look like markup; plain text shows them literally.
        name->setTextFormat(Qt::PlainText);
        texts->addWidget(name);
        auto *path = new QLabel(line);
        path->setTextFormat(Qt::PlainText);
        path->setFont(DesignFont::pixels(13));
        path->setForegroundRole(QPalette::PlaceholderText);
        // The font is set before this line because the elision measures with the label's own
        // metrics. The path gets 440 - 90 = 350 pixels and loses its middle, so both its start and
        // its last folder stay readable.
        path->setText(path->fontMetrics().elidedText(option.path, Qt::ElideMiddle, pickerWidth - 90));
        texts->addWidget(path);
        lineLayout->addLayout(texts, 1);
        line->setToolTip(plainToolTip(option.path));
        rows->addWidget(line);
        // The folder is captured by value: `option` refers into `m_shown`, which the next rebuild
        // replaces.
        connect(box, &QCheckBox::clicked, this, [this, folder = option.id](bool on) {
            DuplicateSearchScope changed = m_scope();
            if (on)
                changed.insert(folder);
            else
                changed.remove(folder);
            m_setScope(changed);
            refresh();
        });
        m_rows.append(box);
    }
    rows->addStretch(1);
    // The scroll area takes ownership of `list` and deletes the widget it held before.
    m_list->setWidget(list);
    m_list->setVisible(!m_shown.isEmpty());
    m_empty->setVisible(m_shown.isEmpty());
    // Tells a catalog without folders from a search text that matches none.
    m_empty->setText(m_options.isEmpty() ? QStringLiteral("В каталог пока не добавлены папки.")
                                         : QStringLiteral("Папки не найдены."));
    refresh();
}

void DuplicateFolderPicker::refresh()
{
    const DuplicateSearchScope scope = m_scope();
    // Row `i` belongs to `m_shown[i]`, not to `m_options[i]`, since the search text may have left
    // options out.
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        m_rows[i]->setChecked(scope.contains(m_shown[i].id));
    m_subfolders->setChecked(scope.includeSubfolders);
    m_clear->setEnabled(!scope.folders.isEmpty());
}

void DuplicateFolderPicker::keyPressEvent(QKeyEvent *event)
{
    // Default-button handling belongs to QDialog and this is a QFrame, so Return and Enter are
    // handled here when the focused widget passes them on.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        close();
        return;
    }
    QFrame::keyPressEvent(event);
}

void DuplicateFolderPicker::hideEvent(QHideEvent *event)
{
    QFrame::hideEvent(event);
    // Emitted on hiding rather than by the button, so it also covers a click outside the popup,
    // which Qt closes by itself.
    Q_EMIT closed();
}
