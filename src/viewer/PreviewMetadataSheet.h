#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class PhotoPreviewModel;
class QDialog;
class QWidget;

// The viewer's "Сведения и метаданные" sheet, open while the model asks for it: the editor the
// composition gives, or without one the file's tags as the store read them. Closing it tells the model.
class PreviewMetadataSheet : public QObject
{
    Q_OBJECT
public:
    using EditorFactory = std::function<QWidget *(const QString &photoID, QDialog &sheet)>;

    PreviewMetadataSheet(PhotoPreviewModel &model, EditorFactory editor, QWidget &host);
    ~PreviewMetadataSheet() override;

    // Opens, fills or closes the sheet as the model and the store's metadata say.
    void sync();

private:
    void open();
    void showTags();

    PhotoPreviewModel &m_model;
    EditorFactory m_editor;
    QWidget &m_host;
    QPointer<QDialog> m_sheet;
};
