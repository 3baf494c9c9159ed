/*
 * Keeps a dialog in step with the model's metadata flag and fills it from the store. `sync()` is
 * the single entry: it dismisses, opens or refreshes the sheet, and runs again whenever the store
 * reports changed metadata. When the dialog finishes, the model is told, so its flag can follow a
 * close made by the user.
 */
#include "viewer/PreviewMetadataSheet.h"

#include "kit/SheetWindow.h"
#include "model/CanonicalText.h"
#include "store/Store.h"
#include "viewer/PhotoPreviewModel.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

PreviewMetadataSheet::PreviewMetadataSheet(PhotoPreviewModel &model, EditorFactory editor, QWidget &host)
    : QObject(&host), m_model(model), m_editor(std::move(editor)), m_host(host)
{
    connect(&model.store(), &Store::metadataChanged, this, &PreviewMetadataSheet::sync);
}

PreviewMetadataSheet::~PreviewMetadataSheet()
{
    // The sheet is a window of its own; it goes with the viewer.
    delete m_sheet;
}

void PreviewMetadataSheet::sync()
{
    if (m_sheet && !m_model.showMetadata()) {
        SheetWindow::dismiss(m_sheet, this);
    }
    if (!m_model.showMetadata())
        return;
    if (!m_sheet)
        open();
    // Runs for a sheet just opened as well, so it starts with the tags or the waiting text.
    showTags();
}

void PreviewMetadataSheet::open()
{
    m_sheet = SheetWindow::make(&m_host, QStringLiteral("Сведения и метаданные"),
                                m_editor ? SheetWindow::Margins::none : SheetWindow::Margins::standard);
    QVBoxLayout &layout = SheetWindow::column(*m_sheet);
    if (m_editor) {
        // The editor is built once per opening, for the photo shown at that moment; later syncs do
        // not rebuild it.
        layout.addWidget(m_editor(m_model.photo().id, *m_sheet));
    } else {
        m_sheet->resize(560, 480);
        auto *state = new QLabel(m_sheet);
        state->setObjectName(QStringLiteral("metadataState"));
        state->setTextFormat(Qt::PlainText);
        layout.addWidget(state);
        auto *tags = new QListWidget(m_sheet);
        tags->setObjectName(QStringLiteral("metadataTags"));
        layout.addWidget(tags, 1);
        auto *buttons = new QDialogButtonBox(m_sheet);
        buttons->addButton(QStringLiteral("Закрыть"), QDialogButtonBox::RejectRole);
        connect(buttons, &QDialogButtonBox::rejected, m_sheet, &QDialog::reject);
        layout.addWidget(buttons);
    }
    // `deleteLater` is used because the dialog is still emitting its signal. The pointer is
    // cleared before the model hears of it, so a `sync()` set off by that call finds no open
    // sheet.
    connect(m_sheet, &QDialog::finished, this, [this] {
        m_sheet->deleteLater();
        m_sheet = nullptr;
        m_model.metadataClosed();
    });
    SheetWindow::open(*m_sheet);
}

void PreviewMetadataSheet::showTags()
{
    auto *state = m_sheet->findChild<QLabel *>(QStringLiteral("metadataState"));
    auto *tags = m_sheet->findChild<QListWidget *>(QStringLiteral("metadataTags"));
    // The branch with an editor creates neither of these widgets.
    if (!tags)
        return;
    const auto &metadata = m_model.store().metadata();
    tags->clear();
    // The store may still hold another photo's metadata; the list is already cleared, so those
    // tags do not show under this photo.
    if (!metadata || !CanonicalText::equal(metadata->photoID, m_model.photo().id)) {
        state->setText(QStringLiteral("Читаю метаданные оригинала…"));
        return;
    }
    state->setText(metadata->path);
    for (const MetadataItem &item : metadata->allTags.value_or(QList<MetadataItem>()))
        tags->addItem(item.key + QStringLiteral(": ") + item.value);
}
