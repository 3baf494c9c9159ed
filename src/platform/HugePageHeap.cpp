#include "platform/HugePageHeap.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace {

// The saved value is "=" and the earlier text, or empty when the variable was not set.
constexpr char setMark = '=';

std::optional<std::string> variable(std::string_view name)
{
    if (const char *value = std::getenv(std::string(name).c_str()))
        return std::string(value);
    return std::nullopt;
}

void setVariable(std::string_view name, const std::optional<std::string> &value)
{
    if (value)
        ::setenv(std::string(name).c_str(), value->c_str(), 1);
    else
        ::unsetenv(std::string(name).c_str());
}

HugePageHeap::Environment currentEnvironment()
{
    return {variable(HugePageHeap::tunablesVariable), variable(HugePageHeap::savedVariable)};
}

void apply(const HugePageHeap::Environment &environment)
{
    setVariable(HugePageHeap::tunablesVariable, environment.tunables);
    setVariable(HugePageHeap::savedVariable, environment.saved);
}

std::string transparentHugePageSetting()
{
    std::ifstream file("/sys/kernel/mm/transparent_hugepage/enabled");
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

} // namespace

HugePageHeap::Step HugePageHeap::step(const Environment &now, std::string_view thpSetting)
{
    if (now.saved) {
        Environment earlier;
        if (!now.saved->empty() && now.saved->front() == setMark)
            earlier.tunables = now.saved->substr(1);
        return {Step::Kind::restore, earlier};
    }
    // Whoever set the malloc tunable already chose for this process.
    const bool chosen = now.tunables && now.tunables->find("glibc.malloc.hugetlb=") != std::string::npos;
    if (chosen || thpSetting.find("[madvise]") == std::string_view::npos)
        return {};
    Environment next;
    next.tunables = now.tunables && !now.tunables->empty() ? *now.tunables + ':' + std::string(heapTunables)
                                                           : std::string(heapTunables);
    next.saved = now.tunables ? setMark + *now.tunables : std::string();
    return {Step::Kind::executeAgain, next};
}

void HugePageHeap::enable(char **argv)
{
    const Environment now = currentEnvironment();
    const Step next = step(now, now.saved ? std::string() : transparentHugePageSetting());
    switch (next.kind) {
    case Step::Kind::carryOn:
        return;
    case Step::Kind::restore:
        apply(next.environment);
        return;
    case Step::Kind::executeAgain:
        apply(next.environment);
        ::execv("/proc/self/exe", argv);
        apply(now);
        return;
    }
}
