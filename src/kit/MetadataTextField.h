#pragma once

#include "model/MetadataTextEdits.h"

#include <QWidget>
#include <functional>

class QComboBox;
class QLabel;
class QPlainTextEdit;

// Edits one of a file's two texts (description or keywords): a mode menu, what the file holds now,
// and in "add" mode a hint and an editor for the text to add. The owner keeps the values; the field
// reports the user's edits and shows what it is given.
class MetadataTextField : public QWidget
{
    Q_OBJECT

public:
    MetadataTextField(const QString &title, const QString &hint, QWidget *parent = nullptr);

    MetadataTextMode mode() const { return m_mode; }
    QString text() const;
    void setMode(MetadataTextMode mode);
    void setText(const QString &text);
    // What the file holds now; empty hides the line.
    void setCurrent(const QString &current);

    // The description and keyword fields of an editor: the user's edits go into `edits` (owned by
    // `context`), after each of which `edited` runs; `show` puts `edits` back into the fields.
    static void followEdits(MetadataTextField &description, MetadataTextField &keywords,
                            MetadataTextEdits &edits, QObject &context, const std::function<void()> &edited);
    static void showEdits(MetadataTextField &description, MetadataTextField &keywords,
                          const MetadataTextEdits &edits);

    QComboBox *modeMenu() const { return m_menu; }
    QPlainTextEdit *editor() const { return m_editor; }
    QLabel *currentLabel() const { return m_current; }

Q_SIGNALS:
    void modeEdited(MetadataTextMode mode);
    void textEdited(const QString &text);

private:
    void showMode();

    MetadataTextMode m_mode = MetadataTextMode::keep;
    QComboBox *m_menu;
    QLabel *m_current;
    QLabel *m_hint;
    QPlainTextEdit *m_editor;
};
