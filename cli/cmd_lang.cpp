// Verbs for translators: lang check, lang seal, lang template.
#include "command.h"
#include "output.h"

#include "base/atomicfile.h"
#include "lang/languagefile.h"
#include "lang/languagekeys.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace tamrixctl {
namespace {

using namespace tamrix::lang;

// Maps the loader's result to the exit codes named in the help of "lang". Any result not listed
// explicitly counts as malformed.
int langExitCode(int result)
{
    switch (result) {
    case kLoaded: return kExitOk;
    case kFileMissing: return kExitCannotRead;
    case kCheckValueWrong: return kExitChecksum;
    default: return kExitMalformed; // not a language file of this program, too short or too large
    }
}

// Needs exactly one positional argument. None gives "FILE missing", two or more give "one FILE
// expected".
QString onlyFile(const QStringList &args, const char *what)
{
    if (args.size() != 1)
        throw UsageError{args.isEmpty() ? QStringLiteral("%1 missing").arg(QLatin1String(what))
                                        : QStringLiteral("one %1 expected").arg(QLatin1String(what))};
    return args.first();
}

// Always prints the JSON report, even for a file that fails to load, and takes the exit code from
// the loader's result.
int check(Context &ctx)
{
    const QString path = onlyFile(ctx.args.positional(), "FILE");
    const LanguageFileCheck c = examineLanguageFile(path);
    QJsonArray unknown;
    for (const UnrecognisedLine &u : c.unrecognised) {
        QJsonObject o{{QStringLiteral("line"), u.line}, {QStringLiteral("text"), u.text}};
        // Only truncated lines get a reason; other unknown lines carry just their line number and
        // text.
        if (u.truncated)
            o.insert(QStringLiteral("reason"), QStringLiteral("value lines run past the end of the file"));
        unknown.append(o);
    }
    QJsonObject json{
        {QStringLiteral("file"), path},
        {QStringLiteral("result"), c.result},
        {QStringLiteral("checkValue"), c.hasCheckValue ? QJsonValue(checkValueText(c.checkValue)) : QJsonValue()},
        {QStringLiteral("language"), c.header.size() >= 4 ? QJsonValue(c.languageName()) : QJsonValue()},
        {QStringLiteral("examined"), c.counters.examined},
        {QStringLiteral("unrecognised"), c.counters.unrecognised},
        {QStringLiteral("comments"), c.counters.comments},
        {QStringLiteral("empty"), c.counters.empty},
        {QStringLiteral("unknownKeys"), unknown},
    };
    // Key identity is by address: a.key must point into the same table that languageKeys()
    // returns, or every key would look missing.
    if (c.result == kLoaded) {
        // Keys of the table that the file leaves at their built-in texts.
        QSet<const LanguageKey *> named;
        for (const LanguageAssignment &a : c.assignments)
            named.insert(a.key);
        QJsonArray missing;
        for (const LanguageKey &k : languageKeys())
            if (!named.contains(&k))
                missing.append(k.key);
        json.insert(QStringLiteral("missingKeys"), missing);
    } else {
        // On failure the error goes both into the JSON and to standard error, and no missingKeys
        // list is built.
        json.insert(QStringLiteral("error"), c.error);
        err(QStringLiteral("%1: %2\n").arg(path, c.error));
    }
    out(QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Indented)));
    return langExitCode(c.result);
}

// Reads the whole file, seals it in memory, replaces the file, then re-examines the sealed bytes
// to report whether the result loads.
int seal(Context &ctx)
{
    const QString path = onlyFile(ctx.args.positional(), "FILE");
    QFile file(path);
    const QFileInfo info(path);
    // Size and type are checked before reading, so an oversized or special file is never read into
    // memory.
    if (!info.isFile() || info.size() > kMaxLanguageFileSize || !file.open(QIODevice::ReadOnly)) {
        err(QStringLiteral("%1: %2\n")
                .arg(path, !info.exists()                       ? QStringLiteral("file does not exist")
                           : !info.isFile()                     ? QStringLiteral("not a regular file")
                           : info.size() > kMaxLanguageFileSize ? QStringLiteral("larger than a language file may be")
                                                                : file.errorString()));
        // A missing path or a non-regular file means cannot read; a file that is too large or that
        // failed to open counts as malformed.
        return !info.exists() || !info.isFile() ? kExitCannotRead : kExitMalformed;
    }
    QByteArray bytes = file.readAll();
    file.close();
    QString error;
    // Either step can fail, and error holds the text of whichever failed. A failed seal leaves the
    // file untouched because writing is skipped.
    if (!sealLanguageBytes(bytes, &error) || !tamrix::writeFileReplacing(path, bytes, &error)) {
        err(QStringLiteral("%1: %2\n").arg(path, error));
        return kExitFailure;
    }
    // Examines the bytes just written rather than rereading the file, so the reported check value
    // is the one sealLanguageBytes put into them.
    const LanguageFileCheck c = examineLanguageBytes(bytes);
    out(QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("file"), path},
                                                    {QStringLiteral("checkValue"), checkValueText(c.checkValue)},
                                                    {QStringLiteral("result"), c.result}})
                              .toJson(QJsonDocument::Indented)));
    // A file sealed but still refused (line 5, fewer than nine lines).
    return c.result == kLoaded ? kExitOk : langExitCode(c.result);
}

