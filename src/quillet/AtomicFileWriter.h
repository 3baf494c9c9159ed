#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

// Writes a file through a temporary file in the destination's folder that is renamed over the
// destination only once it is complete and synced. A failed write leaves the destination as it was
// and removes the temporary file, so the destination may safely be the source being read.
class AtomicFileWriter
{
public:
    explicit AtomicFileWriter(std::filesystem::path destination);
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter &) = delete;
    AtomicFileWriter &operator=(const AtomicFileWriter &) = delete;

    // Creates the temporary file; false when the destination's folder does not allow it.
    bool open();
    // Writes the bytes and puts the file in place; on failure the description of the error.
    std::optional<std::string> commit(std::span<const std::uint8_t> bytes);

private:
    std::optional<std::string> failure(const std::string &what, int error);
    void discard();

    std::filesystem::path m_destination;
    std::string m_temporary;
    int m_descriptor = -1;
};
