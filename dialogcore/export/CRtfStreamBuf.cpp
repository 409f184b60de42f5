/*
 * Converts UTF-8 text written to a stream into a sequence of RTF documents for a sink. Text
 * collects in the put area, and ConvertBuffered escapes it into m_body while holding back an
 * incomplete UTF-8 tail in m_pending. PutFragment inserts control words at that point and records
 * lasting settings per slot. Flush wraps the body in the fixed head and tail, hands it to the
 * sink, and replays the settings in force at the start of the next document.
 */
#include "dialogcore/export/CRtfStreamBuf.h"

#include <cstdint>

namespace {

// The colour table's index of each colour of rtf::Colour's order.
const int kColourIndex[16] = {0, 1, 2, 3, 7, 4, 5, 6, 11, 8, 9, 10, 15, 12, 13, 14};

// Leads 0xC2 to 0xDF start two bytes, up to 0xEF three and up to 0xF4 four; anything else yields 0
// and is treated as invalid.
size_t SequenceLength(unsigned char lead)
{
    if (lead < 0xC2)
        return 0; // continuation byte or overlong lead
    if (lead < 0xE0)
        return 2;
    if (lead < 0xF0)
        return 3;
    if (lead < 0xF5)
        return 4;
    return 0;
}

// Each character in a group of its own: a reader that skips the fallback
// '?' as a whole word (unrtf) would otherwise drop the letters after it.
void AppendUnicode(std::string& out, uint32_t code)
{
    out += '{';
    auto unit = [&out](uint32_t u) {
        // \u takes a signed 16-bit number.
        const int value = u > 0x7FFF ? static_cast<int>(u) - 0x10000 : static_cast<int>(u);
        out += "\\u" + std::to_string(value) + "?";
    };
    if (code > 0xFFFF) {
        code -= 0x10000;
        unit(0xD800 + (code >> 10));
        unit(0xDC00 + (code & 0x3FF));
    } else {
        unit(code);
    }
    out += '}';
}

} // namespace

// A zero bufferSize leaves no put area, so each character goes through overflow and is flushed on
// its own.
CRtfStreamBuf::CRtfStreamBuf(Sink sink, size_t bufferSize)
    : m_sink(std::move(sink)), m_buffer(bufferSize ? new char[bufferSize + 1] : nullptr), m_size(bufferSize)
{
    if (m_buffer)
        setp(m_buffer.get(), m_buffer.get() + m_size);
}

CRtfStreamBuf::~CRtfStreamBuf()
{
    if (pptr() != pbase() || !m_body.empty())
        Flush();
}

void CRtfStreamBuf::DetachSink()
{
    m_sink = nullptr;
}

const std::string& CRtfStreamBuf::DocumentHead()
{
    static const std::string head =
        "{\\rtf1\\ansi\\deff0\\deftab720\n"
        "{\\fonttbl"
        "{\\f0\\fswiss MS Sans Serif;}"
        "{\\f1\\froman\\fcharset2 Symbol;}"
        "{\\f2\\froman Times New Roman;}"
        "{\\f3\\froman Tahoma;}"
        "{\\f4\\fswiss\\fprq2 MS Sans Serif;}"
        "{\\f5\\fmodern\\fprq1 Courier New;}"
        "{\\f6\\froman\\fprq2 Times New Roman;}}\n"
        "{\\colortbl"
        "\\red0\\green0\\blue0;\\red128\\green0\\blue0;\\red0\\green128\\blue0;\\red128\\green128\\blue0;"
        "\\red128\\green0\\blue128;\\red0\\green128\\blue128;\\red128\\green128\\blue128;\\red0\\green0\\blue128;"
        "\\red255\\green0\\blue0;\\red0\\green255\\blue0;\\red255\\green255\\blue0;\\red192\\green192\\blue192;"
        "\\red255\\green0\\blue255;\\red0\\green255\\blue255;\\red255\\green255\\blue255;\\red0\\green0\\blue255;}\n"
        "\\pard\\plain\\f2\\fs20 ";
    return head;
}

const std::string& CRtfStreamBuf::DocumentTail()
{
    // No paragraph of its own: documents handed out one after the other
    // read as the text written.
    static const std::string tail = "\n}";
    return tail;
}

std::string CRtfStreamBuf::ConvertText(std::string_view text, std::string* rest)
{
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            const size_t length = SequenceLength(c);
            // A sequence cut off at the end of the text is kept in rest for the next call, and
            // conversion stops there.
            if (length && i + length > text.size()) {
                if (rest)
                    *rest = std::string(text.substr(i));
                break;
            }
            uint32_t code = 0xFFFD;
            // An invalid lead or a bad continuation byte yields U+FFFD for the lead alone; the
            // bytes after it are read again as new characters.
            bool valid = length != 0;
            for (size_t k = 1; k < length && valid; ++k)
                valid = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
            if (valid) {
                // The lead keeps its low 7 minus length bits, and each continuation byte adds six
                // more: C3 A9 gives 0x03, then 0xE9 (233).
                code = c & (0xFF >> (length + 1));
                for (size_t k = 1; k < length; ++k)
                    code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
                i += length - 1;
            }
            AppendUnicode(out, code);
            continue;
        }
        switch (c) {
        case '\t': out += "\\tab "; break;
        case '\n': out += "\n\\par "; break;
        case '\r': break;
        // As a hex escape: a reader may take "\\" before a line end for \par.
        case '\\': out += "\\'5c"; break;
        case '{': out += "\\{"; break;
        case '}': out += "\\}"; break;
        default:
            if (c < 0x20 || c == 0x7F)
                AppendUnicode(out, c);
            else
                out += static_cast<char>(c);
        }
    }
    return out;
}

