#pragma once
// Language files for the tests: lines joined with CR LF and sealed.
#include "lang/languagefile.h"

#include <QByteArray>
#include <QStringList>

namespace langtest {

// The nine header lines of a German file.
inline QStringList headerLines(const QString &name1 = QStringLiteral("Deutsch"),
                               const QString &name2 = QStringLiteral("(DE)"))
{
    return {QStringLiteral("// test"), QString(), QString(), QString(), QStringLiteral("00000000"),
            QStringLiteral("Tamrix"), name1, name2, QString()};
}

// Header + body + a final free line, CR LF, with a valid check value.
inline QByteArray sealedFile(const QStringList &body, const QString &name1 = QStringLiteral("Deutsch"),
                             const QString &lastLine = QStringLiteral("// end"))
{
    QStringList lines = headerLines(name1);
    lines << body << lastLine;
    QByteArray bytes = lines.join(QStringLiteral("\r\n")).toLatin1() + "\r\n";
    tamrix::lang::sealLanguageBytes(bytes, nullptr);
    return bytes;
}

} // namespace langtest
