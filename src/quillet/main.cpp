/*
 * Passes the words after the program name to Quillet::main and returns its status.
 */
#include "quillet/Quillet.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char **argv)
{
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    return Quillet::main(arguments, std::cout, std::cerr);
}
