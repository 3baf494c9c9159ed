"""Naming a point: country outlines, the gazetteer, a file's places and the place pass."""
