// The preview verb: a print text's whole print run as the preview window
// shows it (lead, copies, gaps, trail, orientation), with a resolution mask.
#include "command.h"
#include "output.h"

#include "model/datetext.h"
#include "model/printtextfile.h"
#include "preview/previewstrip.h"
#include "preview/previewview.h"
#include "preview/printhead.h"

#include <QBuffer>
#include <QDate>
#include <QImage>
#include <QSaveFile>
#include <optional>

namespace tamrixctl {
namespace {

using namespace tamrix;

// Upper bound for --scale. Each dot becomes N x N pixels, so the picture's area grows with the
// square of the scale.
constexpr int kMaxScale = 16;
// A picture of more pixels is refused (about 1 GB as RGB32).
constexpr qint64 kMaxPixels = qint64(1) << 28;

// Answers the fallback when the option is absent; the fallback itself is not checked against the
// range. Otherwise the text must parse as an int within min ... max inclusive, or a usage error
// quotes the raw text. For example, --scale 17 with max 16 gives "--scale needs a whole number 1
// ... 16, not 17".
int intOption(const Args &args, const QString &name, int min, int max, int fallback)
{
    const std::optional<QString> value = args.option(name);
    if (!value)
        return fallback;
    bool ok = false;
    const int n = value->toInt(&ok);
    if (!ok || n < min || n > max)
        throw UsageError{QStringLiteral("%1 needs a whole number %2 ... %3, not %4").arg(name).arg(min).arg(max).arg(*value)};
    return n;
}

int runPreview(Context &ctx)
{
    const Args &args = ctx.args;
    const std::optional<QString> png = args.option(QStringLiteral("--png"));
    // Defaults to entry 0 (300x300, R1+R2). The range is tied to kResolutionCount, so it is
    // checked before any file is touched.
    const int resolution = intOption(args, QStringLiteral("--resolution"), 0, preview::kResolutionCount - 1, 0);
    const int scale = intOption(args, QStringLiteral("--scale"), 1, kMaxScale, 1);
    const std::optional<QString> dateText = args.option(QStringLiteral("--date"));
    const QStringList positional = args.positional();
    if (positional.size() != 1)
        throw UsageError{positional.isEmpty() ? QStringLiteral("FILE.tmx missing") : QStringLiteral("one FILE.tmx expected")};
    if (!png)
        throw UsageError{QStringLiteral("--png OUT.png missing")};
    // The existence check comes before loading, so an existing OUT.png without --force ends with
    // kExitExists and the input is never read.
    if (!mayWrite({*png}, args.flag(QStringLiteral("--force"))))
        return kExitExists;
    // The optional keeps the ScopedToday alive until runPreview returns. It is emplaced before the
    // file loads, so both loading and rendering run while it exists.
    std::optional<ScopedToday> fixed;
    if (dateText) {
        // Qt::ISODate reads YYYY-MM-DD; a text such as 2023-02-30 gives an invalid QDate and a
        // usage error.
        const QDate date = QDate::fromString(*dateText, Qt::ISODate);
        if (!date.isValid())
            throw UsageError{QStringLiteral("--date needs a date YYYY-MM-DD, not %1").arg(*dateText)};
        fixed.emplace(date);
    }

    const QString path = positional.first();
    PrintText text;
    try {
        // A false answer is turned into the same CannotRead error, so both ways of failing share
        // the message and the exit code from exitCodeFor.
        if (!loadPrintText(text, path))
            throw PrintTextFileError(PrintTextFileError::Kind::CannotRead, QStringLiteral("no such file"));
    } catch (const PrintTextFileError &e) {
        verbError(e.message(path));
        return exitCodeFor(e);
    }

    const preview::PreviewStrip strip(text);
    // The shown size is the strip's size in dots times the scale: 1000 x 50 dots at scale 4 gives
    // 4000 x 200 pixels.
    const preview::ShownSize shown{strip.width() * scale, strip.height() * scale};
    // The product is formed in 64 bits. For example, 40000 x 50 dots at scale 16 is 640000 x 800 =
    // 512 000 000 pixels, above kMaxPixels, so it is refused with kExitTooLarge.
    if (qint64(shown.width) * shown.height > kMaxPixels) {
        verbError(QStringLiteral("%1: the strip of %2 x %3 dots at scale %4 is too large for one picture; choose a smaller scale")
                      .arg(path)
                      .arg(strip.width())
                      .arg(strip.height())
                      .arg(scale));
        return kExitTooLarge;
    }
    // Only the strip and the mask entry are set; the other layers keep their defaults.
    preview::PreviewLayers layers;
    layers.strip = &strip;
    layers.maskEntry = resolution;
    // The clip is the whole shown rectangle from the origin, so the entire run goes into one
    // image.
    const QImage image = preview::renderShownIndexed(layers, shown, QRect(0, 0, shown.width, shown.height));

    // The PNG is encoded into memory first, so writeOutput can send the same bytes to a file or to
    // "-". An encoding failure writes nothing.
    QByteArray bytes;
    {
        // The buffer lives only in this block, so it is destroyed before its bytes are handed on.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (!image.save(&buffer, "PNG")) {
            verbError(QStringLiteral("cannot encode the picture"));
            return kExitCannotWrite;
        }
    }
    return writeOutput(*png, bytes) ? kExitOk : kExitCannotWrite;
}

// Static registration of the verb. The positional FILE must end in tmx or tmo, and the listed exit
// codes are the ones runPreview can answer besides success.
const CommandRegistration previewReg{Command{
    QStringLiteral("preview"),
    QStringLiteral("draw a print text's whole print run as the preview window shows it"),
    {QStringLiteral("FILE.tmx --png OUT.png [--resolution E] [--scale N] [--date YYYY-MM-DD] [--force]")},
    QStringLiteral("Draws a print text's whole print run as the preview window shows it at 1:1: the lead (lime), "
                   "each copy of the print length (white, turned by 180 degrees for orientation 1) with a gap "
                   "(fuchsia) between two copies, and the trail (aqua); 50 dots high, 12 dots per mm. Parameters "
                   "outside the editor's ranges are clamped first.\n"
                   "\n"
                   "The resolutions E of the print head (R1 prints the even dot rows, R2 the odd ones):\n"
                   "  0 300x300 DPI (R1+R2)   1 300x150 DPI (R1)   2 300x150 DPI (R2)\n"
                   "  3 150x300 DPI (R1+R2)   4 150x150 DPI (R1)   5 150x150 DPI (R2)\n"
                   "  6 0 DPI"),
    {
        {QStringLiteral("--png"), QStringLiteral("OUT.png"), QStringLiteral("the picture to write, an existing one only with --force; - for standard output"), ValueKind::File, {}, {QStringLiteral("png")}},
        {QStringLiteral("--resolution"), QStringLiteral("E"), QStringLiteral("the print head's resolution; the dots it does not print are white"), ValueKind::Choice, {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6")}, {}},
        {QStringLiteral("--scale"), QStringLiteral("N"), QStringLiteral("N x N pixels per dot, 1 ... 16 (default 1)"), ValueKind::Text, {}, {}},
        {QStringLiteral("--date"), QStringLiteral("YYYY-MM-DD"), QStringLiteral("the day taken as today for date texts"), ValueKind::Text, {}, {}},
        forceOption(QStringLiteral("replace OUT.png if it exists")),
    },
    {ValueKind::File, {}, {QStringLiteral("tmx"), QStringLiteral("tmo")}},
    {kExitCannotRead, kExitVersion, kExitMalformed, kExitChecksum, kExitExists, kExitCannotWrite, kExitTooLarge},
    {},
    runPreview}};

} // namespace
} // namespace tamrixctl
