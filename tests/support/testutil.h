#pragma once
// Small helpers shared by the tests.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace testutil {

struct ProcessResult {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs a program to completion (30 s at most) and collects its output.
ProcessResult run(const QString &program, const QStringList &args,
                  const QByteArray &stdinData = {}, int timeoutMs = 30000);

// Runs the command-line tool built alongside the tests.
ProcessResult runCtl(const QStringList &args, const QByteArray &stdinData = {});

QByteArray readFile(const QString &path);
void writeFile(const QString &path, const QByteArray &data);

// The folder where tests keep pictures and files for a look by eye, named by
// TAMRIX_SCREENSHOT_DIR; empty when none is named (nothing is kept then).
QString screenshotDir();

} // namespace testutil
