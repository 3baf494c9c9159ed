/*
 * Runs one backend process on a dedicated thread and turns its output into calls on the receiver's
 * thread. start() builds the reader and moves it to a new thread, whose start triggers launch();
 * from there the process signals drive readAvailable() until processFinished() or failedToStart()
 * reports the end and finish() closes everything down. Results leave through post(), so the
 * receiver's callbacks don't run on the reader's thread. The BackendProcess handle is shared by
 * caller and reader, and its mutex guards the pointer back to the reader.
 */
#include "store/BackendReader.h"

#include "platform/SystemErrorText.h"
#include "store/LogCategories.h"
#include "store/LongAnswers.h"
#include "store/MessageDecoder.h"
#include "store/PerformanceTrace.h"

#include <QFile>
#include <QThread>
#include <cerrno>
#include <chrono>
#include <sys/resource.h>
#include <unistd.h>

// Only queues the request, because the QProcess belongs to the reader's thread. Holding the mutex
// while posting keeps ~BackendReader() from completing in between, so the pointer is either null
// or a live reader.
void BackendProcess::terminate()
{
    m_terminateRequested = true;
    const std::lock_guard lock(m_readerMutex);
    if (m_reader)
        QMetaObject::invokeMethod(m_reader, "terminateProcess", Qt::QueuedConnection);
}

namespace {

// The steady clock doesn't jump when the system time is set; only differences between two readings
// mean anything, so readings 1500 ms apart differ by 1.5.
double monotonicSeconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

std::shared_ptr<BackendProcess> BackendReader::start(BackendLaunch launch, CommandContext command,
                                                     CatalogIndex previousIndex, ReaderDelivery delivery)
{
    auto handle = std::make_shared<BackendProcess>();
    // Read out before `delivery` is moved into the reader.
    QObject *receiver = delivery.receiver;
    auto *reader = new BackendReader(std::move(launch), std::move(command), std::move(previousIndex),
                                     std::move(delivery), handle);
    handle->m_reader = reader;
    // Connected before the thread starts, so no result can be emitted unheard. The receiver is the
    // context object, which makes the call run on its thread.
    connect(
        reader, &BackendReader::deliver, receiver, [](const std::function<void()> &work) { work(); },
        Qt::QueuedConnection);

    auto *thread = new QThread;
    thread->setObjectName(QStringLiteral("backend reader"));
    reader->moveToThread(thread);
    // The reader already lives in the new thread here, so launch() runs there and not on the
    // caller's thread.
    connect(thread, &QThread::started, reader, &BackendReader::launch);
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
    return handle;
}

// The decoder is built from the member m_command, not from the parameter, which has been moved
// from by then; this relies on m_command being declared before m_decoder.
BackendReader::BackendReader(BackendLaunch launch, CommandContext command, CatalogIndex previousIndex,
                             ReaderDelivery delivery, std::shared_ptr<BackendProcess> handle)
    : m_launch(std::move(launch)), m_command(std::move(command)), m_delivery(std::move(delivery)),
      m_handle(std::move(handle)),
      m_decoder(std::make_unique<MessageDecoder>(m_command, &monotonicSeconds, std::move(previousIndex)))
{
}

BackendReader::~BackendReader()
{
    const std::lock_guard lock(m_handle->m_readerMutex);
    m_handle->m_reader = nullptr;
}

void BackendReader::post(std::function<void()> work)
{
    Q_EMIT deliver(work);
}

// The QProcess is created here and not in the constructor, so that it belongs to the reader's
// thread and its signals are handled there.
void BackendReader::launch()
{
    m_process = new QProcess(this);
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    // A child that reads its standard input gets end of file at once instead of waiting.
    m_process->setStandardInputFile(QProcess::nullDevice());
    m_process->setProgram(m_launch.program);
    m_process->setArguments(m_launch.arguments);
    m_process->setProcessEnvironment(m_launch.environment);
    qCDebug(backendLog).noquote() << "starting" << m_command.arguments.value(0) << "with"
                                  << m_command.arguments.size() - 1 << "arguments"
                                  << (m_launch.utilityPriority ? "at utility priority" : "");
    if (m_launch.utilityPriority) {
        // Runs in the child between fork and exec; setpriority is async-signal-safe.
        m_process->setChildProcessModifier([] { ::setpriority(PRIO_PROCESS, 0, 10); });
    }
    connect(m_process, &QProcess::started, this, [this] {
        m_handle->m_pid = m_process->processId();
        qCDebug(backendLog) << "process" << m_handle->m_pid << "started";
        PerformanceTrace::record(QStringLiteral("backend-started"));
        post(m_delivery.launched);
    });
    // Other errors, such as a crash, are followed by finished() and handled there; a failed start
    // has no finished() after it.
    connect(m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            failedToStart();
    });
    connect(m_process, &QProcess::readyReadStandardOutput, this, &BackendReader::readAvailable);
    connect(m_process, &QProcess::finished, this, &BackendReader::processFinished);
    m_process->start();
    // While the backend starts and works: a catalog then lands in pages that are there already, also
    // when the kept buffers were let go.
    if (LongAnswers::expected(m_command)) {
        m_lines.prepare();
        m_decoder->prepare();
        PerformanceTrace::record(QStringLiteral("answer-buffers-prepared"));
    }
}

