#pragma once

#include "store/Document.h"

#include <QTemporaryDir>
#include <memory>

namespace tunola::test {

// A document on a fresh empty document in a private work folder (independent of the build's
// data.dat). The GUI application the text measuring needs is created once for the test program.
class TempDocument {
public:
    TempDocument();
    Document& doc() { return *m_doc; }
    Document* operator->() { return m_doc.get(); }
    QString folder() const { return m_dir.path(); }
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QString emptyDocument() const { return m_dir.filePath(QStringLiteral("data.dat")); }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<Document> m_doc;
};

// Adds a plain record with the given layer, page and box (edges); returns its number.
int addBox(Document& doc, int t, int p, float x, float y, float w, float h,
    const QString& datap = QStringLiteral("r"));

} // namespace tunola::test
