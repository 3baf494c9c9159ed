"""No decoder closes a descriptor it does not own. The stand-in reads photos in threads beside its own
open files (the catalog, the face helpers' pipes, a thumbnail being written): a decoder that closed a
descriptor twice would close whichever of them had the number by then."""

import errno
import os
import threading

import pytest
from PIL import Image

from picture_cases import cases
from kestrela_backend.core import plain_files
from kestrela_backend.core.decode_budget import DecodeGuard, decode_cost
from kestrela_backend.faces.face_detection import upright_image
from kestrela_backend.photos.image_probe import probe_photo
from kestrela_backend.photos.picture_hashes import photo_hashes
from kestrela_backend.photos.probe_pool import ProbePool

# Compressed, so that Pillow hands them to libtiff; many, so that the two threads overlap often.
TIFF_COUNT = 190
# One file of each container the picture table writes, besides the TIFFs.
OTHER_FORMATS = ("o6.jpg", "o6.png", "o6.webp", "o6.tif", "o6.heic", "o6.avif", "palette.gif", "cmyk.jpg")


def _write_tiffs(folder):
    folder.mkdir()
    picture = Image.radial_gradient("L").resize((320, 200)).convert("RGB")
    paths = []
    for index in range(TIFF_COUNT):
        path = folder / f"scan {index:03}.tif"
        picture.save(path, compression="tiff_lzw" if index % 2 else "tiff_adobe_deflate")
        paths.append(str(path))
    return paths


class DescriptorWatch:
    """Files held open while the scan runs, some for all of it and some opened and closed again and
    again by a thread of their own, as the catalog and the thumbnails are; and every close of a
    descriptor that nothing holds, which a decoder's second close of its own number is."""

    HELD = 16

    def __init__(self, folder, monkeypatch):
        folder.mkdir()
        self._folder = folder
        self.held = [self._open(f"held {index}") for index in range(self.HELD)]
        self.lost = []
        self.stray_closes = []
        self._stop = threading.Event()
        self._churn = threading.Thread(target=self._open_and_close, daemon=True)
        real_close = os.close

        def close(descriptor):
            try:
                os.fstat(descriptor)
            except OSError as error:
                if error.errno == errno.EBADF:
                    self.stray_closes.append(descriptor)
            real_close(descriptor)

        monkeypatch.setattr(os, "close", close)

    def _open(self, name):
        path = self._folder / name
        path.write_bytes(name.encode())
        descriptor = os.open(path, os.O_RDONLY | os.O_CLOEXEC)
        return descriptor, os.fstat(descriptor).st_ino, name

    def _intact(self, descriptor, inode):
        try:
            return os.fstat(descriptor).st_ino == inode
        except OSError:
            return False

    def _open_and_close(self):
        turn = 0
        while not self._stop.is_set():
            descriptor, inode, name = self._open(f"churn {turn % 8}")
            for _ in range(20):
                if not self._intact(descriptor, inode):
                    self.lost.append(name)
                    break
            else:
                os.close(descriptor)
            turn += 1

    def __enter__(self):
        self._churn.start()
        return self

    def __exit__(self, *_exception):
        self._stop.set()
        self._churn.join()
        self.lost += [name for descriptor, inode, name in self.held if not self._intact(descriptor, inode)]
        for descriptor, _inode, _name in self.held:
            try:
                os.close(descriptor)
            except OSError:
                pass


def test_a_scan_of_many_tiffs_in_threads_reads_each_and_closes_no_file_of_another(tmp_path, monkeypatch):
    paths = _write_tiffs(tmp_path / "scans")
    for case in cases():
        if case.name in OTHER_FORMATS:
            paths.append(str(case.write(tmp_path / "scans")))
    pool = ProbePool(str(tmp_path / "thumbnails"), workers=2)
    assert len(paths) <= pool.THREAD_LIMIT, "the scan must run in the backend's threads"
    with DescriptorWatch(tmp_path / "held", monkeypatch) as watch:
        results = dict(pool.run((path, path) for path in paths))
    unread = {os.path.basename(path): result for path, result in results.items() if "thumb" not in result}
    assert unread == {}
    assert len(results) == len(paths)
    assert watch.stray_closes == []
    assert watch.lost == []


@pytest.mark.parametrize("read", [
    lambda path: upright_image(path, DecodeGuard()),  # the face pass
    lambda path: photo_hashes(path)["picture"],       # the duplicate search
], ids=["faces", "duplicates"])
def test_other_passes_decode_tiffs_in_threads_without_closing_another_file(tmp_path, monkeypatch, read):
    paths = _write_tiffs(tmp_path / "scans")[:60]
    read_in_threads = []
    with DescriptorWatch(tmp_path / "held", monkeypatch) as watch:
        threads = [threading.Thread(target=lambda part=part: read_in_threads.extend(read(path) for path in part))
                   for part in (paths[0::2], paths[1::2])]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
    assert len(read_in_threads) == len(paths) and all(picture is not None for picture in read_in_threads)
    assert watch.stray_closes == []
    assert watch.lost == []


def test_a_compressed_tiff_decoded_from_its_bytes_holds_them_in_the_decode_budget(tmp_path):
    """libtiff holds the whole file of a compressed TIFF while it decodes; an uncompressed one is read
    in pieces."""
    noise = Image.effect_noise((1000, 1000), 120).convert("RGB")
    for compression, counted in (("tiff_lzw", True), ("raw", False)):
        path = tmp_path / f"{compression}.tif"
        noise.save(path, compression=compression)
        with plain_files.opened(str(path)) as plain, Image.open(plain.reader()) as image:
            without_file = decode_cost(image, image.size)
        # Room for the decode and half the file.
        guard = DecodeGuard(budget=without_file + path.stat().st_size // 2)
        result = probe_photo(str(path), str(tmp_path / "thumbnails"), guard=guard)
        assert ("tooLarge" in result) == counted, (compression, result)
