#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

// Change reactions of a window: each watches one value and runs when that value differs from what
// it was when the reaction last looked, never for the value it had when the engine started. After
// every mutation `settle()` walks the reactions in the order they were added; a reaction that
// changes the state makes the walk go round again, until nothing changes any more.
class ReactionEngine
{
public:
    // The watched value as it is now; the reaction gets the old and the new value.
    template <typename T>
    void watch(QString name, std::function<T()> value,
               std::function<void(const T &old, const T &now)> reaction)
    {
        m_reactions.push_back(
            std::make_unique<Watch<T>>(std::move(name), std::move(value), std::move(reaction)));
    }
    template <typename T> void watch(QString name, std::function<T()> value, std::function<void()> reaction)
    {
        watch<T>(std::move(name), std::move(value),
                 [reaction = std::move(reaction)](const T &, const T &) { reaction(); });
    }

    // Takes every watched value as its initial one; reactions run only for later changes.
    void start();
    bool started() const { return m_started; }
    // Runs the reactions whose value changed, in order, until the state is stable. Called again from
    // inside a reaction it only asks the running walk for another round.
    void settle();

    // The longest chain of rounds one settle may take before it gives up (a reaction loop).
    static constexpr int maximumRounds = 32;

private:
    struct Reaction
    {
        explicit Reaction(QString name) : name(std::move(name)) {}
        virtual ~Reaction() = default;
        virtual void capture() = 0;
        // Runs the reaction when the value changed; answers whether it ran.
        virtual bool runIfChanged() = 0;
        QString name;
    };
    template <typename T> struct Watch : Reaction
    {
        Watch(QString name, std::function<T()> value, std::function<void(const T &, const T &)> reaction)
            : Reaction(std::move(name)), value(std::move(value)), reaction(std::move(reaction))
        {
        }
        void capture() override { last = value(); }
        bool runIfChanged() override
        {
            T now = value();
            if (now == last)
                return false;
            T old = std::exchange(last, now);
            reaction(old, now);
            return true;
        }
        std::function<T()> value;
        std::function<void(const T &, const T &)> reaction;
        T last{};
    };

    std::vector<std::unique_ptr<Reaction>> m_reactions;
    bool m_started = false;
    bool m_settling = false;
    bool m_again = false;
};
