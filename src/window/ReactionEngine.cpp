#include "window/ReactionEngine.h"

#include "window/LogCategories.h"

void ReactionEngine::start()
{
    for (const auto &reaction : m_reactions)
        reaction->capture();
    m_started = true;
}

void ReactionEngine::settle()
{
    if (!m_started)
        return;
    if (m_settling) {
        m_again = true;
        return;
    }
    m_settling = true;
    int rounds = 0;
    do {
        // A reaction that changes the state calls settle() again, which asks for another round.
        m_again = false;
        for (const auto &reaction : m_reactions)
            reaction->runIfChanged();
        // Reactions that keep changing what another reads are a fault of theirs: told, and cut short.
        if (++rounds >= maximumRounds && m_again) {
            qCWarning(windowLog, "the window's reactions did not settle in %d rounds; the rest is cut short",
                      maximumRounds);
            break;
        }
    } while (m_again);
    m_settling = false;
}
