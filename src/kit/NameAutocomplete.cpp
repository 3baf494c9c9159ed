#include "kit/NameAutocomplete.h"

#include "kit/ClassicPalette.h"
#include "kit/DesignFont.h"
#include "kit/PlainToolTip.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

NameAutocomplete::NameAutocomplete(QWidget *parent, bool inlineList, const QString &placeholder,
                                   const QString &listLabel)
    : QWidget(parent), m_inline(inlineList)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *row = new QHBoxLayout;
    row->setSpacing(4);
    m_edit = new QLineEdit(this);
    m_edit->setPlaceholderText(placeholder);
    // One design point to a pixel, as the fixed widths the field is given (the heading's 250, a
    // card's column, a 450-wide sheet): at 18 typographic points its placeholder was cut.
    m_edit->setFont(DesignFont::pixels(m_edit->font(), 18));
    m_edit->installEventFilter(this);
    row->addWidget(m_edit, 1);
    m_chevron = new QToolButton(this);
    m_chevron->setArrowType(Qt::DownArrow);
    m_chevron->setFixedSize(20, 22);
    m_chevron->setToolTip(listLabel);
    m_chevron->setAccessibleName(listLabel);
    m_chevron->setEnabled(false);
    row->addWidget(m_chevron);
    column->addLayout(row);
    connect(m_edit, &QLineEdit::textEdited, this, &NameAutocomplete::edited);
    connect(m_chevron, &QToolButton::clicked, this, [this] {
        m_completion.toggleAll();
        m_edit->setFocus(Qt::OtherFocusReason);
        syncList();
    });
}

NameAutocomplete::~NameAutocomplete()
{
    // A floating list belongs to the window, not to the field.
    delete m_list;
}

void NameAutocomplete::setNames(const QList<QString> &names, bool prepared)
{
    // Every catalog brings a new index whose names are mostly the ones already here; comparing them
    // (the same shared list compares at once) costs less than lower-casing them all again.
    if (prepared && names == m_completion.allNames())
        return;
    // New names refresh a list on show but open none: the name just given by this very field would
    // otherwise pop up under it once the catalog has it.
    const bool shown = m_completion.showsList();
    m_completion.setNames(names, prepared);
    if (!shown)
        m_completion.close();
    m_chevron->setEnabled(m_completion.chevronEnabled());
    syncList();
}

QString NameAutocomplete::text() const
{
    return m_edit->text();
}

void NameAutocomplete::setText(const QString &text)
{
    if (text == m_edit->text())
        return;
    m_edit->setText(text);
    m_completion.setText(text);
    m_completion.close();
    syncList();
}

void NameAutocomplete::closeList()
{
    m_completion.close();
    syncList();
}

QListWidget *NameAutocomplete::list() const
{
    return m_list && m_list->isVisible() ? m_list.data() : nullptr;
}

void NameAutocomplete::edited(const QString &text)
{
    m_completion.setText(text);
    syncList();
    Q_EMIT textEdited(text);
}

void NameAutocomplete::pick(const QString &name)
{
    m_completion.choose(name);
    m_edit->setText(name);
    m_edit->setFocus(Qt::OtherFocusReason);
    syncList();
    Q_EMIT textEdited(name);
}

bool NameAutocomplete::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_edit) {
        // The field or a widget around it moved (a scrolled grid, a resized window): a floating list
        // goes with the field, or away while the field is cut off.
        if (event->type() == QEvent::Move || event->type() == QEvent::Resize ||
            event->type() == QEvent::Hide || event->type() == QEvent::Show)
            followField();
        return QWidget::eventFilter(watched, event);
    }
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        // A click on the list takes the focus for a moment; the list must stay for that click.
        const bool toList = event->type() == QEvent::FocusOut && m_list && m_list->hasFocus();
        if (!toList) {
            m_completion.setFocused(event->type() == QEvent::FocusIn);
            syncList();
        }
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    std::optional<NameCompletion::Key> key;
    switch (static_cast<QKeyEvent *>(event)->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        key = NameCompletion::Key::returnKey;
        break;
    case Qt::Key_Down:
        key = NameCompletion::Key::down;
        break;
    case Qt::Key_Up:
        key = NameCompletion::Key::up;
        break;
    case Qt::Key_Escape:
        key = NameCompletion::Key::escape;
        break;
    default:
        return false;
    }
    const QString before = m_completion.text();
    const NameCompletion::KeyResult result = m_completion.key(*key);
    if (result == NameCompletion::KeyResult::notHandled) {
        event->ignore();
        return false;
    }
    if (result == NameCompletion::KeyResult::submit) {
        Q_EMIT submitted();
        return true;
    }
    if (m_completion.text() != before) {
        m_edit->setText(m_completion.text());
        Q_EMIT textEdited(m_completion.text());
    }
    syncList();
    return true;
}

