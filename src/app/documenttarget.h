#pragma once
// What the program does with a file it is given to open (on its command line
// or handed over by a later copy, see singleinstance.h): a group file opens
// the group, a group archive is imported, and a print text opens the group
// it belongs to (G_0N.tmx beside G.tmg) with print text N selected, or, when
// it belongs to none, comes in as print text 1 of a new group.
#include <QString>

namespace tamrix {

enum class DocumentKind {
    Group,       // a .tmg file
    Archive,     // a .ztmg archive
    GroupOfText, // a .tmx file of a group: the group file and the print text
    LoneText,    // a .tmx file of no group
    Missing,     // no such file (or a folder)
    Unsupported, // any other type of file
};

struct DocumentTarget {
    DocumentKind kind = DocumentKind::Unsupported;
    QString path; // the file to open: the group file for GroupOfText
    int text = 1; // the print text to select, 1 ... 8
};

DocumentTarget documentTarget(const QString &path);

// The error for a target that cannot be opened (Missing, Unsupported), in
// English for the command line; empty for the others.
QString documentTargetError(const DocumentTarget &target, const QString &given);

} // namespace tamrix
