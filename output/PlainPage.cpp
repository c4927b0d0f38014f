#include "output/PlainPage.h"

#include "render/BarNumbers.h"
#include "render/DrawContext.h"
#include "render/PageRender.h"
#include "store/Document.h"

namespace tunola {

PageResult drawPagePlain(DrawContext& dc, Document& doc, int page, const PlainPageOptions& options)
{
    // The page renderer draws the page: records are laid out (or replayed) and their draw lists
    // and boxes stored in the working copy. Bar numbers need the bar counts of the pages before:
    // they are rebuilt when the first page is drawn, or when the page before has none yet.
    dc.settings = doc.settings();
    clsDB& cursor = doc.tempdata();
    if (page == 0 || (cursor.select(Selection::barCountOnPage(page - 1)) && cursor.isEOF()))
        CountBar(doc);
    PageView view;
    view.page = page;
    view.keepDrawLists = options.keepDrawLists;
    view.programFolder = options.programFolder;
    view.documentFolder = options.documentFolder;
    view.layers = options.layers;
    const PageResult result = printdata(doc, dc, view);
    dc.recordAngle = 0;
    dc.fontStyle = 0;
    return result;
}

} // namespace tunola
