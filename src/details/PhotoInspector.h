#pragma once

#include "details/InspectorContent.h"
#include "details/InspectorFacesSection.h"
#include "details/InspectorPlaceSection.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class InspectorTagsSection;
class QLabel;
class QScrollArea;
class QVBoxLayout;
class SettingsSuite;
class Store;

// What the inspector asks of the window around it.
struct PhotoInspectorActions
{
    std::function<void()> close = [] {};
    std::function<void(const QString &personID)> openPerson = [](const QString &) {};
    std::function<void(const Face &face)> openFace = [](const Face &) {};
    // Starts or stops drawing a face by hand on the inline viewer.
    std::function<void()> addFace = [] {};
    std::function<void(const QString &path)> reveal = [](const QString &) {};
    // The naming form of one face for the popover; it calls `dismiss` once it has saved.
    std::function<QWidget *(const QString &faceID, const std::function<void()> &dismiss, QWidget *parent)>
        faceNameEditor = {};
    // The run's settings, where the map picker keeps its style.
    SettingsSuite *placesSettings = nullptr;
};

// The inspector column beside the photo grid: the selected photo's file, its faces and what its
// file's metadata says, with the commands that read, edit and reveal it. Everything shown comes
// from `InspectorContent`, computed afresh whenever the store, the photo or the drawing flag change.
class PhotoInspector : public QWidget
{
    Q_OBJECT

public:
    PhotoInspector(Store &store, PhotoInspectorActions actions, QWidget *parent = nullptr);
    ~PhotoInspector() override;

    void setPhotoID(const std::optional<QString> &photoID);
    void setDrawingFace(bool drawing);

    const InspectorContent &content() const { return m_content; }
    // A control of the column by its text or accessible name; null when it is not there.
    QWidget *control(const QString &name) const;
    QDialog *editorSheet() const { return m_editorSheet; }
    QWidget *namePopover() const { return m_faces->popover(); }
    QString mapStyle() const { return m_place.mapStyle(); }
    QString locationSource() const { return m_place.locationSource(); }
    InspectorTagsSection &tags() const { return *m_tags; }
    // Rebuilds at once instead of on the next turn of the event loop.
    void refreshNow();

private:
    void addHeader(QVBoxLayout &column);
    void scheduleRefresh();
    void rebuildBody();
    void addFileSummary(QVBoxLayout &column);
    void addMetadata(QVBoxLayout &column);
    void refreshTags();
    void openEditor();

    Store &m_store;
    PhotoInspectorActions m_actions;
    InspectorFacesSection *m_faces;
    std::optional<QString> m_photoID;
    bool m_drawingFace = false;
    InspectorContent m_content;

    InspectorPlaceSection m_place;

    QLabel *m_choosePhoto;
    QScrollArea *m_scroll;
    QVBoxLayout *m_scrollColumn;
    QPointer<QWidget> m_body;
    InspectorTagsSection *m_tags;
    QPointer<QDialog> m_editorSheet;
    bool m_refreshQueued = false;
};
