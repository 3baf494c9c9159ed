#pragma once

#include "model/Face.h"

#include <QString>
#include <QStringList>
#include <QWidget>
#include <optional>

class NameAutocomplete;
class QLabel;
class QMessageBox;
class QPushButton;
class Store;
class SuggestionDecision;

// The decisions about one face, without widgets: what the form shows and the command each button
// sends. The face is looked up in the store's catalog every time, so the form follows the catalog.
class FaceNameRules
{
public:
    FaceNameRules(Store &store, QString faceID);

    std::optional<Face> face() const;
    // The name the field starts with: the person's name of a confirmed face, else empty.
    QString prefill() const;
    QString hint() const;
    bool ignored() const;
    bool canSave(const QString &name) const;
    bool simpleEnabled() const;
    bool notPersonEnabled() const;
    // Sends "assign" with the trimmed name; false when nothing was sent.
    bool save(const QString &name) const;
    void detach() const;
    void toggleIgnored() const;
    // Sends "not-person" for a face that is not confirmed; a confirmed face's person (to confirm
    // first) comes back instead.
    std::optional<QString> notPerson(bool &sent) const;
    void confirmNotPerson(const QString &person) const;

private:
    Store &m_store;
    QString m_faceID;
};

// The small form that names one face or decides about it, shown in the viewer's naming popover and in
// the inspector. Every command closes it at once (`dismissed`); the answers to a proposed name do not.
class FaceNameEditor : public QWidget
{
    Q_OBJECT
public:
    FaceNameEditor(Store &store, const QString &faceID, QWidget *parent = nullptr);

    NameAutocomplete *nameField() const { return m_name; }
    QPushButton *button(const QString &text) const;
    QMessageBox *confirmation() const { return m_confirmation; }

Q_SIGNALS:
    void dismissed();

private:
    void refresh();
    void catalogChanged();
    void dismiss();
    void save();

    Store &m_store;
    FaceNameRules m_rules;
    NameAutocomplete *m_name;
    SuggestionDecision *m_suggestion;
    QLabel *m_hint;
    QPushButton *m_detach;
    QPushButton *m_ignore;
    QPushButton *m_notPerson;
    QPushButton *m_save;
    QPushButton *m_cancel;
    QMessageBox *m_confirmation = nullptr;
    std::optional<qint64> m_seenConfirmed;
    bool m_faceSeen = false;
};
