#pragma once

#include <string_view>

enum class TurnDirection
{
    Clockwise,
    CounterClockwise
};

// The EXIF orientation values 1 to 8 after a quarter turn. The two directions are each other's
// inverse; a value outside 1 to 8 counts as upright-but-unknown and turns like 1.
class OrientationTable
{
public:
    // Only the exact word "clockwise" turns clockwise; every other word turns the other way.
    static TurnDirection directionFromWord(std::string_view word);
    static int turned(int current, TurnDirection direction);
};
