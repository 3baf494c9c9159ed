#pragma once

#include "store/BackendMessage.h"

#include <QString>

// Which commands are expected to answer at length (a whole catalog: tens of megabytes), so that their
// reader has its buffers made before the answer arrives: a foreground command whose last run in this
// program did, or that has not run yet. Metadata of a photo, a face decision and the like answer in a
// few lines, and each would otherwise have some 230 MB made for nothing at 100 000 photos. Background
// commands never are: nobody waits for their answer, and the check at start-up would hold the
// buffers while the first screen is drawn.
namespace LongAnswers {

bool expected(const CommandContext &command);
// Records how the command's run answered.
void ran(const CommandContext &command, bool answeredAtLength);

} // namespace LongAnswers
