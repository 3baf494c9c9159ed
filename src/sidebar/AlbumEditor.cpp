/*
 * Builds the album sheet's widgets and keeps them in step with an AlbumEditorModel, which holds
 * the state and makes the decisions. Edits go into the model first, then update() reads back what
 * to show and enable. Store data changes go through catalogChanged(), which also refills the
 * picker. A successful save accepts the dialog.
 */
#include "sidebar/AlbumEditor.h"

#include "sidebar/EditorSheetParts.h"
#include "store/Store.h"

#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

AlbumEditor::AlbumEditor(AlbumDraft draft, Store &store, QDialog &sheet)
    : m_model(std::move(draft)), m_store(store), m_sheet(sheet)
{
    setObjectName(QStringLiteral("albumEditor"));
    setFixedWidth(570);
    QVBoxLayout *column = EditorSheetParts::column(*this, 18);
    column->addWidget(EditorSheetParts::title(*this, m_model.title(), 26));
    column->addWidget(EditorSheetParts::secondary(
        *this, QStringLiteral("Альбом хранит ссылки на фотографии. Оригиналы остаются в своих папках; один "
                              "снимок может входить в несколько альбомов.")));
    if (m_model.showsPicker()) {
        column->addWidget(new QLabel(
            QStringLiteral("Выбрано фотографий: ") + QString::number(m_model.draft().photoIDs.size()), this));
        auto *form = new QFormLayout;
        m_picker = new QComboBox(this);
        m_picker->setObjectName(QStringLiteral("albumPicker"));
        form->addRow(QStringLiteral("Альбом"), m_picker);
        column->addLayout(form);
        // activated fires only on a user's choice, so refilling the picker from code does not come
        // back here.
        connect(m_picker, &QComboBox::activated, this, [this](int index) {
            m_model.setDestination(m_picker->itemData(index).toString());
            update();
        });
    }
    m_name = new QLineEdit(m_model.name(), this);
    m_name->setPlaceholderText(QStringLiteral("Название альбома"));
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_model.setName(text);
        update();
    });
    column->addWidget(m_name);
    m_save = EditorSheetParts::buttonRow(*this, *column, sheet, m_model.saveTitle()).save;
    // A refused save keeps the sheet open and refreshes its widgets from the current catalog.
    connect(m_save, &QPushButton::clicked, this, [this] {
        if (m_model.save(m_store))
            m_sheet.accept();
        else
            catalogChanged();
    });
    connect(&store, &Store::dataChanged, this, &AlbumEditor::catalogChanged);
    connect(&store, &Store::busyChanged, this, &AlbumEditor::update);
    // The first fill, run last because update() uses the name field and the save button.
    catalogChanged();
}

void AlbumEditor::catalogChanged()
{
    // The model drops a vanished destination first, so the picker is filled with the choice that
    // remains.
    m_model.catalogChanged(m_store.data());
    if (m_picker)
        EditorSheetParts::fillPicker(*m_picker, AlbumEditorModel::albums(m_store.data()),
                                     m_model.destination());
    update();
}

// Hides QWidget::update(): this one sets visibility and the enabled state and does not itself ask
// for a repaint.
void AlbumEditor::update()
{
    m_name->setVisible(m_model.showsName());
    m_save->setEnabled(m_model.saveEnabled(m_store));
}
