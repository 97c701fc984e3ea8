// Verbs for print-text and group files: info, check, new.
#include "command.h"

#include "base/ansicodec.h"
#include "model/datetext.h"
#include "model/groupfile.h"
#include "model/printtextfile.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace tamrixctl {
namespace {

using namespace tamrix;

// Uppercase hex after 0x, zero-padded to digits, e.g. hex(0x1a, 4) gives "0x001A"; a longer value
// is not cut.
QString hex(unsigned value, int digits)
{
    return QStringLiteral("0x") + QString::number(value, 16).rightJustified(digits, QLatin1Char('0')).toUpper();
}

// Only the suffix decides, case-insensitively, so "A.TMG" is a group; any other name is read as a
// print text.
bool isGroupFile(const QString &path)
{
    return QFileInfo(path).suffix().compare(QLatin1String("tmg"), Qt::CaseInsensitive) == 0;
}

QString singleFileArgument(const Context &ctx)
{
    const QStringList args = ctx.args.positional();
    // The usage message tells a missing argument apart from too many.
    if (args.size() != 1)
        throw UsageError{args.isEmpty() ? QStringLiteral("FILE missing") : QStringLiteral("one FILE expected")};
    return args.first();
}

QJsonObject fontJson(const StoredObject &o)
{
    // An object without a font record shows the values of a default PrintTextFontRecord, while
    // face comes from the object itself, decoded from ANSI.
    const PrintTextFontRecord f = o.font.value_or(PrintTextFontRecord());
    return QJsonObject{
        {QStringLiteral("face"), fromAnsi(o.face)},
        {QStringLiteral("size"), f.size},
        {QStringLiteral("charset"), f.charset},
        {QStringLiteral("style"), f.style},
        {QStringLiteral("color"), hex(f.color, 8)},
    };
}

QJsonObject objectJson(const StoredObject &o)
{
    const PrintTextObjectRecord &r = o.record;
    QJsonObject j{
        {QStringLiteral("kind"), r.kind},
        {QStringLiteral("left"), r.left},
        {QStringLiteral("top"), r.top},
        {QStringLiteral("width"), r.width},
        {QStringLiteral("height"), r.height},
        {QStringLiteral("topMargin"), r.topMargin},
        {QStringLiteral("bottomMargin"), r.bottomMargin},
    };
    // Pictures are stored row by row, width bytes per row; a zero byte shows as # and any other
    // byte as a dot. With width 3, the pixel at y=1, x=2 is byte 1*3+2=5.
    if (r.kind == kKindGraphic) {
        QJsonArray rows;
        for (int y = 0; y < r.height; ++y) {
            QString row(r.width, QLatin1Char('.'));
            for (int x = 0; x < r.width; ++x)
                if (o.picture[static_cast<qsizetype>(y) * r.width + x] == '\0')
                    row[x] = QLatin1Char('#');
            rows.append(row);
        }
        j.insert(QStringLiteral("picture"), rows);
    } else if (r.kind == kKindDate) {
        j.insert(QStringLiteral("font"), fontJson(o));
        j.insert(QStringLiteral("format"), r.dateFormat);
        j.insert(QStringLiteral("changeMode"), r.changeMode);
        j.insert(QStringLiteral("offset"), r.dateOffset);
        // The date text as a load works it out (today, or the day of --date).
        j.insert(QStringLiteral("dateText"),
                 dateText(static_cast<std::uint8_t>(r.dateFormat), r.changeMode, r.dateOffset));
    } else {
        j.insert(QStringLiteral("font"), fontJson(o));
        j.insert(QStringLiteral("text"), fromAnsi(o.text));
    }
    return j;
}

// The parameters come from the header through parameters(), while total is taken from the header
// field directly.
QJsonObject printTextJson(const QString &path, const StoredPrintText &file)
{
    const PrintTextHeader &h = file.header;
    const PrintParameters p = h.parameters();
    QJsonArray objects;
    for (const StoredObject &o : file.objects)
        objects.append(objectJson(o));
    return QJsonObject{
        {QStringLiteral("file"), path},
        {QStringLiteral("version"), hex(h.version, 4)},
        {QStringLiteral("checksum"), hex(h.checksum, 4)},
        {QStringLiteral("reserved"), h.reservedWord},
        {QStringLiteral("parameters"),
         QJsonObject{
             {QStringLiteral("copies"), p.copies},
             {QStringLiteral("trail"), p.trail},
             {QStringLiteral("lead"), p.lead},
             {QStringLiteral("orientation"), p.orientation},
             {QStringLiteral("printLength"), p.printLength},
             {QStringLiteral("gap"), p.gap},
             {QStringLiteral("total"), h.total},
         }},
        {QStringLiteral("objects"), objects},
    };
}

// A group file as loading sees it: the number of lines, and for each of the
// eight print texts beside it whether it exists and loads. Throws
// PrintTextFileError when the group file itself cannot be read.
struct GroupReport {
    // Number of lines read from the group file.
    int lines = 0;
    // One JSON entry per print text, in number order.
    QJsonArray texts;
    std::optional<PrintTextFileError> firstError; // of the group file or a print text
    QString firstErrorWhere;                      // the file the first error concerns
    QString firstMissing;                         // the first print text that does not exist
};

// Goes on through all print texts after an error so that the JSON lists each of them; only the
// first error is kept, and one in the group file always comes before one in any print text.
GroupReport examineGroup(const QString &path)
{
    // A path that is not a regular file throws at once, so no report and no JSON are produced for
    // it.
    if (!QFileInfo(path).isFile())
        throw PrintTextFileError(PrintTextFileError::Kind::CannotRead, path + QStringLiteral(": no such group file"));
    GroupReport report;
    const QStringList lines = readTextLines(path);
    report.lines = static_cast<int>(lines.size());
    // isGroupFileText is asked only when there are enough lines.
    if (report.lines <= Group::kSize) {
        report.firstError.emplace(PrintTextFileError::Kind::Malformed,
                                  QStringLiteral("group file has %1 lines, more than %2 needed")
                                      .arg(report.lines)
                                      .arg(Group::kSize));
    } else if (!isGroupFileText(lines)) {
        report.firstError.emplace(PrintTextFileError::Kind::Malformed,
                                  QStringLiteral("not a group file: it holds control characters, as a binary file does"));
    }
    if (report.firstError)
        report.firstErrorWhere = path;
    for (int n = 1; n <= Group::kSize; ++n) {
        const QString textPath = groupTextFile(path, n);
        const bool exists = QFileInfo::exists(textPath);
        QJsonObject entry{{QStringLiteral("number"), n},
                          {QStringLiteral("path"), textPath},
                          {QStringLiteral("exists"), exists}};
        bool loads = !exists; // a missing print text loads as an empty one
        if (exists) {
            try {
                const StoredPrintText file = readStoredPrintText(textPath);
                entry.insert(QStringLiteral("objects"), static_cast<int>(file.objects.size()));
                entry.insert(QStringLiteral("checksum"), hex(file.header.checksum, 4));
                // A file that reads but fails checkDrawable is reported as not loading, though its
                // objects and checksum are already in its entry.
                checkDrawable(toPrintText(file), textPath);
                loads = true;
            } catch (const PrintTextFileError &e) {
                entry.insert(QStringLiteral("error"), e.reason());
                if (!report.firstError) {
                    report.firstError = e;
                    report.firstErrorWhere = textPath;
                }
            }
        }
        entry.insert(QStringLiteral("loads"), loads);
        report.texts.append(entry);
        // Only the first missing print text is kept; it is not put into firstError, so callers
        // report it only when there is no error.
        if (!exists && report.firstMissing.isEmpty())
            report.firstMissing = textPath;
    }
    return report;
}

// Prints the error with the path it concerns and maps the error to its exit code through
// exitCodeFor.
int fail(const PrintTextFileError &e, const QString &path)
{
    verbError(e.message(path));
    return exitCodeFor(e);
}

// A group is whole only with its eight print texts (export needs them):
// info and check both say so and answer kExitCannotRead.
int missingMember(const QString &path)
{
    // The path named is the first missing print text, not the group file.
    verbError(QStringLiteral("%1: no such file; a group needs its eight print texts").arg(path));
    return kExitCannotRead;
}

int runInfo(Context &ctx)
{
    // The output is JSON with or without --json.
    const std::optional<QString> dateValue = ctx.args.option(QStringLiteral("--date"));
    // fixedDay holds its ScopedToday until runInfo returns, so the date texts worked out in
    // objectJson use the day given; it is set before any file is read.
    std::optional<ScopedToday> fixedDay;
    if (dateValue) {
        const QDate day = QDate::fromString(*dateValue, Qt::ISODate);
        // A date that does not parse as ISO YYYY-MM-DD is a usage error, raised before the file
        // argument is looked at.
        if (!day.isValid())
            throw UsageError{QStringLiteral("--date needs a date YYYY-MM-DD, not %1").arg(*dateValue)};
        fixedDay.emplace(day);
    }
    const QString path = singleFileArgument(ctx);
    try {
        QJsonObject json;
        int code = kExitOk;
        // For a group the JSON is printed even when code reports an error; the error line has
        // already gone to stderr.
        if (isGroupFile(path)) {
            const GroupReport g = examineGroup(path);
            json = QJsonObject{{QStringLiteral("group"), path},
                               {QStringLiteral("lines"), g.lines},
                               {QStringLiteral("loads"), !g.firstError.has_value() && g.firstMissing.isEmpty()},
                               {QStringLiteral("texts"), g.texts}};
            if (g.firstError)
                code = fail(*g.firstError, g.firstErrorWhere);
            else if (!g.firstMissing.isEmpty())
                code = missingMember(g.firstMissing);
        } else {
            // A read failure here throws to the outer catch, and then no JSON is printed at all.
            const StoredPrintText file = readStoredPrintText(path);
            json = printTextJson(path, file);
            // What it shows, it shows; a file that loading refuses is still
            // answered with the code check gives it.
            try {
                checkDrawable(toPrintText(file), path);
            } catch (const PrintTextFileError &e) {
                code = fail(e, path);
            }
        }
        out(QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Indented)));
        return code;
    } catch (const PrintTextFileError &e) {
        // Errors thrown before any JSON is built, such as a missing group file or an unreadable
        // print text, print only the error line.
        return fail(e, path);
    }
}

