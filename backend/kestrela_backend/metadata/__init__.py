"""What a photo's file says and how it is written: reading, writing, containers, IPTC, XMP, EXIF, legacy texts, exiftool, the text and place indexes."""
