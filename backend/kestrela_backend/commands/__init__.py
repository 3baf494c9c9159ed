"""The commands main runs, each loaded only when its command runs, and their context; a command that
needs several floors, such as the saving of metadata."""
