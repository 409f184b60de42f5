#pragma once
// A stream buffer that turns the narrow (UTF-8) text written to an output
// stream into RTF documents: plain text is escaped, LF starts a paragraph,
// TAB becomes a tab stop, CR is dropped, and control characters and
// characters beyond ASCII become \uN? escapes in a group each (surrogate
// pairs above U+FFFF). Every byte of text is text: formatting fragments (see
// the rtf namespace below) reach the buffer beside the text, never through
// it. Each flush that has something hands one framed document to the sink,
// which stands for a rich-text control that appends it; the documents join
// without a break of their own, and each starts with the formatting in force.
// A writer whose sink has gone keeps nothing.

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

class CRtfStreamBuf : public std::streambuf {
public:
    typedef std::function<void(const std::string& document)> Sink;

    explicit CRtfStreamBuf(Sink sink, size_t bufferSize = 1024);
    ~CRtfStreamBuf() override;
    CRtfStreamBuf(const CRtfStreamBuf&) = delete;
    CRtfStreamBuf& operator=(const CRtfStreamBuf&) = delete;

    // The control went: later flushes are dropped.
    void DetachSink();

    static const std::string& DocumentHead();
    static const std::string& DocumentTail();
    // The RTF of text; an incomplete UTF-8 sequence at the end is left in
    // rest (when given) for the next text, else dropped.
    static std::string ConvertText(std::string_view text, std::string* rest = nullptr);

    // What a fragment sets: a setting lasts into later documents (replayed
    // after their head) until one of its slot replaces it; a plain font ends
    // every setting; Inline is content, not a setting.
    enum class FragmentSlot {
        Inline,
        PlainFont,
        Bold,
        Underline,
        Italic,
        Alignment,
        Colour,
        Subscript,
        FontSize,
        LeftIndent,
        RightIndent,
        PageBorder
    };
    // Control words placed after the text written so far.
    void PutFragment(const std::string& controlWords, FragmentSlot slot);

protected:
    int_type overflow(int_type c) override;
    int sync() override;

private:
    // Moves the buffered text, converted, to the body.
    void ConvertBuffered();
    void Flush();

    Sink m_sink;
    std::unique_ptr<char[]> m_buffer;
    size_t m_size;
    std::string m_pending;                          // an incomplete UTF-8 sequence
    std::string m_body;                             // converted, not yet handed out
    std::map<FragmentSlot, std::string> m_settings; // in force after the body
    std::string m_startSettings;                    // in force where the body starts
};

namespace rtf {

// Control words for a CRtfStreamBuf; written to a stream with another
// buffer they write nothing.
struct Fragment {
    std::string controlWords;
    CRtfStreamBuf::FragmentSlot slot;
};
std::ostream& operator<<(std::ostream& out, const Fragment& fragment);

Fragment Bold(bool on);
Fragment Underline(bool on);
Fragment Italic(bool on);
enum class Align { Centre, Left, Justify, Right, Distribute };
Fragment Alignment(Align align);
enum class Face { TimesNewRoman, Tahoma, CourierNew };
Fragment PlainFont(Face face);
// Colours 0-15 in the order black, maroon, green, olive, navy, purple, teal,
// grey, silver, red, lime, yellow, blue, magenta, cyan, white.
Fragment Colour(int index);
Fragment Bullet();
Fragment PageBorderHeader();
Fragment Subscript();
Fragment FontSize(int points);
Fragment LeftIndent(int twips);
Fragment RightIndent(int twips);

} // namespace rtf