void NameAutocomplete::syncList()
{
    const bool shown = m_completion.showsList() && (m_inline || wholeInView());
    m_chevron->setArrowType(m_completion.showsAll() ? Qt::UpArrow : Qt::DownArrow);
    if (!shown) {
        if (m_list)
            m_list->hide();
        return;
    }
    if (!m_list) {
        // Inline the list is the field's second row; floating it is a child of the window, over the
        // views below the field.
        m_list = new QListWidget(m_inline ? this : window());
        m_list->setObjectName(QStringLiteral("nameSuggestions"));
        m_list->setAccessibleName(QStringLiteral("Подсказки имён"));
        m_list->setFocusPolicy(Qt::NoFocus);
        m_list->setUniformItemSizes(true);
        m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        m_list->setFrameShape(QFrame::StyledPanel);
        if (m_inline) {
            static_cast<QVBoxLayout *>(layout())->addWidget(m_list);
        } else {
            for (QWidget *around = parentWidget(); around && around != m_list->parentWidget();
                 around = around->parentWidget())
                around->installEventFilter(this);
        }
        connect(m_list, &QListWidget::itemClicked, this,
                [this](QListWidgetItem *item) { pick(item->text()); });
    }
    const QList<QString> rows = m_completion.matches();
    m_list->clear();
    const ClassicPalette colours = ClassicPalette::of(*this);
    const QColor highlight = colours.color(ClassicPalette::fractions(0.84, 0.91, 1.0), 0x3C4E62);
    const QFont font = DesignFont::pixels(m_edit->font(), 17);
    for (int i = 0; i < rows.size(); ++i) {
        auto *item = new QListWidgetItem(rows[i], m_list);
        item->setSizeHint(QSize(0, NameCompletion::rowHeight));
        item->setToolTip(plainToolTip(rows[i]));
        item->setFont(font);
        item->setBackground(i == m_completion.highlighted() ? highlight : colours.content());
    }
    const int frame = 2 * m_list->frameWidth();
    m_list->setFixedHeight(m_completion.listHeight() + frame);
    if (m_inline)
        m_list->setContentsMargins(0, 4, 0, 0);
    else
        placeFloatingList();
    m_list->show();
    m_list->raise();
    if (QListWidgetItem *current = m_list->item(m_completion.highlighted()))
        m_list->scrollToItem(current, QAbstractItemView::PositionAtCenter);
}

void NameAutocomplete::placeFloatingList()
{
    if (!m_list || !m_list->parentWidget())
        return;
    const QPoint origin = mapTo(m_list->parentWidget(), QPoint(0, 36));
    m_list->setGeometry(origin.x(), origin.y(), width(), m_list->height());
}

void NameAutocomplete::followField()
{
    if (m_inline || !m_list)
        return;
    if (m_list->isHidden())
        syncList(); // back in view
    else if (!m_completion.showsList() || !wholeInView())
        m_list->hide();
    else
        placeFloatingList();
}

void NameAutocomplete::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    followField();
}

void NameAutocomplete::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    followField();
}

void NameAutocomplete::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    followField();
}

void NameAutocomplete::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    followField();
}

bool NameAutocomplete::wholeInView() const
{
    if (!isVisible())
        return false;
    // The field's rectangle as the widgets around it clip it, in the window.
    const QWidget *top = window();
    QRect shown(mapTo(top, QPoint(0, 0)), size());
    for (const QWidget *around = parentWidget(); around && around != top; around = around->parentWidget())
        shown &= QRect(around->mapTo(top, QPoint(0, 0)), around->size());
    return shown.size() == size();
}

void NameAutocomplete::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        syncList();
}
