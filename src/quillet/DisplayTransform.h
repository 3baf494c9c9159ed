#pragma once

#include <optional>

// How stored pixels are turned and mirrored for display, as a 2x2 integer matrix on (x, y) with y
// pointing down. It translates between the EXIF orientation values and the HEIF transforms (irot
// turns anti-clockwise in quarter turns; imir mode 0 flips top-bottom, mode 1 left-right, as libheif
// and phones read and write it), which a reader applies one after the other in the order the item
// lists them.
class DisplayTransform
{
public:
    DisplayTransform() = default;
    // Values outside 1 to 8 give the identity.
    static DisplayTransform forOrientation(int orientation);

    // This transform followed by the given one.
    DisplayTransform rotatedAntiClockwise(int quarterTurns) const;
    DisplayTransform mirrored(int mode) const;

    int orientation() const;

    // The HEIF transforms that show this orientation, written as irot followed by a left-right imir.
    struct HeifProperties
    {
        int quarterTurns; // 0 to 3; 0 needs no irot
        bool mirrored;    // needs imir with mode 1 (left-right)
    };
    HeifProperties heifProperties() const;

    bool operator==(const DisplayTransform &) const = default;

private:
    DisplayTransform(int a, int b, int c, int d) : m_a(a), m_b(b), m_c(c), m_d(d) {}
    DisplayTransform followedBy(const DisplayTransform &next) const;

    int m_a = 1, m_b = 0, m_c = 0, m_d = 1;
};
