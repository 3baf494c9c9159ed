#pragma once

#include "duplicates/DuplicateFolderOption.h"

#include <QFrame>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

// The popover in which the user checks the folders a search covers: a search field over the offered
// folders, "Включая подпапки", "Снять выбор" and "Готово". Every click writes the scope at once;
// nothing is cancelled on closing.
class DuplicateFolderPicker : public QFrame
{
    Q_OBJECT
public:
    static constexpr int pickerWidth = 440;

    DuplicateFolderPicker(QList<DuplicateFolderOption> options, std::function<DuplicateSearchScope()> scope,
                          std::function<void(const DuplicateSearchScope &)> setScope,
                          QWidget *parent = nullptr);

    QLineEdit *searchField() const { return m_query; }
    QCheckBox *subfolders() const { return m_subfolders; }
    QPushButton *clearButton() const { return m_clear; }
    QPushButton *doneButton() const { return m_done; }
    // The check boxes of the rows in view, in order.
    QList<QCheckBox *> rows() const { return m_rows; }
    QLabel *emptyText() const { return m_empty; }

Q_SIGNALS:
    void closed();

protected:
    void hideEvent(QHideEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void rebuildRows();
    void refresh();

    QList<DuplicateFolderOption> m_options;
    std::function<DuplicateSearchScope()> m_scope;
    std::function<void(const DuplicateSearchScope &)> m_setScope;
    QLineEdit *m_query;
    QScrollArea *m_list;
    QVBoxLayout *m_rowsLayout = nullptr;
    QList<QCheckBox *> m_rows;
    QList<DuplicateFolderOption> m_shown;
    QLabel *m_empty;
    QCheckBox *m_subfolders;
    QPushButton *m_clear;
    QPushButton *m_done;
};
