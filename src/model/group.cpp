/*
 * Builds a new group already cleared, and derives the group's shown name from its path each time
 * the path is set.
 */
#include "model/group.h"

#include <QFileInfo>

namespace tamrix {

Group::Group()
{
    clear();
}

void Group::setPath(const QString &path)
{
    m_path = path;
    m_name = path.isEmpty() ? QString::fromLatin1(kNewGroupName) : QFileInfo(path).fileName();
}

void Group::clear()
{
    for (PrintText &t : texts)
        t.clear();
    setPath(QString());
    m_changed = true;
}

} // namespace tamrix
