"""The processes this backend starts end with it: a stopped or killed command must not leave a
walk of a large share, a decoder or exiftool running behind it, holding memory and the
application's pipe."""

import contextlib
import ctypes
import os
import shutil
import signal

_PR_SET_PDEATHSIG = 1
_M_TRIM_THRESHOLD = -1
_M_MMAP_THRESHOLD = -3
# util-linux's, which sets the signal and then executes the program.
SETPRIV = shutil.which("setpriv", path="/usr/bin:/bin")


def end_with_parent(parent=None):
    """In a child (a worker, or between fork and exec): the kernel kills it once the thread that
    started it ends; this survives exec. With parent (the starter's pid) a child whose starter ended
    before this took hold, for which the kernel sends nothing, ends at once."""
    with contextlib.suppress(OSError, AttributeError):
        ctypes.CDLL(None).prctl(_PR_SET_PDEATHSIG, signal.SIGKILL)
    if parent is not None and os.getppid() != parent:
        os._exit(1)


def ending_with_parent(command):
    """(command, preexec_fn) for subprocess.Popen, starting a program that the kernel kills once the
    thread that started it ends. Through setpriv where there is one: without a function to run
    between fork and exec, Python starts the program without copying this process, where a fork that
    runs Python code before the exec costs tens of milliseconds of a large backend's pages. (The
    signal is set a little later than a function would set it: a backend that ends within that
    moment leaves the program to end by itself.)"""
    if SETPRIV is not None:
        return [SETPRIV, "--pdeathsig", "KILL", "--", *command], None
    return command, end_with_parent


def keep_freed_heap(block, kept):
    """Chunks below `block` bytes come from the heap and are used again once freed, and up to `kept`
    bytes of freed heap stay with the process. glibc would otherwise map a decoder's buffers afresh
    for each photo and give them back after it, and every page costs a fault at its first touch, more
    than the decode itself on a virtual machine. Fixed values also end glibc's own adjustment."""
    with contextlib.suppress(OSError, AttributeError):
        libc = ctypes.CDLL(None)
        libc.mallopt(_M_MMAP_THRESHOLD, block)
        libc.mallopt(_M_TRIM_THRESHOLD, kept)
