#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>

class QHBoxLayout;
class QVBoxLayout;
class QWidget;
class Store;
struct InspectorContent;
struct InspectorFaceRow;
struct PhotoInspectorActions;

// The faces of the inspector: the commands that add and ignore faces, a line per face with its
// thumbnail, name, status and pencil, and the popover that names a face. The column is built anew
// with every refresh; the popover outlives a refresh while its face is still listed.
class InspectorFacesSection : public QObject
{
    Q_OBJECT
public:
    // `popoverParent` is the inspector; the popover is a window of its own.
    InspectorFacesSection(Store &store, const PhotoInspectorActions &actions, QWidget &popoverParent);
    ~InspectorFacesSection() override;

    // Adds the faces of `content` to `column`, their widgets made in `parent`; `content` is the
    // inspector's own, which its buttons read again when clicked.
    void add(QVBoxLayout &column, QWidget *parent, const InspectorContent &content);
    // Closes the popover when the face it names is no longer listed in `content`.
    void keepPopover(const InspectorContent &content);
    void closePopover();
    QWidget *popover() const { return m_popover; }

private:
    // A face's thumbnail, which opens its person or photo, its name and status, and its pencil.
    QHBoxLayout *faceLine(const InspectorFaceRow &row, QWidget *parent, bool renameEnabled);
    void openPopover(const InspectorFaceRow &row, QWidget *anchor);

    Store &m_store;
    const PhotoInspectorActions &m_actions;
    QWidget &m_popoverParent;
    const InspectorContent *m_content = nullptr;
    std::optional<QString> m_editingFaceID;
    QPointer<QWidget> m_popover;
};
