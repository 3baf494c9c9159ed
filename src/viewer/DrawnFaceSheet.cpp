/*
 * Asks for the name of a hand-drawn face box and has the store save it. Saving clears the store's
 * last saved face id and runs an "add-face" command; a new id then makes the sheet emit saved and
 * close. If the store stops being busy without giving an id, the sheet stays open with the typed
 * name, ready for another try. The store is held by reference and must outlive the sheet, while
 * the photo and box are copies.
 */
#include "viewer/DrawnFaceSheet.h"

#include "model/JsonWriter.h"
#include "store/Store.h"

#include <QCompleter>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringListModel>
#include <QVBoxLayout>

DrawnFaceSheet::DrawnFaceSheet(Store &store, const Photo &photo, const QList<double> &box, QWidget *parent)
    : QDialog(parent), m_store(store), m_photo(photo), m_box(box), m_name(new QLineEdit(this)),
      m_save(new QPushButton(QStringLiteral("Сохранить лицо"), this))
{
    setWindowTitle(QStringLiteral("Добавить лицо"));
    setWindowModality(Qt::WindowModal);
    setFixedWidth(450);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    auto *title = new QLabel(QStringLiteral("Добавить лицо"), this);
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.35);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    column->addWidget(title);
    auto *explanation = new QLabel(
        QStringLiteral(
            "Выбери имя для выделенной области. Подойдёт и видимая часть лица, если остальное закрыто."),
        this);
    explanation->setWordWrap(true);
    explanation->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(explanation);
    m_name->setPlaceholderText(QStringLiteral("Введи имя или часть фамилии"));
    // The names are a snapshot taken when the sheet opens. MatchContains finds a name by any part
    // of it, so typing the middle of a surname is enough.
    auto *completer = new QCompleter(new QStringListModel(store.index().nameChoices, this), this);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setFilterMode(Qt::MatchContains);
    m_name->setCompleter(completer);
    column->addWidget(m_name);
    auto *note =
        new QLabel(QStringLiteral("Рамка и имя сохранятся в каталоге. Частичное лицо не будет образцом для "
                                  "автоматического подбора совпадений."),
                   this);
    note->setWordWrap(true);
    note->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(note);
    auto *row = new QHBoxLayout;
    auto *cancel = new QPushButton(QStringLiteral("Отмена"), this);
    row->addWidget(cancel);
    row->addStretch(1);
    row->addWidget(m_save);
    m_save->setDefault(true);
    column->addLayout(row);

    // Brings the controls in line with the store and the typed text. The name field is locked only
    // while this sheet's own save runs; when the store is busy with other work, typing goes on and
    // just the buttons are disabled.
    const auto refresh = [this, cancel] {
        const bool busy = m_store.busy();
        cancel->setEnabled(!busy);
        m_save->setEnabled(!busy && !m_name->text().trimmed().isEmpty());
        m_name->setEnabled(!m_waiting || !busy);
        // Cleared once the store is idle, so later work by others does not lock the field.
        if (m_waiting && !busy)
            m_waiting = false;
    };
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &DrawnFaceSheet::save);
    connect(m_name, &QLineEdit::textChanged, this, refresh);
    connect(&m_store, &Store::busyChanged, this, refresh);
    connect(&m_store, &Store::savedManualFaceIDChanged, this, [this] {
        // The change signal may also report the id being cleared, as save does, and that must not
        // close the sheet.
        if (const auto &id = m_store.savedManualFaceID()) {
            Q_EMIT saved(*id);
            accept();
        }
    });
    refresh();
}

// The box travels as one argument holding a JSON array, between the photo id and the name.
QStringList DrawnFaceSheet::command(const QString &photoID, const QList<double> &box, const QString &name)
{
    JsonWriter json;
    json.beginArray();
    for (const double value : box)
        json.value(value);
    json.endArray();
    return {QStringLiteral("add-face"), photoID, QString::fromUtf8(json.data()), name};
}

void DrawnFaceSheet::save()
{
    // Repeats the button's conditions, so a save that arrives by another way is refused too. A
    // name of spaces alone counts as empty.
    if (m_store.busy() || m_name->text().trimmed().isEmpty())
        return;
    // Clear the old id first, so that an id seen later belongs to this save. The waiting flag must
    // also be set before run, since the store may turn busy inside that call and refresh then
    // reads the flag.
    m_store.setSavedManualFaceID(std::nullopt);
    m_waiting = true;
    m_store.run(command(m_photo.id, m_box, m_name->text()));
}
