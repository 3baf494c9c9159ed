"""The catalog's database, its steps, its records and answers, backups and undo, and the names its
leftovers carry."""
