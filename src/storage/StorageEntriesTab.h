#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class StorageWindowModel;

// The storage sheet's tab "Копии на этом компьютере": the automatic copies (and, when asked, the
// originals kept before edits) as rows with their ticks, sizes, "Восстановить…" and "Файловый
// менеджер"; the counts, the selection buttons and the clean-up. The ticks live in the window's model.
class StorageEntriesTab : public QWidget
{
    Q_OBJECT
public:
    using PathAction = std::function<void(const QString &path)>;

    StorageEntriesTab(StorageWindowModel &model, PathAction reveal, QWidget *parent = nullptr);

    // Every row offers its copy for a restore; none do without it. Rows already made (a sheet opened
    // over a report from earlier in the run) are made again.
    void setRestore(PathAction restore);
    // Brings the rows, ticks and buttons in line with the model; rows are made anew only when the
    // listed entries changed.
    void render();
    QScrollArea *list() const { return m_list; }

    // The rows the list keeps in sight however short the window (a kept original's row is three lines).
    static constexpr int shownRows = 3;

Q_SIGNALS:
    // The user changed the ticks or the listing: the sheet redraws, this tab with it.
    void edited();
    // The clean-up button was pressed while a clean-up is possible.
    void cleanupRequested();

private:
    void rebuildRows();

    StorageWindowModel &m_model;
    PathAction m_reveal;
    PathAction m_restore;
    bool m_rendering = false;
    QLabel *m_counts;
    QCheckBox *m_showOriginals;
    QScrollArea *m_list = nullptr;
    QVBoxLayout *m_rows = nullptr;
    QStringList m_rowIDs;
    QList<QCheckBox *> m_ticks;
    QLabel *m_footer;
    QPushButton *m_cleanup;
};
