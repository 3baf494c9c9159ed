import contextlib
import errno
import json
import os
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import time
import zlib

import pytest
from PIL import Image

SOURCE_DIR = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, SOURCE_DIR)


def resources_folder():
    """The installed resources when ctest names them, else the source folder."""
    return os.environ.get("KESTRELA_BACKEND_RESOURCES", SOURCE_DIR)


def pytest_addoption(parser):
    parser.addoption("--shard", default=None, metavar="I/N",
                     help="run only share I (from 1) of N of the selected cases, so that ctest runs a long file's shares side by side")


def pytest_configure(config):
    config.addinivalue_line("markers", "private_mounts: needs a private mount namespace, which only root can make")


def pytest_itemcollected(item):
    """Marks the cases that take the private_mounts fixture, so that ctest runs them by themselves."""
    if "private_mounts" in getattr(item, "fixturenames", ()):
        item.add_marker(pytest.mark.private_mounts)


def shard_of(text):
    """The share (index, count) that "--shard I/N" names; an error for anything else."""
    try:
        index, count = (int(part) for part in text.split("/"))
    except ValueError:
        raise pytest.UsageError(f"--shard takes I/N, not {text!r}") from None
    if not 1 <= index <= count:
        raise pytest.UsageError(f"--shard {text}: I must lie between 1 and N")
    return index, count


@pytest.hookimpl(trylast=True)
def pytest_collection_modifyitems(config, items):
    """With --shard I/N, keeps every N-th case from the I-th on, in collection order, after -m and -k
    have chosen: the shares of a file together hold each of its cases exactly once, and neighbouring
    cases, which are often one test's parameters of like length, go to different shares."""
    text = config.getoption("--shard")
    if not text:
        return
    index, count = shard_of(text)
    kept = [item for position, item in enumerate(items) if position % count == index - 1]
    dropped = [item for position, item in enumerate(items) if position % count != index - 1]
    if dropped:
        config.hook.pytest_deselected(items=dropped)
    items[:] = kept


def pytest_sessionfinish(session, exitstatus):
    """Under ctest, a run that skipped cases and failed none exits with the status ctest counts as
    skipped (KESTRELA_SKIPPED_STATUS), so that it does not read as "Passed"."""
    status = os.environ.get("KESTRELA_SKIPPED_STATUS")
    reporter = session.config.pluginmanager.get_plugin("terminalreporter")
    if status and exitstatus == pytest.ExitCode.OK and reporter is not None and reporter.stats.get("skipped"):
        session.exitstatus = int(status)


def interpreter():
    installed = os.path.join(resources_folder(), "python", "bin", "python3")
    return installed if os.path.exists(installed) else "/usr/bin/python3"


class Answer:
    def __init__(self, returncode, stdout):
        self.returncode = returncode
        self.stdout = stdout
        self.messages = []
        self.other = []
        for line in stdout.decode("utf-8").splitlines():
            try:
                value = json.loads(line)
            except ValueError:
                self.other.append(line)
                continue
            self.messages.append(value) if isinstance(value, dict) else self.other.append(line)

    def values(self, key):
        return [message[key] for message in self.messages if key in message]

    def value(self, key):
        values = self.values(key)
        assert len(values) == 1, f"expected one {key!r} in {self.messages} / {self.other}"
        return values[0]

    @property
    def catalog(self):
        return self.value("catalog")

    @property
    def error(self):
        return self.value("error")


