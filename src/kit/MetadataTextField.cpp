/*
 * Builds a form row whose mode menu decides whether the hint and the editor show. User actions
 * leave as modeEdited and textEdited; values set from code come in through setMode() and
 * setText(), which emit neither. followEdits() and showEdits() join two such fields to one
 * MetadataTextEdits on top of that split, so showing the values never reports them back as edits.
 */
#include "kit/MetadataTextField.h"

#include "kit/PlainLabel.h"
#include "kit/RevealInScrollArea.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

MetadataTextField::MetadataTextField(const QString &title, const QString &hint, QWidget *parent)
    : QWidget(parent), m_menu(new QComboBox(this)),
      m_current(plainPixelLabel(QString(), this, 14, QFont::Normal, true)),
      m_hint(plainPixelLabel(QString(), this, 13, QFont::Normal, true)), m_editor(new QPlainTextEdit(this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    auto *row = new QHBoxLayout;
    auto *titleLabel = new QLabel(title, this);
    titleLabel->setTextFormat(Qt::PlainText);
    QFont medium = titleLabel->font();
    medium.setWeight(QFont::Medium);
    titleLabel->setFont(medium);
    row->addWidget(titleLabel);
    row->addStretch(1);
    for (MetadataTextMode mode : MetadataTextModes::allCases)
        m_menu->addItem(MetadataTextModes::title(mode));
    m_menu->setFixedWidth(220);
    m_menu->setAccessibleName(title);
    row->addWidget(m_menu);
    column->addLayout(row);

    m_current->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_current->hide();
    column->addWidget(m_current);

    m_hint->setText(hint);
    column->addWidget(m_hint);
    m_editor->setFixedHeight(85);
    m_editor->setAccessibleName(title);
    m_editor->setFrameShape(QFrame::NoFrame);
    m_editor->setStyleSheet(QStringLiteral("QPlainTextEdit { border: 1px solid rgba(128, 128, 128, 77); }"));
    column->addWidget(m_editor);

    // QComboBox::activated fires only for the user's choice, so the setCurrentIndex() in
    // showMode() doesn't come back here. It also fires when the same entry is chosen again, and
    // modeEdited then goes out again.
    connect(m_menu, &QComboBox::activated, this, [this](int index) {
        if (index < 0 || index >= int(MetadataTextModes::allCases.size()))
            return;
        // setMode() comes first because it makes the editor visible, which scrolling to it and
        // focusing it both need.
        setMode(MetadataTextModes::allCases[size_t(index)]);
        if (m_mode == MetadataTextMode::add) {
            revealInScrollArea(*m_editor);
            // What the user types next goes into the box, once the menu's list has given the focus
            // back to the menu.
            QMetaObject::invokeMethod(
                m_editor, [editor = m_editor] { editor->setFocus(Qt::OtherFocusReason); },
                Qt::QueuedConnection);
        }
        Q_EMIT modeEdited(m_mode);
    });
    connect(m_editor, &QPlainTextEdit::textChanged, this, [this] { Q_EMIT textEdited(text()); });
    showMode();
}

QString MetadataTextField::text() const
{
    return m_editor->toPlainText();
}

void MetadataTextField::setMode(MetadataTextMode mode)
{
    m_mode = mode;
    showMode();
}

void MetadataTextField::setText(const QString &text)
{
    // setPlainText() resets the cursor and the undo history, so text that is already there, such
    // as the user's own typing shown back by the owner, must not be set again.
    if (text == this->text())
        return;
    // Without the blocker, textChanged would pass the caller's value on as textEdited.
    const QSignalBlocker quiet(m_editor);
    m_editor->setPlainText(text);
}

void MetadataTextField::setCurrent(const QString &current)
{
    m_current->setText(current);
    m_current->setVisible(!current.isEmpty());
}

void MetadataTextField::showMode()
{
    // The mode's number serves as the menu index, so the enum's values must follow the order of
    // MetadataTextModes::allCases.
    m_menu->setCurrentIndex(int(m_mode));
    const bool adding = m_mode == MetadataTextMode::add;
    m_hint->setVisible(adding && !m_hint->text().isEmpty());
    // Leaving add mode only hides the editor: its text stays, text() still returns it, and it
    // shows again on return.
    m_editor->setVisible(adding);
}

// The handlers hold `edits` by reference, so it must live as long as `context` and the fields can
// still deliver signals; `edited` is copied into each. The value is stored before `edited` runs,
// so the callback sees the new state.
void MetadataTextField::followEdits(MetadataTextField &description, MetadataTextField &keywords,
                                    MetadataTextEdits &edits, QObject &context,
                                    const std::function<void()> &edited)
{
    connect(&description, &MetadataTextField::modeEdited, &context, [&edits, edited](MetadataTextMode mode) {
        edits.descriptionMode = mode;
        edited();
    });
    connect(&description, &MetadataTextField::textEdited, &context, [&edits, edited](const QString &text) {
        edits.description = text;
        edited();
    });
    connect(&keywords, &MetadataTextField::modeEdited, &context, [&edits, edited](MetadataTextMode mode) {
        edits.keywordMode = mode;
        edited();
    });
    connect(&keywords, &MetadataTextField::textEdited, &context, [&edits, edited](const QString &text) {
        edits.keywords = text;
        edited();
    });
}

void MetadataTextField::showEdits(MetadataTextField &description, MetadataTextField &keywords,
                                  const MetadataTextEdits &edits)
{
    description.setMode(edits.descriptionMode);
    description.setText(edits.description);
    keywords.setMode(edits.keywordMode);
    keywords.setText(edits.keywords);
}
