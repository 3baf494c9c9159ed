#pragma once

#include <functional>
#include <memory>

// The update checker as the application delegate uses it. The updates subsystem provides the real
// one; until then the application runs with `NoApplicationUpdates`, which checks nothing.
class ApplicationUpdates
{
public:
    virtual ~ApplicationUpdates() = default;

    // Whether the application may be restarted for an update now.
    virtual void setCanRestart(std::function<bool()> canRestart) = 0;
    // Starts watching the network and the periodic check.
    virtual void start() = 0;
    // Fetches and verifies the release record; a manual check reports its outcome.
    virtual void check(bool manual) = 0;
    // Offers a remembered newer release when the moment is right.
    virtual void presentPending() = 0;
};

class NoApplicationUpdates : public ApplicationUpdates
{
public:
    void setCanRestart(std::function<bool()> canRestart) override { m_canRestart = std::move(canRestart); }
    void start() override {}
    void check(bool) override {}
    void presentPending() override {}

    const std::function<bool()> &canRestart() const { return m_canRestart; }

private:
    std::function<bool()> m_canRestart;
};

// What the entry point and the delegate need of the updates subsystem.
struct UpdateHooks
{
    // Answers true when the process was started as the install helper and has done its work.
    std::function<bool(int argc, char **argv)> runInstallHelperIfRequested = [](int, char **) {
        return false;
    };
    // Called once at launch: confirms a relaunch after an update or reports a failed one.
    std::function<void()> confirmLaunch = [] {};
    // Makes the update checker on first use.
    std::function<std::unique_ptr<ApplicationUpdates>()> makeUpdates = [] {
        return std::make_unique<NoApplicationUpdates>();
    };
};
