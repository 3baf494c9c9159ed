#pragma once

#include <functional>
#include <initializer_list>

// Runs independent pieces of one computation at the same time and returns when all are done. The
// calling thread takes the last task itself and, when it is through, also every task the pool has
// not started yet, so a busy pool slows the work down but never stalls it.
class ParallelTasks
{
public:
    static void run(std::initializer_list<std::function<void()>> tasks);
};
