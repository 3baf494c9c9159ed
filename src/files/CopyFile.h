#pragma once

#include <QString>
#include <optional>
#include <utility>

// Where a copy is written until it is named: an unnamed file of the destination folder (`O_TMPFILE`),
// which a crash cannot leave behind, or, where the file system has none, a hidden ".kestrela-copy-"
// file held locked for the sweep of leftovers (`CopyLeftovers`). Every name is one inside the
// destination folder's descriptor (`CopyDestination`).
struct CopyFile
{
    int descriptor = -1;
    // The destination folder's descriptor, which outlives the copy.
    int folder = -1;
    // The hidden name in the folder; empty for an unnamed file.
    QString temporary;

    // A new copy file in the folder open as `folder`, mode 0600; a hidden named one when
    // `unnamedWherePossible` is false or the file system has no unnamed files. None with errno set
    // when neither can be made.
    static std::optional<CopyFile> create(int folder, bool unnamedWherePossible);
    // Gives an unnamed file the name `target` in `folder`; 0, EEXIST when the name is taken, or the
    // error number.
    static int linkUnnamed(int descriptor, int folder, const QString &target);
    // Renames `from` to `to` in `folder` unless `to` exists; 0, EEXIST when it does, or the error
    // number.
    static int renameWithoutReplacing(int folder, const QString &from, const QString &to);
};

// The copy while it is written: removed on every exit unless handed over to a staged copy.
class TemporaryCopy
{
public:
    explicit TemporaryCopy(CopyFile file) : m_file(std::move(file)) {}
    TemporaryCopy(const TemporaryCopy &) = delete;
    TemporaryCopy &operator=(const TemporaryCopy &) = delete;
    ~TemporaryCopy();

    int descriptor() const { return m_file.descriptor; }
    CopyFile handOver() { return std::exchange(m_file, CopyFile{}); }

private:
    CopyFile m_file;
};
