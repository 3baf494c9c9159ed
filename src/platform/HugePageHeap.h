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
//
// Huge pages alone reach only the main thread's heap: a thread's arena is a 64 MiB reservation that
// glibc makes writable (and advises) a step at a time as it grows, and the steps after the first are
// not advised, so the threads that decode and index a catalog would still fault every 4 KiB page.
// A top pad of the whole reservation makes each arena heap writable and advised at once. Setting the
// pad stops glibc from raising its mmap threshold as chunks are freed, so the thresholds are fixed
// at the highest the dynamic rule would reach (32 MiB, trimming above 64 MiB): chunks below that are
// reused from the heap by later commands instead of mapped afresh each time.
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
    static constexpr std::string_view heapTunables =
        "glibc.malloc.hugetlb=1:glibc.malloc.top_pad=67108864:glibc.malloc.mmap_threshold=33554432:"
        "glibc.malloc.trim_threshold=67108864";

    // What to do at the start of the program. `thpSetting` is the text of
    // /sys/kernel/mm/transparent_hugepage/enabled; huge pages are worth a second start only when
    // the kernel gives them to advised memory alone.
    static Step step(const Environment &now, std::string_view thpSetting);

    // Runs the step at the very start of main, before any thread exists. Returns only in the
    // program that carries on; when the second start cannot be made, the environment is left as it
    // was and the program carries on without huge pages.
    static void enable(char **argv);
};
