"""Naming a point: country outlines and the gazetteer."""
