#pragma once

#include "kit/NameCompletion.h"

#include <QListWidget>
#include <QPointer>
#include <QWidget>

class QLineEdit;
class QToolButton;

// The field in which a person's name is typed and picked from the names the catalog knows: a text
// field, a chevron that opens the whole list, and the list of the names holding what was typed. The
// list lies below the field, in the layout (inline) or floating over what follows. It edits its text
// and reports Return; the caller decides what the name is for.
class NameAutocomplete : public QWidget
{
    Q_OBJECT
public:
    explicit NameAutocomplete(QWidget *parent = nullptr, bool inlineList = false,
                              const QString &placeholder = QStringLiteral("Имя человека"),
                              const QString &listLabel = QStringLiteral("Показать все имена"));
    ~NameAutocomplete() override;

    void setNames(const QList<QString> &names, bool prepared = true);
    QString text() const;
    // Sets the text as the caller's value (not an edit: nothing is reported, and no list opens for it).
    void setText(const QString &text);
    // Closes the list until the user edits the text again: the name was taken.
    void closeList();
    QLineEdit *lineEdit() const { return m_edit; }
    QToolButton *chevron() const { return m_chevron; }
    // The list while it is shown, else null.
    QListWidget *list() const;
    const NameCompletion &completion() const { return m_completion; }

Q_SIGNALS:
    // The user typed or picked a name.
    void textEdited(const QString &text);
    // Return while no list was shown.
    void submitted();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void edited(const QString &text);
    void pick(const QString &name);
    void syncList();
    void placeFloatingList();
    // Keeps a floating list at its field as the field or the widgets around it move.
    void followField();
    // Whether none of the field is cut off by the widgets around it (a grid scrolled it partly away).
    bool wholeInView() const;

    NameCompletion m_completion;
    bool m_inline;
    QLineEdit *m_edit;
    QToolButton *m_chevron;
    QPointer<QListWidget> m_list;
};
