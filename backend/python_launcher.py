"""Entry point that the application starts for every backend command.

The interpreter runs with -I, so neither the working folder nor PYTHONPATH is on
sys.path: the package is found next to this file.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from kestrela_backend.main import main  # noqa: E402

if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