// For a group, check decides exactly as info does; a print text is checked through
// readPrintTextFile instead of the stored read plus checkDrawable used by info.
int runCheck(Context &ctx)
{
    const QString path = singleFileArgument(ctx);
    try {
        if (isGroupFile(path)) {
            const GroupReport g = examineGroup(path);
            if (g.firstError)
                return fail(*g.firstError, g.firstErrorWhere);
            if (!g.firstMissing.isEmpty())
                return missingMember(g.firstMissing);
        } else {
            readPrintTextFile(path);
        }
        return kExitOk;
    } catch (const PrintTextFileError &e) {
        return fail(e, path);
    }
}

int runNew(Context &ctx)
{
    const Args &args = ctx.args;
    const bool force = args.flag(QStringLiteral("--force"));
    const QStringList positional = args.positional();
    if (positional.size() != 1)
        throw UsageError{positional.isEmpty() ? QStringLiteral("FILE missing") : QStringLiteral("one FILE expected")};
    const QString path = positional.first();
    // This tests the ending ".tmg" case-insensitively, which agrees with isGroupFile for any name
    // with that suffix.
    const bool group = path.endsWith(QLatin1String(".tmg"), Qt::CaseInsensitive);

    // Nothing that exists is replaced unasked: for a group, neither the group
    // file nor any of its eight print texts.
    QStringList files{path};
    if (group)
        for (int n = 1; n <= Group::kSize; ++n)
            files << groupTextFile(path, n);
    if (!force)
        for (const QString &file : files)
            if (QFileInfo(file).exists() || QFileInfo(file).isSymLink()) {
                verbError(QStringLiteral("%1: exists; --force replaces it").arg(file));
                return kExitExists;
            }
    try {
        if (group) {
            Group cleared;
            // saveGroup is handed a default-constructed Group and the group path only.
            saveGroup(cleared, path);
        } else {
            PrintText text;
            savePrintText(text, path);
        }
    } catch (const PrintTextFileError &e) {
        verbError(e.message(path));
        // Any save error answers kExitCannotWrite, whatever kind of error it carries.
        return kExitCannotWrite;
    }
    return kExitOk;
}

