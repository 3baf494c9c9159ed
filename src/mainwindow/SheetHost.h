#pragma once

#include "kit/AlertBox.h"
#include "window/WindowDialogs.h"
#include "window/WindowSheets.h"

#include <QDialog>
#include <QHash>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <functional>

class MainWindowController;
class QWidget;

// Presents the main window's sheets, confirmations and alerts from its state: after every change it
// opens what a field asks for and closes what a cleared field no longer asks for. Sheets are
// window-modal dialogs whose closing clears their field; confirmations and alerts are message boxes
// with explicit default and escape buttons. Panes register the content of their sheets; until then a
// sheet shows a placeholder with its title.
class SheetHost : public QObject
{
    Q_OBJECT
public:
    using ContentFactory = std::function<QWidget *(MainWindowController &window, QDialog &sheet)>;

    SheetHost(MainWindowController &window, QWidget *host);

    void setContent(WindowSheets::Sheet sheet, ContentFactory factory);

    QDialog *openSheet(WindowSheets::Sheet sheet) const { return m_sheets.value(sheet).dialog; }
    QMessageBox *openConfirmation(WindowDialogs::Confirmation which) const
    {
        return m_confirmations.value(which);
    }
    QMessageBox *errorAlert() const { return m_errorAlert; }
    QMessageBox *restoreAlert() const { return m_restoreAlert; }

    // Brings every sheet and dialog in step with the state.
    void sync();

private:
    struct OpenSheet
    {
        QPointer<QDialog> dialog;
        QString identity;
        // Which sheet came last: the one in front.
        quint64 opened = 0;
    };

    void syncSheet(WindowSheets::Sheet sheet);
    QDialog *makeSheet(WindowSheets::Sheet sheet);
    void sheetClosed(WindowSheets::Sheet sheet, QDialog *dialog);
    void syncConfirmation(WindowDialogs::Confirmation which);
    void syncErrorAlert();
    void syncRestoreAlert();
    QWidget *frontSheet() const;
    static AlertBox::Content alertContent(const WindowDialogs::Text &text);
    // Opens or closes one confirmation or alert as the state asks; `closed` answers the user.
    void syncMessageBox(QPointer<QMessageBox> &box, bool wanted,
                        const std::function<WindowDialogs::Text()> &text,
                        const std::function<void(bool confirmed)> &closed);

    MainWindowController &m_window;
    QWidget *m_host;
    QHash<WindowSheets::Sheet, ContentFactory> m_factories;
    QHash<WindowSheets::Sheet, OpenSheet> m_sheets;
    QHash<WindowDialogs::Confirmation, QPointer<QMessageBox>> m_confirmations;
    QPointer<QMessageBox> m_errorAlert;
    QPointer<QMessageBox> m_restoreAlert;
    quint64 m_sheetsOpened = 0;
    bool m_syncing = false;
    bool m_syncAgain = false;
};