void CRtfStreamBuf::ConvertBuffered()
{
    // The held-back tail goes first, so a sequence split across two buffers is joined. The swap
    // empties m_pending, and it is refilled only when a new tail is cut.
    std::string text;
    text.swap(m_pending);
    if (pbase())
        text.append(pbase(), pptr() - pbase());
    if (m_buffer)
        setp(m_buffer.get(), m_buffer.get() + m_size);
    m_body += ConvertText(text, &m_pending);
}

void CRtfStreamBuf::PutFragment(const std::string& controlWords, FragmentSlot slot)
{
    ConvertBuffered();
    m_body += controlWords;
    // A plain font drops every recorded setting before recording itself; Inline content is never
    // recorded.
    if (slot == FragmentSlot::PlainFont)
        m_settings.clear();
    if (slot != FragmentSlot::Inline)
        m_settings[slot] = controlWords;
}

void CRtfStreamBuf::Flush()
{
    ConvertBuffered();
    std::string body;
    body.swap(m_body);
    // Without a sink, the body and any held UTF-8 tail are thrown away, and the start settings are
    // left as they were.
    if (!m_sink) {
        m_pending.clear();
        return;
    }
    // A flush with nothing to show hands out nothing, so that the documents
    // read the same however the text was cut.
    if (!body.empty())
        m_sink(DocumentHead() + m_startSettings + body + DocumentTail());
    m_startSettings.clear();
    // Settings replay in slot order because std::map sorts by enum value. PlainFont comes first,
    // so its \plain precedes the bold, colour and other words after it.
    for (const auto& setting : m_settings)
        m_startSettings += setting.second;
}

CRtfStreamBuf::int_type CRtfStreamBuf::overflow(int_type c)
{
    // When unbuffered, the character joins m_pending and is flushed at once; a lone lead byte
    // stays pending until its sequence is complete.
    if (!m_buffer) {
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            m_pending += traits_type::to_char_type(c);
            Flush();
        }
        return traits_type::not_eof(c);
    }
    // Flush resets the put area to the buffer's start, so the character fits there.
    Flush();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

int CRtfStreamBuf::sync()
{
    Flush();
    return 0;
}

namespace rtf {

namespace {

Fragment Make(std::string controlWords, CRtfStreamBuf::FragmentSlot slot)
{
    return Fragment{std::move(controlWords), slot};
}

using Slot = CRtfStreamBuf::FragmentSlot;

} // namespace

std::ostream& operator<<(std::ostream& out, const Fragment& fragment)
{
    if (auto* buffer = dynamic_cast<CRtfStreamBuf*>(out.rdbuf()))
        buffer->PutFragment(fragment.controlWords, fragment.slot);
    return out;
}

Fragment Bold(bool on)
{
    return Make(on ? "\\b " : "\\b0 ", Slot::Bold);
}
Fragment Underline(bool on)
{
    return Make(on ? "\\ul " : "\\ul0 ", Slot::Underline);
}
Fragment Italic(bool on)
{
    return Make(on ? "\\i " : "\\i0 ", Slot::Italic);
}

Fragment Alignment(Align align)
{
    static const char* const kWords[] = {"\\qc ", "\\ql ", "\\qj ", "\\qr ", "\\qd "};
    // Indexed in Align's order: Centre, Left, Justify, Right, Distribute.
    return Make(kWords[static_cast<int>(align)], Slot::Alignment);
}

Fragment PlainFont(Face face)
{
    static const char* const kWords[] = {"\\plain\\f2\\fs20 ", "\\plain\\f3\\fs20 ", "\\plain\\f5\\fs20 "};
    return Make(kWords[static_cast<int>(face)], Slot::PlainFont);
}

Fragment Colour(int index)
{
    // An index outside 0-15 falls back to table entry 0.
    const int table = index >= 0 && index < 16 ? kColourIndex[index] : 0;
    return Make("\\cf" + std::to_string(table) + " ", Slot::Colour);
}

Fragment Bullet()
{
    return Make("{\\pntext\\f1\\'b7\\tab}", Slot::Inline);
}
Fragment PageBorderHeader()
{
    return Make("\\pgbrdrhead ", Slot::PageBorder);
}
Fragment Subscript()
{
    return Make("\\sub ", Slot::Subscript);
}
Fragment FontSize(int points)
{
    // \fs is in half-points, so 12 points gives \fs24.
    return Make("\\fs" + std::to_string(points * 2) + " ", Slot::FontSize);
}
Fragment LeftIndent(int twips)
{
    return Make("\\li" + std::to_string(twips) + " ", Slot::LeftIndent);
}
Fragment RightIndent(int twips)
{
    return Make("\\ri" + std::to_string(twips) + " ", Slot::RightIndent);
}

} // namespace rtf
