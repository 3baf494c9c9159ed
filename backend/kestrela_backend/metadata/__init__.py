"""What a photo's file says and how it is written: reading, containers (HEIF among them), IPTC, XMP,
EXIF, shooting dates and places, legacy texts, exiftool, the place pass and the text and place
indexes."""
