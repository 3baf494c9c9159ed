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
# A decoder's buffers for an ordinary photo (its reduced decode, the scaling's pass, the thumbnail)
# stay below this and come from the heap; larger ones are mapped and given back when freed.
DECODER_HEAP_BLOCK = 4 * 1024 * 1024
# Freed heap kept for the next photo: within the 8 MiB the decode budget counts for a decoder itself.
DECODER_HEAP_KEPT = 8 * 1024 * 1024


def end_with_parent(parent=None):
    """In a child (a worker, or between fork and exec): the kernel kills it once the thread that
    started it ends; this survives exec. With parent (the starter's pid) a child whose starter ended
    before this took hold, for which the kernel sends nothing, ends at once."""
    with contextlib.suppress(OSError, AttributeError):
        ctypes.CDLL(None).prctl(_PR_SET_PDEATHSIG, signal.SIGKILL)
    if parent is not None and os.getppid() != parent:
        os._exit(1)


def keep_decoder_heap():
    """In a decoder process: the memory of one photo's buffers is used again for the next one.
    glibc would otherwise give each freed buffer back to the system and take it anew, and every page
    of it costs a fault at its first touch, more than the decode itself on a virtual machine."""
    with contextlib.suppress(OSError, AttributeError):
        libc = ctypes.CDLL(None)
        libc.mallopt(_M_MMAP_THRESHOLD, DECODER_HEAP_BLOCK)
        libc.mallopt(_M_TRIM_THRESHOLD, DECODER_HEAP_KEPT)
