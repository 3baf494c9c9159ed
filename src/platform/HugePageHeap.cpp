#include "platform/HugePageHeap.h"

#include <array>
#include <climits>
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

// The program's own file by its path: a process executed through /proc/self/exe is called "exe" in
// ps, top and every system monitor.
std::string ownExecutable()
{
    std::array<char, PATH_MAX> path{};
    const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size() - 1);
    return length > 0 ? std::string(path.data(), std::size_t(length)) : std::string();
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
        if (const std::string named = ownExecutable(); !named.empty())
            ::execv(named.c_str(), argv);
        // The file renamed or replaced meanwhile: still the very program, by its handle.
        ::execv("/proc/self/exe", argv);
        apply(now);
        return;
    }
}
