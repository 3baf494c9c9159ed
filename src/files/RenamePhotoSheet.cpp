/*
 * Builds the rename form and ties it to the store's signals. A press or Return goes through save,
 * which asks RenamePhotoRules what to do and at most sends one command. Sending does not close the
 * sheet: that happens in catalogChanged, once the store's catalog gives the photo another path.
 * Meanwhile refresh follows the store's busy state.
 */
#include "files/RenamePhotoSheet.h"

#include "files/RenamePhotoRules.h"
#include "files/SheetText.h"
#include "kit/ClassicPalette.h"
#include "kit/DesignFont.h"
#include "kit/SheetButtonRow.h"
#include "store/BackendProtocol.h"
#include "store/Store.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Returns a copy of the path, so the value kept from one catalog can be compared with the next.
std::optional<QString> pathInCatalog(const Store &store, const QString &id)
{
    if (const Photo *photo = store.index().photos.find(id))
        return photo->path;
    return std::nullopt;
}

} // namespace

// The starting catalog path is looked up through m_photo, since the parameter has been moved from
// by then; this relies on m_photo being declared before m_catalogPath.
RenamePhotoSheet::RenamePhotoSheet(Store &store, Photo photo, QDialog &sheet)
    : QWidget(&sheet), m_store(store), m_photo(std::move(photo)), m_sheet(sheet),
      m_catalogPath(pathInCatalog(store, m_photo.id))
{
    setObjectName(QStringLiteral("renamePhoto"));
    setFixedWidth(520);
    setFont(DesignFont::points(18));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    column->addWidget(
        SheetText::label(QStringLiteral("Переименовать фотографию"), 22, this, QFont::DemiBold));
    m_name = new QLineEdit(RenamePhotoRules::currentName(m_photo), this);
    m_name->setPlaceholderText(QStringLiteral("Новое имя файла"));
    column->addWidget(m_name);
    column->addWidget(SheetText::label(RenamePhotoRules::hint(m_photo), 16, this, QFont::Normal,
                                       SheetText::Tone::secondary));
    m_refusal = SheetText::label(QString(), 16, this);
    QPalette refusalColours = m_refusal->palette();
    refusalColours.setColor(QPalette::WindowText, ClassicPalette::of(*this).destructive());
    m_refusal->setPalette(refusalColours);
    m_refusal->hide();
    column->addWidget(m_refusal);
    const SheetButtonRow buttons =
        SheetButtonRow::add(*column, *this, sheet, QStringLiteral("Переименовать"));
    m_cancel = buttons.cancel;
    m_progress = buttons.progress;
    m_rename = buttons.action;
    // Return in the field renames; a default button would take the same key press a second time.
    m_rename->setAutoDefault(false);
    connect(m_rename, &QPushButton::clicked, this, &RenamePhotoSheet::save);
    connect(m_name, &QLineEdit::returnPressed, this, &RenamePhotoSheet::save);
    // A refusal describes the text that was submitted, so the first edit hides it.
    connect(m_name, &QLineEdit::textChanged, this, [this] {
        m_refusal->hide();
        refresh();
    });
    connect(&m_store, &Store::busyChanged, this, &RenamePhotoSheet::refresh);
    connect(&m_store, &Store::dataChanged, this, &RenamePhotoSheet::catalogChanged);
    // The signals report later changes only; this call sets the state for a store that is already
    // busy or a name that is blank.
    refresh();
    SheetText::fitHeight(*this);
    // Runs once control is back in the event loop, after the constructor has returned. With the
    // field as context object, the call is dropped if the field is destroyed first.
    QTimer::singleShot(0, m_name, [field = m_name] {
        field->setFocus();
        field->selectAll();
    });
}

void RenamePhotoSheet::refresh()
{
    const bool busy = m_store.busy();
    // The whole sheet, Cancel included, waits for a running command.
    setEnabled(!busy);
    m_progress->setVisible(busy);
    m_rename->setEnabled(RenamePhotoRules::canSave(m_name->text(), busy));
}

void RenamePhotoSheet::save()
{
    const RenamePhotoRules::SaveDecision decision =
        RenamePhotoRules::decide(m_photo, m_name->text(), m_store.busy());
    switch (decision.kind) {
    case RenamePhotoRules::SaveDecision::Kind::nothing:
        return;
    case RenamePhotoRules::SaveDecision::Kind::close:
        m_sheet.accept();
        return;
    case RenamePhotoRules::SaveDecision::Kind::refuse:
        m_refusal->setText(decision.reason);
        m_refusal->show();
        // The refusal has just become a visible row of wrapped text, so the minimum height has to
        // be worked out again.
        SheetText::fitHeight(*this);
        return;
    case RenamePhotoRules::SaveDecision::Kind::send:
        // Set before the command is handed over, so a catalog change arriving during run already
        // counts as following the rename.
        m_saving = true;
        m_store.run({Command::renamePhoto, m_photo.id, m_name->text()});
        return;
    }
}

void RenamePhotoSheet::catalogChanged()
{
    const std::optional<QString> path = pathInCatalog(m_store, m_photo.id);
    // dataChanged also fires for changes that leave this photo's path alone. Comparing with the
    // last path seen filters those out: a move from "/p/a.jpg" to "/p/b.jpg" passes, and after a
    // sent command it closes the sheet.
    if (path == m_catalogPath)
        return;
    m_catalogPath = path;
    if (RenamePhotoRules::closesAfter(m_saving, path, m_photo.path))
        m_sheet.accept();
}
