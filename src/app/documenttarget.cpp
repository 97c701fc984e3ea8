/*
 * Decides how a path is opened, from its file suffix and, for a print text, from whether the group
 * file its name points to lies beside it. The result carries the absolute path and the print text
 * to select. documentTargetError turns the two kinds that cannot be opened into a command-line
 * message.
 */
#include "app/documenttarget.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace tamrix {

DocumentTarget documentTarget(const QString &path)
{
    DocumentTarget target;
    const QFileInfo info(path);
    target.path = info.absoluteFilePath();
    // Folders and absent paths both count as missing.
    if (!info.isFile()) {
        target.kind = DocumentKind::Missing;
        return target;
    }
    // The suffix comparison ignores case, and any other suffix keeps the default Unsupported.
    const QString suffix = info.suffix().toLower();
    if (suffix == QLatin1String("tmg")) {
        target.kind = DocumentKind::Group;
    } else if (suffix == QLatin1String("ztmg")) {
        target.kind = DocumentKind::Archive;
    } else if (suffix == QLatin1String("tmx")) {
        // The print texts of the group G.tmg are G_01.tmx ... G_08.tmx.
        static const QRegularExpression member(QStringLiteral("^(.+)_0([1-8])$"));
        // "Plan_03.tmx" gives the group "Plan.tmg" in the same folder and text 3. "Plan_09" or
        // "Plan_3" does not match and becomes a lone text.
        const QRegularExpressionMatch m = member.match(info.completeBaseName());
        const QString group = m.hasMatch() ? info.dir().filePath(m.captured(1) + QStringLiteral(".tmg")) : QString();
        // The name pattern alone is not enough; the group file must exist as a file.
        if (!group.isEmpty() && QFileInfo(group).isFile()) {
            target.kind = DocumentKind::GroupOfText;
            target.path = QFileInfo(group).absoluteFilePath();
            target.text = m.captured(2).toInt();
        } else {
            target.kind = DocumentKind::LoneText;
        }
    }
    return target;
}

QString documentTargetError(const DocumentTarget &target, const QString &given)
{
    switch (target.kind) {
    case DocumentKind::Missing:
        // The path is quoted as given rather than made absolute, so the message shows what the
        // user typed.
        return QStringLiteral("%1: no such file").arg(QDir::toNativeSeparators(given));
    case DocumentKind::Unsupported:
        return QStringLiteral("%1: only groups (.tmg), print texts (.tmx) and group archives (.ztmg) are opened")
            .arg(QDir::toNativeSeparators(given));
    default:
        return {};
    }
}

} // namespace tamrix
