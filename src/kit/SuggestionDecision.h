#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;
class Store;

// The question whether a face shows the person proposed for it, with "Да" and "Нет", in a box tinted
// orange; a long name wraps inside it. It reads the face from the catalog afresh at every change and
// shows nothing once the face is confirmed, ignored or without a proposal, or the proposed person is
// gone; its answers are disabled while the store is busy or their decision is pending. It sends the
// answer and closes nothing. The face cards paint the same question with the same texts.
class SuggestionDecision : public QWidget
{
    Q_OBJECT
public:
    static inline const QString yesHelp = QStringLiteral("Подтвердить имя только для этого лица");
    static inline const QString noHelp = QStringLiteral("Отклонить это имя для данного лица");
    static QString question(const QString &name);

    SuggestionDecision(Store &store, QString faceID, QWidget *parent = nullptr);

    QLabel *questionLabel() const { return m_question; }
    QPushButton *yesButton() const { return m_yes; }
    QPushButton *noButton() const { return m_no; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();
    void answer(bool accept);

    Store &m_store;
    QString m_faceID;
    QLabel *m_question;
    QPushButton *m_yes;
    QPushButton *m_no;
};
