/*
 * Shows Qt's own, non-native file dialog, configured from a FileDialogRequest. Its labels come
 * from the language files, and its name filters from nameFilters. A GroupAwareProxy sits between
 * Qt's file system model and the views: it hides the request's hidden types, renames .tmg group
 * files through renameGroup, and shows dates in the interface language. The dialog's delete action
 * and Delete shortcuts are rerouted to deleteSelected, which removes a group together with its
 * files. In manage mode the answer is always empty; otherwise it holds the first selected path.
 * openWithDesktop uses a replaceable opener kept in a function-local static.
 */
#include "widgets/filedialog.h"

#include "widgets/messages.h"
#include "lang/languagechoice.h"
#include "lang/textregistry.h"
#include "model/grouprename.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLocale>
#include <QSplitter>
#include <QTreeView>
#include <QShortcut>

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QSortFilterProxyModel>
#include <QUrl>

namespace tamrix {

namespace {
// A function-local static, built on first use and shared by openWithDesktop and setDesktopOpener.
std::function<void(const QString &)> &opener()
{
    static std::function<void(const QString &)> f;
    return f;
}

QLocale uiLocale()
{
    // German and French get their own locales; English and any other value get British English.
    switch (currentUiLanguage()) {
    case UiLanguage::German: return QLocale(QLocale::German, QLocale::Germany);
    case UiLanguage::French: return QLocale(QLocale::French, QLocale::France);
    case UiLanguage::English: break;
    }
    return QLocale(QLocale::English, QLocale::UnitedKingdom);
}

// Room for the columns of the detail view: size, type and date take the
// width of their texts, the name the rest; the places get their width.
void widenColumns(QFileDialog &dialog)
{
    // Only enlarges: a dialog already wider than 860 or taller than 480 keeps its size.
    dialog.resize(std::max(dialog.width(), 860), std::max(dialog.height(), 480));
    // Looks children up by their object names in Qt's own dialog; when one is not found, that part
    // is skipped.
    if (auto *tree = dialog.findChild<QTreeView *>(QStringLiteral("treeView"))) {
        QHeaderView *header = tree->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int column = 1; column < header->count(); ++column)
            header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
    // The side bar gets 170 and the view the rest, so an 860-wide dialog splits into 170 and 690.
    if (auto *splitter = dialog.findChild<QSplitter *>(QStringLiteral("splitter")); splitter && splitter->count() == 2)
        splitter->setSizes({170, dialog.width() - 170});
}

bool isGroupFile(const QString &path)
{
    // Only the last suffix counts: "A.TMG" is a group file, "a.tmg.bak" is not.
    return QFileInfo(path).suffix().compare(QLatin1String("tmg"), Qt::CaseInsensitive) == 0;
}

// The dialog's messages are the main window's ("Form_Main->AnsiString_MessageBox_<name>_Text").
QString fileDialogMessage(const char *name)
{
    // For example, "LoeschenFehler" gives "Form_Main->AnsiString_MessageBox_LoeschenFehler_Text".
    return tx(QStringLiteral("Form_Main->AnsiString_MessageBox_") + QLatin1String(name) + QStringLiteral("_Text"));
}

// Hides files of the hidden types, whatever filter is chosen, and renames a
// group together with its print-text files.
class GroupAwareProxy : public QSortFilterProxyModel {
public:
    GroupAwareProxy(QStringList hidden, QWidget *dialog)
        : QSortFilterProxyModel(dialog)
        , m_hidden(std::move(hidden))
        , m_dialog(dialog)
    {
    }

    QString filePath(const QModelIndex &proxyIndex) const
    {
        const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
        // Empty when the source is not a QFileSystemModel.
        return files ? files->filePath(mapToSource(proxyIndex)) : QString();
    }

    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        const QString from = filePath(index);
        // Only editing the name of a group file is taken over; folders, other files and other
        // roles use the default rename.
        if (role != Qt::EditRole || !isGroupFile(from) || QFileInfo(from).isDir())
            return QSortFilterProxyModel::setData(index, value, role);
        const QString newName = value.toString();
        // An unchanged name counts as success and leaves the files untouched.
        if (newName == QFileInfo(from).fileName())
            return true;
        // The new name must keep the .tmg suffix and contain no slash; for example, "x.txt" is
        // refused with a message.
        if (!isGroupFile(newName) || newName.contains(QLatin1Char('/'))) {
            showMessage(m_dialog, MsgIcon::Error, fileDialogMessage("GruppeNameTmg"));
            return false;
        }
        // The target is in the same folder as the source.
        const QString to = QFileInfo(from).absolutePath() + QLatin1Char('/') + newName;
        // An existing file is never overwritten.
        if (QFileInfo::exists(to)) {
            showMessage(m_dialog, MsgIcon::Error,
                        fileDialogMessage("GruppeUmbenennenFehler").arg(QDir::toNativeSeparators(to)));
            return false;
        }
        // The group file is written anew under its new name, its lines
        // naming the renamed print-text files; the view follows the folder.
        const GroupFileChange change = renameGroup(from, to);
        // change.file names the file that could not be written.
        if (!change.ok) {
            showMessage(m_dialog, MsgIcon::Error,
                        fileDialogMessage("GruppeUmbenennenFehler").arg(QDir::toNativeSeparators(change.file)));
            return false;
        }
        return true;
    }

