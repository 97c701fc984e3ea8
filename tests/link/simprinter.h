/*
 * Builds an in-process printer simulator served on a pseudo-terminal, then stacks on it the serial
 * link, the command set and a command-transfer printer. Members are constructed in declaration
 * order: the server is built after the simulator it serves, and the commands and printer after the
 * link they use. Tests drive transfer machines through run(), which ticks until a result other
 * than 1 comes back. The helpers below build a fixed group of eight print texts whose contents
 * depend only on their number.
 */
#pragma once
// The simulated printer on a pseudo-terminal, reached through the serial
// link and the command set, and a group of print texts to send to it.
#include "link/printercommands.h"
#include "link/printtransfer.h"
#include "link/commandtransferprinter.h"
#include "link/printtransferrender.h"
#include "link/seriallink.h"

#include "printersimulator.h"
#include "ptyserver.h"

#include <gtest/gtest.h>

namespace transfertest {

using namespace tamrix;

// The link's catalogue function returns an empty PortCatalogue, so the link is opened by the
// server's device path rather than by port number. When openLink is true, one state read after
// configuring makes the link's first transaction a success.
struct SimPrinter {
    // With `openLink` false the port is left to another program.
    explicit SimPrinter(sim::Profile profile = {}, bool openLink = true, int baud = 0)
        : simulator(profile, settings())
        , server(simulator)
        , link([] { return link::PortCatalogue{}; })
        , commands(link)
        , printer(commands)
    {
        server.setBaud(baud);
        QString error;
        // A failed start records a gtest failure but construction goes on, so the test fails at
        // its own checks instead of crashing here.
        if (!server.start(&error))
            ADD_FAILURE() << error.toStdString();
        if (!openLink)
            return;
        EXPECT_TRUE(link.openDevice(server.devicePath()));
        EXPECT_EQ(link.configurePort(link::kBaudRate), 0);
        int state = 0;
        EXPECT_EQ(commands.readState(&state), 0); // the indicator turns green
    }
    // Zero startup and flash-busy delays keep the simulator from stalling transfers in tests.
    static sim::Settings settings()
    {
        sim::Settings s;
        s.startupMs = 0;
        s.flashBusyMs = 0;
        return s;
    }

    // A tick result of 1 means "not finished". Any other value is the machine's outcome and is
    // returned as is.
    int run(auto &machine)
    {
        int r = machine.tick();
        while (r == 1)
            r = machine.tick();
        return r;
    }
    // A new GroupDownload is built on each call, so repeated sends start from a fresh machine
    // against the same printer.
    int sendGroup(const Group &group)
    {
        GroupDownload down(printer, defaultTransferRenderer());
        down.start(group);
        return run(down);
    }
    QByteArray slot(int n) const { return simulator.slot(n); }

    sim::PrinterSimulator simulator;
    sim::PtyServer server;
    link::SerialLink link;
    link::PrinterCommands commands;
    CommandTransferPrinter printer;
};

// Draws a dot wherever (5x + 3y + seed) % 7 < 2. With seed 1, (0,0) gives 1 and is black, while
// (1,0) gives 6 and stays white. About two dots in seven are black, and each seed shifts the
// pattern so every text's raster differs.
inline QImage pattern(int seed, int width = 120)
{
    QImage img(width, 30, QImage::Format_RGB32);
    img.fill(Qt::white);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < width; ++x)
            if (((x * 5 + y * 3 + seed) % 7) < 2)
                img.setPixel(x, y, qRgb(0, 0, 0));
    return img;
}

// Print text n: a graphic object, and for every second text a date object.
inline PrintText makeText(int n)
{
    PrintText t;
    // For n = 4 the graphic is at 40, 4 and the pattern is 260 wide. The parameters are copies 4,
    // print length 24, lead 4, trail 8, gap 5 and orientation 0, and a date object with offset 4
    // is added.
    PrintObject *g = t.insertObject(kKindGraphic, 10 * n, n % 20);
    g->setPicture(pattern(n, 100 + 40 * n));
    PrintParameters p;
    p.copies = static_cast<std::uint8_t>(n);
    // n = 1 gets print length 42 rather than 21.
    p.printLength = static_cast<std::uint16_t>(n == 1 ? 42 : 20 + n);
    p.lead = static_cast<std::int16_t>(n);
    p.trail = static_cast<std::int16_t>(2 * n);
    p.gap = 5;
    p.orientation = n % 3 == 0 ? 1 : 0;
    t.setParameters(p);
    if (n % 2 == 0) {
        PrintObject *d = t.insertObject(kKindDate, 300, 12);
        d->dateOffset = static_cast<std::int8_t>(n);
        d->changeMode = 1;
        d->font.size = 12;
    }
    return t;
}

inline Group makeGroup()
{
    Group g;
    for (int n = 1; n <= 8; ++n)
        g.text(n) = makeText(n);
    return g;
}

} // namespace transfertest