class Backend:
    """Starts the launcher as the application does: interpreter options, launcher path,
    command and arguments, one pipe for both output streams, no standard input."""

    def __init__(self, catalog, temporary):
        self.catalog = str(catalog)
        self.temporary = temporary
        self.selections = 0
        self.environment = {key: value for key, value in os.environ.items() if not key.startswith("PYTHON")}
        self.environment["KESTRELA_CATALOG"] = self.catalog
        # Finding faces starts Node helpers; tests that are not about faces do without.
        self.environment["KESTRELA_NODE"] = NO_NODE
        # Put before the interpreter: runs the backend in a private mount namespace or
        # without the capabilities that let root ignore permissions.
        self.wrapper = []

    def find_faces(self):
        """From now on the backend finds faces on the photos it catalogues."""
        del self.environment["KESTRELA_NODE"]

    def command_line(self, *arguments):
        launcher = os.path.join(resources_folder(), "python_launcher.py")
        return [*self.wrapper, interpreter(), "-I", "-B", "-u", launcher, *arguments]

    def obey_permissions(self):
        """From now on the backend meets permissions as any user does, also when the tests
        run as root: root without the capabilities that override them."""
        if os.geteuid() == 0:
            self.wrapper = [*self.wrapper, "setpriv", "--inh-caps=-all", f"--bounding-set={DAC_CAPABILITIES}"]

    def start(self, *arguments, environment=None):
        return subprocess.Popen(
            self.command_line(*arguments), stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
            stderr=subprocess.STDOUT, env={**self.environment, **(environment or {})},
        )

    def run(self, *arguments, environment=None):
        return self.answer_of(self.start(*arguments, environment=environment))

    @staticmethod
    def answer_of(process):
        stdout, _ = process.communicate(timeout=300)
        return Answer(process.returncode, stdout)

    def ok(self, *arguments, **options):
        answer = self.run(*arguments, **options)
        assert answer.returncode == 0, answer.stdout.decode()
        assert not answer.values("error"), answer.messages
        return answer

    def selection(self, value):
        self.selections += 1
        path = self.temporary / f"selection-{self.selections}.json"
        path.write_text(json.dumps(value), encoding="utf-8")
        return f"@{path}"


def exiftool_in_front(backend, tmp_path, script):
    """Puts an "exiftool" that runs the shell script first on the backend's PATH."""
    wrapper = tmp_path / "exiftool-bin" / "exiftool"
    wrapper.parent.mkdir()
    wrapper.write_text(f"#!/bin/sh\n{script}\n", encoding="utf-8")
    wrapper.chmod(0o755)
    backend.environment["PATH"] = f"{wrapper.parent}{os.pathsep}{backend.environment.get('PATH', '')}"


def wait_until_held(hold, process):
    """Waits until the backend held by the file `hold` has written its ".reached" companion; fails
    when the process ends first or never gets there."""
    reached = hold.parent / (hold.name + ".reached")
    deadline = time.monotonic() + 60
    while not reached.exists():
        assert time.monotonic() < deadline and process.poll() is None
        time.sleep(0.01)


DAC_CAPABILITIES = "-dac_override,-dac_read_search"
NO_NODE = "/nonexistent/node"


@pytest.fixture
def backend(tmp_path):
    catalog = tmp_path / "catalog"
    return Backend(catalog, tmp_path)


class MadeOnce:
    """Folders a test file makes once (a catalog and its photos, say) in home, put back there as they
    were made before each test that changes them: in the same place, since the catalog names its
    photos by their paths."""

    def __init__(self, home, tmp_path_factory, names):
        self.home = home
        self.names = names
        self.kept = tmp_path_factory.mktemp(f"{home.name}-as-made")
        for name in names:
            shutil.copytree(home / name, self.kept / name, symlinks=True)

    def put_back(self):
        for name in self.names:
            shutil.rmtree(self.home / name, ignore_errors=True)
            shutil.copytree(self.kept / name, self.home / name, symlinks=True)
        if (self.home / "catalog" / "catalog.sqlite").is_file():
            folders_as_they_are(self.home / "catalog")
        return self.home


def folders_as_they_are(catalog):
    """Records the added folders of the catalog in the folder `catalog` as the folders at their paths
    now, as adding them again would: a test that puts back copies of a catalog and its photos means
    the same folders, though the copies are other folders to the system."""
    connection = sqlite3.connect(catalog / "catalog.sqlite", isolation_level=None)
    try:
        for root_id, path in connection.execute("SELECT id, path FROM roots").fetchall():
            with contextlib.suppress(OSError):
                status = os.stat(path)
                connection.execute("UPDATE roots SET device = ?, inode = ? WHERE id = ?",
                                   (status.st_dev, status.st_ino, root_id))
    finally:
        connection.close()


