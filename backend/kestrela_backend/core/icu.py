"""ICU's C functions through ctypes: its symbols carry the library's major version."""

import ctypes
import glob
import re


def icu_function(library, name, restype, argtypes):
    """The function `name` of ICU's library ("icuuc", "icui18n"), typed; None without ICU."""
    for path in sorted(glob.glob(f"/usr/lib/*/lib{library}.so.*") + glob.glob(f"/usr/lib/lib{library}.so.*"), reverse=True):
        match = re.search(rf"lib{library}\.so\.(\d+)$", path)
        if not match:
            continue
        try:
            function = getattr(ctypes.CDLL(path), f"{name}_{match.group(1)}")
        except (OSError, AttributeError):
            continue
        function.restype, function.argtypes = restype, argtypes
        return function
    return None
