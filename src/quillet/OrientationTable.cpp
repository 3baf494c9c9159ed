/*
 * Turns an orientation value by a quarter turn through one lookup table per direction.
 */
#include "quillet/OrientationTable.h"

#include <array>

TurnDirection OrientationTable::directionFromWord(std::string_view word)
{
    return word == "clockwise" ? TurnDirection::Clockwise : TurnDirection::CounterClockwise;
}

int OrientationTable::turned(int current, TurnDirection direction)
{
    // Indexed by the current value; index 0 stands in for every value outside 1 to 8.
    static constexpr std::array<int, 9> clockwise = {6, 6, 7, 8, 5, 2, 3, 4, 1};
    // The inverse of the table above: clockwise takes 6 to 3, and entry 3 here leads back to 6.
    static constexpr std::array<int, 9> counterClockwise = {8, 8, 5, 6, 7, 4, 1, 2, 3};
    const std::size_t index = current >= 1 && current <= 8 ? static_cast<std::size_t>(current) : 0;
    return direction == TurnDirection::Clockwise ? clockwise[index] : counterClockwise[index];
}