    // The date of the detail view in the language of the user interface
    // (Qt's follows the system's, with English month names where it has none).
    QVariant data(const QModelIndex &index, int role) const override
    {
        // Column 3 is the file system model's modification date. An invalid date falls back to
        // Qt's own text.
        if (role == Qt::DisplayRole && index.column() == kDateColumn) {
            if (const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel())) {
                const QDateTime time = files->lastModified(mapToSource(index));
                if (time.isValid())
                    return uiLocale().toString(time, QLocale::ShortFormat);
            }
        }
        return QSortFilterProxyModel::data(index, role);
    }

    static constexpr int kDateColumn = 3;

protected:
    bool filterAcceptsRow(int row, const QModelIndex &parent) const override
    {
        const QModelIndex index = sourceModel()->index(row, 0, parent);
        const QString name = index.data().toString();
        // The suffix is lowered before the lookup, so hidden types must be given in lower case;
        // {"tmx"} hides "A.TMX".
        const QString suffix = QFileInfo(name).suffix().toLower();
        return !m_hidden.contains(suffix);
    }

private:
    QStringList m_hidden;
    QWidget *m_dialog;
};

// Deletes the selected entries of the dialog's view: a group with its
// print-text files, another file alone, an empty folder.
void deleteSelected(QFileDialog &dialog, GroupAwareProxy &proxy)
{
    QAbstractItemView *view = nullptr;
    // Takes the first visible view on this proxy, the list or the detail view, whichever is shown.
    for (QAbstractItemView *v : dialog.findChildren<QAbstractItemView *>()) {
        if (v->model() == &proxy && v->isVisible() && v->selectionModel()) {
            view = v;
            break;
        }
    }
    if (!view)
        return;
    // All paths are collected first, because deleting changes the model and would invalidate the
    // selected indexes.
    QStringList paths;
    for (const QModelIndex &index : view->selectionModel()->selectedRows(0))
        paths.append(proxy.filePath(index));
    for (const QString &path : std::as_const(paths)) {
        const QFileInfo info(path);
        const QString shown = QDir::toNativeSeparators(path);
        // Each entry is confirmed on its own; declining skips only that entry.
        if (!askBeforeDiscarding(&dialog, MsgIcon::Warning,
                                 fileDialogMessage(isGroupFile(path) ? "GruppeLoeschen" : "DateiLoeschen").arg(shown)))
            continue;
        bool ok = true;
        QString failed = path;
        if (info.isDir()) {
            // rmdir removes only empty folders, so a folder with content ends in the error
            // message.
            ok = QDir().rmdir(path);
        } else if (isGroupFile(path)) {
            const GroupFileChange removed = removeGroupFiles(path);
            ok = removed.ok;
            // failed names the file that could not be removed, not necessarily the group file.
            failed = removed.file;
        } else {
            ok = QFile::remove(path);
        }
        if (!ok)
            showMessage(&dialog, MsgIcon::Error, fileDialogMessage("LoeschenFehler").arg(QDir::toNativeSeparators(failed)));
    }
}

// Routes the dialog's own delete entry and Delete key to deleteSelected.
void takeOverDelete(QFileDialog &dialog, GroupAwareProxy &proxy)
{
    // Captures references, and every connection below uses the dialog as its context, so they end
    // with the dialog.
    auto run = [&dialog, &proxy] { deleteSelected(dialog, proxy); };
    if (auto *action = dialog.findChild<QAction *>(QStringLiteral("qt_delete_action"))) {
        // Removing every connection from the action to the dialog drops Qt's own delete handler,
        // so only run fires.
        QObject::disconnect(action, nullptr, &dialog, nullptr);
        QObject::connect(action, &QAction::triggered, &dialog, run);
    }
    for (QShortcut *shortcut : dialog.findChildren<QShortcut *>()) {
        if (shortcut->key() != QKeySequence(QKeySequence::Delete))
            continue;
        QObject::disconnect(shortcut, nullptr, &dialog, nullptr);
        QObject::connect(shortcut, &QShortcut::activated, &dialog, run);
    }
}
} // namespace

