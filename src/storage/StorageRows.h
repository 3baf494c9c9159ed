#pragma once

#include <QString>
#include <functional>

class QCheckBox;
class QHBoxLayout;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class QWidget;

// The rows of the storage sheet's two lists: each on the control background with rounded corners, a
// tick box first, then a column of texts; the lists scroll with their rows packed at the top.
namespace StorageRows {

struct Row
{
    QWidget *frame;
    QHBoxLayout *line;
    QCheckBox *tick;
    // Not yet in `line`: the caller fills it, adds it, then adds the rest.
    QVBoxLayout *texts;
};

Row add(QWidget *list, const QString &tickName, bool tickable);
// A scrolling column of rows; `rows` receives the column's layout.
QScrollArea *scrollingList(int spacing, QWidget *parent, QVBoxLayout *&rows);
void removeAll(QVBoxLayout *rows);
// The list keeps room for its first `count` rows (all of them when it has fewer): where the window is
// short, what is above it gives way, not the list.
void keepRowsInSight(QScrollArea *list, QVBoxLayout *rows, int count);
// "Файловый менеджер" for a path, which it carries as its accessible description.
QPushButton *revealButton(const QString &path, QWidget *row,
                          const std::function<void(const QString &)> &reveal);

} // namespace StorageRows
