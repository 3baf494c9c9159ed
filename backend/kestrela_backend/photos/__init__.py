"""Pictures: reading image files, decoding budgets and pools, imports, thumbnails, duplicates."""
