#include "model/WrittenPages.h"

#include <unistd.h>

void WrittenPages::populate(void *start, std::size_t length)
{
    if (length == 0)
        return;
    // Written, not only mapped (as MADV_POPULATE_WRITE maps them): on some virtual machines the
    // first write to each mapped page still traps, which cost a parse into such pages ten times
    // the parse itself. Each byte is written back as it is.
    const auto page = std::size_t(sysconf(_SC_PAGESIZE));
    volatile unsigned char *bytes = static_cast<unsigned char *>(start);
    for (std::size_t at = 0; at < length; at += page)
        bytes[at] = bytes[at];
    bytes[length - 1] = bytes[length - 1];
}
