#pragma once

#include <QList>
#include <QString>
#include <QWidget>
#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class StorageWindowModel;

// The storage sheet's tab of backups saved by hand: a row for each record of the last report with
// its tick, state and "Файловый менеджер", or a line saying there are none; "Убрать из списка…" and
// "Добавить существующую копию…". The ticks live in the window's model.
class ManualBackupsTab : public QWidget
{
    Q_OBJECT
public:
    using Reveal = std::function<void(const QString &path)>;

    ManualBackupsTab(StorageWindowModel &model, Reveal reveal, QWidget *parent = nullptr);

    // Makes the rows anew from the model's report.
    void rebuildRows();
    // Brings the ticks and buttons in line with the model.
    void render();

    // The records the list keeps in sight however short the window (a record's row is five lines).
    static constexpr int shownRows = 2;

Q_SIGNALS:
    // The user ticked or unticked a record: the sheet redraws, this tab with it.
    void edited();
    // "Убрать из списка…" was pressed while a removal is possible.
    void forgetRequested();

private:
    StorageWindowModel &m_model;
    Reveal m_reveal;
    bool m_rendering = false;
    QPushButton *m_forget;
    QPushButton *m_register;
    QLabel *m_empty;
    QScrollArea *m_list;
    QVBoxLayout *m_rows = nullptr;
    QList<QCheckBox *> m_ticks;
};
