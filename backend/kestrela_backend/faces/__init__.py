"""Finding faces and grouping them."""
