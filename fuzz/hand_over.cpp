// Fuzz target for the message by which a later copy of the program hands its
// files to the running one: any bytes, whole or in any two pieces, are
// refused, wait for more, or give absolute paths that make the same message
// again; a message can only grow out of being incomplete.
#include "fuzzsupport.h"

#include "app/singleinstance.h"

#include <QDir>

#include <cstdlib>

using namespace tamrix;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    if (const auto dir = fuzzsupport::corpusFolder()) {
        fuzzsupport::writeSeed(*dir, QStringLiteral("one.msg"), handOverMessage({QStringLiteral("/home/u/Eier.tmg")}));
        fuzzsupport::writeSeed(*dir, QStringLiteral("two.msg"),
                               handOverMessage({QStringLiteral("/a/b_01.tmx"), QString::fromUtf8("/ä/Grüße.ztmg")}));
        fuzzsupport::writeSeed(*dir, QStringLiteral("none.msg"), handOverMessage({}));
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const auto parsed = parseHandOver(bytes);
    if (parsed && parsed->valid) {
        for (const QString &path : parsed->paths)
            if (!QDir::isAbsolutePath(path))
                std::abort();
        if (handOverMessage(parsed->paths) != bytes)
            std::abort();
    }
    // A refused beginning is never taken whole later; a complete message is
    // incomplete in every part before it.
    const qsizetype cut = bytes.isEmpty() ? 0 : static_cast<qsizetype>(static_cast<unsigned char>(bytes[0])) % bytes.size();
    const auto part = parseHandOver(bytes.first(cut));
    if (part && !part->valid && parsed && parsed->valid)
        std::abort();
    if (parsed && parsed->valid && part)
        std::abort();
    return 0;
}
