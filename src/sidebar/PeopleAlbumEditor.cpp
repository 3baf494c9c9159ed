/*
 * Shows the people-album form and passes what the user types, ticks and picks to
 * PeopleAlbumEditorModel, which holds the state and does the saving. The widgets are refreshed
 * from the model in a chain: catalogChanged updates the destination and the picker and calls
 * fillPeople, which rebuilds the rows and calls fitNames and update. A new search text enters at
 * fillPeople, while a tick, a typed name or a busy change needs update alone. Resizing the list
 * runs fitNames by itself.
 */
#include "sidebar/PeopleAlbumEditor.h"

#include "kit/PlainToolTip.h"
#include "sidebar/EditorSheetParts.h"
#include "store/Store.h"

#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

PeopleAlbumEditor::PeopleAlbumEditor(PeopleAlbumDraft draft, Store &store, QDialog &sheet)
    : m_model(std::move(draft)), m_store(store), m_sheet(sheet)
{
    setObjectName(QStringLiteral("peopleAlbumEditor"));
    setFixedWidth(620);
    QVBoxLayout *column = EditorSheetParts::column(*this, 16);
    column->addWidget(EditorSheetParts::title(*this, m_model.title(), 25));
    column->addWidget(EditorSheetParts::secondary(
        *this,
        QStringLiteral("В альбоме будут главные фото выбранных людей. Нажатие на человека откроет все его "
                       "фотографии; файлы остаются на своих местах.")));
    if (m_model.showsPicker()) {
        auto *form = new QFormLayout;
        m_picker = new QComboBox(this);
        m_picker->setObjectName(QStringLiteral("peopleAlbumPicker"));
        form->addRow(QStringLiteral("Добавить в"), m_picker);
        column->addLayout(form);
        // activated comes only from a choice by the user, so refilling the picker in
        // catalogChanged doesn't write back to the model.
        connect(m_picker, &QComboBox::activated, this, [this](int index) {
            m_model.setDestination(m_picker->itemData(index).toString());
            update();
        });
    }
    m_name = new QLineEdit(m_model.name(), this);
    m_name->setPlaceholderText(QStringLiteral("Название, например Семья"));
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_model.setName(text);
        update();
    });
    column->addWidget(m_name);
    m_search = new QLineEdit(this);
    m_search->setPlaceholderText(QStringLiteral("Найти человека"));
    connect(m_search, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_model.setSearch(text);
        fillPeople();
    });
    column->addWidget(m_search);
    m_people = new QListWidget(this);
    m_people->setObjectName(QStringLiteral("peopleAlbumPeople"));
    m_people->setFixedHeight(300);
    m_people->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // A name longer than the list is wide is cut with "…", its whole in the tooltip: the list never
    // scrolls sideways.
    m_people->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_people->viewport()->installEventFilter(this);
    m_people->setSpacing(4);
    connect(m_people, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        m_model.setTicked(item->data(Qt::UserRole).toString(), item->checkState() == Qt::Checked);
        update();
    });
    column->addWidget(m_people);
    m_count = EditorSheetParts::secondary(*this, QString());
    m_save = EditorSheetParts::buttonRow(*this, *column, sheet, QStringLiteral("Сохранить"), m_count).save;
    connect(m_save, &QPushButton::clicked, this, [this] {
        // A refused save can mean that the catalog has moved on, so the form is refreshed and
        // stays open.
        if (m_model.save(m_store))
            m_sheet.accept();
        else
            catalogChanged();
    });
    connect(&store, &Store::dataChanged, this, &PeopleAlbumEditor::catalogChanged);
    connect(&store, &Store::busyChanged, this, &PeopleAlbumEditor::update);
    // Has to come last: the refresh ends in update, which uses the name field, the counter and the
    // save button.
    catalogChanged();
}

void PeopleAlbumEditor::catalogChanged()
{
    // The model drops a vanished destination first, so the picker is then filled with a selection
    // that still exists.
    m_model.catalogChanged(m_store.data());
    if (m_picker)
        EditorSheetParts::fillPicker(*m_picker, PeopleAlbumEditorModel::albums(m_store.data()),
                                     m_model.destination());
    fillPeople();
}

void PeopleAlbumEditor::fillPeople()
{
    // Rows join the list unticked and get their state last; without the blocker, itemChanged would
    // untick chosen people in the model during the rebuild.
    const QSignalBlocker quiet(m_people);
    m_people->clear();
    for (const Person &person : m_model.available(m_store.index())) {
        auto *item = new QListWidgetItem(person.name, m_people);
        item->setData(Qt::UserRole, person.id);
        item->setData(fullNameRole, person.name);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(m_model.selected().contains(person.id) ? Qt::Checked : Qt::Unchecked);
    }
    fitNames();
    update();
}

void PeopleAlbumEditor::fitNames()
{
    const QSignalBlocker quiet(m_people);
    const QStyle *style = m_people->style();
    // Width left for the text after the spacing, the check box and the style's margins. With a
    // viewport of 560, spacing 4, an indicator of 16 and a margin of 3, it is 560 - 8 - 16 - 9 - 8
    // = 519.
    const int room = m_people->viewport()->width() - 2 * m_people->spacing() -
                     style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, m_people) -
                     3 * style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_people) - 8;
    const QFontMetrics metrics(m_people->font());
    for (int row = 0; row < m_people->count(); ++row) {
        QListWidgetItem *item = m_people->item(row);
        // Cutting starts from the stored full name, not from the shown text, so a name grows back
        // when the list gets wider.
        const QString name = item->data(fullNameRole).toString();
        const QString shown = metrics.elidedText(name, Qt::ElideRight, std::max(room, 0));
        item->setText(shown);
        item->setToolTip(shown == name ? QString() : plainToolTip(name));
    }
}

bool PeopleAlbumEditor::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_people->viewport() && event->type() == QEvent::Resize)
        fitNames();
    return QWidget::eventFilter(watched, event);
}

// Hides QWidget::update, so a call in this class refreshes the fields instead of asking for a
// repaint. The counter covers all selected ids, including those the search keeps out of the list.
void PeopleAlbumEditor::update()
{
    m_name->setVisible(m_model.showsName());
    m_count->setText(QStringLiteral("Выбрано: ") + QString::number(m_model.selected().size()));
    m_save->setEnabled(m_model.saveEnabled(m_store));
}
