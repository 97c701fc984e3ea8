/*
 * Builds every text tamrixctl prints about itself from the verb table: the main and per-verb help,
 * the short usage hint after a usage error, bash completion candidates, a tab-separated listing of
 * the table and the roff manual page. Plain help wraps words with fill at 79 columns and starts
 * option help at column 22, while describe keeps lines that start with two spaces as they stand.
 * The manual page escapes text through roffEscaped and roffLine and turns those indented lines
 * into no-fill blocks. Completion replays the typed words against the table to find verb, sub-verb
 * and any option awaiting a value, then filters candidates by the current word.
 */
#include "helptext.h"

#include "englishtexts.h"

#include <QRegularExpression>

namespace tamrixctl {

namespace {

// The line width of all help text; option help starts at column 22 below, and optionRow needs two
// spaces of gap before it.
constexpr int kWidth = 79;
constexpr int kOptionColumn = 22;

// Fills `text` into lines of at most `width` characters, the first starting
// after `first` characters already on the line, the others indented by
// `indent`.
QString fill(const QString &text, int indent, int first = -1, int width = kWidth)
{
    // Splitting on single spaces and skipping empty parts collapses runs of spaces; a word longer
    // than the width stands alone on an over-long line instead of being broken.
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QString result;
    // With first >= 0 the caller has already written `first` characters, so no indent goes before
    // the first word: fill("a b", 2, 10) starts "a" at column 10.
    int column = first < 0 ? indent : first;
    if (first < 0)
        result += QString(indent, QLatin1Char(' '));
    bool lineEmpty = true;
    for (const QString &w : words) {
        // A break happens only before a word that would end past `width`, the +1 counting the
        // space before it: at column 75 a 4-character word would reach 80 > 79 and starts a new
        // line.
        if (!lineEmpty && column + 1 + w.size() > width) {
            result += QLatin1Char('\n') + QString(indent, QLatin1Char(' '));
            column = indent;
            lineEmpty = true;
        }
        if (!lineEmpty) {
            result += QLatin1Char(' ');
            ++column;
        }
        result += w;
        column += static_cast<int>(w.size());
        lineEmpty = false;
    }
    // The result always ends in one newline, even for empty text.
    return result + QLatin1Char('\n');
}

// The paragraphs of a description: filled, but lines that start with two
// spaces stand as they are.
QString describe(const QString &text, int indent = 0)
{
    QString result;
    QString paragraph;
    // Flushing before each blank or preformatted line keeps paragraphs from being joined across
    // them.
    auto flush = [&] {
        if (!paragraph.isEmpty())
            result += fill(paragraph, indent);
        paragraph.clear();
    };
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        if (line.trimmed().isEmpty()) {
            flush();
            // Each blank line yields one empty output line, so two blank lines in a row stay two.
            result += QLatin1Char('\n');
        } else if (line.startsWith(QLatin1String("  "))) {
            flush();
            // A preformatted line gets the indent in front of its own two spaces.
            result += QString(indent, QLatin1Char(' ')) + line + QLatin1Char('\n');
        } else {
            // Consecutive lines join with one space into a paragraph that is filled as a whole.
            paragraph += (paragraph.isEmpty() ? QString() : QStringLiteral(" ")) + line;
        }
    }
    flush();
    return result;
}

QString optionLabel(const OptionSpec &o)
{
    return o.value.isEmpty() ? o.name : o.name + QLatin1Char(' ') + o.value;
}

QString optionRow(const QString &label, const QString &help)
{
    QString row = QStringLiteral("  ") + label;
    // Example: "  --port DEV" is 12 characters, padded to 22 and followed by the filled help; a
    // row of 21 or more characters gets its own line and its help starts below at column 22.
    if (row.size() + 2 > kOptionColumn)
        return row + QLatin1Char('\n') + fill(help, kOptionColumn);
    return row.leftJustified(kOptionColumn) + fill(help, kOptionColumn, kOptionColumn);
}

QString optionRows(const QList<OptionSpec> &options)
{
    QString text;
    for (const OptionSpec &o : options) {
        QString help = o.help;
        // Choice options get their values in parentheses after the help.
        if (o.kind == ValueKind::Choice)
            help += QStringLiteral(" (%1)").arg(o.choices.join(QStringLiteral(", ")));
        text += optionRow(optionLabel(o), help);
    }
    // Every list ends with -h, --help, even for a verb with no options of its own.
    text += optionRow(QStringLiteral("-h, --help"), QStringLiteral("show this help"));
    return text;
}

QString exitRows(const QList<int> &codes)
{
    // 0, 1 and 2 are always listed; sorting and std::unique then drop a code a verb names again.
    QList<int> all{kExitOk, kExitFailure, kExitUsage};
    all += codes;
    std::sort(all.begin(), all.end());
    all.erase(std::unique(all.begin(), all.end()), all.end());
    QString text;
    for (int code : all)
        text += QStringLiteral("  %1  ").arg(code, 2) + fill(exitCodeMeaning(code), 6, 6);
    return text;
}

// "usage: tamrixctl FORM", one form a line, long forms filled with their
// continuation under the form's first argument.
QString usageLines(const QStringList &forms)
{
    QString text;
    for (int i = 0; i < forms.size(); ++i) {
        const QString head = (i == 0 ? QStringLiteral("usage: tamrixctl ") : QStringLiteral("       tamrixctl "));
        const qsizetype firstSpace = forms[i].indexOf(QLatin1Char(' '));
        // Continuation lines align under the form's first argument: "usage: tamrixctl " is 17
        // wide, so for "send [--slot N] FILE" the indent is 17 + 5 = 22, capped at 40.
        const int indent = static_cast<int>(head.size() + (firstSpace < 0 ? 0 : firstSpace + 1));
        // An option in brackets stays on one line.
        QString form = forms[i];
        int depth = 0;
        for (QChar &c : form) {
            // Spaces inside brackets become no-break spaces, which fill does not split on, and are
            // turned back after filling, so "[--slot N]" never breaks; nested brackets count by
            // depth.
            depth += c == QLatin1Char('[') ? 1 : c == QLatin1Char(']') ? -1
                                                                       : 0;
            if (depth > 0 && c == QLatin1Char(' '))
                c = QChar(0xA0);
        }
        // The head is written here, so fill is told it already occupies head.size() columns.
        text += head + fill(form, std::min(indent, 40), static_cast<int>(head.size())).replace(QChar(0xA0), QLatin1Char(' '));
    }
    return text;
}

QString fullName(const Command &command, const Command *sub)
{
    return sub ? command.name + QLatin1Char(' ') + sub->name : command.name;
}

QStringList synopsisLines(const Command &command, const Command *sub)
{
    QStringList lines;
    if (sub) {
        // An empty synopsis form yields just "VERB SUB", without a trailing space.
        for (const QString &s : sub->synopsis)
            lines << command.name + QLatin1Char(' ') + sub->name + (s.isEmpty() ? QString() : QLatin1Char(' ') + s);
        return lines;
    }
    // A verb with sub-verbs has no forms of its own: its synopsis is that of its sub-verbs, in
    // their order.
    if (!command.subs.isEmpty()) {
        for (const Command &s : command.subs)
            lines += synopsisLines(command, &s);
        return lines;
    }
    for (const QString &s : command.synopsis)
        lines << command.name + (s.isEmpty() ? QString() : QLatin1Char(' ') + s);
    return lines;
}

// Shell quoting of a completion that holds characters the shell would take.
QString shellQuoted(const QString &word)
{
    // Each character the shell gives a meaning, the space included, gets a backslash: the operand
    // "-->" is offered as "--\>".
    static const QString special = QStringLiteral(" <>|&;()$`\\\"'*?[]#~!{}");
    QString quoted;
    for (const QChar c : word) {
        if (special.contains(c))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    return quoted;
}

QString shellUnquoted(const QString &word)
{
    QString plain;
    for (qsizetype i = 0; i < word.size(); ++i) {
        const QChar c = word[i];
        // Quotes are dropped and a backslash keeps the character after it, enough to compare a
        // partly typed word; a trailing lone backslash is kept.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"'))
            continue;
        if (c == QLatin1Char('\\') && i + 1 < word.size())
            plain += word[++i];
        else
            plain += c;
    }
    return plain;
}

QList<OptionSpec> globalOptions()
{
    // These rows serve the main help and the manual page; "-V, --version" is one display label, so
    // completion offers kGlobalOptionNames instead.
    return {
        {QStringLiteral("--port"), QStringLiteral("DEV"), QStringLiteral("the printer's port for the verbs that talk to it: a device path (/dev/ttyUSB0), a "
                                                                         "port number of the catalogue (see 'tamrixctl ports') or a serial device server's "
                                                                         "address (tcp://HOST:PORT, rfc2217://HOST:PORT); without it the printer search "
                                                                         "finds the printer"),
         ValueKind::Device,
         {},
         {}},
        {QStringLiteral("-V, --version"), {}, QStringLiteral("print the version and exit"), ValueKind::None, {}, {}},
    };
}

const QStringList kGlobalOptionNames{QStringLiteral("--port"), QStringLiteral("--help"), QStringLiteral("-h"),
                                     QStringLiteral("--version"), QStringLiteral("-V")};

// --- roff ----------------------------------------------------------------------

QString roffEscaped(QString text)
{
    // Backslashes are escaped first, so the backslashes added for '-' and the quote are not
    // doubled.
    text.replace(QLatin1Char('\\'), QStringLiteral("\\e"));
    text.replace(QLatin1Char('-'), QStringLiteral("\\-"));
    text.replace(QStringLiteral("'"), QStringLiteral("\\(aq"));
    return text;
}

// A line of running text: a leading dot or quote would make it a request.
QString roffLine(const QString &line)
{
    const QString escaped = roffEscaped(line);
    // A leading quote has already become \(aq in roffEscaped, so only a leading dot needs the \&
    // guard.
    if (escaped.startsWith(QLatin1Char('.')))
        return QStringLiteral("\\&") + escaped;
    return escaped;
}

QString roffParagraphs(const QString &text)
{
    QString result;
    bool preformatted = false;
    bool startParagraph = false;
    // A blank line ends a no-fill block and marks the next running line to start a paragraph; a
    // run of blank lines gives one .PP.
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        if (line.trimmed().isEmpty()) {
            if (preformatted) {
                result += QStringLiteral(".fi\n.RE\n");
                preformatted = false;
            }
            startParagraph = true;
            continue;
        }
        // Preformatted lines go inside .RS 2 and .nf with their two leading spaces removed, the
        // indent now coming from .RS.
        const bool pre = line.startsWith(QLatin1String("  "));
        if (pre && !preformatted) {
            result += QStringLiteral(".RS 2\n.nf\n");
            preformatted = true;
        } else if (!pre && preformatted) {
            result += QStringLiteral(".fi\n.RE\n");
            preformatted = false;
        }
        // No .PP before the first line of the text or before a preformatted block.
        if (startParagraph && !result.isEmpty() && !pre)
            result += QStringLiteral(".PP\n");
        startParagraph = false;
        result += roffLine(pre ? line.mid(2) : line) + QLatin1Char('\n');
    }
    // A block still open at the end is closed, so what follows is filled again.
    if (preformatted)
        result += QStringLiteral(".fi\n.RE\n");
    return result;
}

QString roffOptions(const QList<OptionSpec> &options)
{
    QString text;
    for (const OptionSpec &o : options) {
        // The name is bold and its value italic, each escaped; the help follows as one running
        // line that the formatter fills.
        text += QStringLiteral(".TP\n\\fB%1\\fR").arg(roffEscaped(o.name));
        if (!o.value.isEmpty())
            text += QStringLiteral(" \\fI%1\\fR").arg(roffEscaped(o.value));
        text += QLatin1Char('\n');
        QString help = o.help;
        if (o.kind == ValueKind::Choice)
            help += QStringLiteral(" (%1)").arg(o.choices.join(QStringLiteral(", ")));
        text += roffLine(help) + QLatin1Char('\n');
    }
    return text;
}

QString roffVerb(const Command &command, const Command *sub)
{
    const Command &c = sub ? *sub : command;
    // One .SS per verb and per sub-verb; each synopsis line gets a bold "tamrixctl" before it and
    // a .br after it.
    QString text = QStringLiteral(".SS %1\n").arg(roffEscaped(fullName(command, sub)));
    for (const QString &line : synopsisLines(command, sub))
        text += QStringLiteral(".B tamrixctl\n%1\n.br\n").arg(roffLine(line));
    text += QStringLiteral(".PP\n") + roffParagraphs(c.description);
    if (!c.options.isEmpty())
        text += QStringLiteral(".PP\nOptions:\n.RS 2\n") + roffOptions(c.options) + QStringLiteral(".RE\n");
    // Exit codes are listed only for a sub-verb or a verb without sub-verbs; a verb with sub-verbs
    // leaves them to each sub-verb's section.
    if (sub || command.subs.isEmpty()) {
        QList<int> codes = c.exitCodes;
        std::sort(codes.begin(), codes.end());
        QStringList numbers{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")};
        for (int code : codes)
            numbers << QString::number(code);
        text += QStringLiteral(".PP\nExit status: %1.\n").arg(numbers.join(QStringLiteral(", ")));
    }
    return text;
}

} // namespace

QString mainHelp()
{
    // The general forms are fixed text, not taken from the table.
    QString text = QStringLiteral(
        "usage: tamrixctl [--port DEV] VERB [ARGS...]\n"
        "       tamrixctl help [VERB [SUB-VERB]]\n"
        "       tamrixctl -h | --help | -V | --version\n\n");
    text += describe(QStringLiteral(
        "tamrixctl reads, writes and draws Tamrix print-text files (.tmx) and groups (.tmg), packs and unpacks "
        "group archives (.ztmg), finds the printer, sends print texts into its eight slots and reads them back, "
        "reads and changes its settings and lists the transfer journal. Results go to standard output (JSON "
        "where a program reads them, see --json), progress and errors to standard error."));
    text += QStringLiteral("\nGlobal options:\n");
    for (const OptionSpec &o : globalOptions())
        text += optionRow(optionLabel(o), o.help);
    text += optionRow(QStringLiteral("-h, --help"), QStringLiteral("show this help; 'tamrixctl VERB --help' or "
                                                                   "'tamrixctl help VERB' that of a verb"));
    text += QStringLiteral("\nVerbs:\n");
    // Verbs come in the map's order, sorted by name, each summary filled at the option column.
    for (const Command &c : commands())
        text += optionRow(c.name, c.summary);
    // The lambda lists 3 ... 15 and exitRows adds 0, 1 and 2, so every code appears once.
    text += QStringLiteral("\nExit status (each code means the same in every verb):\n") + exitRows([] {
                QList<int> all;
                for (int code = 3; code < exitCodeCount(); ++code)
                    all << code;
                return all;
            }());
    text += QLatin1Char('\n') + describe(dialoutHint());
    return text;
}

QString verbHelp(const Command &command, const Command *sub)
{
    QString text;
    const QStringList lines = synopsisLines(command, sub);
    text += usageLines(lines);
    const Command &c = sub ? *sub : command;
    text += QLatin1Char('\n') + describe(c.description);
    // A verb with sub-verbs, asked alone, gets one page for all of them: descriptions indented by
    // two, option rows shifted by two more through the regular expression, then only -h, --help
    // for the verb itself and the merged exit codes of all sub-verbs.
    if (!sub && !command.subs.isEmpty()) {
        for (const Command &s : command.subs) {
            text += QStringLiteral("\n%1 %2:\n").arg(command.name, s.name) + describe(s.description, 2);
            if (!s.options.isEmpty())
                text += QStringLiteral("  Options:\n") + optionRows(s.options).replace(QRegularExpression(QStringLiteral("(^|\n)(?=.)")), QStringLiteral("\\1  "));
        }
        text += QStringLiteral("\nOptions:\n") + optionRows({});
        QList<int> codes;
        for (const Command &s : command.subs)
            codes += s.exitCodes;
        text += QStringLiteral("\nExit status:\n") + exitRows(codes);
        return text;
    }
    text += QStringLiteral("\nOptions:\n") + optionRows(c.options);
    text += QStringLiteral("\nExit status:\n") + exitRows(c.exitCodes);
    return text;
}

QString usageHint(const Command *command, const Command *sub)
{
    // Without a known verb the hint is the general form and points to the main help.
    if (!command)
        return QStringLiteral("usage: tamrixctl [--port DEV] VERB [ARGS...]\n"
                              "Try 'tamrixctl --help' for the verbs.\n");
    QString text;
    const QStringList lines = synopsisLines(*command, sub);
    text += usageLines(lines);
    // Example: for "lang check" the hint ends "Try 'tamrixctl help lang check'."
    return text + QStringLiteral("Try 'tamrixctl help %1'.\n").arg(fullName(*command, sub));
}

QStringList completions(const QStringList &words)
{
    // The first word is read as a global option or the verb, and the last word is the one under
    // the cursor, possibly empty.
    if (words.isEmpty())
        return {};
    const QString cur = shellUnquoted(words.last());
    const Command *verb = nullptr;
    const Command *sub = nullptr;
    bool helpVerb = false;
    QStringList helpWords;
    const OptionSpec *pending = nullptr;
    bool pendingPort = false;

    auto scopeOptions = [&]() -> QList<OptionSpec> {
        if (sub)
            return sub->options;
        if (verb && verb->subs.isEmpty())
            return verb->options;
        return {};
    };
    // All words but the last are replayed: a word after an option taking a value is skipped as its
    // value, the first plain word picks the verb or "help", the next the sub-verb, and an unknown
    // verb or sub-verb ends completion with nothing.
    for (qsizetype i = 0; i + 1 < words.size(); ++i) {
        const QString w = shellUnquoted(words[i]);
        if (pending || pendingPort) {
            pending = nullptr;
            pendingPort = false;
            continue;
        }
        if (w.startsWith(QLatin1Char('-')) && w != QLatin1String("-")) {
            // Before the verb only --port takes a value; other global options are passed over.
            if (!verb && !helpVerb) {
                pendingPort = w == QLatin1String("--port");
                continue;
            }
            // A word "--name=VALUE" matches no option name whole, so nothing becomes pending for
            // it.
            for (const OptionSpec &o : scopeOptions())
                if (o.name == w && o.takesValue())
                    pending = &o;
            // A pointer into the list returned by value would dangle: look it up again.
            if (pending) {
                const Command &owner = sub ? *sub : *verb;
                pending = owner.option(w);
            }
            continue;
        }
        if (helpVerb) {
            helpWords << w;
            continue;
        }
        if (!verb) {
            if (w == QLatin1String("help")) {
                helpVerb = true;
                continue;
            }
            const auto it = commands().constFind(w);
            if (it == commands().constEnd())
                return {};
            verb = &*it;
            continue;
        }
        // Once the sub-verb is set, later plain words are operands and change nothing.
        if (!verb->subs.isEmpty() && !sub) {
            sub = verb->sub(w);
            if (!sub)
                return {};
        }
    }

    QStringList candidates;
    // A file, folder or device kind returns one word starting with "@", which the caller returns
    // as the only result; choice and text kinds return an empty list and leave the choices in
    // `candidates` for filtering.
    auto valueCompletions = [&](ValueKind kind, const QStringList &choices, const QStringList &suffixes) {
        // Fixed values are offered also where other values are taken too.
        candidates = choices;
        switch (kind) {
        case ValueKind::Choice: break;
        case ValueKind::File: return QStringList{QStringLiteral("@files") + (suffixes.isEmpty() ? QString() : QLatin1Char(' ') + suffixes.join(QLatin1Char(' ')))};
        case ValueKind::Folder: return QStringList{QStringLiteral("@folders")};
        case ValueKind::Device: return QStringList{QStringLiteral("@devices")};
        case ValueKind::None:
        case ValueKind::Text: break;
        }
        return QStringList{};
    };

    // A value after the global --port is always a device.
    if (pendingPort)
        return {QStringLiteral("@devices")};
    if (pending) {
        const QStringList directive = valueCompletions(pending->kind, pending->choices, pending->suffixes);
        // A pending Choice option falls through to its values, a Text option to no candidates.
        if (!directive.isEmpty())
            return directive;
    } else if (helpVerb) {
        // After "help" the first word completes to a verb, the second to that verb's sub-verbs; a
        // third gets nothing.
        if (helpWords.isEmpty()) {
            candidates = commands().keys();
        } else if (helpWords.size() == 1) {
            const auto it = commands().constFind(helpWords.first());
            if (it != commands().constEnd())
                for (const Command &s : it->subs)
                    candidates << s.name;
        }
    } else if (cur.startsWith(QLatin1Char('-'))) {
        if (!verb) {
            // Before the verb the global names are offered, both spellings of help and of version.
            candidates = kGlobalOptionNames;
        } else {
            // "--name=VALUE" completes the value.
            const qsizetype eq = cur.indexOf(QLatin1Char('='));
            if (eq > 0) {
                const Command &owner = sub ? *sub : *verb;
                // Only choice options complete after "=", keeping the prefix: "--x=" with choices
                // a and b gives "--x=a" and "--x=b".
                if (const OptionSpec *o = owner.option(cur.left(eq)); o && o->kind == ValueKind::Choice)
                    for (const QString &c : o->choices)
                        candidates << cur.left(eq + 1) + c;
            } else {
                for (const OptionSpec &o : scopeOptions())
                    candidates << o.name;
                // Every verb's parser accepts --help, so it is offered beside the table's options.
                candidates << QStringLiteral("--help");
                // Operands that look like options ("set direction -->").
                const Command &owner = sub ? *sub : *verb;
                for (const QString &c : owner.operands.choices)
                    if (c.startsWith(QLatin1Char('-')))
                        candidates << c;
            }
        }
    } else if (!verb) {
        // At the start any verb or "help" fits.
        candidates = commands().keys();
        candidates << QStringLiteral("help");
    } else if (!verb->subs.isEmpty() && !sub) {
        for (const Command &s : verb->subs)
            candidates << s.name;
    } else {
        const Command &owner = sub ? *sub : *verb;
        const QStringList directive =
            valueCompletions(owner.operands.kind, owner.operands.choices, owner.operands.suffixes);
        if (!directive.isEmpty())
            return directive;
    }
    // Only candidates starting with the unquoted current word remain, quoted for the shell;
    // duplicates, such as a choice offered twice, are removed.
    QStringList result;
    for (const QString &c : std::as_const(candidates))
        if (c.startsWith(cur))
            result << shellQuoted(c);
    result.removeDuplicates();
    return result;
}

QString tableListing()
{
    auto kindName = [](ValueKind kind) {
        switch (kind) {
        case ValueKind::None: return QStringLiteral("flag");
        case ValueKind::Text: return QStringLiteral("text");
        case ValueKind::File: return QStringLiteral("file");
        case ValueKind::Folder: return QStringLiteral("folder");
        case ValueKind::Device: return QStringLiteral("device");
        case ValueKind::Choice: return QStringLiteral("choice");
        }
        return QString();
    };
    QString text;
    // Each entry gives one operand row and one row per option, with tab-separated fields: name,
    // option or "(operands)", kind, and the choices separated by spaces.
    auto list = [&](const QString &name, const Command &c) {
        text += QStringLiteral("%1\t(operands)\t%2\t%3\n")
                    .arg(name, kindName(c.operands.kind), c.operands.choices.join(QLatin1Char(' ')));
        for (const OptionSpec &o : c.options)
            text += QStringLiteral("%1\t%2\t%3\t%4\n").arg(name, o.name, kindName(o.kind), o.choices.join(QLatin1Char(' ')));
    };
    for (const Command &c : commands()) {
        // A verb with sub-verbs gets no row of its own; its sub-verbs are listed as "VERB SUB".
        if (c.subs.isEmpty())
            list(c.name, c);
        for (const Command &s : c.subs)
            list(c.name + QLatin1Char(' ') + s.name, s);
    }
    return text;
}

QString manPage(const QString &date)
{
    // `date` goes into the title line as given; the version is the TAMRIX_VERSION macro fixed at
    // build time.
    QString page = QStringLiteral(".TH TAMRIXCTL 1 \"%1\" \"Tamrix %2\" \"User Commands\"\n").arg(date, QStringLiteral(TAMRIX_VERSION));
    page += QStringLiteral(
        ".SH NAME\n"
        "tamrixctl \\- command\\-line tool for the Tamrix egg\\-marking printers\n"
        ".SH SYNOPSIS\n"
        ".B tamrixctl\n"
        ".RB [ \\-\\-port\n"
        ".IR DEV ]\n"
        ".I VERB\n"
        ".RI [ ARGS ...]\n"
        ".br\n"
        ".B tamrixctl help\n"
        ".RI [ VERB\n"
        ".RI [ SUB\\-VERB ]]\n"
        ".br\n"
        ".B tamrixctl\n"
        ".BR \\-h \" | \" \\-\\-help \" | \" \\-V \" | \" \\-\\-version\n"
        ".SH DESCRIPTION\n");
    page += roffParagraphs(QStringLiteral(
        "tamrixctl reads, writes and draws Tamrix print-text files (.tmx) and groups (.tmg), packs and unpacks "
        "group archives (.ztmg), finds the printer on the serial, USB and Bluetooth ports, sends print texts "
        "into the printer's eight slots and reads them back, reads and changes the printer's settings and "
        "lists the transfer journal. It speaks English; the application tamrix(1) speaks the language of its "
        "language file.\n\n"
        "Without --port the printer search tries the ports of the catalogue (tamrixctl ports). A simulated "
        "printer started with tamrix-printer-sim(1) registers its port and is found like a printer on a USB "
        "port."));
    page += QStringLiteral(".SH SET-UP\n") + roffParagraphs(dialoutHint());
    page += QStringLiteral(".SH OPTIONS\n") + roffOptions(globalOptions())
            + QStringLiteral(".TP\n.B \\-h, \\-\\-help\nShow the help, of a verb after the verb.\n");
    page += QStringLiteral(".SH VERBS\n");
    // Verbs in name order, each followed by its sub-verbs, all through roffVerb.
    for (const Command &c : commands()) {
        page += roffVerb(c, nullptr);
        for (const Command &s : c.subs)
            page += roffVerb(c, &s);
    }
    page += QStringLiteral(".SH OUTPUT\n") + roffParagraphs(QStringLiteral("Results go to standard output, progress and errors to standard error; an error reads "
                                                                           "\"tamrixctl VERB: TEXT\". The verbs info, settings, firmware, lang, report, update and journal --json "
                                                                           "print JSON; status, search, send and fetch print lines for people and JSON with --json.\n\n"
                                                                           "JSON keys are English words in lower camel case (deviceName, headVoltage, printLength). Values are "
                                                                           "data, never captions: states, directions and modes are English words or numbers, and a value the "
                                                                           "printer did not report is null. A key keeps its name and meaning from one release to the next.\n\n"
                                                                           "Where a verb writes one file, - as its name writes it to standard output instead (render --png, "
                                                                           "--raster, --glyphs and --date-json, preview --png, report --pdf, fetch -o)."));
    page += QStringLiteral(".SH EXIT STATUS\nEach code means the same in every verb; a verb's help lists the "
                           "codes it answers.\n");
    // Every code 0 ... 15 with its meaning from the same table the help prints.
    for (int code = 0; code < exitCodeCount(); ++code)
        page += QStringLiteral(".TP\n.B %1\n%2\n").arg(code).arg(roffLine(exitCodeMeaning(code)));
    page += QStringLiteral(
        ".SH ENVIRONMENT\n"
        ".TP\n.B TAMRIX_HOME\n"
        "The base folder of the program's folders (CONFIG, LOG, UPDATE ...).\n"
        "Without it an installed tamrixctl takes\n.IR ~/.local/share/Tamrix ;\n"
        "one run from its build folder takes the folder above its own when that is\n"
        "writable, else\n.IR ~/.local/share/Tamrix .\n"
        ".TP\n.B TAMRIX_SERIAL_PORTS\n"
        "Extra serial ports, separated by semicolons, each\n.I PATH\nor\n.IR PATH = NAME .\n"
        ".TP\n.B TAMRIX_PORT_REGISTRY\n"
        "The folder where simulated printers register their ports; without it\n"
        ".I tamrix\\-ports\nin the user's runtime folder\n.RB ( XDG_RUNTIME_DIR ).\n"
        ".TP\n.B TAMRIX_ARCHIVE_PASSWORD\n"
        "The password of group archives (export, import); without it the built\\-in one.\n"
        ".TP\n.B XDG_CONFIG_HOME\n"
        "Where\n.I Tamrix/ports.ini\nis looked for (default\n.IR ~/.config ).\n"
        ".TP\n.B XDG_RUNTIME_DIR\n"
        "The user's runtime folder, which holds the port registry.\n"
        ".SH FILES\n"
        ".TP\n.I BASE/CONFIG/Tamrix.ini\n"
        "The settings shared with\n.BR tamrix (1):\n"
        "the port kinds of the search, the update server.\n"
        ".TP\n.I BASE/LOG/transfers.jsonl\n"
        "The transfer journal: one JSON line when a send or fetch starts and one when\n"
        "it ends, written by\n.B tamrixctl\nand by\n.BR tamrix (1).\n"
        ".TP\n.I ~/.config/Tamrix/ports.ini\n"
        "Extra serial ports, setting\n.B extra\nin section\n.BR [ports] .\n"
        ".TP\n.I /usr/share/bash\\-completion/completions/tamrixctl\n"
        "The bash completion: verbs, sub\\-verbs, options and their values.\n"
        ".SH SEE ALSO\n"
        ".BR tamrix (1),\n"
        ".BR tamrix\\-printer\\-sim (1)\n");
    return page;
}

} // namespace tamrixctl
