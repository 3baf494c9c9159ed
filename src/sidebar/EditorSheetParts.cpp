#include "sidebar/EditorSheetParts.h"

#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace EditorSheetParts {

QVBoxLayout *column(QWidget &content, int spacing)
{
    QFont font = content.font();
    font.setPixelSize(17);
    content.setFont(font);
    auto *layout = new QVBoxLayout(&content);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(spacing);
    return layout;
}

QLabel *title(QWidget &content, const QString &text, int pixels)
{
    auto *label = new QLabel(text, &content);
    label->setObjectName(QStringLiteral("sheetTitle"));
    QFont font = label->font();
    font.setPixelSize(pixels);
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    return label;
}

QLabel *secondary(QWidget &content, const QString &text)
{
    auto *label = new QLabel(text, &content);
    label->setWordWrap(true);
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
    picker.setCurrentIndex(std::max(0, picker.findData(destination)));
}

} // namespace EditorSheetParts
