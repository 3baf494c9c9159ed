#!/usr/bin/env python3
"""The scrolling benchmark's watch on the trace reports each frame once, whole, as it is written,
and never reads again what it read before."""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "bench"))

from frame_trace import FrameWatch, frames  # noqa: E402


class FrameWatchTest(unittest.TestCase):
    def setUp(self):
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        self.trace = os.path.join(folder.name, "trace.txt")
        open(self.trace, "w").close()

    def write(self, text):
        with open(self.trace, "a", encoding="utf-8") as trace:
            trace.write(text)

    def test_each_frame_comes_once_in_order_from_its_time_on(self):
        watch = FrameWatch(self.trace, since=10.0)
        self.write("9.5 grid-frame cards 6 waiting 0\n10.0 grid-first-paint\n10.0 grid-frame cards 6 waiting 2\n")
        self.assertEqual(watch.new_frames(), [(10.0, 6, 2)])
        self.assertEqual(watch.new_frames(), [])
        self.write("10.01 grid-frame cards 3 waiting 0\n10.02 catalog-indexed\n10.03 grid-frame cards 6 waiting 1\n")
        self.assertEqual(watch.new_frames(), [(10.01, 3, 0), (10.03, 6, 1)])
        self.assertEqual(watch.last, (10.03, 6, 1))
        self.assertEqual(frames(self.trace, 10.0), [(10.0, 6, 2), (10.01, 3, 0), (10.03, 6, 1)])

    def test_a_line_still_being_written_comes_whole_at_the_next_look(self):
        watch = FrameWatch(self.trace)
        for piece, expected in [("1.0 grid-frame cards 6 wai", []),
                                ("ting 4\n2.0 grid-fr", [(1.0, 6, 4)]),
                                ("ame cards 5 waiting 0\n", [(2.0, 5, 0)])]:
            self.write(piece)
            self.assertEqual(watch.new_frames(), expected, piece)

    def test_a_look_reads_only_what_was_written_since_the_last(self):
        # What was read before is spoilt in place: a watch that reads the whole trace again, however
        # it picks the new frames out, stumbles on it.
        watch = FrameWatch(self.trace)
        first = "1.0 grid-frame cards 6 waiting 0\n"
        self.write(first)
        self.assertEqual(watch.new_frames(), [(1.0, 6, 0)])
        with open(self.trace, "r+b") as trace:
            trace.write(b"\xff" * (len(first) - 1) + b"\n")
        self.write("2.0 grid-frame cards 2 waiting 0\n")
        self.assertEqual(watch.new_frames(), [(2.0, 2, 0)])

if __name__ == "__main__":
    unittest.main()
