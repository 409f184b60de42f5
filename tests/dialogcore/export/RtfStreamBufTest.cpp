// The RTF writer: each flush hands one framed document to its sink; unrtf
// reads the documents back with the text written.

#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <functional>
#include <ostream>
#include <vector>

#include "dialogcore/export/CRtfStreamBuf.h"
#include "tests/support/ExportFiles.h"
#include "tests/support/SlapdServer.h"

#ifndef ARB_TEST_OUTPUT_DIR
// The output folder used when the build does not define one.
#define ARB_TEST_OUTPUT_DIR "test-output"
#endif

namespace {

std::string Shell(const std::string& command)
{
    return testsupport::Run(command);
}

// Documents are kept in the order the sink receives them. The sink captures this, so a Collected
// must outlive every buffer given its Sink.
struct Collected {
    std::vector<std::string> documents;
    CRtfStreamBuf::Sink Sink()
    {
        return [this](const std::string& document) { documents.push_back(document); };
    }
};

// unrtf's HTML of a document, reduced to its body's text.
std::string ReadWithUnrtf(const std::string& document, const std::string& name, bool tags = false)
{
    // The document goes into a .rtf file in the output folder, and unrtf's stderr is discarded.
    // What lies between "<body>" (6 characters, hence body + 6) and "</body>" is kept, or the
    // whole output if either is missing.
    const std::string path = testsupport::ExportFolder(ARB_TEST_OUTPUT_DIR) + name + ".rtf";
    std::ofstream(path, std::ios::binary) << document;
    std::string html = Shell("unrtf --html '" + path + "' 2>/dev/null");
    const size_t body = html.find("<body>");
    const size_t end = html.rfind("</body>");
    html = body == std::string::npos || end == std::string::npos ? html : html.substr(body + 6, end - body - 6);
    if (tags)
        return html;
    // The text alone: the font tags unrtf puts around each group go, the
    // line breaks stay as "<br>".
    std::string text;
    // Every tag except "<br>" is dropped; a '<' with no closing '>' drops the rest of the text.
    for (size_t i = 0; i < html.size();) {
        if (html[i] == '<' && html.compare(i, 4, "<br>") != 0) {
            const size_t close = html.find('>', i);
            i = close == std::string::npos ? html.size() : close + 1;
        } else {
            text += html[i++];
        }
    }
    return text;
}

std::string Body(const std::string& document)
{
    // Checks that each document begins with DocumentHead and ends with DocumentTail, and returns
    // what lies between. EXPECT is used, so a bad frame is reported and the case goes on.
    const std::string& head = CRtfStreamBuf::DocumentHead();
    const std::string& tail = CRtfStreamBuf::DocumentTail();
    EXPECT_EQ(document.compare(0, head.size(), head), 0);
    EXPECT_EQ(document.compare(document.size() - tail.size(), tail.size(), tail), 0);
    return document.substr(head.size(), document.size() - head.size() - tail.size());
}

TEST(RtfStreamBuf, TextIsEscapedAndFramed)
{
    using namespace std::string_literals;
    using rtf::operator<<;
    struct Case {
        const char* what;
        std::function<void(std::ostream&)> write;
        std::string rtf;
    };
    // Wraps a string into a writer that streams it unchanged.
    auto text = [](std::string written) { return [written](std::ostream& out) { out << written; }; };
    const Case cases[] = {
        {"plain", text("abc"), "abc"},
        {"braces and backslash", text("{a\\b}"), "\\{a\\'5cb\\}"},
        {"tab", text("a\tb"), "a\\tab b"},
        {"line feed starts a paragraph", text("a\nb"), "a\n\\par b"},
        {"CR dropped", text("a\r\nb"), "a\n\\par b"},
        {"non-ASCII", text("Jos\xc3\xa9"), "Jos{\\u233?}"},
        {"below 0x8000", text("\xe6\x9d\xb1"), "{\\u26481?}"},
        {"above 0x7FFF as a negative number", text("\xef\xbc\xa1"), "{\\u-223?}"},
        {"beyond the BMP as a surrogate pair", text("\xf0\x9f\x98\x80"), "{\\u-10179?\\u-8704?}"},
        {"0x01 is text, and so is what follows", text("\x01\\b x"), "{\\u1?}\\'5cb x"},
        {"NUL and the other controls", text("a\0b\x1f\x7f"s), "a{\\u0?}b{\\u31?}{\\u127?}"},
        {"a fragment passes", [](std::ostream& out) { out << rtf::Bold(true) << "x" << rtf::Bold(false); },
         "\\b x\\b0 "},
        {"colours in their order", [](std::ostream& out) { out << rtf::Colour(4) << rtf::Colour(12); },
         "\\cf7 \\cf15 "},
        {"font size in half points", [](std::ostream& out) { out << rtf::FontSize(12); }, "\\fs24 "},
    };
    for (const Case& c : cases) {
        Collected sink;
        {
            // The inner block ends the buffer's life before the sink's documents are checked. One
            // flush must have given exactly one document.
            CRtfStreamBuf buffer(sink.Sink());
            std::ostream out(&buffer);
            c.write(out);
            out << std::flush;
        }
        ASSERT_EQ(sink.documents.size(), 1u) << c.what;
        EXPECT_EQ(Body(sink.documents[0]), c.rtf) << c.what;
    }
}

TEST(RtfStreamBuf, AnEmptyFlushHandsOutNothingAndAFullBufferFlushes)
{
    Collected sink;
    // A buffer of 8 bytes. The empty flush must hand out nothing.
    CRtfStreamBuf buffer(sink.Sink(), 8);
    std::ostream out(&buffer);
    out << std::flush;
    EXPECT_TRUE(sink.documents.empty());
    // A sequence cut by the buffer's end comes whole in the next document.
    out << "1234567\xc3\xa9" << std::flush;
    ASSERT_EQ(sink.documents.size(), 2u);
    EXPECT_EQ(Body(sink.documents[0]), "1234567");
    EXPECT_EQ(Body(sink.documents[1]), "{\\u233?}");
    // Once the sink is detached, later flushes reach no sink and the count stays at 2.
    buffer.DetachSink();
    out << "gone" << std::flush;
    EXPECT_EQ(sink.documents.size(), 2u);
}

// The documents of one text, however it was cut, read back through unrtf as
// the text written: no line break of their own, the formatting in force
// carried into the next document.
TEST(RtfStreamBuf, UnrtfReadsTheSameWhateverTheFlushes)
{
    using namespace std::string_literals;
    using rtf::operator<<;
    // The text holds 0x01, a backslash, braces, NUL and LF. Bold goes on before each 't' (in "two"
    // and "three") and off before the LF.
    const std::string text = "one \x01\\b {two}\0three\nfour"s;
    auto write = [&text](std::ostream& out, bool flushEach) {
        for (char c : text) {
            if (c == 't')
                out << rtf::Bold(true);
            if (c == '\n')
                out << rtf::Bold(false);
            out << c;
            if (flushEach)
                out << std::flush;
        }
        out << std::flush;
    };
    // Every document's body as unrtf reads it, joined; a bold run cut by
    // documents is one run.
    auto read = [](const std::vector<std::string>& documents, const std::string& name) {
        std::string joined;
        for (size_t i = 0; i < documents.size(); ++i)
            joined += ReadWithUnrtf(documents[i], name + std::to_string(i), true);
        // Tags other than bold and line breaks go, then the joins of bold runs.
        std::string text;
        for (size_t i = 0; i < joined.size();) {
            if (joined[i] == '\n') {
                ++i;
            } else if (joined[i] == '<' && joined.compare(i, 4, "<br>") != 0 && joined.compare(i, 3, "<b>") != 0 &&
                       joined.compare(i, 4, "</b>") != 0) {
                const size_t close = joined.find('>', i);
                i = close == std::string::npos ? joined.size() : close + 1;
            } else {
                text += joined[i++];
            }
        }
        // Both joins are 7 characters long, hence erase(at, 7).
        for (const char* join : {"</b><b>", "<b></b>"})
            for (size_t at; (at = text.find(join)) != std::string::npos;)
                text.erase(at, 7);
        return text;
    };
    // unrtf shows 0x01 and NUL as numeric entities and the LF as "<br>". Bold must read as one run
    // from the first 't' up to the line break.
    const std::string expected = "one &#1;\\b {<b>two}&#0;three</b><br>four";
    for (bool flushEach : {false, true}) {
        SCOPED_TRACE(flushEach ? "a flush after each character" : "one flush");
        Collected sink;
        {
            // With a buffer of 1 and a flush after each character, every character makes a
            // document of its own; 1024 holds the whole text in one.
            CRtfStreamBuf buffer(sink.Sink(), flushEach ? 1 : 1024);
            std::ostream out(&buffer);
            write(out, flushEach);
        }
        EXPECT_EQ(read(sink.documents, flushEach ? "rtf-flushes-" : "rtf-whole-"), expected);
    }
}

TEST(RtfStreamBuf, UnrtfReadsTheTextWritten)
{
    Collected sink;
    {
        CRtfStreamBuf buffer(sink.Sink());
        std::ostream out(&buffer);
        out << "{braces} and \\backslash\\\nsecond\tparagraph ";
        out << rtf::Bold(true) << "bold" << rtf::Bold(false)
            << "\nJos\xc3\xa9 \xc3\xbc"
               "ber \xe6\x9d\xb1\xe4\xba\xac"
            << std::flush;
    }
    // Two statements and a single flush make exactly one document.
    ASSERT_EQ(sink.documents.size(), 1u);
    const std::string html = ReadWithUnrtf(sink.documents[0], "rtf-text");
    EXPECT_NE(html.find("{braces} and \\backslash\\"), std::string::npos) << html;
    EXPECT_NE(html.find("second"), std::string::npos) << html;
    EXPECT_NE(html.find("paragraph"), std::string::npos) << html;
    EXPECT_NE(ReadWithUnrtf(sink.documents[0], "rtf-text", true).find("<b>bold</b>"), std::string::npos);
    // unrtf writes characters beyond ASCII as HTML entities.
    EXPECT_NE(html.find("Jos&eacute; &uuml;ber &#26481;&#20140;"), std::string::npos) << html;
    // Each line feed starts a paragraph of its own.
    EXPECT_LT(html.find("\\backslash\\"), html.find("<br>")) << html;
}

} // namespace
