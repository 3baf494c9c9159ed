"""The application folder's resources (share/kestrela): this package, the map's data and the face helper."""

import os

FOLDER = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
