#pragma once

#include <QDialog>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QUuid>
#include <functional>

class DuplicateFinder;
class QSize;
class QString;
class QWidget;
class Store;
struct DuplicateBrowserServices;

// The sheets that hang on the finder (comparison, viewer, trash review) and its error alert: each
// opens when the finder's field or the store's error asks for it and goes when that is cleared;
// closing a sheet clears its field.
class DuplicateFinderSheets : public QObject
{
    Q_OBJECT
public:
    DuplicateFinderSheets(Store &store, DuplicateFinder &finder, const DuplicateBrowserServices &services,
                          QWidget &view);
    // The sheets go first: their callbacks reach the finder.
    ~DuplicateFinderSheets() override;

    void sync();

    QDialog *comparisonSheet() const { return m_comparisonSheet; }
    QDialog *previewSheet() const { return m_previewSheet; }
    QDialog *trashSheet() const { return m_trashSheet; }
    QMessageBox *errorAlert() const { return m_errorAlert; }

private:
    void syncComparison();
    void syncPreview();
    void syncTrashReview();
    void syncErrorAlert();
    QDialog *makeSheet(const QString &title, QSize size);
    // Shows `sheet` in `slot`, and calls `closed` to clear the finder's field when the user closes it.
    void open(QDialog *sheet, QPointer<QDialog> &slot, std::function<void()> closed);

    Store &m_store;
    DuplicateFinder &m_finder;
    const DuplicateBrowserServices &m_services;
    QWidget &m_view;
    QPointer<QDialog> m_comparisonSheet;
    QUuid m_comparisonId;
    QPointer<QDialog> m_previewSheet;
    QPointer<QDialog> m_trashSheet;
    QPointer<QMessageBox> m_errorAlert;
};
