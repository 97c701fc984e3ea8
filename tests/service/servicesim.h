#pragma once
// The simulated printer on a pseudo-terminal, reached through the serial
// link and the command set, with the service step machine on it.
#include "link/printercommands.h"
#include "link/seriallink.h"
#include "service/servicemachine.h"

#include "printersimulator.h"
#include "ptyserver.h"

#include <gtest/gtest.h>

#include <memory>

namespace servicetest {

using namespace tamrix;

inline sim::Settings quickSettings()
{
    sim::Settings s;
    s.startupMs = 0;
    s.flashBusyMs = 0;
    return s;
}

struct ServiceSim {
    explicit ServiceSim(sim::Profile profile = {}, sim::Settings settings = quickSettings(), bool openLink = true)
        : simulator(profile, settings)
        , server(simulator)
        , link([] { return link::PortCatalogue{}; })
        , commands(link)
        , machine(
              commands, [this] { return linkReady; }, [this] { return nowMs; }, [this] { return pcTime; })
    {
        QString error;
        if (!server.start(&error))
            ADD_FAILURE() << error.toStdString();
        if (!openLink)
            return;
        EXPECT_TRUE(link.openDevice(server.devicePath()));
        EXPECT_EQ(link.configurePort(link::kBaudRate), 0);
    }

    // Ticks until a full reading pass has been made (at most `limit` ticks).
    void readPass(int limit = 200)
    {
        if (machine.step() == int(service::ServiceStep::Idle))
            machine.startReading();
        const int passes = machine.passes();
        for (int i = 0; i < limit && machine.passes() == passes; ++i)
            machine.tick();
        ASSERT_GT(machine.passes(), passes) << "no full reading pass";
    }

    // Runs a write sequence to its end; false when it did not end.
    bool write(const service::SettingWrite &w, int limit = 2000)
    {
        if (!machine.startWrite(w))
            return false;
        const int ended = machine.writesEnded();
        for (int i = 0; i < limit && machine.writesEnded() == ended; ++i)
            machine.tick();
        return machine.writesEnded() != ended;
    }

    // The requests logged since the last clear, as "CC: data" (command and
    // data bytes in hex).
    QStringList log() const
    {
        QStringList lines;
        for (const sim::LoggedRequest &r : simulator.requestLog())
            lines << QStringLiteral("%1: %2").arg(r.command, 2, 16, QLatin1Char('0')).arg(QString::fromLatin1(r.data.toHex(' ')));
        return lines;
    }

    bool linkReady = true;
    qint64 nowMs = 100000;
    QDateTime pcTime = QDateTime(QDate(2024, 6, 2), QTime(8, 30, 15));
    sim::PrinterSimulator simulator;
    sim::PtyServer server;
    link::SerialLink link;
    link::PrinterCommands commands;
    service::ServiceMachine machine;
};

} // namespace servicetest