// Asks the process to stop and doesn't wait; the end still arrives through processFinished(). A
// request that comes after the exit does nothing.
void BackendReader::terminateProcess()
{
    if (m_process && m_process->state() != QProcess::NotRunning) {
        qCDebug(backendLog) << "asking process" << m_process->processId() << "to stop";
        m_process->terminate();
    }
}

void BackendReader::readAvailable()
{
    const QByteArray chunk = m_process->readAll();
    if (chunk.isEmpty())
        return;
    for (QByteArray &line : m_lines.append(chunk)) {
        for (BackendMessage &message : m_decoder->handleLine(line)) {
            // The work owns copies of the callback and the message, since it may run after the
            // reader has been deleted.
            post([deliverMessage = m_delivery.message, message = std::move(message)] {
                deliverMessage(message);
            });
        }
        // Once its messages are on their way: handing the pages back takes a few milliseconds.
        if (m_command.keepAnswerBuffers)
            JsonLineStream::giveBack(std::move(line));
        else if (line.size() >= JsonLineStream::longLine)
            m_decoder->release();
    }
}

void BackendReader::processFinished(int exitCode, QProcess::ExitStatus status)
{
    if (m_finished)
        return;
    // Takes output that was still buffered at exit, so its messages are posted before the end is,
    // and the decoder's flags read below take it into account.
    readAvailable();
    LongAnswers::ran(m_command, m_lines.finishedLongLine());
    // A last line without a line feed is never handled.
    CommandEnd end;
    end.command = m_command;
    end.answered = m_decoder->answered();
    end.reportedAnnotations = m_decoder->reportedAnnotations();
    end.reportedError = m_decoder->reportedError();
    end.exitStatus = exitCode;
    // A child ended by SIGTERM counts as killed; one that catches the signal and exits by itself
    // counts as exited, with its own status.
    end.killedBySignal = status == QProcess::CrashExit;
    end.outputTail = m_decoder->outputTail();
    qCDebug(backendLog).noquote() << "process" << m_handle->m_pid
                                  << (end.killedBySignal ? "killed by signal" : "exited with status")
                                  << exitCode << (end.answered ? "after its answer" : "without an answer")
                                  << (end.reportedError ? "after an error" : "");
    // Cleared before the end is posted, so the receiver's callback already finds the handle not
    // running.
    m_handle->m_running = false;
    post([ended = m_delivery.ended, end = std::move(end)] { ended(end); });
    finish();
}

void BackendReader::failedToStart()
{
    if (m_finished)
        return;
    m_handle->m_running = false;
    // QProcess words the failure in English only: the system is asked the start's own question again,
    // and the user reads its answer in Russian.
    const QByteArray program = QFile::encodeName(m_process->program());
    // errno is read straight after access() fails, before another call can change it. A missing
    // file gives the system's text for ENOENT; if access() succeeds, the cause lies elsewhere and
    // the general sentence is used.
    const QString reason = ::access(program.constData(), X_OK) != 0
                               ? systemErrorText(errno)
                               : QStringLiteral("Программа не запускается.");
    qCDebug(backendLog).noquote() << "could not start" << m_process->program() << "-" << reason;
    post([failed = m_delivery.launchFailed, reason] { failed(reason); });
    finish();
}

// Last step of both endings. m_finished makes a second ending return early, and the deferred
// deletion is carried out at the latest when the thread finishes, after which the thread object
// deletes itself too.
void BackendReader::finish()
{
    m_finished = true;
    deleteLater();
    thread()->quit();
}
