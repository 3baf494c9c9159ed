#pragma once

#include "viewer/PhotoPreviewModel.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class FaceChipStrip;
class FaceNameEditor;
class Images;
class PhotoCanvas;
class PhotoKeyboard;
class PhotoPreviewLoader;
class PreviewManualFaceSheet;
class PreviewMetadataSheet;
class PreviewNamingPopover;
class PreviewRenameSheet;
class QDialog;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QThreadPool;
class QToolButton;
class QVBoxLayout;
class QWidget;
class StoreErrorAlert;

// The desktop calls a viewer makes and the sheets it hands to its host.
struct PhotoPreviewServices
{
    std::function<void(const QString &path)> reveal = {};
    // The rename sheet's content for a photo, in the sheet the viewer presents over itself.
    std::function<QWidget *(const Photo &photo, QDialog &sheet)> renameEditor = {};
    // Closes the viewer shown as a sheet.
    std::function<void()> dismiss = {};
    // The metadata editor of a photo, as the content of the given sheet; without it the sheet only
    // lists the file's tags.
    std::function<QWidget *(const QString &photoID, QDialog &sheet)> metadataEditor = {};
};

// The large photo viewer, inline in the centre column or as the content of a sheet: the bars and rows
// of its use around the photo area, the face strip, the naming popover, the sheets for a drawn face and
// for the file's metadata, and its keys. All decisions are the model's; this renders it.
class PhotoPreviewView : public QWidget
{
    Q_OBJECT
public:
    static constexpr QSize sheetSize{1060, 750};

    PhotoPreviewView(Store &store, PhotoPreviewInputs inputs, PhotoPreviewServices services,
                     QWidget *parent = nullptr);
    // For tests: the picture cache and the pool of the file checks.
    PhotoPreviewView(Store &store, Images &images, QThreadPool &checks, PhotoPreviewInputs inputs,
                     PhotoPreviewServices services, QWidget *parent = nullptr);
    ~PhotoPreviewView() override;

    PhotoPreviewModel &model() const { return *m_model; }
    PhotoCanvas *canvas() const { return m_canvas; }
    PhotoKeyboard *keyboard() const { return m_keyboard; }
    // The control with the given accessible name or object name, for tests and accessibility checks.
    QWidget *control(const QString &name) const;
    FaceNameEditor *namingForm() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildInline();
    void buildSheet();
    // The sheet's rows: title with its commands, unnamed faces with the zoom, status with the file's
    // commands, and the busy row under the face strip.
    QHBoxLayout *sheetTitleRow();
    QHBoxLayout *sheetFacesRow();
    QHBoxLayout *sheetInfoRow();
    void addBusyRow(QVBoxLayout &column);
    QToolButton *iconButton(int symbol, const QString &help, const std::function<void()> &action);
    QPushButton *textButton(const QString &text, const std::function<void()> &action);
    QWidget *zoomGroup();
    void refresh();
    void syncErrorAlert();

    std::unique_ptr<PhotoPreviewModel> m_model;
    PhotoPreviewServices m_services;
    PhotoPreviewLoader *m_loader = nullptr;
    PhotoCanvas *m_canvas = nullptr;
    PhotoKeyboard *m_keyboard = nullptr;
    QHash<QString, QWidget *> m_controls;
    QLabel *m_title = nullptr;
    QLabel *m_hint = nullptr;
    QLabel *m_unknown = nullptr;
    QLabel *m_percent = nullptr;
    QLabel *m_status = nullptr;
    FaceChipStrip *m_strip = nullptr;
    QLabel *m_noFaces = nullptr;
    QWidget *m_busyRow = nullptr;
    PreviewNamingPopover *m_naming = nullptr;
    PreviewManualFaceSheet *m_manualSheet = nullptr;
    PreviewRenameSheet *m_renameSheet = nullptr;
    PreviewMetadataSheet *m_metadataSheet = nullptr;
    QPointer<StoreErrorAlert> m_errorAlert;
    bool m_refreshing = false;
};
