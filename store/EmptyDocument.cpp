#include "store/EmptyDocument.h"

#include "store/ClsDB.h"
#include "store/DocSettings.h"
#include "store/FileOps.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tunola {

StoreResult writeEmptyDocument(const QString& path)
{
    const QString temp = uniqueSiblingPath(path);
    if (temp.isEmpty())
        return StoreResult::failure(QStringLiteral("cannot create a file beside ") + path);
    {
        clsDB db;
        if (!db.createDocumentFile(temp))
            return StoreResult::failure(db.lastError());
        bool ok = db.select(Selection::header()) && db.AddNew();
        // The title block lines: title, subtitle, style, tempo glyph, tempo text.
        ok = ok && db.setField(QStringLiteral("name"), QStringLiteral("Title\r\n\r\n\r\ni\r\n\r\n"));
        ok = ok && db.setField(QStringLiteral("jiepai"), 31); // 4/4
        ok = ok && db.setField(QStringLiteral("diao"), 0); // C
        ok = ok && db.setField(QStringLiteral("speed"), 120);
        ok = ok && db.setField(QStringLiteral("copyright"), QString());
        ok = ok && db.setField(QStringLiteral("picw"), kEmptyPageWidth);
        ok = ok && db.setField(QStringLiteral("pich"), kEmptyPageHeight);
        // Default settings; the bar-number font stays empty so that the interface's font is used.
        // Lyrics typed into a new score sit under their notes: a document that is read keeps its
        // own choice, since the header's settings travel with it.
        DocSettings settings;
        settings.wsAutoAlign = true;
        ok = ok && db.setField(QStringLiteral("sign"), settings.signText());
        ok = ok && db.setField(QStringLiteral("ver"), QStringLiteral("6.2;"));
        ok = ok && db.setField(QStringLiteral("nextonlyid"), 1);
        ok = ok && db.Update();
        ok = ok && db.select(Selection::templates()) && db.AddNew();
        ok = ok && db.setField(QStringLiteral("page"), 0);
        ok = ok && db.setField(QStringLiteral("templatename"), QString());
        ok = ok && db.setField(QStringLiteral("templatedata"), QString());
        ok = ok && db.Update();
        const QString err = db.lastError();
        db.close();
        if (!ok) {
            QFile::remove(temp);
            return StoreResult::failure(err);
        }
    }
    if (!replaceFile(temp, path)) {
        QFile::remove(temp);
        return StoreResult::failure(QStringLiteral("cannot write ") + path);
    }
    return StoreResult::success();
}

} // namespace tunola
