/*
 * Adds the layout commands to the Edit, Option and Insert menus and carries each one out on the
 * current document. LayoutCommandParts supplies the collaborators: the document set, the editing
 * controller, the page view, the interface for texts and messages, and makeAction, which builds an
 * action from a language key, a handler and a shortcut. Nearly every command first calls ready,
 * then builds a result with a document helper and hands it to editing->apply. Commands with a
 * window run it through runWindow, and inserted marks are placed at the last page press, converted
 * to twips.
 */
#include "shell/gui/LayoutCommands.h"

#include "edit/LineSettings.h"
#include "edit/NoteWidths.h"
#include "edit/SpacingSettings.h"
#include "edit/widgets/AutoAlignDialog.h"
#include "edit/widgets/InsertDialogs.h"
#include "edit/widgets/LineSettingDialog.h"
#include "edit/widgets/NoteWidthsDialog.h"
#include "edit/widgets/PictureLibraryDialog.h"
#include "edit/widgets/SpacingDialog.h"
#include "render/Marks.h"
#include "shell/gui/EditingController.h"
#include "shell/gui/LanguageForm.h"
#include "shell/gui/PageView.h"
#include "store/Document.h"
#include "store/DocumentSet.h"
#include "store/DocumentUi.h"

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <optional>

namespace tunola {

namespace {
    // Page coordinates are in twips; at zoom 1 a screen pixel counts as 15 of them.
    constexpr double kTwipsPerPixel = 15;

