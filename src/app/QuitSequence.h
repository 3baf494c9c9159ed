#pragma once

// What quitting waits for. Files being moved to the Trash or copied out are never cut off; a
// running backend command is asked to stop, as the stop control does; then the program ends.
enum class QuitStep
{
    quit,
    stopCommand,
    waitForFiles,
};

struct QuitState
{
    bool processRunning = false;
    bool recycling = false;
    bool copyingPhotos = false;
};

inline QuitStep nextQuitStep(const QuitState &state)
{
    if (state.recycling || state.copyingPhotos)
        return QuitStep::waitForFiles;
    if (state.processRunning)
        return QuitStep::stopCommand;
    return QuitStep::quit;
}
