#include "RtfWriter.h"
#include "RtfReader.h"

#include <gtest/gtest.h>

#include <iconv.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

using namespace ostrevik;

namespace
{

TEST(RtfWriter, EscapesTextByCharacterKind)
{
    const struct {
        const char *utf8;
        const char *rtf;
    } cases[] = {
        {"Crane 12", "Crane 12"},
        {"\\", "\\\\"},
        {"{", "\\{"},
        {"}", "\\}"},
        {"}{\\b1 x", "\\}\\{\\\\b1 x"}, // an attempt to switch bold on
        {"a\tb", "a\\tab b"},
        {"\t1", "\\tab 1"}, // the space ends the control word, the digit stays
        {"Ая", "\\'c0\\'ff"},
        {"Ёё", "\\'a8\\'b8"},
        {"€№", "\\'88\\'b9"}, // inside Windows-1251 though not Cyrillic
        {"Ω", "\\u937?"},     // outside Windows-1251
        {"中", "\\u20013?"},
        {"\xEF\xBF\xBF", "\\u-1?"},     // U+FFFF: \u takes a signed 16-bit number
        {"\xE8\x80\x80", "\\u-32768?"}, // U+8000
        {"\xE7\xBF\xBF", "\\u32767?"},  // U+7FFF
        {"😀", "\\u-10179?\\u-8704?"},   // beyond the BMP: a surrogate pair
        {"a\nb\r", "a b "},             // one line stays one paragraph
    };
    for (const auto &c : cases)
        EXPECT_EQ(RtfWriter::escapeText(c.utf8), c.rtf) << c.utf8;
}

TEST(RtfWriter, MalformedUtf8GivesReplacementCharacters)
{
    const struct {
        std::string utf8;
        const char *rtf;
    } cases[] = {
        {"\xFF", "\\u-3?"},                               // not a lead byte
        {"\x80x", "\\u-3?x"},                             // stray continuation byte
        {"x\xD0", "x\\u-3?"},                             // cut short at the end
        {"\xD0x", "\\u-3?x"},                             // cut short before ASCII
        {"\xC0\xAF", "\\u-3?\\u-3?"},                     // overlong '/'
        {"\xED\xA0\x80", "\\u-3?\\u-3?\\u-3?"},           // a surrogate
        {"\xF4\x90\x80\x80", "\\u-3?\\u-3?\\u-3?\\u-3?"}, // beyond U+10FFFF
        {std::string("a\0b", 3), "a b"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(RtfWriter::escapeText(c.utf8), c.rtf);
}

// The system's own converter is the reference for every byte of the code page.
TEST(RtfWriter, EveryWindows1251CharacterIsWrittenAsItsByte)
{
    iconv_t cd = iconv_open("UTF-8", "CP1251");
    ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
    int checked = 0;
    for (int b = 0x80; b <= 0xFF; ++b) {
        char in[1] = {static_cast<char>(b)};
        char out[8] = {};
        char *inp = in;
        char *outp = out;
        std::size_t inLeft = 1;
        std::size_t outLeft = sizeof out;
        if (iconv(cd, &inp, &inLeft, &outp, &outLeft) == static_cast<std::size_t>(-1))
            continue; // unassigned in the code page (0x98)
        char expected[8];
        std::snprintf(expected, sizeof expected, "\\'%02x", b);
        EXPECT_EQ(RtfWriter::escapeText(std::string(out, outp)), expected) << "byte " << b;
        ++checked;
    }
    iconv_close(cd);
    EXPECT_GE(checked, 127);
}

TEST(RtfWriter, DocumentIsOneFontOneParagraphPerLineBoldWhereMarked)
{
    ReportDocument document;
    document.appendLine("first");
    document.setBold(true);
    document.appendLine("} title {");
    document.setBold(false);
    document.appendLine("");
    document.appendLine("last");
    const std::string rtf = RtfWriter::toRtf(document);

    EXPECT_EQ(rtf.rfind("{\\rtf1\\ansi\\ansicpg1251", 0), 0u);
    EXPECT_NE(rtf.find("{\\fonttbl{\\f0\\fmodern\\fprq1\\fcharset204 Courier New;}}"),
              std::string::npos);
    EXPECT_NE(rtf.find("\\f0\\fs20"), std::string::npos);
    EXPECT_EQ(rtf.find("\\tx"), std::string::npos) << "no tab stops of its own";
    EXPECT_NE(rtf.find("\\b0 first\\par\r\n\\b \\} title \\{\\par\r\n\\b0 \\par\r\n\\b0 last\r\n}"),
              std::string::npos)
        << rtf;

    int depth = 0;
    for (std::size_t i = 0; i < rtf.size(); ++i) {
        if (rtf[i] == '\\')
            ++i;
        else if (rtf[i] == '{')
            ++depth;
        else if (rtf[i] == '}') {
            ASSERT_GT(depth, 0);
            --depth;
        }
    }
    EXPECT_EQ(depth, 0);
}

// A report file holds exactly the RTF of the document, over whatever was there before.
TEST(RtfWriter, SaveWritesTheRtfAndReplacesAnExistingFile)
{
    namespace fs = std::filesystem;
    std::string folder = (fs::temp_directory_path() / "ostrevik-rtf-XXXXXX").string();
    ASSERT_NE(::mkdtemp(folder.data()), nullptr);
    const fs::path target = fs::path(folder) / "Отчет N.rtf";
    std::ofstream(target, std::ios::binary) << "an older report that is longer than nothing";
    ReportDocument document;
    document.appendLine("Отчет");
    document.appendLine(std::string(4000, 'x'));
    RtfWriter::save(document, target);
    std::ifstream in(target, std::ios::binary);
    const std::string saved{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(saved, RtfWriter::toRtf(document));
    fs::remove_all(folder);
}

} // namespace

TEST(RtfReader, ReadsBackWhatTheWriterWrote)
{
    ReportDocument document;
    document.setPage(ReportPage::A4Margins20);
    // Every field of the key, texts with spaces, quotes, backslashes and braces among them.
    ReportKey key;
    key.sha256 = std::string(64, 'a');
    key.addEntry = 7;
    key.report = 3;
    key.readout = "2026-05-04";
    key.readoutOrigin = "по дате в архиве";
    key.design = "crane=A5;winch1=M5;winch2=";
    key.designOrigin = "сохранены \"там\" {в} \\ архиве";
    key.earlier = std::string(64, 'b') + "@2025-01-02";
    key.decimal = ",";
    document.setKey(key);
    document.appendLine("");
    document.setBold(true);
    document.appendLine("\t\tКран {КБ-403} \\ Ω № 17 \xF0\x9F\x98\x80 ёЁ");
    document.setBold(false);
    document.setKeepWithNext(true);
    document.appendLine("\\par \\b typed as text");
    document.setKeepWithNext(false);
    document.appendLine("Циклов:\t\t00064");
    const std::optional<ReportDocument> read = RtfReader::read(RtfWriter::toRtf(document));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->lines(), document.lines());
    EXPECT_EQ(read->page(), document.page());
    EXPECT_EQ(read->key(), key);
    // RTF of another writer is none it knows.
    EXPECT_FALSE(RtfReader::read("{\\rtf1\\ansi Hello\\par}"));
}

TEST(ReportKey, TextReadsBackAndRefusesWhatIsNoKey)
{
    ReportKey key;
    key.sha256 = std::string(64, 'c');
    key.report = 2;
    key.blocks = "100-400";
    EXPECT_EQ(key.text(), "ostrevik-key sha256=" + key.sha256 + " report=2 blocks=100-400");
    EXPECT_EQ(ReportKey::parse(key.text()), key);
    key.designOrigin = "введены \"вручную\"";
    EXPECT_EQ(ReportKey::parse(key.text()), key);
    // A field a later program adds is passed over.
    EXPECT_EQ(ReportKey::parse(key.text() + " signed=yes"), key);
    for (const char *text : {"", "ostrevik-key", "ostrevik-key report=1", "other sha256=aa",
                             "ostrevik-key sha256=aa add=x", "ostrevik-key sha256=aa design=\"open",
                             "ostrevik-key sha256=aa report"})
        EXPECT_FALSE(ReportKey::parse(text)) << text;
}
