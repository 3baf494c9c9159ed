#pragma once

#include <sys/types.h>
#include <vector>

// Moves a file's data piece by piece from one descriptor to another: inside the kernel where the
// file systems allow it (no trip through our memory, as `cp` does), else through a buffer of ours.
class PieceMover
{
public:
    // The bytes moved, 0 at the end of the input, or the error number negated.
    ssize_t next(int input, int output);

private:
    bool m_inKernel = true;
    std::vector<char> m_buffer;
};
