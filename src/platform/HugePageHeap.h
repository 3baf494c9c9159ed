#pragma once

#include <optional>
#include <string>
#include <string_view>

// Transparent huge pages for the heap. A large catalog lands in hundreds of megabytes of fresh heap,
// and on a virtual machine every 4 KiB page costs a fault of its own; glibc can advise huge pages for
// its heap and mapped chunks, but reads that tunable only when a process starts. So the program
// executes itself once more with the tunable added to GLIBC_TUNABLES, and the second run puts the
// variable back as it was, so that the backend and every other child start with the environment the
// program was given.
class HugePageHeap
{
public:
    // GLIBC_TUNABLES and the variable that carries its earlier value across the second start.
    struct Environment
    {
        std::optional<std::string> tunables;
        std::optional<std::string> saved;
        bool operator==(const Environment &) const = default;
    };

    struct Step
    {
        enum class Kind
        {
            carryOn,
            // Execute the program again with `environment`.
            executeAgain,
            // This is the second start: set `environment` and carry on.
            restore,
        };
        Kind kind = Kind::carryOn;
        Environment environment;
        bool operator==(const Step &) const = default;
    };

    static constexpr std::string_view tunablesVariable = "GLIBC_TUNABLES";
    static constexpr std::string_view savedVariable = "KESTRELA_SAVED_GLIBC_TUNABLES";
    static constexpr std::string_view tunable = "glibc.malloc.hugetlb=1";

    // What to do at the start of the program. `thpSetting` is the text of
    // /sys/kernel/mm/transparent_hugepage/enabled; huge pages are worth a second start only when
    // the kernel gives them to advised memory alone.
    static Step step(const Environment &now, std::string_view thpSetting);

    // Runs the step at the very start of main, before any thread exists. Returns only in the
    // program that carries on; when the second start cannot be made, the environment is left as it
    // was and the program carries on without huge pages.
    static void enable(char **argv);
};
