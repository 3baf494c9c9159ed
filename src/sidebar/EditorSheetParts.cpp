/*
 * Builds the common pieces of an editor sheet on a content widget that the caller supplies. The
 * column comes first, because the button row is added to it; titles and secondary texts are
 * returned for the caller to place. Widgets made here are children of the content, which deletes
 * them.
 */
#include "sidebar/EditorSheetParts.h"

#include "kit/DesignFont.h"

#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace EditorSheetParts {

QVBoxLayout *column(QWidget &content, int spacing)
{
    // Child widgets inherit this font where they set none of their own.
    content.setFont(DesignFont::pixels(content.font(), 17));
    auto *layout = new QVBoxLayout(&content);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(spacing);
    return layout;
}

QLabel *title(QWidget &content, const QString &text, int pixels)
{
    auto *label = new QLabel(text, &content);
    label->setObjectName(QStringLiteral("sheetTitle"));
    label->setFont(DesignFont::pixels(label->font(), pixels, QFont::DemiBold));
    return label;
}

QLabel *secondary(QWidget &content, const QString &text)
{
    auto *label = new QLabel(text, &content);
    label->setWordWrap(true);
    // Names containing markup characters are shown as typed.
    label->setTextFormat(Qt::PlainText);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

Buttons buttonRow(QWidget &content, QVBoxLayout &column, QDialog &sheet, const QString &saveTitle,
                  QWidget *leading)
{
    auto *row = new QHBoxLayout;
    if (leading)
        row->addWidget(leading);
    row->addStretch(1);
    Buttons buttons{new QPushButton(QStringLiteral("Отмена"), &content),
                    new QPushButton(saveTitle, &content)};
    // In a dialog a push button is auto-default, so a focused "Отмена" would otherwise take Return
    // from the save button.
    buttons.cancel->setAutoDefault(false);
    buttons.save->setDefault(true);
    QObject::connect(buttons.cancel, &QPushButton::clicked, &sheet, &QDialog::reject);
    row->addWidget(buttons.cancel);
    row->addWidget(buttons.save);
    column.addLayout(row);
    return buttons;
}

void fillPicker(QComboBox &picker, const QList<std::pair<QString, QString>> &namesAndIDs,
                const QString &destination)
{
    picker.clear();
    picker.addItem(QStringLiteral("Новый альбом"), QString());
    for (const auto &[name, id] : namesAndIDs)
        picker.addItem(name, id);
    // findData gives -1 for an id not in the list, and max turns that into row 0, "Новый альбом".
    // The second album is row 2.
    picker.setCurrentIndex(std::max(0, picker.findData(destination)));
}

} // namespace EditorSheetParts
