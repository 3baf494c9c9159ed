"""The stand-in backend of Kestrela: catalog, folders, photos and thumbnails."""