// Option order matters only for error reporting: stray arguments are rejected first, then a
// missing -o. An existing target is refused unless --force is given, but standard output ("-" by
// isStdout) is never checked for existence.
int makeTemplate(Context &ctx)
{
    const Args &args = ctx.args;
    const std::optional<QString> output = args.option(QStringLiteral("-o"));
    const QString name1 = args.option(QStringLiteral("--name")).value_or(QStringLiteral("Deutsch"));
    const QString name2 = args.option(QStringLiteral("--name2")).value_or(QString());
    const bool force = args.flag(QStringLiteral("--force"));
    if (!args.positional().isEmpty())
        throw UsageError{QStringLiteral("unexpected argument %1").arg(args.positional().first())};
    if (!output)
        throw UsageError{QStringLiteral("-o FILE missing")};
    if (!isStdout(*output) && QFileInfo(*output).exists() && !force) {
        err(QStringLiteral("%1: exists (use --force to replace it)\n").arg(*output));
        return kExitExists;
    }
    // The four strings become the comment lines of the generated file, around every key with its
    // built-in text.
    const QByteArray bytes = languageFileBytes(
        name1, name2,
        {QStringLiteral("Tamrix language file, Windows-1252, lines end with CR LF"),
         QStringLiteral("Keys in [...], each followed by its value lines; lines 4-8 are the header"),
         QStringLiteral("After editing, write the check value into line 4: tamrixctl lang seal FILE"),
         QStringLiteral("Placeholders %1, %2 ... stay in the text")});
    // Writing to standard output sends only the file's bytes, without the JSON summary, so the
    // output can be redirected straight into a file.
    if (isStdout(*output))
        return writeOutput(*output, bytes) ? kExitOk : kExitCannotWrite;
    QString error;
    if (!tamrix::writeFileReplacing(*output, bytes, &error)) {
        err(QStringLiteral("%1: %2\n").arg(*output, error));
        return kExitCannotWrite;
    }
    // The key count is the size of the built-in table, and the check value comes from examining
    // the generated bytes, not from rereading the written file.
    out(QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("file"), *output},
                                                    {QStringLiteral("keys"), languageKeys().size()},
                                                    {QStringLiteral("checkValue"),
                                                     checkValueText(examineLanguageBytes(bytes).checkValue)}})
                              .toJson(QJsonDocument::Indented)));
    return kExitOk;
}

// The exit codes listed for check and seal; seal adds kExitCannotWrite because it replaces the
// file.
const QList<int> kLangCodes{kExitCannotRead, kExitMalformed, kExitChecksum};
const OperandSpec kLanguageFile{ValueKind::File, {}, {QStringLiteral("lng")}};

// "lang" has no action of its own; each sub-command has its own operand, options, exit codes and
// handler.
const CommandRegistration reg{Command{
    QStringLiteral("lang"),
    QStringLiteral("check, seal or start language files for translators"),
    {},
    QStringLiteral("Language files for translators. The loader's results map onto the exit codes: -1 (missing) "
                   "3, -2 (line 5 is not \"Tamrix\") and -4 (too short, too large or unreadable) 5, -3 (check "
                   "value wrong) 6."),
    {},
    {},
    {},
    {
        Command{QStringLiteral("check"),
                {},
                {QStringLiteral("FILE.lng")},
                QStringLiteral("Examines a file as the program loads it and prints JSON: result (1 loaded, -1 "
                               "missing, -2 line 5 is not \"Tamrix\", -3 check value wrong, -4 other failure), "
                               "checkValue (the value line 4 must hold), language, the counters examined, "
                               "unrecognised, comments, empty, unknownKeys with their line numbers (counted from "
                               "0) and, for a valid file, missingKeys (keys left at the built-in texts)."),
                {},
                kLanguageFile,
                kLangCodes,
                {},
                check},
        Command{QStringLiteral("seal"),
                {},
                {QStringLiteral("FILE.lng")},
                QStringLiteral("Writes the check value into line 4 (the file is replaced as a whole) and prints "
                               "{file, checkValue, result} as JSON; the code says whether the sealed file loads."),
                {},
                kLanguageFile,
                kLangCodes + QList<int>{kExitCannotWrite},
                {},
                seal},
        Command{QStringLiteral("template"),
                {},
                {QStringLiteral("-o FILE.lng [--name NAME] [--name2 NAME] [--force]")},
                QStringLiteral("Writes a sealed language file with every key and its built-in (German) text, to "
                               "be translated, and prints {file, keys, checkValue} as JSON."),
                {
                    {QStringLiteral("-o"), QStringLiteral("FILE.lng"), QStringLiteral("the file to write, or - for standard output (then without the JSON)"), ValueKind::File, {}, {QStringLiteral("lng")}},
                    {QStringLiteral("--name"), QStringLiteral("NAME"), QStringLiteral("header line 6, the language's name (default Deutsch)"), ValueKind::Text, {}, {}},
                    {QStringLiteral("--name2"), QStringLiteral("NAME"), QStringLiteral("header line 7, the language's second name"), ValueKind::Text, {}, {}},
                    {QStringLiteral("--force"), {}, QStringLiteral("replace FILE.lng if it exists"), ValueKind::None, {}, {}},
                },
                {},
                {kExitExists, kExitCannotWrite},
                {},
                makeTemplate},
    },
    {}}};

} // namespace
} // namespace tamrixctl
