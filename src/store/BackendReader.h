#pragma once

#include "store/BackendLaunch.h"
#include "store/BackendMessage.h"
#include "store/BackendProcess.h"
#include "store/JsonLineStream.h"

#include <QObject>
#include <QProcess>
#include <functional>
#include <memory>

class MessageDecoder;

// How a backend process ended, as the end-of-command handler needs it.
struct CommandEnd
{
    CommandContext command;
    bool answered = false;
    // An "annotationsResult" arrived; a flush that ends without one leaves its work pending.
    bool reportedAnnotations = false;
    // An "error" arrived: the failure has been said.
    bool reportedError = false;
    // The exit status, or the number of the signal that ended the child.
    int exitStatus = 0;
    bool killedBySignal = false;
    QString outputTail;
};

// Where the reader delivers its results. Each callback runs on the receiver's thread, one queued call
// per result, in the order the reader produced them; none runs once the receiver is gone.
struct ReaderDelivery
{
    QObject *receiver = nullptr;
    std::function<void()> launched;
    // With the reason, a Russian sentence.
    std::function<void(const QString &reason)> launchFailed;
    std::function<void(const BackendMessage &message)> message;
    std::function<void(const CommandEnd &end)> ended;
};

// Owns one backend process on a thread of its own: starts it, cuts its merged output into lines,
// decodes every line there (a new catalog included) and hands each message key to the receiver's
// thread as its own queued call. Deletes itself and its thread when the process has ended.
class BackendReader : public QObject
{
    Q_OBJECT

public:
    // Starts a thread and the process in it. Returns the handle the store keeps.
    // `previousIndex`: a copy of the index on show, to index a new catalog from and find changed pictures.
    static std::shared_ptr<BackendProcess> start(BackendLaunch launch, CommandContext command,
                                                 CatalogIndex previousIndex, ReaderDelivery delivery);

    ~BackendReader() override;

Q_SIGNALS:
    // Carries one result to the receiver's thread; the queued connection drops it once the
    // receiver is gone.
    void deliver(const std::function<void()> &work);

private:
    BackendReader(BackendLaunch launch, CommandContext command, CatalogIndex previousIndex,
                  ReaderDelivery delivery, std::shared_ptr<BackendProcess> handle);

    Q_INVOKABLE void launch();
    Q_INVOKABLE void terminateProcess();
    void readAvailable();
    void processFinished(int exitCode, QProcess::ExitStatus status);
    void failedToStart();
    void post(std::function<void()> work);
    void finish();

    friend class BackendProcess;

    BackendLaunch m_launch;
    CommandContext m_command;
    ReaderDelivery m_delivery;
    std::shared_ptr<BackendProcess> m_handle;
    std::unique_ptr<MessageDecoder> m_decoder;
    QProcess *m_process = nullptr;
    JsonLineStream m_lines;
    bool m_finished = false;
};
