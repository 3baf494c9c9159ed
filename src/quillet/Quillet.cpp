/*
 * Runs one command from arguments to exit status: the source is read into memory, an ImageEditor
 * builds a complete turned copy there, and an AtomicFileWriter stores it before the new value is
 * printed. The copy is finished before the destination is opened, so a source that cannot be
 * edited ends the run before the writer exists. The two image exceptions are turned into exit
 * statuses here.
 */
#include "quillet/Quillet.h"

#include "quillet/AtomicFileWriter.h"
#include "quillet/ImageEditor.h"
#include "quillet/ImageErrors.h"
#include "quillet/OrientationTable.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

namespace {
constexpr int statusWritten = 0;
constexpr int statusWriteFailed = 1;
constexpr int statusNotAnImage = 2;

std::optional<std::vector<std::uint8_t>> readWholeFile(const std::filesystem::path &path)
{
    std::error_code error;
    // Only regular files: a device or a pipe could be read forever.
    if (!std::filesystem::is_regular_file(path, error))
        return std::nullopt;
    std::ifstream stream(path, std::ios::binary);
    if (!stream)
        return std::nullopt;
    std::vector<std::uint8_t> bytes;
    char buffer[1 << 16];
    // The last read normally falls short and fails, yet gcount() still holds its bytes: 70000
    // bytes arrive as 65536 and then 4464. Without the second test that tail would be lost.
    while (stream.read(buffer, sizeof buffer) || stream.gcount() > 0)
        bytes.insert(bytes.end(), buffer, buffer + stream.gcount());
    // Reaching the end also sets failbit, so only badbit tells of a real read error.
    if (stream.bad())
        return std::nullopt;
    return bytes;
}
} // namespace

int Quillet::main(std::span<const std::string> arguments, std::ostream &out, std::ostream &err)
{
    if (arguments.size() != 3)
        return statusNotAnImage;
    // Must outlive the editor, which keeps spans into these bytes.
    const auto source = readWholeFile(arguments[0]);
    if (!source)
        return statusNotAnImage;
    const TurnDirection direction = OrientationTable::directionFromWord(arguments[2]);

    try {
        const auto editor = ImageEditor::open(*source);
        if (!editor)
            return statusNotAnImage;
        const int value = OrientationTable::turned(editor->orientation(), direction);
        const std::vector<std::uint8_t> copy = editor->withOrientation(value);

        AtomicFileWriter writer(arguments[1]);
        if (!writer.open())
            return statusNotAnImage;
        if (const auto error = writer.commit(copy)) {
            err << *error << '\n';
            return statusWriteFailed;
        }
        char digits[16];
        const auto result = std::to_chars(digits, digits + sizeof digits, value);
        out << std::string_view(digits, std::size_t(result.ptr - digits)) << '\n';
        out.flush();
        return statusWritten;
    } catch (const MalformedImage &) {
        return statusNotAnImage;
    } catch (const ImageWriteError &error) {
        err << error.what() << '\n';
        return statusWriteFailed;
    }
}
