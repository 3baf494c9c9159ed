#pragma once

#include <functional>

// Changes that belong together, told as one. A change outside a batch ends at once; inside one, the
// outermost batch ends once, after its last change, and only if it saw a change. Batches nest, so a
// step that opens its own batch inside the user's action still ends with the action.
class ChangeBatch
{
public:
    explicit ChangeBatch(std::function<void()> ended) : m_ended(std::move(ended)) {}

    void begin() { ++m_depth; }
    void end();
    void changed();

    // A batch for the lifetime of the scope.
    class Scope
    {
    public:
        explicit Scope(ChangeBatch &batch) : m_batch(batch) { m_batch.begin(); }
        ~Scope() { m_batch.end(); }
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;

    private:
        ChangeBatch &m_batch;
    };

private:
    std::function<void()> m_ended;
    int m_depth = 0;
    bool m_changedInBatch = false;
};
