"""Users' files and the catalog's own: replacement, kept originals, change stamps, leftovers, the
folder walk, volumes, renames and the Trash, and what one command works with (its context)."""
