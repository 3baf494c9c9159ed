"""The commands main runs, each loaded only when its command runs, and their context."""