def scanned_copies(tmp_path_factory, files):
    """Copies of the folder `files` scanned into a fresh catalog, for a test file to make once: the
    MadeOnce that puts the catalog and the copies back as scanned, and the catalog the scan answered."""
    home = tmp_path_factory.mktemp("catalogued")
    folder = home / "photos"
    shutil.copytree(files, folder)
    backend = Backend(home / "catalog", home)
    catalog = backend.ok("scan-folders", backend.selection([str(folder)])).catalog
    return MadeOnce(home, tmp_path_factory, ("catalog", "photos")), catalog


@pytest.fixture
def closed(tmp_path):
    """chmod for folders and files a test closes; opens them again afterwards."""
    changed = []

    def close(path, mode=0):
        changed.append((path, os.stat(path).st_mode))
        os.chmod(path, mode)

    yield close
    for path, mode in reversed(changed):
        os.chmod(path, mode)


class PrivateMounts:
    """A private mount namespace kept by a sleeping process: mounts made in it are seen by
    the backends started in it (through nsenter) and by the test through /proc/PID/root."""

    def __init__(self):
        self.keeper = subprocess.Popen(
            ["unshare", "--mount", "--propagation", "private", "sleep", "600"],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
        )
        self.drives = []
        self.loops = []
        self.mounts = {}
        self.images = {}
        # The folder of the namespace's own /dev once drives are named by UUID (name_drives_by_uuid) or
        # their devices hidden (hide_devices).
        self.device_layer = None
        self.uuid_links = False
        self.devices_hidden = False
        self._wait_for_own_namespace()

    def _wait_for_own_namespace(self):
        """Until unshare has made the keeper's namespace, nsenter would enter the machine's own, and
        every mount meant for the test (an overlay over /dev among them) would land on the machine."""
        ours = os.readlink("/proc/self/ns/mnt")
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline and self.keeper.poll() is None:
            with contextlib.suppress(OSError):
                if os.readlink(f"/proc/{self.keeper.pid}/ns/mnt") != ours:
                    return
            time.sleep(0.01)
        self.keeper.kill()
        self.keeper.wait()
        pytest.skip("this machine made no private mount namespace for the test")

    def enter(self):
        return ["nsenter", f"--target={self.keeper.pid}", "--mount", "--"]

    def mount_tmpfs(self, path, size):
        os.makedirs(path, exist_ok=True)
        subprocess.run([*self.enter(), "mount", "-t", "tmpfs", "-o", f"size={size}", "kestrela-test", str(path)], check=True)

    def bind(self, source, target):
        """Shows the folder source at target too, as `mount --bind` does."""
        os.makedirs(target, exist_ok=True)
        subprocess.run([*self.enter(), "mount", "--bind", str(source), str(target)], check=True)

    def inside(self, path):
        return f"/proc/{self.keeper.pid}/root{os.path.abspath(path)}"

    def fill(self, path):
        """Writes into the tmpfs at path until it is full."""
        # Unbuffered: a buffered file keeps the tail of a short write and raises again on close.
        with open(self.inside(os.path.join(path, "filler")), "wb", buffering=0) as handle:
            try:
                while handle.write(b"\0" * 65536):
                    pass
            except OSError as error:
                assert error.errno == errno.ENOSPC

    DRIVE_TOOLS = {"exfat": ("mkfs.exfat", "mount.exfat-fuse", "losetup"), "fat": ("mkfs.vfat", "fusefat"),
                   "ntfs": ("mkntfs", "ntfs-3g", "losetup")}
    UUID_FOLDER = "/dev/disk/by-uuid"

    def name_drives_by_uuid(self):
        """Gives the namespace what udev gives a desktop, for the drives mounted from now on:
        /dev/disk/by-uuid names each drive on a block device by its file system's UUID. The namespace
        sees /dev through an overlay, so nothing changes in the machine's own /dev."""
        if not shutil.which("blkid"):
            pytest.skip("naming drives by UUID needs blkid")
        self._lay_over_devices()
        self.uuid_links = True

    def hide_devices(self, backend):
        """The drives' block devices mounted from now on cannot be read by the backend, as a user who
        is not in the disk group meets them: their nodes are closed in the namespace's /dev, and the
        backend obeys permissions."""
        self._lay_over_devices()
        self.devices_hidden = True
        backend.obey_permissions()

    def _lay_over_devices(self):
        if self.device_layer is not None:
            return
        self.device_layer = tempfile.mkdtemp(prefix="kestrela-dev-")
        layer = self.device_layer
        made = subprocess.run(
            [*self.enter(), "sh", "-c",
             f'mount -t tmpfs kestrela-dev "{layer}" && mkdir "{layer}/upper" "{layer}/work" && '
             f'mount -t overlay kestrela-dev -o "lowerdir=/dev,upperdir={layer}/upper,workdir={layer}/work" /dev && '
             f"mkdir -p {self.UUID_FOLDER}"],
            capture_output=True, text=True)
        if made.returncode != 0:
            pytest.skip(f"no overlay of /dev for the drives' UUIDs: {made.stderr.strip()}")

    def _name_by_uuid(self, device):
        """The link udev makes for a block device that appears: its UUID names it from now on."""
        if self.devices_hidden:
            os.chmod(self.inside(device), 0)
        if not self.uuid_links:
            return
        probed = subprocess.run(["blkid", "-p", "-o", "value", "-s", "UUID", device],
                                capture_output=True, text=True, check=True)
        link = self.inside(os.path.join(self.UUID_FOLDER, probed.stdout.strip()))
        if os.path.lexists(link):
            os.unlink(link)
        os.symlink(os.path.join("../..", os.path.basename(device)), link)

    def _attach(self, image):
        """A loop device over image, named as udev names it: a drive's block device."""
        attached = subprocess.run(["losetup", "-f", "--show", image], capture_output=True, text=True)
        if attached.returncode != 0:
            pytest.skip(f"no loop device for a drive's image: {attached.stderr.strip()}")
        device = attached.stdout.strip()
        self.loops.append(device)
        self.images[device] = image
        self._name_by_uuid(device)
        return device

    def mount_drive(self, kind, path, image_folder, size_mb=64, label=None, serial=None):
        """Mounts a new, empty drive of kind "exfat", "fat" or "ntfs" at path, as a user's USB stick or
        memory card is: exFAT through exfat-fuse and NTFS through ntfs-3g over a loop device, FAT
        through fusefat over its image (the kernel's vfat and ntfs3 are not on every machine); its file
        system labelled label when given, and an exFAT one given the volume serial serial ("ABCD-1234")
        as a camera gives two cards it formats in the same second. Skips the test where the tools are
        missing."""
        tools = self.DRIVE_TOOLS[kind]
        missing = [tool for tool in tools if not shutil.which(tool)]
        if missing or not os.path.exists("/dev/fuse"):
            pytest.skip(f"a {kind} drive needs FUSE and {', '.join(tools)} (scripts/setup installs them)")
        os.makedirs(image_folder, exist_ok=True)
        image = os.path.join(image_folder, f"{kind}-{len(self.drives)}.img")
        with open(image, "wb") as handle:
            handle.truncate(size_mb << 20)
        # Memory cards come as FAT32, whose statvfs fusefat answers with zero blocks.
        make = {"ntfs": [tools[0], "-F", "-Q", image], "fat": [tools[0], "-F", "32", image]}.get(kind, [tools[0], image])
        if label:
            make[1:1] = [{"ntfs": "-L", "fat": "-n", "exfat": "-L"}[kind], label]
        subprocess.run(make, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if serial:
            assert kind == "exfat", "a serial is given to an exFAT card here"
            subprocess.run(["tune.exfat", "-I", "0x" + serial.replace("-", ""), image], check=True,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        elif kind == "ntfs" and shutil.which("ntfslabel"):
            # mkntfs takes its serial from the clock: two drives made in one second would share it.
            subprocess.run(["ntfslabel", "--new-serial", image], check=True,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.makedirs(path, exist_ok=True)
        if kind == "fat":
            command = ["fusefat", "-o", "rw+", image, str(path)]
        else:
            command = [tools[1], self._attach(image), str(path)]
        self.mounts[str(path)] = command
        self._mount(command)
        self.drives.append(str(path))

    def image_of(self, path):
        """The image file of the drive mounted at path."""
        command = self.mounts[str(path)]
        return self.images.get(command[1], command[-2])

    def _mount(self, command):
        subprocess.run([*self.enter(), *command], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def drive_process(self, path):
        """The pid of the FUSE process serving the drive mounted at path, or None."""
        # fusefat writes over its own arguments: the tool and the mount point tell it.
        tool, mount_point = self.mounts[str(path)][0].encode(), os.fsencode(path)
        for entry in os.listdir("/proc"):
            if entry.isdigit():
                try:
                    with open(f"/proc/{entry}/cmdline", "rb") as handle:
                        arguments = handle.read().split(b"\0")
                except OSError:
                    continue
                if arguments[0] == tool and mount_point in arguments:
                    return int(entry)
        return None

    def pull_drive(self, path, how):
        """Takes the drive at path away as a user meets it: "killed" ends its FUSE process (a card
        pulled out), "lazy" unmounts it lazily (a desktop ejecting a busy drive)."""
        if how == "killed":
            os.kill(self.drive_process(path), signal.SIGKILL)
        else:
            subprocess.run([*self.enter(), "umount", "-l", str(path)], check=True)

    def return_drive(self, path, at=None, read_only=False):
        """Mounts the drive at path again once its FUSE process is gone (a lazily unmounted drive's
        ends once nothing uses it): at its old mount point, or at `at` beside it, the old one left
        as it is (a desktop names a card that comes back while its old mount point is still busy
        "LABEL1"); read-only as a card whose lock switch is on."""
        if at is None:
            subprocess.run([*self.enter(), "umount", str(path)], check=False, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 30
        while self.drive_process(path) is not None:
            assert time.monotonic() < deadline, "the drive's FUSE process never ended"
            time.sleep(0.05)
        command = list(self.mounts[str(path)])
        if at is not None:
            os.makedirs(at, exist_ok=True)
            command[-1] = str(at)
            if command[1] in self.images:
                # A card put in again is a new block device: the old one's dead mount still holds its
                # device number, and the kernel would give the new mount that dead connection.
                image = self.images[command[1]]
                # What the old device took is on the card (its pages reach the image on their own
                # within seconds; a new loop device would not see them before).
                subprocess.run(["blockdev", "--flushbufs", command[1]], check=True)
                command[1] = self._attach(image)
            self.mounts[str(at)] = list(command)
            self.drives.append(str(at))
        if read_only:
            assert command[0] == "mount.exfat-fuse", "a read-only card is an exFAT one here"
            command[1:1] = ["-o", "ro"]
        self._mount(command)

    def close(self):
        # A FUSE daemon lives in the namespace it mounted in: unmounted first, it ends and lets it go.
        for path in reversed(self.drives):
            subprocess.run([*self.enter(), "umount", path], check=False, stderr=subprocess.DEVNULL)
        for device in self.loops:
            subprocess.run(["losetup", "-d", device], check=False, stderr=subprocess.DEVNULL)
        self.keeper.kill()
        self.keeper.wait()
        if self.device_layer is not None:
            os.rmdir(self.device_layer)  # its tmpfs went with the namespace


@pytest.fixture
def private_mounts():
    if os.geteuid() != 0 or not shutil.which("unshare") or not shutil.which("nsenter"):
        pytest.skip("a private mount namespace with tmpfs mounts needs root and util-linux")
    mounts = PrivateMounts()
    try:
        subprocess.run([*mounts.enter(), "true"], check=True, timeout=30)
    except (subprocess.CalledProcessError, subprocess.TimeoutExpired):
        mounts.close()
        pytest.skip("this machine refuses a private mount namespace")
    yield mounts
    mounts.close()


# Every catalog step as it was released, one file per version ("07.sql"): catalogs of each version are
# on users' disks, so these never change. Every step on main is released, so a new step is copied
# here as it is merged.
RELEASED_STEPS_FOLDER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "released_catalog_steps")


def released_catalog_steps():
    """{version: script} of every released catalog step."""
    steps = {}
    for name in os.listdir(RELEASED_STEPS_FOLDER):
        version, extension = os.path.splitext(name)
        if extension == ".sql":
            with open(os.path.join(RELEASED_STEPS_FOLDER, name), encoding="utf-8") as handle:
                steps[int(version)] = handle.read()
    return steps


def older_catalog(path, version):
    """An open connection to a new catalog file at path as the release of version built it, from the
    released steps alone: what a user of that release has on disk."""
    steps = released_catalog_steps()
    connection = sqlite3.connect(path, isolation_level=None)
    for step in range(1, version + 1):
        connection.executescript(steps[step])
    connection.execute(f"PRAGMA user_version = {version}")
    return connection


def write_jpeg(path, size=(640, 480), color=(180, 40, 40), orientation=None, shot=None, gps=None, extra=None):
    path.parent.mkdir(parents=True, exist_ok=True)
    image = Image.new("RGB", size, color)
    # Some structure so that different colours give different bytes everywhere.
    for x in range(0, size[0], 16):
        image.putpixel((x, size[1] // 2), (x % 256, 0, 255))
    exif = Image.Exif()
    if orientation:
        exif[0x0112] = orientation
    if shot:
        exif[0x8769] = {0x9003: shot}
    if gps:
        exif[0x8825] = gps
    for tag, value in (extra or {}).items():
        exif[tag] = value
    image.save(path, "JPEG", exif=exif.tobytes(), quality=90)
    return path


def two_photo_catalog(backend, tmp_path):
    """Adds the folder tmp_path/photos with a red a.jpg and a green b.jpg; answers the catalog's folder."""
    folder = tmp_path / "photos"
    write_jpeg(folder / "a.jpg", color=(200, 0, 0))
    write_jpeg(folder / "b.jpg", color=(0, 200, 0))
    backend.ok("scan-folders", backend.selection([str(folder)]))
    return tmp_path / "catalog"


def write_png(path, size=(300, 200), color=(20, 160, 60, 255)):
    path.parent.mkdir(parents=True, exist_ok=True)
    Image.new("RGBA", size, color).save(path, "PNG")
    return path


def by_rel(photos):
    return {photo["rel"]: photo for photo in photos}


def with_png_text(path, keyword, text, kind=b"zTXt", after_pixels=False):
    """Puts a text chunk into a PNG as other programs write one: before the picture data (or after
    it, as the PNG standard allows), compressed in a zTXt, plain in a tEXt or in an iTXt."""
    body = keyword.encode("latin-1") + b"\x00"
    if kind == b"zTXt":
        body += b"\x00" + zlib.compress(text)
    elif kind == b"iTXt":
        body += b"\x00\x00\x00\x00" + text
    else:
        body += text
    chunk = len(body).to_bytes(4, "big") + kind + body + zlib.crc32(kind + body).to_bytes(4, "big")
    data = path.read_bytes()
    at = data.index(b"IEND") - 4 if after_pixels else data.index(b"IDAT") - 4
    path.write_bytes(data[:at] + chunk + data[at:])
    return path


def raw_profile(kind, data):
    """A raw profile as ImageMagick writes it into a PNG text chunk: its kind, its length, then its
    bytes in hexadecimal, 72 digits a line."""
    digits = data.hex()
    lines = "\n".join(digits[offset:offset + 72] for offset in range(0, len(digits), 72))
    return f"\n{kind}\n{len(data):8d}\n{lines}\n".encode("ascii")


def iptc_dataset(number, text, length=None):
    """One dataset of IPTC's application record, as a program that wrote it leaves it."""
    return b"\x1c\x02" + bytes([number]) + (len(text) if length is None else length).to_bytes(2, "big") + text


def with_jpeg_iptc(path, datasets):
    """Puts raw IPTC datasets into a JPEG's Photoshop APP13 segment, as a tool that wrote them would."""
    resource = b"8BIM\x04\x04\x00\x00" + len(datasets).to_bytes(4, "big") + datasets + b"\x00" * (len(datasets) % 2)
    payload = b"Photoshop 3.0\x00" + resource
    data = path.read_bytes()
    path.write_bytes(data[:2] + b"\xff\xed" + (len(payload) + 2).to_bytes(2, "big") + payload + data[2:])
    return path
