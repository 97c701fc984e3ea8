/*
 * Builds a Qt (non-native) file dialog from a FileDialogRequest. It sets up a filter per shown
 * type, an optional all-files filter in open mode, a proxy that hides chosen suffixes, sidebar
 * places, a start folder and an initial name. It answers ok with the first selected path.
 * openWithDesktop passes a path to the opener set by setDesktopOpener, or else to the desktop's
 * default handler.
 */
#include "app/widgets/filedialog.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QSortFilterProxyModel>
#include <QUrl>

namespace tamrix {

namespace {
std::function<void(const QString &)> &opener()
{
    // A function-local static that stays empty until setDesktopOpener is called.
    static std::function<void(const QString &)> f;
    return f;
}

// Hides files of the hidden types, whatever filter is chosen.
class HiddenTypesProxy : public QSortFilterProxyModel {
public:
    explicit HiddenTypesProxy(QStringList hidden, QObject *parent)
        : QSortFilterProxyModel(parent), m_hidden(std::move(hidden))
    {
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex &parent) const override
    {
        const QModelIndex index = sourceModel()->index(row, 0, parent);
        const QString name = index.data().toString();
        // Only the suffix is lowercased, so the entries of the hidden list must be lowercase.
        // "Box.TMX" is hidden by "tmx", but a list entry "TMX" hides nothing.
        const QString suffix = QFileInfo(name).suffix().toLower();
        return !m_hidden.contains(suffix);
    }

private:
    QStringList m_hidden;
};
} // namespace

QStringList FileDialog::nameFilters(const FileDialogRequest &request)
{
    QStringList filters;
    for (const QString &ext : request.shownTypes)
        filters.append(QStringLiteral("*.%1 (*.%1)").arg(ext));
    if (request.showAllFiles && !request.save)
        filters.append(QStringLiteral("* (*)"));
    return filters;
}

FileDialogAnswer FileDialog::execute(const FileDialogRequest &request, QWidget *parent)
{
    // A failure to create the work folder is ignored.
    if (!request.workFolder.isEmpty())
        QDir().mkpath(request.workFolder);
    QFileDialog dialog(parent, request.title);
    dialog.setObjectName(QStringLiteral("Form_FileDialog"));
    // A proxy model and sidebar URLs take effect only in Qt's own dialog, not the native one.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(request.defaultExtension);
    const QStringList filters = nameFilters(request);
    dialog.setNameFilters(filters);
    // Open mode with all files: the other files are shown beside the groups.
    if (request.showAllFiles && !request.save && !filters.isEmpty())
        dialog.selectNameFilter(filters.last());
    if (!request.hiddenTypes.isEmpty())
        dialog.setProxyModel(new HiddenTypesProxy(request.hiddenTypes, &dialog));

    QList<QUrl> urls;
    QString first;
    for (const FileDialogPlace &place : request.places) {
        // Places with no folder or a "-" caption are skipped. The first remaining folder becomes
        // the start folder when the request names none.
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

    FileDialogAnswer answer;
    // Cancelling, or accepting with nothing selected, answers ok false and an empty path.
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
