#pragma once

// Shared helpers of the page and marks tests: a document in a private folder, the notation fonts of
// the build, and draw-list parsing.

#include "DrawTestSupport.h"
#include "render/DrawContext.h"
#include "store/Document.h"
#include "store/EmptyDocument.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QFontDatabase>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace tunola::test {

// The notation fonts the build generated (LFss, LFSS2, ...), when it did.
inline void loadNotationFonts()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    QDir fonts(tunola::test::binPath(u"/Fonts"));
    for (const QString& f : fonts.entryList({ QStringLiteral("*.ttf") }, QDir::Files))
        QFontDatabase::addApplicationFont(fonts.filePath(f));
}

class PageDocument {
public:
    PageDocument()
    {
        EXPECT_TRUE(writeEmptyDocument(dir.filePath(QStringLiteral("data.dat"))).ok);
        doc = std::make_unique<Document>(dir.path(), 0, dir.filePath(QStringLiteral("data.dat")));
        EXPECT_TRUE(doc->createNew().ok);
        loadNotationFonts();
    }

    // A record with the given layer, page, box (edges) and text; returns its number.
    int add(int t, int p, float x, float y, float w, float h, const QString& datap,
        const QString& exp = QStringLiteral("0,"), bool note = false, const QString& bak = QString())
    {
        Record r;
        r.t = int16_t(t);
        r.p = int16_t(p);
        r.x = x;
        r.y = y;
        r.w = w;
        r.h = h;
        r.fn = QStringLiteral("DejaVu Sans");
        r.fs = 12;
        r.datap = datap;
        r.exp = exp;
        r.note = note;
        r.bak = bak;
        if (!doc->tempdata().select(Selection::insertCursor()))
            return 0;
        return doc->tempdata().addRecord(r);
    }
    int addNote(int p, float y, const QString& text, const QString& exp = QStringLiteral("0,"))
    {
        return add(LayerNote, p, 1000, y, 10000, y + 400, text, exp, true);
    }

    Record record(int bh)
    {
        doc->tempdata().select(Selection::byBh(bh));
        return doc->tempdata().current();
    }

    QTemporaryDir dir;
    std::unique_ptr<Document> doc;
};

// A draw list cut into lines, each cut into fields.
inline std::vector<QStringList> drawLines(const QString& list)
{
    std::vector<QStringList> out;
    for (const QString& line : list.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        out.push_back(line.split(QStringLiteral("<p>")));
    return out;
}

inline std::vector<QStringList> linesWithOpcode(const QString& list, const QString& op)
{
    std::vector<QStringList> out;
    for (const QStringList& l : drawLines(list)) {
        if (l.value(0) == op)
            out.push_back(l);
    }
    return out;
}

} // namespace tunola::test