// Exit codes shared by info and check.
const QList<int> kFileCodes{kExitCannotRead, kExitVersion, kExitMalformed, kExitChecksum};
// The operand shared by info and check: a print text (.tmx, .tmo) or a group (.tmg).
const OperandSpec kPrintTextOrGroup{ValueKind::File, {}, {QStringLiteral("tmx"), QStringLiteral("tmo"), QStringLiteral("tmg")}};

const CommandRegistration infoReg{Command{
    QStringLiteral("info"),
    QStringLiteral("show a print-text or group file as JSON"),
    {QStringLiteral("FILE [--date YYYY-MM-DD] [--json]")},
    QStringLiteral("Shows a print-text file (.tmx, .tmo) or a group file (.tmg) as JSON, with the values as "
                   "stored in the file. A print text gives version, checksum, reserved, parameters (with the total "
                   "length and trail worked out from it) and the objects; a group gives its path, its number of "
                   "lines, whether it loads and, for each of its eight print texts, the path and whether it exists "
                   "and loads. A file that does not load, or a group that lacks one of its print texts, prints its "
                   "reason on stderr and answers the same code as check (for a group after its JSON). Date objects "
                   "also show dateText, the date text worked out for today or for the day given by --date."),
    {
        {QStringLiteral("--date"), QStringLiteral("YYYY-MM-DD"), QStringLiteral("the day taken as today for date texts"), ValueKind::Text, {}, {}},
        {QStringLiteral("--json"), {}, QStringLiteral("print JSON (what info prints anyway)"), ValueKind::None, {}, {}},
    },
    kPrintTextOrGroup,
    kFileCodes,
    {},
    runInfo}};

