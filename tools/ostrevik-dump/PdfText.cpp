/*
 * Opens a PDF held in memory with poppler and collects the text of its pages as UTF-8, in page
 * order. A document or page that fails to load, or a locked document, gives no result at all
 * rather than part of the pages.
 */
#include "PdfText.h"

#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-page.h>

#include <memory>

namespace ostrevik::dump
{

std::optional<std::vector<std::string>> PdfPageTexts(std::string_view pdf)
{
    // Poppler tells what it thinks of a damaged file on stderr; the check says it once.
    poppler::set_debug_error_function([](const std::string &, void *) {}, nullptr);
    // Poppler reads the caller's bytes without copying them, so pdf must stay valid while document
    // lives.
    const std::unique_ptr<poppler::document> document(
        poppler::document::load_from_raw_data(pdf.data(), static_cast<int>(pdf.size())));
    if (!document || document->is_locked())
        return std::nullopt;
    std::vector<std::string> pages;
    for (int i = 0; i < document->pages(); ++i) {
        const std::unique_ptr<poppler::page> page(document->create_page(i));
        if (!page)
            return std::nullopt;
        const std::vector<char> text =
            page->text(poppler::rectf(), poppler::page::physical_layout).to_utf8();
        pages.emplace_back(text.begin(), text.end());
    }
    return pages;
}

} // namespace ostrevik::dump
