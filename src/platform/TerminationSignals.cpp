/*
 * Carries a signal out of its handler into the Qt event loop through a non-blocking socket pair.
 * The handler writes one byte; the notifier sees the read end become readable, and readPending
 * drains it, emitting one Qt signal per byte. Both descriptors are process-wide, so a second
 * object made while the first lives gets no notifier and leaves them alone.
 */
#include "platform/TerminationSignals.h"

#include <QSocketNotifier>
#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr std::array kSignals{SIGTERM, SIGHUP, SIGINT};

// The write end is all a signal handler may touch: it only writes the signal's number.
int g_writeEnd = -1;
int g_readEnd = -1;

void onSignal(int signalNumber)
{
    // The write may change errno, which the interrupted code may be about to test.
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    [[maybe_unused]] const ssize_t written = ::write(g_writeEnd, &byte, 1);
    errno = savedErrno;
}

void setHandler(void (*handler)(int))
{
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signalNumber : kSignals)
        ::sigaction(signalNumber, &action, nullptr);
}

} // namespace

TerminationSignals::TerminationSignals(QObject *parent) : QObject(parent)
{
    if (g_writeEnd >= 0)
        return;
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, ends) != 0)
        return;
    g_readEnd = ends[0];
    g_writeEnd = ends[1];
    m_notifier = new QSocketNotifier(g_readEnd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::readPending);
    // Last, so that no handler runs before g_writeEnd is set.
    setHandler(onSignal);
}

TerminationSignals::~TerminationSignals()
{
    if (!m_notifier)
        return;
    // Before the closes, so that no new handler run writes to a closed descriptor.
    setHandler(SIG_DFL);
    ::close(g_readEnd);
    ::close(g_writeEnd);
    g_readEnd = g_writeEnd = -1;
}

void TerminationSignals::readPending()
{
    unsigned char byte = 0;
    while (::read(g_readEnd, &byte, 1) == 1)
        Q_EMIT terminationRequested(byte);
}
