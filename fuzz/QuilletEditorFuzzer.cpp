#include "quillet/ImageEditor.h"
#include "quillet/ImageErrors.h"

#include <cstdio>
#include <cstdlib>

// Feeds arbitrary bytes to the orientation editors the way the tool does. Input may be refused, but
// never read outside its buffer; and a copy that was written must read back with the value written.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    try {
        const auto editor = ImageEditor::open(std::span(data, size));
        if (!editor)
            return 0;
        const int value = (editor->orientation() % 8 + 8) % 8 + 1;
        const std::vector<std::uint8_t> copy = editor->withOrientation(value);
        const auto again = ImageEditor::open(copy);
        if (!again || again->orientation() != value) {
            std::fprintf(stderr, "the copy does not read back with orientation %d\n", value);
            std::abort();
        }
    } catch (const MalformedImage &) {
    } catch (const ImageWriteError &) {
    }
    return 0;
}
