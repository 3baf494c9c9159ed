#pragma once

#include <QAbstractButton>
#include <QWidget>
#include <functional>

class QScrollArea;
class QVBoxLayout;

// The header of a sidebar section: a chevron and the title, without button chrome.
class SidebarSectionHeader : public QAbstractButton
{
    Q_OBJECT
public:
    explicit SidebarSectionHeader(const QString &title, QWidget *parent = nullptr);

    void setExpanded(bool expanded);
    bool isExpanded() const { return m_expanded; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_expanded = true;
};

// A titled, collapsible section of the sidebar. Whether it is expanded lives with the owner (the
// sidebar keeps it in the user's settings); the section only reads and flips that flag.
class SidebarSection : public QWidget
{
    Q_OBJECT
public:
    using Getter = std::function<bool()>;
    using Setter = std::function<void(bool)>;

    SidebarSection(const QString &title, Getter expanded, Setter setExpanded, QWidget *parent = nullptr);

    // The rows go into this layout, top to bottom.
    QVBoxLayout *rows() const { return m_rows; }
    SidebarSectionHeader *header() const { return m_header; }
    QScrollArea *scrollArea() const { return m_scroll; }

    // Reads the flag again, for owners that changed it themselves.
    void refresh();

    static QColor backgroundColor(bool dark);
    static QColor borderColor(bool dark);

private:
    Getter m_expanded;
    Setter m_setExpanded;
    SidebarSectionHeader *m_header;
    QWidget *m_body;
    QScrollArea *m_scroll;
    QVBoxLayout *m_rows;
};
