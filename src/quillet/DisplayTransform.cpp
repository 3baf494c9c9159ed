#include "quillet/DisplayTransform.h"

#include <array>

namespace {
// (x, y) -> (a x + b y, c x + d y) for the EXIF values 1 to 8: identity, left-right flip, half turn,
// top-bottom flip, transpose, quarter turn clockwise, transverse, quarter turn anti-clockwise.
struct Matrix
{
    int a, b, c, d;
};
constexpr std::array<Matrix, 8> orientations = {{
    {1, 0, 0, 1},
    {-1, 0, 0, 1},
    {-1, 0, 0, -1},
    {1, 0, 0, -1},
    {0, 1, 1, 0},
    {0, -1, 1, 0},
    {0, -1, -1, 0},
    {0, 1, -1, 0},
}};
} // namespace

DisplayTransform DisplayTransform::forOrientation(int orientation)
{
    if (orientation < 1 || orientation > 8)
        return {};
    const Matrix &m = orientations[std::size_t(orientation - 1)];
    return {m.a, m.b, m.c, m.d};
}

DisplayTransform DisplayTransform::followedBy(const DisplayTransform &next) const
{
    return {next.m_a * m_a + next.m_b * m_c, next.m_a * m_b + next.m_b * m_d, next.m_c * m_a + next.m_d * m_c,
            next.m_c * m_b + next.m_d * m_d};
}

DisplayTransform DisplayTransform::rotatedAntiClockwise(int quarterTurns) const
{
    DisplayTransform result = *this;
    for (int i = 0; i < ((quarterTurns % 4) + 4) % 4; ++i)
        result = result.followedBy(forOrientation(8));
    return result;
}

DisplayTransform DisplayTransform::mirrored(int mode) const
{
    return followedBy(forOrientation(mode == 1 ? 2 : 4));
}

int DisplayTransform::orientation() const
{
    for (std::size_t i = 0; i < orientations.size(); ++i) {
        const Matrix &m = orientations[i];
        if (m.a == m_a && m.b == m_b && m.c == m_c && m.d == m_d)
            return int(i) + 1;
    }
    return 1; // unreachable: products of turns and flips are always one of the eight
}

DisplayTransform::HeifProperties DisplayTransform::heifProperties() const
{
    for (const bool mirror : {false, true}) {
        for (int turns = 0; turns < 4; ++turns) {
            DisplayTransform candidate = DisplayTransform().rotatedAntiClockwise(turns);
            if (mirror)
                candidate = candidate.mirrored(1);
            if (candidate == *this)
                return {turns, mirror};
        }
    }
    return {0, false};
}
