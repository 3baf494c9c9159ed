#pragma once

#include <QWidget>

class GearMenu;
class QAction;
class MainWindowController;
class QLineEdit;
class QPushButton;
class QToolButton;

// The strip across the top of the main window: the product mark, "Добавить папки", the section
// switch, the archive search, the inspector toggle and the gear menu.
class TopBar : public QWidget
{
    Q_OBJECT
public:
    static inline const QString clearSearchName = QStringLiteral("Очистить поиск");

    explicit TopBar(MainWindowController &window, QWidget *parent = nullptr);

    QPushButton *addFoldersButton() const { return m_addFolders; }
    QPushButton *photosButton() const { return m_photos; }
    QPushButton *peopleButton() const { return m_people; }
    QLineEdit *searchField() const { return m_search; }
    // The magnifier at the start of the search field.
    QAction *searchSymbol() const { return m_searchSymbol; }
    QToolButton *inspectorButton() const { return m_inspector; }
    GearMenu *gearMenu() const { return m_gear; }
    // The search field's clear button.
    QToolButton *clearSearchButton() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void updateFromState();
    void updateInspectorButton();

    MainWindowController &m_window;
    QPushButton *m_addFolders;
    QPushButton *m_photos;
    QPushButton *m_people;
    QLineEdit *m_search;
    QAction *m_searchSymbol = nullptr;
    QToolButton *m_inspector;
    GearMenu *m_gear;
};
