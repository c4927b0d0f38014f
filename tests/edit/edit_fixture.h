#pragma once

#include "edit/EditContext.h"
#include "store/Document.h"

#include <QTemporaryDir>
#include <memory>

namespace tunola::test {

// Adds the program's own fonts from the build (once); false when the notation font is not among
// them (the fonts are not built without fontforge). Only the text box tests want them: the other
// tests measure with the fonts of the system.
bool loadProgramFonts();

// A fresh empty document in a private work folder, with its editing context.
class EditDocument {
public:
    EditDocument();
    Document& doc() { return *m_doc; }
    EditContext& ctx() { return *m_ctx; }
    QString folder() const { return m_dir.path(); }

    // Adds a record straight into the store (no undo); returns its number.
    int add(int t, float x, float y, float w, float h, const QString& datap = QStringLiteral("r"),
        int angle = 0, const QString& bak = QString());
    Record record(int bh);
    bool exists(int bh);
    QString draw(int bh);
    // Gives a record a non-empty draw list, as the page would after drawing it.
    void setDraw(int bh, const QString& draw = QStringLiteral("DI x"));
    // Number of records of layer t on page 0, bar counts left out.
    int countLayer(int t);

private:
    QTemporaryDir m_dir;
    std::unique_ptr<Document> m_doc;
    std::unique_ptr<EditContext> m_ctx;
};

} // namespace tunola::test
