"""The commands main runs, each loaded only when its command runs; a command may need several floors,
such as the saving of metadata."""
