#pragma once
// A main window on a temporary base folder, started through its start-up
// sequence without timers, with message boxes and the file dialog answered
// by the test.
#include "app/widgets/mainwindow.h"
#include "model/objectdraw.h"
#include "messagecapture.h"
#include "widgets/messages.h"
#include "widgets/printframe.h"

#include <QDir>
#include <QTemporaryDir>
#include <deque>
#include <gtest/gtest.h>
#include <memory>

namespace tamrix::testing_ui {

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qputenv("TAMRIX_NO_SOUND", "1");
        base = tmp.path() + QStringLiteral("/base");
        QDir().mkpath(base + QStringLiteral("/BIN"));
    }
    void TearDown() override
    {
        window.reset();
    }

    // Creates the window and runs its start-up (at once, or through the
    // start-up timer when `timers`).
    MainWindow &start(bool timers = false)
    {
        MainWindowOptions o;
        o.startFolder = base + QStringLiteral("/BIN");
        o.baseFolder = base;
        o.startTimers = timers;
        window = std::make_unique<MainWindow>(o);
        window->setFileDialog([this](const FileDialogRequest &r) {
            requests.push_back(r);
            return dialogAnswer;
        });
        if (!timers)
            window->runStartup();
        return *window;
    }

    QString configFile(const char *name) const { return base + QStringLiteral("/CONFIG/") + QLatin1String(name); }

    // Gives print frame n a text object (and a parameter change) so that it
    // differs from an empty print text.
    static void fillText(PrintFrame *f, const QString &text, int x = 10, int y = 5)
    {
        PrintObject *o = f->text().insertObject(kKindText, x, y);
        setObjectText(*o, text);
        f->text().setMode(0);
        f->syncFromText();
    }

    MessageCapture boxes;
    std::vector<MessageRecord> &messages = boxes.messages;
    std::deque<MsgAnswer> &answers = boxes.answers;
    QTemporaryDir tmp;
    QString base;
    std::unique_ptr<MainWindow> window;
    std::vector<FileDialogRequest> requests;
    FileDialogAnswer dialogAnswer;
};

} // namespace tamrix::testing_ui
