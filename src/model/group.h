#pragma once
// The group: the eight print texts that the user opens, saves, exports and
// sends to the printer as one.
#include "model/printtext.h"

#include <QString>

#include <array>

namespace tamrix {

class Group {
public:
    static constexpr int kSize = 8;
    static constexpr const char *kNewGroupName = "Tamrix";

    Group();

    // Print text 1 ... 8 is texts[0] ... texts[7].
    std::array<PrintText, kSize> texts;

    PrintText &text(int number) { return texts.at(static_cast<size_t>(number - 1)); }
    const PrintText &text(int number) const { return texts.at(static_cast<size_t>(number - 1)); }

    // Path of the group file; empty for a group that was never saved.
    QString path() const { return m_path; }
    // Name shown for the group: the group file's name with extension, or
    // "Tamrix" for a new group.
    QString name() const { return m_name; }
    // Sets the path and, from it, the name.
    void setPath(const QString &path);
    // Empties the path but keeps the name (an imported group: the next save
    // asks where to save it).
    void forgetPath() { m_path.clear(); }

    // A new group counts as changed until it is saved.
    bool isChanged() const { return m_changed; }
    void setChanged(bool changed) { m_changed = changed; }

    // A new group: all eight print texts cleared, no path, name "Tamrix",
    // changed.
    void clear();

private:
    QString m_path;
    QString m_name;
    bool m_changed = true;
};

} // namespace tamrix
