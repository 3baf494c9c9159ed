#pragma once

#include <QHash>
#include <QPixmap>
#include <QSet>
#include <QWidget>

class ContentView;
class QDialog;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class Store;

// The sheet that chooses the people of the joint-photos filter. Every tick goes straight into the
// window's `jointPeople`, so the grid behind follows at once; "Показать фотографии" only closes it.
class JointPeoplePicker : public QWidget
{
    Q_OBJECT
public:
    JointPeoplePicker(ContentView &view, Store &store, QDialog &sheet);

    QLineEdit *searchField() const { return m_search; }
    QListWidget *peopleList() const { return m_people; }
    QLabel *chosenTitle() const { return m_chosenTitle; }
    QLabel *countLabel() const { return m_count; }
    // The chips' remove buttons, in chip order.
    QList<QPushButton *> chipButtons() const { return m_chipButtons; }
    QPushButton *resetButton() const { return m_reset; }
    QPushButton *showButton() const { return m_show; }

    // A face picture for the list, cut to a circle; none until the cache has it (it is then asked for
    // once and the list repainted when it comes).
    QPixmap picture(const QString &thumb);

private:
    void selectionChanged();
    void fillPeople();
    void fillChips();

    ContentView &m_view;
    Store &m_store;
    QLineEdit *m_search;
    QListWidget *m_people;
    QLabel *m_chosenTitle;
    QLabel *m_empty;
    QScrollArea *m_chipScroll;
    QVBoxLayout *m_chips;
    QList<QPushButton *> m_chipButtons;
    QPushButton *m_reset;
    QLabel *m_count;
    QPushButton *m_show;
    QHash<QString, QPixmap> m_pictures;
    QSet<QString> m_requested;
};
