"""Where each added folder can be reached now, for the work a stopped command left waiting on its drive:
its own path while it is online, the same folder on its drive where the drive came back at another
mount point (a desktop names a card "LABEL1" while "LABEL" is still busy), known by the drive's
identity alone, or nowhere."""

from .volumes import VolumeTable, file_system_answers


class ReachedRoots:
    """Asked only of the folders that need it, once per folder."""

    def __init__(self, database, volumes=None):
        self.database = database
        self._volumes = volumes
        self._known = {}

    def online(self, root_id):
        """Whether the folder is online where the catalog has it, its drive asked afresh: what a stopped
        command left is put back, or taken as done, only where the drive really answers."""
        return self._reached(root_id)[1]

    def reach(self, root_id):
        """The folder's path where it can be reached now, or None."""
        return self._reached(root_id)[0]

    def moved_places(self, root_id):
        """For a folder reached at another mount point of its drive: (was, now) pairs that turn paths
        inside the folder, then paths elsewhere on its drive (its Trash), into where they are now.
        None for a folder that is online where it was, or cannot be reached."""
        return self._reached(root_id)[2]

    def _reached(self, root_id):
        if root_id not in self._known:
            if self._volumes is None:
                self._volumes = VolumeTable()
            row = self.database.execute("SELECT path, volume, mount FROM roots WHERE id = ?", (root_id,)).fetchone()
            if row is None:
                self._known[root_id] = (None, False, None)
            elif self._volumes.is_online(*row) and file_system_answers(row[0]):
                self._known[root_id] = (row[0], True, None)
            else:
                moved = self._volumes.moved_folder(*row)
                places = None
                if moved is not None:
                    # moved_folder() asked the mount holding the moved folder, so both mounts are known.
                    places = [(row[0], moved), (row[2], self._volumes.mount_point(moved))]
                self._known[root_id] = (moved, False, places)
        return self._known[root_id]
