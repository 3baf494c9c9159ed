#pragma once

#include <cstddef>

// Writes each page of a buffer once before it is used, so that a large answer is later written into
// pages that are there already. Pages the kernel gives anew cost a fault each (on a virtual machine
// tens of microseconds per 4 KiB page), which for the tens of megabytes of a catalog is more than
// reading it; done while the backend works, it costs the command nothing.
namespace WrittenPages {

// The buffer's bytes keep their values; only bytes inside [start, start + length) are touched.
void populate(void *start, std::size_t length);

} // namespace WrittenPages
