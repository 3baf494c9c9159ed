"""Pictures: reading image files, decoding pools, imports, synchronisation, turns, thumbnails of photos
and faces, duplicates."""
