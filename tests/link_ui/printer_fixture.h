#pragma once
// The application's main window with its printer link against simulated
// printers run as processes: each simulator's pseudo-terminal is entered
// into the link's port catalogue under a chosen port number, message boxes
// are answered by the test.
#include "app/widgets/mainwindow.h"
#include "link/printercommands.h"
#include "link/seriallink.h"
#include "link/widgets/printerframe.h"
#include "link/widgets/printerlinkui.h"
#include "link/widgets/readgroupwindow.h"
#include "messagecapture.h"
#include "simprocess.h"
#include "widgets/messages.h"

#include <QDir>
#include <QFrame>
#include <QPushButton>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace tamrix::printer_ui {

// One simulated printer process, controlled through its standard input.
class SimProcess : public simprocess::SimProcess {
public:
    bool start(const QStringList &extra = {})
    {
        return simprocess::SimProcess::start(QStringLiteral(TAMRIX_SIM_PATH), extra);
    }
};

class PrinterUiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qputenv("TAMRIX_NO_SOUND", "1");
        base = tmp.path() + QStringLiteral("/base");
        QDir().mkpath(base + QStringLiteral("/BIN"));
        boxes.retryCancelAnswer = MsgAnswer::Cancel;
    }

    void TearDown() override
    {
        window.reset();
        commands.reset();
        link.reset();
    }

    // Starts a simulator to be found under port `number`.
    SimProcess &addPrinter(int number, const QStringList &extra = {})
    {
        auto sim = std::make_unique<SimProcess>();
        EXPECT_TRUE(sim->start(extra));
        ports.append(link::PortEntry{number, sim->device(), QStringLiteral("USB VCP simulated printer")});
        sims.push_back(std::move(sim));
        return *sims.back();
    }

    // The main window with its printer link, through its start-up.
    MainWindow &start()
    {
        const QList<link::PortEntry> entries = ports;
        link = std::make_unique<link::SerialLink>([entries] { return link::PortCatalogue(entries); });
        commands = std::make_unique<link::PrinterCommands>(*link);
        MainWindowOptions o;
        o.startFolder = base + QStringLiteral("/BIN");
        o.baseFolder = base;
        o.startTimers = false;
        window = std::make_unique<MainWindow>(o);
        ui = installPrinterLink(*window, commands.get());
        ui->frame()->setTickInterval(1);
        window->show();
        window->runStartup();
        return *window;
    }

    // Generous: a loaded machine (a parallel build, the sanitizers) may take
    // many times longer than an idle one; a passing test never waits it out.
    bool waitFor(const std::function<bool()> &condition, int ms = 45000)
    {
        return QTest::qWaitFor(condition, ms);
    }
    bool waitForCaption(const QString &caption, int ms = 45000)
    {
        return waitFor([&] { return window->windowTitle() == caption; }, ms);
    }
    bool indicatorGreen() const { return ui->linkIndicatorGreen(); }
    QString portHint() const { return window->findChild<QFrame *>(QStringLiteral("Panel_LinksUnten"))->toolTip(); }
    bool sawMessage(const QString &text) const
    {
        // A failure's message goes on with what the printer was left with.
        for (const MessageRecord &m : messages)
            if (m.text == text || m.text.startsWith(text + QStringLiteral("\n\n")))
                return true;
        return false;
    }
    bool waitForMessage(const QString &text, int ms = 60000)
    {
        return waitFor([&] { return sawMessage(text); }, ms);
    }

    static QString caption(const char *state)
    {
        return QStringLiteral("Tamrix - Verlano AG    [") + QString::fromUtf8(state);
    }

    MessageCapture boxes;
    std::vector<MessageRecord> &messages = boxes.messages;
    std::function<MsgAnswer(const MessageRecord &)> &onMessage = boxes.answer;
    QTemporaryDir tmp;
    QString base;
    QList<link::PortEntry> ports;
    std::vector<std::unique_ptr<SimProcess>> sims;
    std::unique_ptr<link::SerialLink> link;
    std::unique_ptr<link::PrinterCommands> commands;
    std::unique_ptr<MainWindow> window;
    PrinterLinkUi *ui = nullptr;
};

} // namespace tamrix::printer_ui