const CommandRegistration checkReg{Command{
    QStringLiteral("check"),
    QStringLiteral("check that a print-text or group file loads"),
    {QStringLiteral("FILE")},
    QStringLiteral("Checks that a print-text file (.tmx, .tmo) or a group file (.tmg) loads. On failure prints one "
                   "line on stderr: \"cannot read (error 2)\", \"checksum mismatch (error 6)\", \"version 0x0201 "
                   "not supported\" or \"malformed: ...\" (for a group, prefixed by the print-text file's name). A "
                   "group loads only with its eight print texts beside it. For a group the first print text that "
                   "does not load decides the code."),
    {},
    kPrintTextOrGroup,
    kFileCodes,
    {},
    runCheck}};

const CommandRegistration newReg{Command{
    QStringLiteral("new"),
    QStringLiteral("write a cleared print text or group"),
    {QStringLiteral("FILE.tmx [--force]"), QStringLiteral("GROUP.tmg [--force]")},
    QStringLiteral("Writes a cleared print text (no objects, default parameters) to FILE.tmx, or a group: GROUP.tmg "
                   "and its eight cleared print texts GROUP_01.tmx ... GROUP_08.tmx beside it. An existing file "
                   "is replaced only with --force."),
    {{QStringLiteral("--force"), {}, QStringLiteral("replace files that exist"), ValueKind::None, {}, {}}},
    {ValueKind::File, {}, {QStringLiteral("tmx"), QStringLiteral("tmg")}},
    {kExitExists, kExitCannotWrite},
    {},
    runNew}};

} // namespace
} // namespace tamrixctl
