"""The processes this backend starts end with it: a stopped or killed command must not leave a
walk of a large share, a decoder or exiftool running behind it, holding memory and the
application's pipe."""

import contextlib
import ctypes
import os
import signal

_PR_SET_PDEATHSIG = 1
_M_TRIM_THRESHOLD = -1
_M_MMAP_THRESHOLD = -3


def end_with_parent(parent=None):
    """In a child (a worker, or between fork and exec): the kernel kills it once the thread that
    started it ends; this survives exec. With parent (the starter's pid) a child whose starter ended
    before this took hold, for which the kernel sends nothing, ends at once."""
    with contextlib.suppress(OSError, AttributeError):
        ctypes.CDLL(None).prctl(_PR_SET_PDEATHSIG, signal.SIGKILL)
    if parent is not None and os.getppid() != parent:
        os._exit(1)


def keep_freed_heap(block, kept):
    """Chunks below `block` bytes come from the heap and are used again once freed, and up to `kept`
    bytes of freed heap stay with the process. glibc would otherwise map a decoder's buffers afresh
    for each photo and give them back after it, and every page costs a fault at its first touch, more
    than the decode itself on a virtual machine. Fixed values also end glibc's own adjustment."""
    with contextlib.suppress(OSError, AttributeError):
        libc = ctypes.CDLL(None)
        libc.mallopt(_M_MMAP_THRESHOLD, block)
        libc.mallopt(_M_TRIM_THRESHOLD, kept)
