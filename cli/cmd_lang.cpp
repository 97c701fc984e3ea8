// Verbs for translators: lang check, lang seal, lang template.
#include "command.h"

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

int langExitCode(int result)
{
    switch (result) {
    case kLoaded: return kExitOk;
    case kFileMissing: return kExitLangMissing;
    case kNotCompatible: return kExitLangNotCompatible;
    case kCheckValueWrong: return kExitLangCheckValue;
    default: return kExitLangOther;
    }
}

QString onlyFile(const QStringList &args, const char *what)
{
    if (args.size() != 1)
        throw UsageError{args.isEmpty() ? QStringLiteral("%1 missing").arg(QLatin1String(what))
                                        : QStringLiteral("one %1 expected").arg(QLatin1String(what))};
    return args.first();
}

int check(const QStringList &args)
{
    const QString path = onlyFile(args, "FILE");
    const LanguageFileCheck c = examineLanguageFile(path);
    QJsonArray unknown;
    for (const UnrecognisedLine &u : c.unrecognised) {
        QJsonObject o{{QStringLiteral("line"), u.line}, {QStringLiteral("text"), u.text}};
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
        json.insert(QStringLiteral("error"), c.error);
        err(QStringLiteral("%1: %2\n").arg(path, c.error));
    }
    out(QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Indented)));
    return langExitCode(c.result);
}

int seal(const QStringList &args)
{
    const QString path = onlyFile(args, "FILE");
    QFile file(path);
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > kMaxLanguageFileSize || !file.open(QIODevice::ReadOnly)) {
        err(QStringLiteral("%1: %2\n")
                .arg(path, !info.exists()                       ? QStringLiteral("file does not exist")
                           : !info.isFile()                     ? QStringLiteral("not a regular file")
                           : info.size() > kMaxLanguageFileSize ? QStringLiteral("larger than a language file may be")
                                                                : file.errorString()));
        return kExitFailure;
    }
    QByteArray bytes = file.readAll();
    file.close();
    QString error;
    if (!sealLanguageBytes(bytes, &error) || !tamrix::writeFileReplacing(path, bytes, &error)) {
        err(QStringLiteral("%1: %2\n").arg(path, error));
        return kExitFailure;
    }
    const LanguageFileCheck c = examineLanguageBytes(bytes);
    out(QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("file"), path},
                                                    {QStringLiteral("checkValue"), checkValueText(c.checkValue)},
                                                    {QStringLiteral("result"), c.result}})
                              .toJson(QJsonDocument::Indented)));
    // A file sealed but still refused (line 5, fewer than nine lines).
    return c.result == kLoaded ? kExitOk : langExitCode(c.result);
}

int makeTemplate(const QStringList &rawArgs)
{
    Args args(rawArgs);
    const std::optional<QString> output = args.option(QStringLiteral("-o"));
    const QString name1 = args.option(QStringLiteral("--name")).value_or(QStringLiteral("Deutsch"));
    const QString name2 = args.option(QStringLiteral("--name2")).value_or(QString());
    const bool force = args.flag(QStringLiteral("--force"));
    if (!args.positional().isEmpty())
        throw UsageError{QStringLiteral("unexpected argument %1").arg(args.positional().first())};
    if (!output)
        throw UsageError{QStringLiteral("-o FILE missing")};
    if (QFileInfo(*output).exists() && !force) {
        err(QStringLiteral("%1: exists (use --force to replace it)\n").arg(*output));
        return kExitFailure;
    }
    const QByteArray bytes = languageFileBytes(
        name1, name2,
        {QStringLiteral("Tamrix language file, Windows-1252, lines end with CR LF"),
         QStringLiteral("Keys in [...], each followed by its value lines; lines 4-8 are the header"),
         QStringLiteral("After editing, write the check value into line 4: tamrixctl lang seal FILE"),
         QStringLiteral("Placeholders %1, %2 ... stay in the text")});
    QString error;
    if (!tamrix::writeFileReplacing(*output, bytes, &error)) {
        err(QStringLiteral("%1: %2\n").arg(*output, error));
        return kExitFailure;
    }
    out(QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("file"), *output},
                                                    {QStringLiteral("keys"), languageKeys().size()},
                                                    {QStringLiteral("checkValue"),
                                                     checkValueText(examineLanguageBytes(bytes).checkValue)}})
                              .toJson(QJsonDocument::Indented)));
    return kExitOk;
}

const CommandRegistration reg{Command{
    QStringLiteral("lang"),
    QStringLiteral("lang check FILE.lng\nlang seal FILE.lng\nlang template -o FILE.lng [--name NAME] [--name2 NAME] [--force]"),
    QStringLiteral(
        "Language files for translators.\n"
        "  check     examines a file as the program loads it and prints JSON: result\n"
        "            (1 loaded, -1 missing, -2 line 5 is not \"Tamrix\", -3 check value\n"
        "            wrong, -4 other failure), checkValue (the value line 4 must hold),\n"
        "            language, the counters examined, unrecognised, comments, empty,\n"
        "            unknownKeys with their line numbers (counted from 0) and, for a\n"
        "            valid file, missingKeys (keys left at the built-in texts)\n"
        "  seal      writes the check value into line 4 (the file is replaced as a whole)\n"
        "  template  writes a sealed file with every key and its German text;\n"
        "            --name and --name2 give header lines 6 and 7 (the language name)\n"
        "Exit codes:\n"
        "  0  result 1 (for seal: the sealed file loads)\n"
        "  1  other failure (a file that cannot be read or written)\n"
        "  2  usage error\n"
        "  3  result -1: the file does not exist\n"
        "  4  result -2: line 5 is not \"Tamrix\"\n"
        "  5  result -3: the check value is wrong\n"
        "  6  result -4: too short, too large or unreadable"),
    [](Context &ctx) {
        QStringList args = ctx.args;
        if (args.isEmpty())
            throw UsageError{QStringLiteral("check, seal or template expected")};
        const QString sub = args.takeFirst();
        if (sub == QLatin1String("check"))
            return check(Args(args).positional());
        if (sub == QLatin1String("seal"))
            return seal(Args(args).positional());
        if (sub == QLatin1String("template"))
            return makeTemplate(args);
        throw UsageError{QStringLiteral("unknown sub-command %1").arg(sub)};
    }}};

} // namespace
} // namespace tamrixctl
