"""Where each added folder can be reached now, for the work a stopped command left waiting on its drive:
its own path, the same folder on its drive mounted elsewhere (a desktop names a card "LABEL1" while
"LABEL" is still busy), or nowhere; and whether the drive there is proved to be the one the work was
done on, by the identity it recorded. Another card of the same make, label and file names proves
nothing: what it shows is never taken for the work's outcome."""

from .volumes import VolumeTable, file_system_answers


class Reached:
    """Where a folder is reached: `path` (None while nowhere), whether its drive is `proved` to be
    the one asked for by `identity` (empty where none was had), and for a folder reached at another
    mount point of its drive, `places`: the (was, now) pairs that turn paths inside the folder, then
    paths elsewhere on its drive (its Trash), into where they are now."""

    __slots__ = ("path", "proved", "places", "identity")

    def __init__(self, identity, path=None, proved=False, places=None):
        self.identity = identity
        self.path = path
        self.proved = proved
        self.places = places


class ReachedRoots:
    """Asked only of the folders that need it, once per folder and drive."""

    def __init__(self, database, volumes=None):
        self.database = database
        self._volumes = volumes
        self._known = {}

    def judged_at(self, root_id):
        """Where the folder's files may be judged now, its drive asked afresh: its path, or where its
        drive is mounted now, when that drive answers and is proved to be the one the folder was added
        from where that one's identity was recorded; else None. What a stopped command left is taken as
        done only where the drive really answers, and is that drive."""
        reached = self.reached(root_id)
        return reached.path if reached.path is not None and (reached.proved or not reached.identity) else None

    def reached(self, root_id, drive=None):
        """The Reached of the folder on the drive whose identity is drive (by default the one recorded
        when the folder was added; "" for a drive that had none)."""
        row = self._row(root_id)
        if row is None:
            return Reached(drive or "")
        path, volume, mount = row
        identity = volume if drive is None else drive
        key = (root_id, identity.lower())
        if key not in self._known:
            self._known[key] = self._find(path, volume, mount, identity)
        return self._known[key]

    def _row(self, root_id):
        return self.database.execute("SELECT path, volume, mount FROM roots WHERE id = ?", (root_id,)).fetchone()

    def _find(self, path, volume, mount, identity):
        volumes = self._volumes_now()
        if volumes.is_online(path, volume, mount) and file_system_answers(path):
            if not identity:
                return Reached(identity, path)  # reached, but no identity can prove or disprove its drive
            if volumes.proves(path, identity, mount):
                return Reached(identity, path, proved=True)
        moved = volumes.moved_folder(path, identity, mount)
        if moved is None or not file_system_answers(moved):
            return Reached(identity)
        # moved_folder() asked the mount holding the moved folder, so both mounts are known.
        return Reached(identity, moved, proved=True, places=[(path, moved), (mount, volumes.mount_point(moved))])

    def _volumes_now(self):
        if self._volumes is None:
            self._volumes = VolumeTable()
        return self._volumes
