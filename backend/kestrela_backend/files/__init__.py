"""Users' files and the catalog's own: replacement, kept originals, leftovers, the folder walk, synchronisation, volumes, renames, turns and the Trash."""
