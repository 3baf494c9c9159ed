#pragma once

#include "window/HeadingRules.h"

#include <QWidget>

class ClassicPanel;
class ClassicToolbarRow;
class ClassicTrailingToolbarRow;
class MainWindowController;
class PhotoSortButtons;
class PhotoSortControls;
class QLabel;
class NameAutocomplete;
class QProgressBar;
class QPushButton;

// The block at the top of the centre column: title and hint, the naming row of an opened person, the
// sort, view and filter rows and the selection bar of the photos, the sort row of a person's faces,
// the name-proposals banner and the folder-checking panel. Its widgets are made once and shown,
// hidden and relabelled from `HeadingRules` after every change, so the name field keeps its focus
// while the user types.
class HeadingPanel : public QWidget
{
    Q_OBJECT
public:
    static inline const QString slideshowText = QStringLiteral("Слайд-шоу");
    static constexpr int symbolSize = 14;

    explicit HeadingPanel(MainWindowController &window, QWidget *parent = nullptr);

    const HeadingContent &content() const { return m_content; }
    // Lets a test find a control by its text.
    QPushButton *button(const QString &text) const;
    NameAutocomplete *nameField() const { return m_nameField; }

    void refresh();
    // The height its wrapped texts need at the present width, so the pane below never squeezes it.
    QSize sizeHint() const override;

Q_SIGNALS:
    // The height its rows need at the present width changed; it is the panel's minimum height.
    void neededHeightChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void keepRowsWhole();
    QPushButton *addButton(QWidget *row, const QString &text, std::function<void()> action);

    MainWindowController &m_window;
    HeadingContent m_content;
    bool m_remeasureQueued = false;

    QLabel *m_title;
    QLabel *m_hint;
    QPushButton *m_titleMerge;

    ClassicToolbarRow *m_namingRow;
    NameAutocomplete *m_nameField;
    QPushButton *m_confirm;
    QPushButton *m_namingMerge;
    QLabel *m_ticked;

    PhotoSortControls *m_photoSort;
    ClassicTrailingToolbarRow *m_viewRow;
    QPushButton *m_joint;
    QPushButton *m_years;
    QWidget *m_placeRow;
    QLabel *m_placeSymbol;
    QLabel *m_placeLabel;
    QWidget *m_jointRow;
    QLabel *m_jointLabel;
    QWidget *m_yearStrip;
    QPushButton *m_resetYear;
    ClassicToolbarRow *m_selectionRow;
    QLabel *m_selectionTitle;
    QPushButton *m_selectAll;
    QPushButton *m_clearSelection;
    QPushButton *m_toAlbum;
    QPushButton *m_removeFromAlbum;

    ClassicTrailingToolbarRow *m_personSortRow;
    PhotoSortButtons *m_personSort;
    QPushButton *m_pendingJump;

    QWidget *m_banner;
    QLabel *m_bannerLabel;

    ClassicPanel *m_statusPanel;
    QProgressBar *m_spinner;
    QLabel *m_statusLabel;
    QPushButton *m_checkChanges;
    QPushButton *m_checkLinks;

    QList<QPushButton *> m_slideshowButtons;
};