QStringList FileDialog::nameFilters(const FileDialogRequest &request)
{
    QStringList filters;
    // A combined filter is made only for two or more types: {"tmg","txt"} gives "*.tmg *.txt",
    // then "*.tmg (*.tmg)" and "*.txt (*.txt)".
    if (request.allShownTypesFirst && request.shownTypes.size() > 1) {
        QStringList patterns;
        for (const QString &ext : request.shownTypes)
            patterns.append(QStringLiteral("*.") + ext);
        filters.append(patterns.join(QLatin1Char(' ')));
    }
    for (const QString &ext : request.shownTypes)
        filters.append(QStringLiteral("*.%1 (*.%1)").arg(ext));
    // The all-files filter is offered only in open mode.
    if (request.showAllFiles && !request.save)
        filters.append(QStringLiteral("* (*)"));
    return filters;
}

FileDialogAnswer FileDialog::execute(const FileDialogRequest &request, QWidget *parent)
{
    // The working folder is created, with any missing parents, before the dialog is built.
    if (!request.workFolder.isEmpty())
        QDir().mkpath(request.workFolder);
    QFileDialog dialog(parent, request.title);
    dialog.setObjectName(QStringLiteral("Form_FileDialog"));
    // Needed because Qt ignores proxy models on native dialogs; the object-name lookups also rely
    // on Qt's own widgets.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(request.defaultExtension);
    // The file dialog's own texts of the language files ([Form_FileDialog]);
    // Qt's are kept for those no text is defined for.
    auto relabel = [&dialog](QFileDialog::DialogLabel label, const char *rest) {
        // An empty text keeps Qt's label.
        const QString text = TextRegistry::instance().text(QStringLiteral("Form_FileDialog->") + QLatin1String(rest));
        if (!text.isEmpty())
            dialog.setLabelText(label, text);
    };
    relabel(QFileDialog::LookIn, request.save ? "Label_SpeichernIn->Caption" : "Label_SuchenIn->Caption");
    relabel(QFileDialog::FileName, "Label_Dateiname->Caption");
    relabel(QFileDialog::FileType, "Label_Dateityp->Caption");
    relabel(QFileDialog::Accept, request.save ? "Button_Speichern->Caption" : "Button_Oeffnen->Caption");
    relabel(QFileDialog::Reject, "Button_Abbrechen->Caption");
    const QStringList filters = nameFilters(request);
    dialog.setNameFilters(filters);
    // Open mode with all files: the other files are shown beside the groups.
    if (request.allShownTypesFirst && !filters.isEmpty())
        dialog.selectNameFilter(filters.first());
    else if (request.showAllFiles && !request.save && !filters.isEmpty())
        dialog.selectNameFilter(filters.last());
    // Owned by the dialog through its parent, so it lives only as long as this call.
    auto *proxy = new GroupAwareProxy(request.hiddenTypes, &dialog);
    dialog.setProxyModel(proxy);
    takeOverDelete(dialog, *proxy);
    widenColumns(dialog);

    QList<QUrl> urls;
    QString first;
    for (const FileDialogPlace &place : request.places) {
        // Separators and places without a folder are skipped. The first remaining folder is the
        // start folder when none is given.
        if (place.folder.isEmpty() || place.caption == QLatin1String("-"))
            continue;
        urls.append(QUrl::fromLocalFile(place.folder));
        if (first.isEmpty())
            first = place.folder;
    }
    dialog.setSidebarUrls(urls);
    const QString start = request.startFolder.isEmpty() ? first : request.startFolder;
    if (!start.isEmpty())
        dialog.setDirectory(start);
    if (!request.initialName.isEmpty())
        dialog.selectFile(request.initialName);

    if (request.manage) {
        // Nothing is opened: the only way out is closing, in Qt's words for it.
        if (auto *box = dialog.findChild<QDialogButtonBox *>(); box && box->button(QDialogButtonBox::Open))
            box->button(QDialogButtonBox::Open)->hide();
        // The Cancel button is relabelled with Qt's own translated word for closing.
        dialog.setLabelText(QFileDialog::Reject, QCoreApplication::translate("QPlatformTheme", "Close"));
    }

    FileDialogAnswer answer;
    if (request.manage) {
        // The result is ignored, so the answer stays not ok with an empty path.
        dialog.exec();
        return answer;
    }
    // An accepted dialog with no selection still answers not ok.
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        answer.ok = true;
        answer.path = dialog.selectedFiles().first();
    }
    return answer;
}

void openWithDesktop(const QString &path)
{
    if (opener()) {
        opener()(path);
        return;
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void setDesktopOpener(std::function<void(const QString &)> f)
{
    opener() = std::move(f);
}

} // namespace tamrix
