#pragma once
// Opens the files the program is given (documenttarget.h): those of its
// command line once the start-up has ended, and those a later copy hands
// over while it runs. The main window comes to the front; a group asks
// about unsaved changes as "Öffnen" does, an archive is imported with the
// questions of "Importieren Gruppe" (the handler that main() sets). The
// files of the command line ask nothing about the group that the start-up
// made: it is a new group or the one of the last state, read from its files.
// While a work frame or a dialog is open, a file is refused: the caption
// bar flashes and the error beep sounds, as when the window is closed then.
#include "app/documenttarget.h"

#include <QObject>
#include <QStringList>
#include <functional>

namespace tamrix {

class MainWindow;

class DocumentOpener : public QObject {
    Q_OBJECT
public:
    explicit DocumentOpener(MainWindow &main);

    // Imports an archive (with its questions; `ask` false: without the one
    // about an unsaved group).
    using ArchiveImport = std::function<void(const QString &path, bool ask)>;
    void setArchiveImport(ArchiveImport import) { m_importArchive = std::move(import); }

    // Files to open; until ready() they wait.
    void open(const QStringList &paths);
    // The start-up has ended: waiting files are opened now.
    void ready();

private:
    void openNow(const QString &path, bool ask);
    void openLoneText(const QString &path, bool ask);

    MainWindow &m_main;
    ArchiveImport m_importArchive;
    QStringList m_waiting;
    bool m_ready = false;
};

} // namespace tamrix