    // The tool bar picture of "AutoAlign...": lines of notes and words stacked flush left.
    QIcon autoAlignIcon()
    {
        QPixmap pm(20, 20);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        const int widths[] = { 16, 11, 16, 11 };
        for (int i = 0; i < 4; ++i) {
            p.fillRect(QRectF(2, 2 + i * 4.5, widths[i], i % 2 ? 1.5 : 2.5),
                i % 2 ? QColor(0x55, 0x55, 0x55) : QColor(0x1f, 0x5f, 0xb0));
        }
        p.setPen(QPen(QColor(0xd0, 0x30, 0x30), 1.2));
        // The red line at x = 1 marks the common left edge.
        p.drawLine(QPointF(1, 1), QPointF(1, 19));
        return QIcon(pm);
    }
} // namespace

LayoutCommands::LayoutCommands(LayoutCommandParts parts, QObject* parent)
    : QObject(parent)
    , m_parts(std::move(parts))
{
    // New marks go where the user last pressed on the page.
    connect(m_parts.view->surface(), &PageSurface::pressed, this,
        [this](QPointF at, Qt::MouseButton, Qt::KeyboardModifiers) {
            // A zoom of zero or less is treated as 1 so it is never divided by. For example, a
            // press at (100, 40) pixels at zoom 2 is stored as (750, 300) twips.
            const double zoom = m_parts.view->zoom() > 0 ? m_parts.view->zoom() : 1;
            m_press = QPointF(at.x() * kTwipsPerPixel / zoom, at.y() * kTwipsPerPixel / zoom);
        });
}

QString LayoutCommands::tr(const QString& key) const { return m_parts.ui->GetLangText(key); }

void LayoutCommands::addEditItems(QMenu* edit)
{
    auto& make = m_parts.makeAction;
    edit->addSeparator();
    QAction* aAuto = make(QStringLiteral("AutoAlign..."), [this] { autoAlign(); }, {});
    aAuto->setIcon(autoAlignIcon());
    edit->addAction(aAuto);
    const struct {
        const char* key;
        AlignKind kind;
        QKeySequence keys;
    } aligns[] = {
        { "LeftAlign", AlignKind::Left, QKeySequence(Qt::Key_F5) },
        { "CenterAlign", AlignKind::Center, QKeySequence(Qt::Key_F6) },
        { "RightAlign", AlignKind::Right, QKeySequence(Qt::Key_F7) },
        { "TopAlign", AlignKind::Top, QKeySequence(Qt::Key_F8) },
        { "BottomAlign", AlignKind::Bottom, QKeySequence(Qt::Key_F9) },
        { "WidthSame", AlignKind::WidthSame, QKeySequence(Qt::SHIFT | Qt::Key_F5) },
        { "HeightSame", AlignKind::HeightSame, QKeySequence(Qt::SHIFT | Qt::Key_F6) },
    };
    // Each kind is captured by value, so every action calls align with its own row's kind; for
    // example, Shift+F5 gives WidthSame.
    for (const auto& a : aligns)
        edit->addAction(make(
            QString::fromLatin1(a.key), [this, kind = a.kind] { align(kind); }, a.keys));
    edit->addAction(make(
        QStringLiteral("DistanceSame..."), [this] { distanceSame(); }, QKeySequence(Qt::SHIFT | Qt::Key_F7)));
    edit->addSeparator();
    edit->addAction(make(QStringLiteral("DisBracesSettings"), [this] { spacingSettings(); }, {}));
    edit->addAction(make(QStringLiteral("LineSettings"), [this] { lineSettings(); }, {}));
}

void LayoutCommands::addOptionItems(QMenu* option)
{
    auto& make = m_parts.makeAction;
    option->addSeparator();
    const auto toggle = [&](const char* key, LayoutOption o) {
        QAction* a = make(QString::fromLatin1(key), [this, o] { toggleOption(o); }, {});
        a->setCheckable(true);
        // Every toggle is remembered with its option, so updateOptionChecks can set its tick from
        // the document.
        m_optionActions << qMakePair(a, o);
        return a;
    };
    option->addAction(toggle("W-SAutoAlign", LayoutOption::WSAutoAlign));
    option->addAction(toggle("WordAutoWidth", LayoutOption::WordAutoWidth));
    QMenu* bars = option->addMenu(QString());
    // The submenu's title is set by hand, so its key is stored on its menu action, where later
    // re-translation passes that read captionKeyProperty find it.
    bars->menuAction()->setProperty(captionKeyProperty, QStringLiteral("BarEquallySpilt"));
    bars->setTitle(tr(QStringLiteral("BarEquallySpilt")));
    bars->addAction(toggle("AllBarEquallySpilt", LayoutOption::AllBarEquallySplit));
    bars->addAction(make(QStringLiteral("SelBarEquallySpilt"), [this] { equalBars(true); }, {}));
    bars->addAction(make(QStringLiteral("CanSelBarEquallySpilt"), [this] { equalBars(false); }, {}));
    // Ticks are refreshed each time either menu opens, since the current document or its options
    // may have changed since they were last shown.
    connect(option, &QMenu::aboutToShow, this, &LayoutCommands::updateOptionChecks);
    connect(bars, &QMenu::aboutToShow, this, &LayoutCommands::updateOptionChecks);
}

void LayoutCommands::addInsertItems(QMenu* insert)
{
    auto& make = m_parts.makeAction;
    const auto sub = [&](QMenu* parent, const char* key) {
        QMenu* m = parent->addMenu(tr(QString::fromLatin1(key)));
        // Submenus get the key property like the items makeAction creates, so re-translation
        // reaches them too.
        m->menuAction()->setProperty(captionKeyProperty, QString::fromLatin1(key));
        return m;
    };
    const auto mark = [&](QMenu* menu, const char* key, const char* text) {
        menu->addAction(
            make(QString::fromLatin1(key), [this, t = QString::fromLatin1(text)] { insertMark(t); }, {}));
    };
    insert->addSeparator();
    mark(insert, "CrescendoLine", ">jianqiang");
    mark(insert, "FadeLine", ">jianruo");
    mark(insert, "CrescendoLine2", ">jianqiang2");
    mark(insert, "FadeLine2", ">jianruo2");
    QMenu* dynamics = sub(insert, "intensitySymbol");
    for (const QString& name : dynamicNames())
        dynamics->addAction(make(name, [this, name] { insertDynamic(name); }, {}));
    insert->addSeparator();
    const struct {
        const char* menu;
        const char* stem;
    } lines[]
        = { { "ArcLegLines", ">lianyinxian" }, { "FlatLegLines", ">pdlyx" }, { "ExtHouse", ">yueduanxian" } };
    for (const auto& l : lines) {
        QMenu* m = sub(insert, l.menu);
        const char* parts[] = { "LineComplete", "LineLeft", "LineRight" };
        for (int i = 0; i < 3; ++i) {
            // Each line kind gets three items whose mark text is its stem plus 1, 2 or 3. For
            // example, ">pdlyx" gives ">pdlyx1" for LineComplete and ">pdlyx3" for LineRight.
            const QString text = QString::fromLatin1(l.stem) + QString::number(i + 1);
            m->addAction(make(QString::fromLatin1(parts[i]), [this, text] { insertMark(text); }, {}));
        }
    }
    insert->addAction(make(QStringLiteral("ExtAnyLines"), [this] { insertTupletSlur(); }, {}));
    mark(insert, "Quaver", ">zhixian1");
    mark(insert, "Sixteenth", ">zhixian2");
    mark(insert, "Thirty-second", ">zhixian3");
    insert->addSeparator();
    mark(insert, "ScoreBraces", ">zpkh");
    mark(insert, "Braces", ">dkh");
    mark(insert, "VerticalBar", ">shux");
    mark(insert, "HWavyLine", ">BLX1");
    mark(insert, "VWavyLines", ">BLX2");
    insert->addSeparator();
    insert->addAction(make(QStringLiteral("LoadImgFile..."), [this] { insertPictureFromFile(); }, {}));
    insert->addAction(make(QStringLiteral("SysImgLib..."), [this] { pictureLibrary(); }, {}));
    insert->addSeparator();
    insert->addAction(make(QStringLiteral("InsertPageNumber..."), [this] { insertPageNumbers(); }, {}));
    insert->addAction(make(QStringLiteral("InsertKeySign"), [this] { insertKeySign(); }, {}));
}

void LayoutCommands::updateOptionChecks()
{
    const bool has = m_parts.documents->hasCurrent();
    // With no current document, every option shows unticked.
    for (const auto& [action, option] : m_optionActions)
        action->setChecked(has && layoutOption(m_parts.documents->current(), option));
}

// ---- helpers ----

bool LayoutCommands::ready()
{
    if (!m_parts.documents->hasCurrent() || !m_parts.editing->context())
        return false;
    // An edit still open is finished first; if finishEdit fails, the caller returns without
    // acting.
    return m_parts.editing->finishEdit();
}

int LayoutCommands::runWindow(QDialog& d)
{
    if (windowOpened) {
        // With the windowOpened hook set, the dialog is handed to it instead of being run modally,
        // and whatever result the dialog is left with is returned.
        windowOpened(d);
        return d.result();
    }
    return d.exec();
}

QPointF LayoutCommands::insertPoint() const
{
    // A press is used only when both coordinates are zero or more. Without one, marks go 600 twips
    // inside the frame's left edge and top, or at 1500 when there is no frame top or no document.
    if (m_press.x() >= 0 && m_press.y() >= 0)
        return m_press;
    if (!m_parts.documents->hasCurrent())
        return { 1500, 1500 };
    Document& doc = m_parts.documents->current();
    const auto [left, right] = frameEdges(doc);
    (void)right;
    return { left + 600, doc.settings().frameTop > 0 ? doc.settings().frameTop + 600 : 1500 };
}

InsertPlace LayoutCommands::place() const { return { insertPoint(), m_parts.interfaceFont }; }

// ---- alignment ----

void LayoutCommands::autoAlign()
{
    if (!m_parts.documents->hasCurrent())
        return;
    Document& doc = m_parts.documents->current();
    // The tool bar button is not disabled with the menus of a locked document.
    if (doc.settings().locked) {
        m_parts.ui->showMessage(QStringLiteral("Msg_Tips"), QStringLiteral("Err_UnableEdit"));
        return;
    }
    if (!ready())
        return;
    EditContext& ctx = *m_parts.editing->context();
    // The selection and any open editor are cleared before the blocked check, so even a refused
    // auto-align leaves nothing selected; the redraw below shows that.
    ctx.selection.clear();
    m_parts.editing->clearEditor();
    if (autoAlignBlocked(doc)) {
        m_parts.view->redraw();
        m_parts.ui->showMessage(QStringLiteral("Msg_Tips"), QStringLiteral("Msg_AutoAlignGroups"));
        return;
    }
    const auto [left, right] = frameEdges(doc);
    // The window starts from the last settings used, with the width set to the current frame's:
    // right minus left.
    m_autoAlign.width = right - left;
    AutoAlignDialog d(
        m_autoAlign, [this](const QString& k) { return tr(k); }, m_parts.window);
    if (runWindow(d) != QDialog::Accepted)
        return;
    m_autoAlign = d.settings();
    const int pages = doc.pageCount();
    const EditResult r = AutoAlign(doc, ctx, m_autoAlign);
    m_parts.editing->apply(r);
    // pagesChanged is called only when something changed and either the whole score was aligned or
    // the page count moved, for example from 3 pages to 4.
    if (r.changed && (!m_autoAlign.onlyCurPage || doc.pageCount() != pages) && m_parts.pagesChanged)
        m_parts.pagesChanged();
}

void LayoutCommands::align(AlignKind kind)
{
    if (!ready())
        return;
    Document& doc = m_parts.documents->current();
    const auto [left, right] = frameEdges(doc);
    m_parts.editing->apply(alignSelection(doc, *m_parts.editing->context(), kind, left, right));
}

void LayoutCommands::distanceSame()
{
    if (!ready())
        return;
    m_parts.editing->apply(DistanceSame(m_parts.documents->current(), *m_parts.editing->context()));
}

void LayoutCommands::toggleOption(LayoutOption option)
{
    if (!ready()) {
        // Clicking a checkable action toggles its tick at once, so when the command cannot run,
        // the ticks are reset to the document's state.
        updateOptionChecks();
        return;
    }
    m_parts.editing->apply(
        toggleLayoutOption(m_parts.documents->current(), *m_parts.editing->context(), option));
    updateOptionChecks();
}

void LayoutCommands::equalBars(bool on)
{
    if (!ready())
        return;
    // on is true for the select item and false for the cancel item.
    m_parts.editing->apply(SelBarEquallySplit(m_parts.documents->current(), *m_parts.editing->context(), on));
}

void LayoutCommands::spacingSettings()
{
    if (!ready())
        return;
    EditContext& ctx = *m_parts.editing->context();
    Document& doc = m_parts.documents->current();
    // The last selected record is used when it is set, otherwise the first. With an empty
    // selection, value(0) gives 0, which the check below turns into the "select first" message.
    const int bh = ctx.selection.last() > 0 ? ctx.selection.last() : ctx.selection.records().value(0);
    clsDB& db = doc.tempdata();
    if (bh <= 0 || !db.select(Selection::byBh(bh)) || db.isEOF()) {
        m_parts.ui->showMessage(QStringLiteral("Msg_Tips"), QStringLiteral("Err_SelectFirst"));
        return;
    }
    SpacingDialog d(
        spacingForm(db.current()), [this](const QString& k) { return tr(k); }, m_parts.window);
    if (runWindow(d) == QDialog::Accepted)
        m_parts.editing->apply(applySpacing(doc, ctx, bh, d.form()));
}

void LayoutCommands::noteWidths()
{
    if (!ready())
        return;
    Document& doc = m_parts.documents->current();
    // Refused before the window opens: the user should not type widths that cannot be taken.
    if (doc.settings().locked) {
        m_parts.ui->showMessage(QStringLiteral("Msg_Tips"), QStringLiteral("Err_UnableEdit"));
        return;
    }
    NoteWidthsDialog d(
        tunola::noteWidths(doc.settings()), [this](const QString& k) { return tr(k); }, m_parts.window);
    if (runWindow(d) == QDialog::Accepted)
        m_parts.editing->apply(applyNoteWidths(doc, *m_parts.editing->context(), d.widths()));
}

void LayoutCommands::lineSettings()
{
    if (!ready())
        return;
    EditContext& ctx = *m_parts.editing->context();
    Document& doc = m_parts.documents->current();
    // The voices of the first selected notation line.
    clsDB& db = doc.tempdata();
    std::optional<Record> first;
    // Records are tried in selection order; the first that is a note record on layer LayerNote
    // supplies the settings shown.
    for (int bh : ctx.selection.records())
        if (db.select(Selection::byBh(bh)) && !db.isEOF() && db.fieldBool(QStringLiteral("note"))
            && db.fieldInt(QStringLiteral("t")) == LayerNote) {
            first = db.current();
            break;
        }
    if (!first) {
        m_parts.ui->showMessage(QStringLiteral("Msg_Tips"), QStringLiteral("Err_SelectFirst"));
        return;
    }
    LineSettingDialog d(
        LineSettingsModel::fromRecord(*first), m_parts.interfaceFont,
        [this](const QString& k) { return tr(k); }, m_parts.window);
    if (runWindow(d) == QDialog::Accepted) {
        m_parts.editing->apply(applyLineSettings(doc, ctx, d.model().exp()));
        return;
    }
    // A cancelled window applies nothing; ClearNotePart(-1) is called on the document and the page
    // is redrawn.
    doc.ClearNotePart(-1);
    m_parts.view->redraw();
}

// ---- insert ----

void LayoutCommands::insertMark(const QString& markText)
{
    if (!ready())
        return;
    // markText is the text built in addInsertItems, for example ">zpkh" for ScoreBraces.
    m_parts.editing->apply(
        tunola::insertMark(m_parts.documents->current(), *m_parts.editing->context(), markText, place()));
}

void LayoutCommands::insertTupletSlur()
{
    if (!ready())
        return;
    TupletDialog d([this](const QString& k) { return tr(k); }, m_parts.window);
    if (runWindow(d) != QDialog::Accepted)
        return;
    // The tuplet number and font size come from the window.
    m_parts.editing->apply(tunola::insertTupletSlur(
        m_parts.documents->current(), *m_parts.editing->context(), d.number(), d.fontSize(), place()));
}

void LayoutCommands::insertDynamic(const QString& name)
{
    if (!ready())
        return;
    m_parts.editing->apply(
        tunola::insertDynamic(m_parts.documents->current(), *m_parts.editing->context(), name, place()));
}

void LayoutCommands::insertKeySign()
{
    if (!ready())
        return;
    KeySignDialog d([this](const QString& k) { return tr(k); }, m_parts.window);
    if (runWindow(d) != QDialog::Accepted)
        return;
    m_parts.editing->apply(
        tunola::insertKeySign(m_parts.documents->current(), *m_parts.editing->context(), d.text(), place()));
}

void LayoutCommands::insertPictureFromFile()
{
    if (!ready())
        return;
    QString file;
    if (chooseFile) {
        // The chooseFile hook, when set, replaces the open-file window. An empty name from either
        // source cancels the insert.
        file = chooseFile();
    } else {
        const std::optional<QString> chosen = m_parts.ui->chooseOpenFile(tr(QStringLiteral("Msg_Open")),
            QStringLiteral("(*.wmf,*.bmp,*.gif,*.jpg,*.png)|*.wmf;*.bmp;*.jpg;*.gif;*.png"));
        file = chosen.value_or(QString());
    }
    if (file.isEmpty())
        return;
    Document& doc = m_parts.documents->current();
    QString stored = QFileInfo(file).absoluteFilePath();
    // A picture from elsewhere on this computer is left out wherever else the score is opened; kept
    // beside the score, it travels with it (named relative to the score's folder).
    const QString scoreFile = m_parts.documents->curFileName();
    const QString scoreFolder = scoreFile.isEmpty() ? QString() : QFileInfo(scoreFile).absolutePath();
    // The question is asked only for a saved score and a file outside its folder. Declining keeps
    // the absolute path, and an unsaved score never asks.
    if (!scoreFolder.isEmpty() && QFileInfo(file).absolutePath() != scoreFolder) {
        if (m_parts.ui->ask(tr(QStringLiteral("Msg_Tips")), tr(QStringLiteral("Msg_CopyPictureBeside")), false)
            == Answer::Yes) {
            const QString copy = copyBeside(file, scoreFolder);
            if (copy.isEmpty()) {
                m_parts.ui->showMessage(QStringLiteral("Msg_OprTips"), QStringLiteral("Err_PicLoadFail"));
                return;
            }
            file = copy;
            // After copying, the score records just the file name, while the copy's full path is
            // what gets loaded.
            stored = QFileInfo(copy).fileName();
        }
    }
    // The user chose the file: pictures from this computer are shown in this score from now on.
    if (!doc.localPicturesShown.has_value())
        doc.localPicturesShown = true;
    m_parts.editing->apply(tunola::insertPicture(doc, *m_parts.editing->context(), file, QStringLiteral("img1"),
        stored, m_pictureSide, m_parts.interfaceFont, place()));
}

QString LayoutCommands::copyBeside(const QString& file, const QString& folder)
{
    const QFileInfo from(file);
    // Never over another picture of the same name: "logo.png", "logo-2.png", ...
    QString target = QDir(folder).filePath(from.fileName());
    // With logo.png and logo-2.png already in the folder, the copy becomes logo-3.png; a name with
    // no suffix, such as "logo", becomes "logo-2".
    for (int n = 2; QFileInfo::exists(target); ++n) {
        const QString suffix = from.suffix().isEmpty() ? QString() : u'.' + from.suffix();
        target = QDir(folder).filePath(QStringLiteral("%1-%2%3").arg(from.completeBaseName()).arg(n).arg(suffix));
    }
    // A failed copy returns an empty string, which the caller reports as a load failure.
    return QFile::copy(file, target) ? target : QString();
}

void LayoutCommands::pictureLibrary()
{
    // A missing document gets its own message here, whereas ready would return silently.
    if (!m_parts.documents->hasCurrent()) {
        m_parts.ui->showMessage(QStringLiteral("Msg_Tips"), QStringLiteral("Err_UnableEdit"));
        return;
    }
    if (!ready())
        return;
    PictureLibraryDialog d(
        m_parts.programFolder + QStringLiteral("/wmf"), m_pictureSide,
        [this](const QString& file, const QString& name, int side) {
            // The side chosen is kept for later library and file pictures. The callback checks
            // again for a document and an edit context before each insert.
            m_pictureSide = side;
            if (!m_parts.documents->hasCurrent() || !m_parts.editing->context())
                return;
            m_parts.editing->apply(
                tunola::insertPicture(m_parts.documents->current(), *m_parts.editing->context(), file,
                    QStringLiteral("img3"), name, side, m_parts.interfaceFont, place()));
        },
        [this](const QString& k) { return tr(k); }, m_parts.window);
    // The window's result is not used; inserting happens through the callback.
    runWindow(d);
}

void LayoutCommands::insertPageNumbers()
{
    if (!ready())
        return;
    Document& doc = m_parts.documents->current();
    const PageNumberSettings start
        = defaultPageNumbers(doc, m_parts.interfaceFont, tr(QStringLiteral("Msg_PageNumTxt")));
    PageNumberDialog d(
        start, [&doc](int v, int h) { return pageNumberAnchorPoint(doc, v, h); },
        [this](const QString& k) { return tr(k); }, m_parts.window);
    if (runWindow(d) != QDialog::Accepted)
        return;
    m_parts.editing->apply(tunola::insertPageNumbers(doc, *m_parts.editing->context(), d.settings()));
}

} // namespace tunola
