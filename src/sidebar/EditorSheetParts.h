#pragma once

#include <QList>
#include <QString>
#include <utility>

class QComboBox;
class QDialog;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

// The parts the collection editors share: the column with its padding and font, the semibold title,
// a secondary text, and the row with "Отмена" (Escape) and the default button (Return).
namespace EditorSheetParts {

QVBoxLayout *column(QWidget &content, int spacing);
QLabel *title(QWidget &content, const QString &text, int pixels);
QLabel *secondary(QWidget &content, const QString &text);
struct Buttons
{
    QPushButton *cancel;
    QPushButton *save;
};
// "Отмена" rejects the sheet; the caller connects the save button. `leading` goes before the space.
Buttons buttonRow(QWidget &content, QVBoxLayout &column, QDialog &sheet, const QString &saveTitle,
                  QWidget *leading = nullptr);

// The album picker: "Новый альбом" (an empty id) and then the albums, with the destination chosen.
template <typename Album>
void fillPicker(QComboBox &picker, const QList<Album> &albums, const QString &destination);
void fillPicker(QComboBox &picker, const QList<std::pair<QString, QString>> &namesAndIDs,
                const QString &destination);
template <typename Album>
void fillPicker(QComboBox &picker, const QList<Album> &albums, const QString &destination)
{
    QList<std::pair<QString, QString>> choices;
    for (const Album &album : albums)
        choices.append({album.name, album.id});
    fillPicker(picker, choices, destination);
}

} // namespace EditorSheetParts
