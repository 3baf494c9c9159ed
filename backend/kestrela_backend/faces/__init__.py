"""Finding faces, grouping them and their pictures."""
