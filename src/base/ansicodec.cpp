/*
 * Converts between Windows-1252 bytes and QString through iconv, with one converter per direction
 * and per thread. Where iconv stops at a byte or character it cannot take, the caller handles that
 * one item itself and resumes, so a conversion never fails as a whole.
 */
#include "base/ansicodec.h"

#include <algorithm>
#include <cerrno>
#include <iconv.h>
#include <stdexcept>

namespace tamrix {

namespace {

class Iconv {
public:
    Iconv(const char *to, const char *from)
        : m_cd(iconv_open(to, from))
    {
        // A failure here throws from the first conversion on a thread.
        if (m_cd == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error("iconv: Windows-1252 conversion is not available");
    }
    ~Iconv() { iconv_close(m_cd); }
    Iconv(const Iconv &) = delete;
    Iconv &operator=(const Iconv &) = delete;

    // Converts as much as it can; answers false and leaves `in` at the
    // offending input on an invalid or incomplete sequence.
    bool convert(const char *&in, size_t &inLeft, QByteArray &out)
    {
        // Resets the converter state so that state left by an earlier error does not affect this
        // input.
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        while (inLeft > 0) {
            char buffer[1024];
            char *o = buffer;
            size_t outLeft = sizeof buffer;
            auto *src = const_cast<char *>(in);
            const size_t r = iconv(m_cd, &src, &inLeft, &o, &outLeft);
            in = src;
            out.append(buffer, static_cast<qsizetype>(o - buffer));
            // E2BIG only means the buffer is full; the loop converts the rest into a fresh one.
            if (r == static_cast<size_t>(-1) && errno != E2BIG)
                return false;
        }
        return true;
    }

private:
    iconv_t m_cd;
};

bool undefinedInCodePage(unsigned code)
{
    return code == 0x81 || code == 0x8D || code == 0x8F || code == 0x90 || code == 0x9D;
}

// Length of the UTF-8 sequence that starts with `lead` (1 for a stray byte).
size_t utf8Length(unsigned char lead)
{
    if (lead >= 0xF0)
        return 4;
    if (lead >= 0xE0)
        return 3;
    if (lead >= 0xC0)
        return 2;
    return 1;
}

} // namespace

QString fromAnsi(QByteArrayView bytes)
{
    // thread_local gives each thread its own descriptor, opened on first use.
    thread_local Iconv cd("UTF-8", "CP1252");
    QByteArray utf8;
    utf8.reserve(bytes.size() * 3);
    const char *in = bytes.data();
    size_t left = static_cast<size_t>(bytes.size());
    while (!cd.convert(in, left, utf8)) {
        // An undefined byte: keep it as the character of the same number.
        const auto byte = static_cast<unsigned char>(*in);
        // Encodes the byte as the two-byte UTF-8 of the same number: 0x81 gives 0xC2 0x81, that is
        // U+0081.
        utf8.append(static_cast<char>(0xC0 | (byte >> 6)));
        utf8.append(static_cast<char>(0x80 | (byte & 0x3F)));
        ++in;
        --left;
    }
    return QString::fromUtf8(utf8);
}

QByteArray toAnsi(QStringView text)
{
    thread_local Iconv cd("CP1252", "UTF-8");
    const QByteArray utf8 = text.toUtf8();
    QByteArray out;
    out.reserve(utf8.size());
    const char *in = utf8.constData();
    size_t left = static_cast<size_t>(utf8.size());
    while (!cd.convert(in, left, out)) {
        const auto lead = static_cast<unsigned char>(*in);
        // Clamped to what is left so that a truncated sequence at the end cannot step past the
        // data.
        const size_t n = std::min(utf8Length(lead), left);
        unsigned code = 0;
        if (n == 2)
            code = ((lead & 0x1Fu) << 6) | (static_cast<unsigned char>(in[1]) & 0x3Fu);
        // U+0081 arrives as 0xC2 0x81, and (0x02 << 6) | 0x01 = 0x81 is one of the five kept
        // bytes, so it is written back as is. A three-byte character becomes one '?'.
        out.append(n == 2 && undefinedInCodePage(code) ? static_cast<char>(code) : '?');
        in += n;
        left -= n;
    }
    return out;
}

qsizetype firstUnencodable(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype length = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QStringView one = text.mid(i, length);
        // A character the code page lacks comes back as '?' and so fails the comparison.
        if (fromAnsi(toAnsi(one)) != one)
            return i;
        // Together with ++i, this skips the second half of a surrogate pair.
        i += length - 1;
    }
    return -1;
}

QString describeCharacter(QStringView text, qsizetype index)
{
    if (index < 0 || index >= text.size())
        return {};
    const qsizetype length = text[index].isHighSurrogate() && index + 1 < text.size() ? 2 : 1;
    const QStringView one = text.mid(index, length);
    const char32_t code = length == 2 ? QChar::surrogateToUcs4(one[0], one[1]) : one[0].unicode();
    // The number is upper-case hex padded to four digits, as in U+00E9 'é'; a pair gives five or
    // six digits.
    return QStringLiteral("U+%1 '%2'")
        .arg(QString::number(uint(code), 16).toUpper().rightJustified(4, QLatin1Char('0')), one.toString());
}

} // namespace tamrix
