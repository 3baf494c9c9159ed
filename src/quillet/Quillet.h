#pragma once

#include <ostream>
#include <span>
#include <string>

// The whole orientation tool: "quillet SOURCE DESTINATION DIRECTION" writes a copy of the source
// turned a quarter turn and prints the new orientation value. Exit statuses: 0 written; 1 writing
// failed (with the reason on the error stream); 2 wrong argument count, or a source that is not an
// image of a type we edit, or a destination that cannot be created. Nothing else is ever printed.
class Quillet
{
public:
    static int main(std::span<const std::string> arguments, std::ostream &out, std::ostream &err);
};
