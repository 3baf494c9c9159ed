#pragma once

#include "updates/UpdateRelease.h"

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

// What the installation sheet shows and does, without the widgets: the offer, the download with its
// progress, the checks, the hand-over to the install helper, and a failure with the way to retry.
class UpdateInstallation : public QObject
{
    Q_OBJECT
public:
    struct View
    {
        QString detail;
        bool progressVisible = false;
        double progress = 0;
        QString updateTitle;
        QString laterTitle;
        bool buttonsEnabled = true;
        friend bool operator==(const View &, const View &) = default;
    };

    // The long-running steps, real or, in tests, scripted.
    struct Steps
    {
        struct Prepared
        {
            QString staged;
            QString failure;
        };
        // Downloads and checks the package; reports progress, the start of the checks and the outcome.
        std::function<void(std::function<void(double)> progress, std::function<void()> verifying,
                           std::function<void(Prepared)> done)>
            prepare;
        std::function<bool()> canRestart = [] { return true; };
        std::function<bool()> isOnlyInstance = [] { return true; };
        // Starts the install helper; `beforeQuit` runs right before the application is asked to quit;
        // `done` gets no text on success.
        using HandOver = std::function<void(const QString &staged, std::function<void()> beforeQuit,
                                            std::function<void(std::optional<QString>)> done)>;
        HandOver handOver;
        // Removes a staging folder left by a failed hand-over.
        std::function<void(const QString &staging)> removeStaging;
    };

    UpdateInstallation(UpdateRelease release, Steps steps, QObject *parent = nullptr);

    const View &view() const { return m_view; }
    // "Обновить" and "Повторить".
    void install();

    static QString offeredDetail(const UpdateRelease &release);

Q_SIGNALS:
    void viewChanged();
    // The sheet is to end: the hand-over is about to quit the application.
    void endRequested();

private:
    void prepared(const Steps::Prepared &outcome);
    void failed(const QString &description);
    void show(View view);

    UpdateRelease m_release;
    Steps m_steps;
    View m_view;
    bool m_running = false;
};
